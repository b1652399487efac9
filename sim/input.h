// The phone's keys as the simulator offers them: one table gives each key its script word, the
// window keys that press it, its key code and whether it repeats while held. The script
// parser, the window and `phone --help` all read it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace phone::sim {

// A key on the host's keyboard that the window hands to the phone, named without SDL.
enum class WindowKey : uint8_t {
  None, Up, Down, Left, Right, Return, KeypadEnter, F1, F2, Escape, L,
};

// How `phone --help` names a window key.
std::string_view windowKeyName(WindowKey key);

struct PhoneKey {
  const char* word;                  // the script's word
  uint8_t code;                      // the key code the program receives
  const char* what;                  // for --help; keys in a row with the same text share a line
  std::array<WindowKey, 2> window;   // the window keys that press it (None: unused)
  bool repeats;                      // held in the window, it repeats as the phone's does
};

// Every phone key, in the order `--help` lists them.
std::span<const PhoneKey> phoneKeys();

// The phone key of a script word (any case), or nullptr.
const PhoneKey* phoneKeyOfWord(std::string_view word);

// The phone key a window key presses, or nullptr.
const PhoneKey* phoneKeyOfWindowKey(WindowKey key);

}  // namespace phone::sim
