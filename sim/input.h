// The phone's keys as the simulator offers them: one table gives each key its script word, the
// window keys that press it, its key code and whether it repeats while held. A second table
// gives the window's own commands (zoom, screenshot, recording, the key legend, restart, quit).
// The script parser, the window, its key legend and `phone --help` all read them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace phone::sim {

// A key on the host's keyboard that the window uses, named without SDL.
enum class WindowKey : uint8_t {
  None, Up, Down, Left, Right, Return, KeypadEnter, F1, F2, End, L,
  F9, F12, Plus, Minus, H, R, Q,
};

// How `phone --help` and the key legend name a window key.
std::string_view windowKeyName(WindowKey key);

struct PhoneKey {
  const char* word;                  // the script's word
  uint8_t code;                      // the key code the program receives
  const char* what;                  // for --help; keys in a row with the same text share a line
  const char* legend;                // the key legend's short name
  std::array<WindowKey, 2> window;   // the window keys that press it (None: unused)
  bool repeats;                      // held in the window, it repeats as the phone's does
};

// Every phone key, in the order `--help` lists them.
std::span<const PhoneKey> phoneKeys();

// The phone key of a script word (any case), or nullptr.
const PhoneKey* phoneKeyOfWord(std::string_view word);

// The phone key a window key presses, or nullptr.
const PhoneKey* phoneKeyOfWindowKey(WindowKey key);

// What the window itself does on a key (outside the character editor).
enum class WindowAction : uint8_t {
  None, ZoomIn, ZoomOut, Screenshot, Record, Legend, Restart, Quit,
};

struct WindowCommand {
  WindowAction action;
  std::array<WindowKey, 2> window;
  const char* what;    // for --help
  const char* legend;  // the key legend's short name
  bool whenEnded;      // only once the program has ended (R and Q would be typed by reflex)
};

// Every window command, in the order `--help` and the legend list them.
std::span<const WindowCommand> windowCommands();

// The window command of a window key, or nullptr.
const WindowCommand* windowCommandOfKey(WindowKey key);

}  // namespace phone::sim
