/*
 * Builds the simulator's key table at compile time and serves it as slices, lookups and JSON.
 * Three constexpr builders make the rows, filling the fields a kind does not use with empty
 * values. Counts of the phone and window rows, computed at compile time, cut the table into three
 * spans, and a static_assert keeps the kinds in that order so the cuts stay right. Lookups scan a
 * span from its start: script words compare without case, and window keys match "|"-separated SDL
 * names that may carry a Ctrl+ or Shift+ prefix. keyTableJson indexes three name arrays by enum
 * value, so those arrays must follow the enums' order.
 */
#include "input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <phone/keys.h>

namespace phone::sim {

namespace {

using Kind = KeyRow::Kind;
using enum WindowAction;

// Keyboard keys: the name in help and the legend, SDL's names, the browser's codes.
constexpr KeyboardKey kNone{};
// Some of these serve rows of more than one kind: Left, Right and End press a phone key and an
// editor key both, and F2 is both the right soft key and a way to confirm in the editor; the kind
// that windowKeyRow is asked for tells them apart.
constexpr KeyboardKey kUp{"Up", "Up", "ArrowUp"}, kDown{"Down", "Down", "ArrowDown"},
    kLeft{"Left", "Left", "ArrowLeft"}, kRight{"Right", "Right", "ArrowRight"},
    kEnter{"Enter", "Return", "Enter"}, kKeypadEnter{"keypad Enter", "Keypad Enter", "NumpadEnter"},
    kF1{"F1", "F1", "F1"}, kF2{"F2", "F2", "F2"}, kEnd{"End", "End", "End"},
    kHome{"Home", "Home", "Home"}, kL{"L", "L", "KeyL"};

// The braces fill KeyRow in its declared order, so a new field in KeyRow needs a value here, in
// window() and in editor().
constexpr KeyRow phone(const char* word, uint8_t code, const char* what, const char* legend,
                       const char* keypad, KeyboardKey key, KeyboardKey other, bool repeats) {
  return {Kind::Phone, word, code, None, EditAction::None, what, legend, keypad, {key, other},
          repeats, false};
}
// A window row has no script word or code and only one keyboard key, and it never repeats.
constexpr KeyRow window(WindowAction action, KeyboardKey key, const char* what,
                        const char* legend, bool whenEnded) {
  return {Kind::Window, "", 0, action, EditAction::None, what, legend, "", {key, kNone}, false,
          whenEnded};
}
// An editor row's what and legend are empty, so the key legend does not show it.
constexpr KeyRow editor(EditAction action, KeyboardKey key, KeyboardKey other = kNone) {
  return {Kind::Editor, "", 0, None, action, "", "", "", {key, other}, false, false};
}

// The red end key sits on End, a key nobody presses by reflex: Esc would end the list editor
// when a user only meant to close its menu. Joystick keys repeat while held; the others not.
// In the character editor F2, the right soft key, confirms as Enter does. The keypad's labels
// are words but for the joystick's arrows: symbols for the backlight (☼) and the right soft
// key (●) were unexplained, and the window's font draws ☼ as an asterisk.
constexpr KeyRow kTable[] = {
    phone("UP", KEY_UP, "the joystick", "joystick", "▲", kUp, kNone, true),
    phone("DOWN", KEY_DOWN, "the joystick", "joystick", "▼", kDown, kNone, true),
    phone("LEFT", KEY_LEFT, "the joystick", "joystick", "◀", kLeft, kNone, true),
    phone("RIGHT", KEY_RIGHT, "the joystick", "joystick", "▶", kRight, kNone, true),
    phone("MENU", KEY_SOFT_LEFT, "the left soft key", "left soft key", "Menu", kF1, kNone, false),
    phone("SOFT2", KEY_SOFT_RIGHT, "the right soft key", "right soft key", "Soft2", kF2, kNone, false),
    phone("SELECT", KEY_SELECT, "the joystick's select", "select", "OK", kEnter, kKeypadEnter,
          false),
    phone("LIGHT", KEY_LIGHT, "the backlight key", "backlight", "Light", kL, kNone, false),
    phone("END", KEY_END, "the red end key", "red end key", "End", kEnd, kNone, false),

    window(ZoomIn, {"+", "+|=|Keypad +", "Equal|NumpadAdd"},
           "zoom in (whole pixels, up to what the screen holds)", "zoom in", false),
    window(ZoomOut, {"-", "-|Keypad -", "Minus|NumpadSubtract"}, "zoom out", "zoom out", false),
    window(Screenshot, {"F12", "F12", "F12"},
           "screenshot (the window and standard error say where it went)", "screenshot", false),
    window(Record, {"F9", "F9", "F9"}, "start / stop recording an animated GIF", "record GIF",
           false),
    window(Legend, {"H", "H", "KeyH"}, "show / hide the key legend beside the screen",
           "hide keys", false),
    window(Pause, {"P", "P", "KeyP"}, "pause / resume the phone's clock and timers", "pause",
           false),
    window(Restart, {"R", "R", "KeyR"}, "once the program has ended: start it again", "restart",
           true),
    window(Quit, {"Q", "Q", "KeyQ"}, "once the program has ended: quit", "quit", true),

    editor(EditAction::Backspace, {"Backspace", "Backspace", "Backspace"}),
    editor(EditAction::Delete, {"Delete", "Delete", "Delete"}),
    editor(EditAction::Left, kLeft),
    editor(EditAction::Right, kRight),
    editor(EditAction::Home, kHome),
    editor(EditAction::End, kEnd),
    editor(EditAction::Confirm, {"Enter", "Return|Keypad Enter", "Enter|NumpadEnter"}, kF2),
    editor(EditAction::Back, {"Esc", "Escape", "Escape"}),
    editor(EditAction::Paste, {"Ctrl+V", "Ctrl+V", ""}, {"Shift+Insert", "Shift+Insert", ""}),
};

// Counted at compile time; with the table sorted by kind these counts are where phoneKeys(),
// windowCommands() and editorKeys() cut it.
constexpr size_t count(Kind kind) {
  return size_t(std::count_if(std::begin(kTable), std::end(kTable),
                              [&](const KeyRow& row) { return row.kind == kind; }));
}
constexpr size_t kPhoneKeys = count(Kind::Phone), kWindowCommands = count(Kind::Window);
// A row out of order would fall into another kind's span: a phone row placed after a window row
// would be missing from phoneKeys().
static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const KeyRow& a, const KeyRow& b) { return a.kind < b.kind; }),
              "phone keys, then window commands, then editor keys");

// Equal only at the same length, since std::equal gets both ends; "select" matches "SELECT" but
// "SEL" does not.
bool sameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

// `text` as a JSON string.
std::string quoted(std::string_view text) {
  // Escapes only '"' and '\\', so the table's texts pass through otherwise unchanged.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Splits on "|" into a JSON array: "Equal|NumpadAdd" gives ["Equal","NumpadAdd"], and the empty
// text gives [], as for Paste's browser codes.
std::string list(std::string_view alternatives) {
  std::string out = "[";
  for (size_t start = 0; start < alternatives.size();) {
    const size_t bar = std::min(alternatives.find('|', start), alternatives.size());
    out += (out.size() > 1 ? "," : "") + quoted(alternatives.substr(start, bar - start));
    start = bar + 1;
  }
  return out + "]";
}

// Indexed by the enum's integer value, so the order must match Kind, WindowAction and EditAction,
// with "" standing at None.
constexpr const char* kKindNames[] = {"phone", "window", "editor"};
constexpr const char* kCommandNames[] = {"",       "zoomIn", "zoomOut", "screenshot", "record",
                                         "legend", "pause",  "restart", "quit"};
constexpr const char* kEditNames[] = {"",     "backspace", "delete", "left",  "right",
                                      "home", "end",       "confirm", "back", "paste"};

}  // namespace

std::span<const KeyRow> keyTable() { return kTable; }
// The table has 9 phone rows, then 8 window rows from index 9, then 9 editor rows from index 17.
std::span<const KeyRow> phoneKeys() { return keyTable().first(kPhoneKeys); }
std::span<const KeyRow> windowCommands() { return keyTable().subspan(kPhoneKeys, kWindowCommands); }
std::span<const KeyRow> editorKeys() { return keyTable().subspan(kPhoneKeys + kWindowCommands); }

// Returns the first match; the pointer is into the static table and stays valid for the whole run.
const KeyRow* phoneKeyOfWord(std::string_view word) {
  const auto keys = phoneKeys();
  const auto key = std::find_if(keys.begin(), keys.end(),
                                [&](const KeyRow& k) { return sameWord(k.word, word); });
  return key == keys.end() ? nullptr : &*key;
}

const KeyRow* phoneKeyOfCode(uint8_t code) {
  const auto keys = phoneKeys();
  const auto key =
      std::find_if(keys.begin(), keys.end(), [&](const KeyRow& k) { return k.code == code; });
  return key == keys.end() ? nullptr : &*key;
}

bool namesKey(std::string_view alternatives, std::string_view name) {
  // The loop runs while start is at most the size, so the empty text holds one empty name;
  // "+|=|Keypad +" holds "=" as its second name.
  for (size_t start = 0; start <= alternatives.size();) {
    const size_t bar = std::min(alternatives.find('|', start), alternatives.size());
    if (alternatives.substr(start, bar - start) == name) return true;
    start = bar + 1;
  }
  return false;
}

// The first pass matches any name by the key's meaning, and only then does the second pass match
// by place. So a row found by meaning wins over another row found by place.
const KeyRow* windowKeyRow(KeyRow::Kind kind, std::string_view key, std::string_view place,
                           bool ctrl, bool shift) {
  // Whether one of the "A|Ctrl+B|..." names is `name` (a letter only, when `letters`), its
  // modifier held.
  auto names = [&](std::string_view alternatives, std::string_view name, bool letters) {
    for (size_t start = 0; start <= alternatives.size();) {
      const size_t bar = std::min(alternatives.find('|', start), alternatives.size());
      std::string_view one = alternatives.substr(start, bar - start);
      start = bar + 1;
      bool held = true;
      // Without a prefix, held stays true, so a plain name matches whatever modifiers are down;
      // "Ctrl+V" matches only when ctrl is true and the name is V.
      if (one.starts_with("Ctrl+")) one.remove_prefix(5), held = ctrl;
      if (one.starts_with("Shift+")) one.remove_prefix(6), held = shift;
      // The cast keeps std::isalpha defined for bytes above 127; only a single letter may match by
      // place, so "Return" or "F12" are found only by meaning.
      const bool letter = one.size() == 1 && std::isalpha(static_cast<unsigned char>(one[0]));
      if (held && one == name && (letter || !letters)) return true;
    }
    return false;
  };
  for (const bool byPlace : {false, true})
    for (const KeyRow& row : keyTable())
      if (row.kind == kind)
        for (const KeyboardKey& k : row.keys)
          if (k.name && names(k.sdl, byPlace ? place : key, byPlace)) return &row;
  return nullptr;
}

// SDL names and whenEnded are left out; only the browser codes go to the page.
std::string keyTableJson() {
  std::string out = "[";
  for (const KeyRow& row : keyTable()) {
    std::string keys;
    for (const KeyboardKey& key : row.keys)
      if (key.name)
        keys += (keys.empty() ? "" : ",") + std::string("{\"name\":") + quoted(key.name) +
                ",\"browser\":" + list(key.browser) + "}";
    // The output starts as "[", so a size above one means a row is already written and needs a
    // separator.
    out += (out.size() > 1 ? ",\n" : "") + std::string("{\"kind\":") +
           quoted(kKindNames[int(row.kind)]) + ",\"word\":" + quoted(row.word) +
           ",\"code\":" + std::to_string(row.code) +
           ",\"command\":" + quoted(kCommandNames[int(row.command)]) +
           ",\"edit\":" + quoted(kEditNames[int(row.edit)]) + ",\"what\":" + quoted(row.what) +
           ",\"legend\":" + quoted(row.legend) + ",\"keypad\":" + quoted(row.keypad) +
           ",\"keys\":[" + keys + "]" +
           ",\"repeats\":" + (row.repeats ? "true" : "false") + "}";
  }
  return out + "]";
}

}  // namespace phone::sim
