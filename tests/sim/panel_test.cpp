// The window's phone without SDL: which window key sends which key code, held-key repeat,
// and the screen dimmed while the backlight is off.
#include <gtest/gtest.h>

#include <phone/keys.h>

#include "panel.h"

namespace phone::testing {
namespace {

using sim::Panel;
using sim::WindowKey;

// Every window key the phone knows, with the code it must send and whether it repeats held.
struct Binding {
  WindowKey key;
  uint8_t code;
  bool repeats;
};
constexpr Binding kBindings[] = {
    {WindowKey::Up, KEY_UP, true},
    {WindowKey::Down, KEY_DOWN, true},
    {WindowKey::Left, KEY_LEFT, true},
    {WindowKey::Right, KEY_RIGHT, true},
    {WindowKey::F1, KEY_SOFT_LEFT, false},
    {WindowKey::F2, KEY_SOFT_RIGHT, false},
    {WindowKey::Return, KEY_SELECT, false},
    {WindowKey::KeypadEnter, KEY_SELECT, false},
    {WindowKey::L, KEY_LIGHT, false},
    {WindowKey::End, KEY_END, false},
};

constexpr uint64_t kDelay = 500, kPeriod = 150;

TEST(Panel, EachWindowKeySendsItsCode) {
  for (const Binding& b : kBindings) {
    Panel panel;
    EXPECT_EQ(panel.press(b.key, 1000), b.code) << sim::windowKeyName(b.key);
  }
  Panel panel;
  EXPECT_EQ(panel.press(WindowKey::None, 1000), std::nullopt);
}

TEST(Panel, AHeldKeyRepeatsAfterTheDelayThenEachPeriodUntilReleased) {
  for (const Binding& b : kBindings) {
    SCOPED_TRACE(sim::windowKeyName(b.key));
    Panel panel;
    const uint64_t t = 1000;
    ASSERT_EQ(panel.press(b.key, t), b.code);
    EXPECT_EQ(panel.repeatDue(t + kDelay - 1), std::nullopt);
    if (!b.repeats) {
      EXPECT_EQ(panel.repeatDue(t + 10 * kDelay), std::nullopt);
      continue;
    }
    EXPECT_EQ(panel.repeatDue(t + kDelay), b.code);
    EXPECT_EQ(panel.repeatDue(t + kDelay), std::nullopt);
    EXPECT_EQ(panel.repeatDue(t + kDelay + kPeriod - 1), std::nullopt);
    EXPECT_EQ(panel.repeatDue(t + kDelay + kPeriod), b.code);
    EXPECT_EQ(panel.repeatDue(t + kDelay + 2 * kPeriod), b.code);
    panel.release(b.key);
    EXPECT_EQ(panel.repeatDue(t + kDelay + 3 * kPeriod), std::nullopt);
    EXPECT_EQ(panel.repeatDue(t + 100 * kDelay), std::nullopt);
  }
}

TEST(Panel, ALateFrameSendsOneRepeatAndTheNextAPeriodLater) {
  Panel panel;
  panel.press(WindowKey::Down, 0);
  EXPECT_EQ(panel.repeatDue(2000), KEY_DOWN);
  EXPECT_EQ(panel.repeatDue(2000 + kPeriod - 1), std::nullopt);
  EXPECT_EQ(panel.repeatDue(2000 + kPeriod), KEY_DOWN);
}

TEST(Panel, OnlyTheLastRepeatingKeyIsHeld) {
  Panel panel;
  panel.press(WindowKey::Up, 0);
  // A key that does not repeat leaves the held key repeating; releasing it changes nothing.
  panel.press(WindowKey::Return, 100);
  panel.release(WindowKey::Return);
  EXPECT_EQ(panel.repeatDue(kDelay), KEY_UP);
  // Another direction takes over, with its own delay; releasing the first does not stop it.
  panel.press(WindowKey::Left, 1000);
  panel.release(WindowKey::Up);
  EXPECT_EQ(panel.repeatDue(1000 + kDelay - 1), std::nullopt);
  EXPECT_EQ(panel.repeatDue(1000 + kDelay), KEY_LEFT);
  // The character editor takes the keyboard: the repeat stops.
  panel.stopRepeat();
  EXPECT_EQ(panel.repeatDue(5000), std::nullopt);
}

TEST(Panel, TheScreenDimsWhileTheBacklightIsOff) {
  Picture frame, dim;
  const Rgb colours[] = {{255, 128, 7}, {0, 4, 3}, {40, 80, 200}};
  const Rgb dimmed[] = {{63, 32, 1}, {0, 1, 0}, {10, 20, 50}};
  for (int i = 0; i < 3; ++i) {
    frame.set(i, i * 100, colours[i]);
    dim.set(i, i * 100, dimmed[i]);
  }
  Panel panel;
  EXPECT_EQ(panel.shown(frame, true), frame);
  EXPECT_EQ(panel.shown(frame, false), dim);
  EXPECT_EQ(panel.shown(frame, true), frame);
}

}  // namespace
}  // namespace phone::testing
