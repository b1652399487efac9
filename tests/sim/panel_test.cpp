// The key table and the window's phone without SDL: which keyboard key sends which key code,
// held-key repeat, the window's commands, and the screen dimmed while the backlight is off.
#include <gtest/gtest.h>

#include <phone/keys.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input.h"
#include "panel.h"
#include "script.h"
#include "session.h"
#include "unifont.h"

namespace phone::testing {
namespace {

using sim::KeyRow;
using sim::Panel;
namespace fs = std::filesystem;

// The row of `kind` that a keyboard key presses, found by its SDL name (as the window finds it)
// and by its browser code (as the page does); both must give the same row.
const KeyRow* rowOf(KeyRow::Kind kind, std::string_view sdl, std::string_view browser) {
  const KeyRow* bySdl = nullptr;
  const KeyRow* byBrowser = nullptr;
  for (const KeyRow& row : sim::keyTable())
    for (const sim::KeyboardKey& key : row.keys)
      if (row.kind == kind && key.name) {
        if (!bySdl && sim::namesKey(key.sdl, sdl)) bySdl = &row;
        if (!byBrowser && !browser.empty() && sim::namesKey(key.browser, browser)) byBrowser = &row;
      }
  EXPECT_TRUE(browser.empty() || bySdl == byBrowser) << sdl << " / " << browser;
  return bySdl;
}

// Every keyboard key the phone knows, with the code it must send and whether it repeats held.
struct Binding {
  const char* sdl;
  const char* browser;
  uint8_t code;
  bool repeats;
};
constexpr Binding kBindings[] = {
    {"Up", "ArrowUp", KEY_UP, true},
    {"Down", "ArrowDown", KEY_DOWN, true},
    {"Left", "ArrowLeft", KEY_LEFT, true},
    {"Right", "ArrowRight", KEY_RIGHT, true},
    {"F1", "F1", KEY_SOFT_LEFT, false},
    {"F2", "F2", KEY_SOFT_RIGHT, false},
    {"Return", "Enter", KEY_SELECT, false},
    {"Keypad Enter", "NumpadEnter", KEY_SELECT, false},
    {"L", "KeyL", KEY_LIGHT, false},
    {"End", "End", KEY_END, false},
};
constexpr uint64_t kDelay = sim::RepeatTiming{}.delayMs, kPeriod = sim::RepeatTiming{}.periodMs;

TEST(KeyTable, EachKeyboardKeySendsItsCodeAndScriptWordsNameTheSameKeys) {
  for (const Binding& b : kBindings) {
    const KeyRow* row = rowOf(KeyRow::Kind::Phone, b.sdl, b.browser);
    ASSERT_NE(row, nullptr) << b.sdl;
    EXPECT_EQ(row->code, b.code) << b.sdl;
    EXPECT_EQ(row->repeats, b.repeats) << b.sdl;
    EXPECT_EQ(sim::phoneKeyOfWord(row->word), row) << b.sdl;
    EXPECT_EQ(sim::phoneKeyOfCode(b.code), row) << b.sdl;
  }
  EXPECT_EQ(rowOf(KeyRow::Kind::Phone, "Escape", "Escape"), nullptr);  // never the red end key
  EXPECT_EQ(sim::phoneKeyOfWord("select"), sim::phoneKeyOfCode(KEY_SELECT));
}

TEST(KeyTable, WindowCommandsAndEditorKeysHaveTheirKeys) {
  struct Command {
    const char* sdl;
    const char* browser;
    sim::WindowAction action;
  };
  for (const Command& c : {Command{"=", "Equal", sim::WindowAction::ZoomIn},
                           Command{"Keypad +", "NumpadAdd", sim::WindowAction::ZoomIn},
                           Command{"-", "Minus", sim::WindowAction::ZoomOut},
                           Command{"F12", "F12", sim::WindowAction::Screenshot},
                           Command{"F9", "F9", sim::WindowAction::Record},
                           Command{"H", "KeyH", sim::WindowAction::Legend},
                           Command{"P", "KeyP", sim::WindowAction::Pause},
                           Command{"R", "KeyR", sim::WindowAction::Restart},
                           Command{"Q", "KeyQ", sim::WindowAction::Quit}}) {
    const KeyRow* row = rowOf(KeyRow::Kind::Window, c.sdl, c.browser);
    ASSERT_NE(row, nullptr) << c.sdl;
    EXPECT_EQ(row->command, c.action) << c.sdl;
  }
  struct Edit {
    const char* sdl;
    sim::EditAction action;
  };
  for (const Edit& e : {Edit{"Backspace", sim::EditAction::Backspace},
                        Edit{"Delete", sim::EditAction::Delete}, Edit{"Home", sim::EditAction::Home},
                        Edit{"End", sim::EditAction::End}, Edit{"Return", sim::EditAction::Confirm},
                        Edit{"F2", sim::EditAction::Confirm}, Edit{"Escape", sim::EditAction::Back},
                        Edit{"Ctrl+V", sim::EditAction::Paste},
                        Edit{"Shift+Insert", sim::EditAction::Paste}}) {
    const KeyRow* row = rowOf(KeyRow::Kind::Editor, e.sdl, "");
    ASSERT_NE(row, nullptr) << e.sdl;
    EXPECT_EQ(row->edit, e.action) << e.sdl;
  }
}

// The window finds a key by SDL's names: its meaning in the layout, or a letter by its place.
// In a Russian layout Q's key means "Й": Q on the ended note (and R, L, H, P) did nothing there.
TEST(KeyTable, TheWindowFindsALetterByItsPlaceInAnyLayout) {
  using Kind = KeyRow::Kind;
  auto command = [](const char* key, const char* place) {
    const KeyRow* row = sim::windowKeyRow(Kind::Window, key, place, false, false);
    return row ? row->command : sim::WindowAction::None;
  };
  EXPECT_EQ(command("Q", "Q"), sim::WindowAction::Quit);
  EXPECT_EQ(command("Й", "Q"), sim::WindowAction::Quit);     // Russian
  EXPECT_EQ(command("К", "R"), sim::WindowAction::Restart);  // Russian
  EXPECT_EQ(command("'", "Q"), sim::WindowAction::Quit);     // Dvorak: Q's place means '
  EXPECT_EQ(command("Q", "X"), sim::WindowAction::Quit);     // and its Q is elsewhere
  EXPECT_EQ(command("=", "="), sim::WindowAction::ZoomIn);
  EXPECT_EQ(command("+", "Z"), sim::WindowAction::ZoomIn);   // a sign goes by meaning only
  EXPECT_EQ(command("Z", "="), sim::WindowAction::None);
  EXPECT_EQ(command("F12", "F12"), sim::WindowAction::Screenshot);
  const KeyRow* light = sim::windowKeyRow(Kind::Phone, "Д", "L", false, false);
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->word, "LIGHT");
  EXPECT_EQ(sim::windowKeyRow(Kind::Phone, "Up", "Up", false, false)->code, KEY_UP);
  // Paste wants Ctrl held, in any layout.
  EXPECT_EQ(sim::windowKeyRow(Kind::Editor, "М", "V", false, false), nullptr);
  const KeyRow* paste = sim::windowKeyRow(Kind::Editor, "М", "V", true, false);
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->edit, sim::EditAction::Paste);
  EXPECT_EQ(sim::windowKeyRow(Kind::Editor, "Insert", "Insert", false, true)->edit,
            sim::EditAction::Paste);
}

TEST(KeyTable, ThePageReadsTheSameTableAsJson) {
  const std::string json = sim::keyTableJson();
  EXPECT_EQ(json.front(), '[');
  EXPECT_EQ(json.back(), ']');
  EXPECT_NE(json.find(R"({"kind":"phone","word":"SELECT","code":61,"command":"","edit":"",)"
                      R"("what":"the joystick's select","legend":"select","keypad":"OK","keys":[)"
                      R"({"name":"Enter","browser":["Enter"]},)"
                      R"({"name":"keypad Enter","browser":["NumpadEnter"]}],"repeats":false})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("command":"zoomIn")"), std::string::npos);
  EXPECT_NE(json.find(R"("browser":["Equal","NumpadAdd"])"), std::string::npos);
  EXPECT_EQ(size_t(std::count(json.begin(), json.end(), '\n')) + 1, sim::keyTable().size());
}

TEST(KeyRepeat, AHeldKeyRepeatsAfterTheDelayThenEachPeriodUntilReleased) {
  for (const Binding& b : kBindings) {
    sim::KeyRepeat repeat;
    const uint64_t t = 1000;
    repeat.down(b.code, b.repeats, t);
    EXPECT_EQ(repeat.due(t + kDelay - 1), std::nullopt);
    if (!b.repeats) {
      EXPECT_EQ(repeat.due(t + 10 * kDelay), std::nullopt);
      continue;
    }
    EXPECT_EQ(repeat.due(t + kDelay), b.code);
    EXPECT_EQ(repeat.due(t + kDelay), std::nullopt);
    EXPECT_EQ(repeat.due(t + kDelay + kPeriod - 1), std::nullopt);
    EXPECT_EQ(repeat.due(t + kDelay + kPeriod), b.code);
    EXPECT_EQ(repeat.due(t + kDelay + 2 * kPeriod), b.code);
    repeat.up(b.code);
    EXPECT_EQ(repeat.due(t + kDelay + 3 * kPeriod), std::nullopt);
    EXPECT_EQ(repeat.due(t + 100 * kDelay), std::nullopt);
  }
}

TEST(KeyRepeat, ALateFrameSendsOneRepeatAndTheNextAPeriodLater) {
  sim::KeyRepeat repeat;
  repeat.down(KEY_DOWN, true, 0);
  EXPECT_EQ(repeat.due(2000), KEY_DOWN);
  EXPECT_EQ(repeat.due(2000 + kPeriod - 1), std::nullopt);
  EXPECT_EQ(repeat.due(2000 + kPeriod), KEY_DOWN);
}

TEST(KeyRepeat, OnlyTheLastRepeatingKeyIsHeld) {
  sim::KeyRepeat repeat;
  repeat.down(KEY_UP, true, 0);
  // A key that does not repeat leaves the held key repeating; releasing it changes nothing.
  repeat.down(KEY_SELECT, false, 100);
  repeat.up(KEY_SELECT);
  EXPECT_EQ(repeat.due(kDelay), KEY_UP);
  repeat.down(KEY_LEFT, true, 1000);
  repeat.up(KEY_UP);
  EXPECT_EQ(repeat.due(1000 + kDelay - 1), std::nullopt);
  EXPECT_EQ(repeat.due(1000 + kDelay), KEY_LEFT);
  repeat.stop();
  EXPECT_EQ(repeat.due(5000), std::nullopt);
}

TEST(KeyRepeat, TheNextRepeatIsKnownSoTheWindowCanSleepTillThen) {
  sim::KeyRepeat repeat;
  EXPECT_EQ(repeat.next(), std::nullopt);
  repeat.down(KEY_UP, true, 100);
  EXPECT_EQ(repeat.next(), 100 + kDelay);
  repeat.due(100 + kDelay);
  EXPECT_EQ(repeat.next(), 100 + kDelay + kPeriod);
  repeat.up(KEY_UP);
  EXPECT_EQ(repeat.next(), std::nullopt);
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

// Each row: the keyboard key and what it does; restart and quit only once the program has
// ended, when they work. The keypad's buttons say what they are (the page's too: the same
// labels), in words but for the joystick's arrows.
TEST(Panel, TheLegendNamesEachPhoneKeyAndWindowCommandWithItsKeyboardKey) {
  auto rowsOf = [](bool ended) {
    std::vector<std::string> rows;
    for (const sim::LegendRow& row : sim::legendRows(ended)) rows.push_back(row.keys + " = " + row.what);
    return rows;
  };
  const std::vector<std::string> running = {
      "Arrows = joystick", "F1 = left soft key", "F2 = right soft key", "Enter = select",
      "L = backlight", "End = red end key", "+ = zoom in", "- = zoom out",
      "F12 = screenshot", "F9 = record GIF", "H = hide keys", "P = pause"};
  EXPECT_EQ(rowsOf(false), running);
  std::vector<std::string> ended = running;
  ended.insert(ended.end(), {"R = restart", "Q = quit"});
  EXPECT_EQ(rowsOf(true), ended);
  for (const KeyRow& key : sim::phoneKeys()) {
    const std::string label = key.keypad;
    const bool arrow = key.code == KEY_UP || key.code == KEY_DOWN || key.code == KEY_LEFT ||
                       key.code == KEY_RIGHT;
    EXPECT_TRUE(arrow || (!label.empty() && std::all_of(label.begin(), label.end(), ::isalnum)))
        << key.word << ": \"" << label << "\" on the keypad";
  }
  const std::vector<std::string> rows = running;
  // Drawn: every row has ink in both columns, and the rows fit the screen's height.
  const sim::Unifont font;
  if (!font.loaded()) GTEST_SKIP() << "no Unifont";
  Panel panel;
  const Picture legend = panel.legend(font);
  const Rgb paper = legend.pixel(0, 0);
  // The keys' labels are in the font: drawn as themselves, not as empty boxes.
  for (const KeyRow& key : sim::phoneKeys())
    for (const char16_t c : sim::utf16(key.keypad)) EXPECT_TRUE(font.has(c)) << key.keypad;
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
  EXPECT_FALSE(inked(0, Picture::kWidth, 2 + int(rows.size()) * 18, Picture::kHeight))
      << "a row below the last while the program runs";
  panel.setEnded(true);
  const Picture& endedLegend = panel.legend(font);
  EXPECT_FALSE(endedLegend == legend) << "restart and quit are not drawn once it ended";
}

TEST(Panel, OnceTheProgramHasEndedOnlyRestartAndQuitWork) {
  Panel panel;
  const KeyRow& r = *rowOf(KeyRow::Kind::Window, "R", "KeyR");
  const KeyRow& q = *rowOf(KeyRow::Kind::Window, "Q", "KeyQ");
  const KeyRow& down = *sim::phoneKeyOfCode(KEY_DOWN);
  // While it runs, R and Q are letters nobody meant as commands.
  EXPECT_EQ(panel.command(r), sim::WindowAction::None);
  EXPECT_EQ(panel.command(q), sim::WindowAction::None);
  EXPECT_EQ(panel.command(*rowOf(KeyRow::Kind::Window, "F12", "F12")),
            sim::WindowAction::Screenshot);
  EXPECT_EQ(panel.press(*sim::phoneKeyOfCode(KEY_END)), KEY_END);
  EXPECT_EQ(panel.command(down), sim::WindowAction::None);  // a phone key is no command
  panel.setEnded(true);
  EXPECT_EQ(panel.press(down), std::nullopt);
  EXPECT_EQ(panel.command(r), sim::WindowAction::Restart);
  EXPECT_EQ(panel.command(q), sim::WindowAction::Quit);
  panel.setEnded(false);  // started again
  EXPECT_EQ(panel.press(down), KEY_DOWN);
  EXPECT_EQ(panel.command(r), sim::WindowAction::None);
}

TEST(Panel, TheEndedScreenIsDimmedWithANote) {
  constexpr int W = Picture::kWidth, H = Picture::kHeight;
  const sim::Unifont font;
  if (!font.loaded()) GTEST_SKIP() << "no Unifont";
  Picture frame;
  frame.fill(Rgb{200, 200, 200});
  Panel panel;
  EXPECT_EQ(panel.shown(frame, true, font), frame);
  panel.setEnded(true);
  const Picture ended = panel.shown(frame, true, font);
  constexpr Rgb kBox{0x20, 0x40, 0x90}, kInk{255, 255, 255};
  EXPECT_EQ(ended.pixel(0, 0), (Rgb{50, 50, 50}));  // dimmed around the note
  EXPECT_EQ(ended.pixel(10, H / 2), kBox);          // the note's box, in the middle
  auto count = [](const Picture& p, Rgb c) {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += p.pixel(x, y) == c;
    return n;
  };
  EXPECT_GT(count(ended, kInk), 100);  // its text

  // A fault that ended the program is told there too, in lines that fit the screen; a line
  // too long for the box is cut short rather than drawn past it.
  panel.setEnded(true, "kav.elf: Lib did not return after 500000000 instructions (stopped in "
                       "Lib+0x4) " + std::string(400, 'x'));
  const Picture faulted = panel.shown(frame, true, font);
  EXPECT_GT(count(faulted, kBox), count(ended, kBox) * 2);
  EXPECT_GT(count(faulted, kInk), count(ended, kInk) * 2);
  for (int y = 0; y < H; ++y) {
    EXPECT_EQ(faulted.pixel(0, y), (Rgb{50, 50, 50})) << y;  // the box keeps inside the screen
    EXPECT_EQ(faulted.pixel(W - 1, y), (Rgb{50, 50, 50})) << y;
  }
  // A program that never started says so above its line, not that it faulted.
  const std::string never = "hello.so: Lib returned without APP_Register: nothing to run";
  panel.setEnded(true, never);
  const Picture neverAsFault = panel.shown(frame, true, font);
  panel.setEnded(true, never, false);
  const Picture notStarted = panel.shown(frame, true, font);
  EXPECT_NE(notStarted, neverAsFault);
  panel.setEnded(false);
  panel.setEnded(true);  // a plain end after a start again says nothing of the old fault
  EXPECT_EQ(panel.shown(frame, true, font), ended);
}

TEST(Panel, TheLegendToggleAndNotes) {
  Panel panel;
  EXPECT_TRUE(panel.legendShown());
  EXPECT_EQ(panel.command(*rowOf(KeyRow::Kind::Window, "H", "KeyH")), sim::WindowAction::Legend);
  EXPECT_FALSE(panel.legendShown());
  panel.note("screenshot a.png", 1000);
  EXPECT_EQ(panel.currentNote(1000 + Panel::kNoteMs - 1), "screenshot a.png");
  EXPECT_EQ(panel.currentNote(1000 + Panel::kNoteMs), "");
  EXPECT_EQ(panel.noteExpiry(), 1000 + Panel::kNoteMs);
}

TEST(Panel, TheWindowRemembersLegendZoomAndPlaceAndPassesOverWhatItDoesNotKnow) {
  const fs::path dir = fs::path(PHONE_TEST_OUTPUT_DIR) / "sim" / "window-settings";
  fs::remove_all(dir);
  const fs::path settings = dir / "phone-sim" / "window";
  const sim::WindowSettings first = sim::readWindowSettings(settings);  // no file yet
  EXPECT_TRUE(first.legend);
  EXPECT_EQ(first.zoom, std::nullopt);
  EXPECT_EQ(first.position, std::nullopt);
  sim::writeWindowSettings(settings, {.legend = false, .zoom = 2, .position = {{-40, 120}}});
  const sim::WindowSettings again = sim::readWindowSettings(settings);
  EXPECT_FALSE(again.legend);
  EXPECT_EQ(again.zoom, 2);
  EXPECT_EQ(again.position, (std::pair<int, int>{-40, 120}));
  // An older file (the legend only), and lines that are damaged or unknown.
  std::ofstream(settings) << "legend off\nzoom 0\nzoom big\nposition 5\ncolour red\n";
  const sim::WindowSettings old = sim::readWindowSettings(settings);
  EXPECT_FALSE(old.legend);
  EXPECT_EQ(old.zoom, std::nullopt);
  EXPECT_EQ(old.position, std::nullopt);
}

TEST(Panel, TheKeypadsButtonsPressThePhonesKeys) {
  // The centre of each button, as the page lays them out.
  struct Button {
    int x, y;
    uint8_t code;
  };
  for (const Button& b : {Button{32, 20, KEY_SOFT_LEFT}, Button{88, 20, KEY_LIGHT},
                          Button{144, 20, KEY_SOFT_RIGHT}, Button{88, 50, KEY_UP},
                          Button{32, 80, KEY_LEFT}, Button{88, 80, KEY_SELECT},
                          Button{144, 80, KEY_RIGHT}, Button{88, 110, KEY_DOWN},
                          Button{144, 110, KEY_END}}) {
    const KeyRow* key = Panel::keypadKeyAt(b.x, b.y);
    ASSERT_NE(key, nullptr) << b.x << "," << b.y;
    EXPECT_EQ(key->code, b.code) << b.x << "," << b.y;
  }
  // Between buttons, the empty places and outside: nothing.
  for (const auto& [x, y] : {std::pair{60, 20}, {32, 50}, {32, 110}, {2, 2}, {170, 200}})
    EXPECT_EQ(Panel::keypadKeyAt(x, y), nullptr) << x << "," << y;
  const sim::Unifont font;
  if (!font.loaded()) GTEST_SKIP() << "no Unifont";
  Panel panel;
  const Picture up = panel.keypad(font);
  const Picture held = panel.keypad(font, KEY_UP);
  EXPECT_NE(up.pixel(80, 40), held.pixel(80, 40));  // the held button shows pressed
  EXPECT_EQ(up.pixel(32, 80), held.pixel(32, 80));
}

}  // namespace
}  // namespace phone::testing
