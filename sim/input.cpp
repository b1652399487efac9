#include "input.h"

#include <algorithm>
#include <cctype>

#include <phone/keys.h>

namespace phone::sim {

namespace {

using enum WindowKey;

constexpr PhoneKey kKeys[] = {
    {"UP", KEY_UP, "the joystick", {Up, None}, true},
    {"DOWN", KEY_DOWN, "the joystick", {Down, None}, true},
    {"LEFT", KEY_LEFT, "the joystick", {Left, None}, true},
    {"RIGHT", KEY_RIGHT, "the joystick", {Right, None}, true},
    {"MENU", KEY_SOFT_LEFT, "the left soft key", {F1, None}, false},
    {"SOFT2", KEY_SOFT_RIGHT, "the right soft key", {F2, None}, false},
    {"SELECT", KEY_SELECT, "the joystick's select", {Return, KeypadEnter}, false},
    {"LIGHT", KEY_LIGHT, "the backlight key", {L, None}, false},
    {"END", KEY_END, "the red end key", {Escape, None}, false},
};

bool sameWord(std::string_view a, std::string_view b) {
  // std::ranges algorithms are missing from the web build's C++ library (LLVM 14).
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
    case Escape: return "Esc";
    case L: return "L";
  }
  return "";
}

std::span<const PhoneKey> phoneKeys() { return kKeys; }

const PhoneKey* phoneKeyOfWord(std::string_view word) {
  const auto key =
      std::find_if(std::begin(kKeys), std::end(kKeys),
                   [&](const PhoneKey& k) { return sameWord(k.word, word); });
  return key == std::end(kKeys) ? nullptr : key;
}

const PhoneKey* phoneKeyOfWindowKey(WindowKey windowKey) {
  if (windowKey == None) return nullptr;
  const auto key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const PhoneKey& k) {
    return std::count(k.window.begin(), k.window.end(), windowKey) > 0;
  });
  return key == std::end(kKeys) ? nullptr : key;
}

}  // namespace phone::sim
