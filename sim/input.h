// The key table: every key the simulator offers is one row. A phone key has its script word
// and key code; a window command (zoom, screenshot, recording, the key legend, pause, restart,
// quit) and a key of the character editor have their action. Every row names the keyboard keys
// that press it as SDL and the browser know them. The script parser, the window, its key
// legend, `phone --help` and the web page (keyTableJson()) all read it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>


namespace phone::sim {

// A key of the host's keyboard: how `--help` and the legend name it, SDL's names of the keys
// it stands for (SDL_GetKeyFromName; "Ctrl+" or "Shift+" before a name asks for that
// modifier) and the browser's KeyboardEvent.code values; "|" separates alternatives.
struct KeyboardKey {
  const char* name = nullptr;  // null: no key
  const char* sdl = "";
  const char* browser = "";
};

// The editing keys of the character editor.
enum class EditAction : uint8_t {
  None, Backspace, Delete, Left, Right, Home, End, Confirm, Back, Paste,
};

// What the window itself does on a key (outside the character editor, but F12).
enum class WindowAction : uint8_t {
  None, ZoomIn, ZoomOut, Screenshot, Record, Legend, Pause, Restart, Quit,
};

struct KeyRow {
  enum class Kind : uint8_t { Phone, Window, Editor };
  Kind kind;
  const char* word;     // a phone key's script word
  uint8_t code;         // the key code the program receives (phone keys)
  WindowAction command;  // a window command's action
  EditAction edit;       // a character editor key's action
  const char* what;      // for --help; phone keys in a row with the same text share a line
  const char* legend;    // the key legend's short name ("": not in the legend)
  const char* keypad;    // a phone key's label on the keypad (UTF-8), the window's and the page's
  std::array<KeyboardKey, 2> keys;
  bool repeats;          // a phone key held in the window repeats as the phone's does
  bool whenEnded;        // a window command only once the program has ended (R and Q)
};

// Phone keys, window commands, then editor keys, each in the order `--help` lists them.
std::span<const KeyRow> keyTable();
std::span<const KeyRow> phoneKeys();
std::span<const KeyRow> windowCommands();
std::span<const KeyRow> editorKeys();

// The phone key of a script word (any case), or of a key code; nullptr when none.
const KeyRow* phoneKeyOfWord(std::string_view word);
const KeyRow* phoneKeyOfCode(uint8_t code);

// Whether `alternatives` ("A|B|C") holds `name`.
bool namesKey(std::string_view alternatives, std::string_view name);

// The row of `kind` that a key of the window's keyboard presses, by SDL's names: the key's
// meaning in the keyboard's layout (`key`, SDL_GetKeyName) first, then, for a letter, its
// place (`place`, SDL_GetScancodeName: the letter a US keyboard has there), as the page finds
// keys by place. So L, H, P, R and Q work in any layout: in a Russian one, switched on to type
// into the character editor, Q's key means "Й". A row's "Ctrl+" or "Shift+" name needs that
// modifier held. nullptr for none.
const KeyRow* windowKeyRow(KeyRow::Kind kind, std::string_view key, std::string_view place,
                           bool ctrl, bool shift);

// The table as a JSON array for the web page: one object a row with its kind ("phone",
// "window", "editor"), word, code, command, edit, what, legend, keypad, keys ({name,
// browser: [...]}) and repeats.
std::string keyTableJson();

}  // namespace phone::sim
