#include "input.h"

#include <algorithm>
#include <cctype>

#include <phone/keys.h>

namespace phone::sim {

namespace {

using enum WindowKey;

// The red end key sits on End, a key nobody presses by reflex: Esc would end the list editor
// when a user only meant to close its menu.
constexpr PhoneKey kKeys[] = {
    {"UP", KEY_UP, "the joystick", "joystick", {Up, None}, true},
    {"DOWN", KEY_DOWN, "the joystick", "joystick", {Down, None}, true},
    {"LEFT", KEY_LEFT, "the joystick", "joystick", {Left, None}, true},
    {"RIGHT", KEY_RIGHT, "the joystick", "joystick", {Right, None}, true},
    {"MENU", KEY_SOFT_LEFT, "the left soft key", "left soft key", {F1, None}, false},
    {"SOFT2", KEY_SOFT_RIGHT, "the right soft key", "right soft key", {F2, None}, false},
    {"SELECT", KEY_SELECT, "the joystick's select", "select", {Return, KeypadEnter}, false},
    {"LIGHT", KEY_LIGHT, "the backlight key", "backlight", {L, None}, false},
    {"END", KEY_END, "the red end key", "red end key", {End, None}, false},
};

constexpr WindowCommand kCommands[] = {
    {WindowAction::ZoomIn, {Plus, None}, "zoom in (whole pixels, up to what the screen holds)",
     "zoom in", false},
    {WindowAction::ZoomOut, {Minus, None}, "zoom out", "zoom out", false},
    {WindowAction::Screenshot, {F12, None},
     "screenshot (the window and standard error say where it went)", "screenshot", false},
    {WindowAction::Record, {F9, None}, "start / stop recording an animated GIF", "record GIF",
     false},
    {WindowAction::Legend, {H, None}, "show / hide the key legend beside the screen",
     "hide keys", false},
    {WindowAction::Restart, {R, None}, "once the program has ended: start it again", "restart",
     true},
    {WindowAction::Quit, {Q, None}, "once the program has ended: quit", "quit", true},
};

// The entry of `table` that a window key presses, or nullptr.
template <class Entry, size_t N>
const Entry* byWindowKey(const Entry (&table)[N], WindowKey key) {
  if (key == None) return nullptr;
  // Plain algorithms: the web build's C++ library lacks the std::ranges ones.
  const auto entry = std::find_if(std::begin(table), std::end(table), [&](const Entry& e) {
    return std::count(e.window.begin(), e.window.end(), key) > 0;
  });
  return entry == std::end(table) ? nullptr : entry;
}

bool sameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

}  // namespace

std::string_view windowKeyName(WindowKey key) {
  switch (key) {
    case None: return "";
    case Up: return "Up";
    case Down: return "Down";
    case Left: return "Left";
    case Right: return "Right";
    case Return: return "Enter";
    case KeypadEnter: return "keypad Enter";
    case F1: return "F1";
    case F2: return "F2";
    case End: return "End";
    case L: return "L";
    case F9: return "F9";
    case F12: return "F12";
    case Plus: return "+";
    case Minus: return "-";
    case H: return "H";
    case R: return "R";
    case Q: return "Q";
  }
  return "";
}

std::span<const PhoneKey> phoneKeys() { return kKeys; }

const PhoneKey* phoneKeyOfWord(std::string_view word) {
  const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                [&](const PhoneKey& k) { return sameWord(k.word, word); });
  return key == std::end(kKeys) ? nullptr : key;
}

const PhoneKey* phoneKeyOfWindowKey(WindowKey key) { return byWindowKey(kKeys, key); }

std::span<const WindowCommand> windowCommands() { return kCommands; }

const WindowCommand* windowCommandOfKey(WindowKey key) { return byWindowKey(kCommands, key); }

}  // namespace phone::sim
