// The window's phone without SDL: which window key sends which key code, held-key repeat,
// and the screen dimmed while the backlight is off.
#include <gtest/gtest.h>

#include <phone/keys.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panel.h"
#include "unifont.h"

namespace phone::testing {
namespace {

using sim::Panel;
using sim::WindowKey;
namespace fs = std::filesystem;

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

TEST(Panel, TheLegendNamesEachPhoneKeyAndWindowCommandWithItsKeyboardKey) {
  std::vector<std::string> rows;
  for (const sim::LegendRow& row : sim::legendRows()) rows.push_back(row.keys + " = " + row.what);
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Arrows = joystick", "F1 = left soft key", "F2 = right soft key",
                      "Enter = select", "L = backlight", "End = red end key", "+ = zoom in",
                      "- = zoom out", "F12 = screenshot", "F9 = record GIF", "H = hide keys",
                      "R = restart", "Q = quit"}));
  // Drawn: every row has ink in both columns, and the rows fit the screen's height.
  const sim::Unifont font;
  if (!font.loaded()) GTEST_SKIP() << "no Unifont";
  Panel panel;
  const Picture& legend = panel.legend(font);
  const Rgb paper = legend.pixel(0, 0);
  auto inked = [&](int x1, int x2, int y1, int y2) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (!(legend.pixel(x, y) == paper)) return true;
    return false;
  };
  const int line = (Picture::kHeight - 4) / int(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = 2 + int(i) * std::min(line, 18);
    EXPECT_TRUE(inked(0, 56, y, y + 16)) << rows[i];
    EXPECT_TRUE(inked(60, Picture::kWidth, y, y + 16)) << rows[i];
  }
}

TEST(Panel, OnceTheProgramHasEndedOnlyRestartAndQuitWork) {
  Panel panel;
  // While it runs, R and Q are letters nobody meant as commands.
  EXPECT_EQ(panel.command(WindowKey::R), sim::WindowAction::None);
  EXPECT_EQ(panel.command(WindowKey::Q), sim::WindowAction::None);
  EXPECT_EQ(panel.command(WindowKey::F12), sim::WindowAction::Screenshot);
  EXPECT_EQ(panel.press(WindowKey::End, 0), KEY_END);
  panel.press(WindowKey::Down, 0);
  panel.setEnded(true);
  EXPECT_EQ(panel.repeatDue(kDelay), std::nullopt);  // the held key stops with the program
  EXPECT_EQ(panel.press(WindowKey::Down, 1000), std::nullopt);
  EXPECT_EQ(panel.command(WindowKey::R), sim::WindowAction::Restart);
  EXPECT_EQ(panel.command(WindowKey::Q), sim::WindowAction::Quit);
  panel.setEnded(false);  // started again
  EXPECT_EQ(panel.press(WindowKey::Down, 2000), KEY_DOWN);
  EXPECT_EQ(panel.command(WindowKey::R), sim::WindowAction::None);
}

TEST(Panel, TheEndedScreenIsDimmedWithANote) {
  const sim::Unifont font;
  if (!font.loaded()) GTEST_SKIP() << "no Unifont";
  Picture frame;
  frame.fill(Rgb{200, 200, 200});
  Panel panel;
  EXPECT_EQ(panel.shown(frame, true, font), frame);
  panel.setEnded(true);
  const Picture ended = panel.shown(frame, true, font);
  EXPECT_EQ(ended.pixel(0, 0), (Rgb{50, 50, 50}));          // dimmed around the note
  EXPECT_EQ(ended.pixel(10, 72), (Rgb{0x20, 0x40, 0x90}));  // the note's box
  int ink = 0;
  for (int y = 70; y < 140; ++y)
    for (int x = 8; x < 168; ++x) ink += ended.pixel(x, y) == Rgb{255, 255, 255};
  EXPECT_GT(ink, 100);  // its text
}

TEST(Panel, TheLegendToggleAndNotes) {
  Panel panel;
  EXPECT_TRUE(panel.legendShown());
  EXPECT_EQ(panel.command(WindowKey::H), sim::WindowAction::Legend);
  EXPECT_FALSE(panel.legendShown());
  panel.note("screenshot a.png", 1000);
  EXPECT_EQ(panel.currentNote(1000 + Panel::kNoteMs - 1), "screenshot a.png");
  EXPECT_EQ(panel.currentNote(1000 + Panel::kNoteMs), "");
  EXPECT_EQ(panel.noteExpiry(), 1000 + Panel::kNoteMs);
}

TEST(Panel, TheLegendShowsTheFirstTimeThenAsTheUserLeftIt) {
  const fs::path dir = fs::path(PHONE_TEST_OUTPUT_DIR) / "sim" / "legend-settings";
  fs::remove_all(dir);
  const fs::path settings = dir / "phone-sim" / "window";
  EXPECT_TRUE(sim::readLegendShown(settings));
  sim::writeLegendShown(settings, false);
  EXPECT_FALSE(sim::readLegendShown(settings));
  sim::writeLegendShown(settings, true);
  EXPECT_TRUE(sim::readLegendShown(settings));
}

TEST(Panel, TheNextRepeatIsKnownSoTheWindowCanSleepTillThen) {
  Panel panel;
  EXPECT_EQ(panel.nextRepeat(), std::nullopt);
  panel.press(WindowKey::Up, 100);
  EXPECT_EQ(panel.nextRepeat(), 100 + kDelay);
  panel.repeatDue(100 + kDelay);
  EXPECT_EQ(panel.nextRepeat(), 100 + kDelay + kPeriod);
  panel.release(WindowKey::Up);
  EXPECT_EQ(panel.nextRepeat(), std::nullopt);
}

}  // namespace
}  // namespace phone::testing
