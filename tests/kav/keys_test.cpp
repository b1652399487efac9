// The key table: every key in every UI mode, with the flags, the band model and the menu
// highlight it leaves, and what it redraws (soft-key line only, screen, screen with fill).
#include <cstdio>
#include <string>

#include "kav_session.h"

namespace kav::testing {
namespace {

// The UI mode is read back from four flags (see modeOf). Plain means none of the four is set.
enum class Mode { Plain, Menu, Exit, About, Result };
// What a key changes besides the mode: the selected band's value down or up, the selected band,
// the menu highlight, the exit choice, or the backlight state.
enum class Change { None, ColourDown, ColourUp, BandLeft, BandRight, MenuUp, MenuDown, Choice,
                    Light };
// What a key redraws: the soft-key line only (with the menu when it is open), the screen without
// the background fill, or the screen with the fill. Each is told apart by marker pixels.
enum class Drawn { SoftLine, Paint, FilledPaint };

// Used for printed parameters and generated test names. The "?" is only reached by a value outside
// the enum.
const char* modeName(Mode m) {
  switch (m) {
    case Mode::Plain: return "plain";
    case Mode::Menu: return "menu";
    case Mode::Exit: return "exit";
    case Mode::About: return "about";
    case Mode::Result: return "result";
  }
  return "?";
}

// One row of the key table: the mode before, the key, the mode after, the other change, and the
// redraw.
struct KeyCase {
  Mode mode;
  uint8_t key;
  Mode after;
  Change change;
  Drawn drawn;
};

// Keys the calculator does not use.
constexpr uint8_t kOther1 = KEY_END, kOther2 = kNoKey;

// Mode, key -> mode after, what else changes, what is redrawn.
const KeyCase kCases[] = {
    // Plain screen.
    {Mode::Plain, KEY_UP, Mode::Plain, Change::ColourDown, Drawn::Paint},
    {Mode::Plain, KEY_DOWN, Mode::Plain, Change::ColourUp, Drawn::Paint},
    {Mode::Plain, KEY_LEFT, Mode::Plain, Change::BandLeft, Drawn::Paint},
    {Mode::Plain, KEY_RIGHT, Mode::Plain, Change::BandRight, Drawn::Paint},
    {Mode::Plain, KEY_LIGHT, Mode::Plain, Change::Light, Drawn::Paint},
    {Mode::Plain, KEY_SOFT_LEFT, Mode::Menu, Change::None, Drawn::SoftLine},
    {Mode::Plain, KEY_SOFT_RIGHT, Mode::Plain, Change::None, Drawn::Paint},
    {Mode::Plain, KEY_SELECT, Mode::Plain, Change::None, Drawn::Paint},
    {Mode::Plain, kOther1, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::Plain, kOther2, Mode::Plain, Change::None, Drawn::FilledPaint},
    // Menu open, item 1 highlighted.
    {Mode::Menu, KEY_UP, Mode::Menu, Change::MenuUp, Drawn::SoftLine},
    {Mode::Menu, KEY_DOWN, Mode::Menu, Change::MenuDown, Drawn::SoftLine},
    {Mode::Menu, KEY_LEFT, Mode::Menu, Change::None, Drawn::SoftLine},
    {Mode::Menu, KEY_RIGHT, Mode::Menu, Change::None, Drawn::SoftLine},
    {Mode::Menu, KEY_LIGHT, Mode::Menu, Change::Light, Drawn::SoftLine},
    {Mode::Menu, KEY_SOFT_LEFT, Mode::Plain, Change::None, Drawn::FilledPaint},
    // Choosing an item fills: the closed menu must not stay under the overlay.
    {Mode::Menu, KEY_SOFT_RIGHT, Mode::About, Change::None, Drawn::FilledPaint},
    {Mode::Menu, KEY_SELECT, Mode::About, Change::None, Drawn::FilledPaint},
    {Mode::Menu, kOther1, Mode::Menu, Change::None, Drawn::SoftLine},
    {Mode::Menu, kOther2, Mode::Menu, Change::None, Drawn::SoftLine},
    // Exit confirmation, "No" highlighted.
    {Mode::Exit, KEY_UP, Mode::Exit, Change::None, Drawn::Paint},
    {Mode::Exit, KEY_DOWN, Mode::Exit, Change::None, Drawn::Paint},
    {Mode::Exit, KEY_LEFT, Mode::Exit, Change::Choice, Drawn::Paint},
    {Mode::Exit, KEY_RIGHT, Mode::Exit, Change::Choice, Drawn::Paint},
    {Mode::Exit, KEY_LIGHT, Mode::Exit, Change::Light, Drawn::Paint},
    {Mode::Exit, KEY_SOFT_LEFT, Mode::Exit, Change::None, Drawn::Paint},
    {Mode::Exit, KEY_SOFT_RIGHT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::Exit, KEY_SELECT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::Exit, kOther1, Mode::Exit, Change::None, Drawn::FilledPaint},
    // About box.
    {Mode::About, KEY_UP, Mode::About, Change::None, Drawn::Paint},
    {Mode::About, KEY_DOWN, Mode::About, Change::None, Drawn::Paint},
    {Mode::About, KEY_LEFT, Mode::About, Change::None, Drawn::Paint},
    {Mode::About, KEY_RIGHT, Mode::About, Change::None, Drawn::Paint},
    {Mode::About, KEY_LIGHT, Mode::About, Change::Light, Drawn::Paint},
    {Mode::About, KEY_SOFT_LEFT, Mode::About, Change::None, Drawn::Paint},
    {Mode::About, KEY_SOFT_RIGHT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::About, KEY_SELECT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::About, kOther1, Mode::About, Change::None, Drawn::FilledPaint},
    // Result window.
    {Mode::Result, KEY_UP, Mode::Result, Change::None, Drawn::Paint},
    {Mode::Result, KEY_DOWN, Mode::Result, Change::None, Drawn::Paint},
    {Mode::Result, KEY_LEFT, Mode::Result, Change::None, Drawn::Paint},
    {Mode::Result, KEY_RIGHT, Mode::Result, Change::None, Drawn::Paint},
    {Mode::Result, KEY_LIGHT, Mode::Result, Change::Light, Drawn::Paint},
    {Mode::Result, KEY_SOFT_LEFT, Mode::Result, Change::None, Drawn::Paint},
    {Mode::Result, KEY_SOFT_RIGHT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::Result, KEY_SELECT, Mode::Plain, Change::None, Drawn::FilledPaint},
    {Mode::Result, kOther1, Mode::Result, Change::None, Drawn::FilledPaint},
};

// Magenta is written to chosen pixels before the key. A pixel that is still magenta afterwards was
// not drawn over.
const Rgb kMarker{255, 0, 255};
// Outside the resistor and every overlay: only the background fill reaches it.
constexpr int kFillX = 2, kFillY = 100;
// The left end cap of the resistor body: every paint reaches it.
constexpr int kPaintX = 20, kPaintY = 40;
// The soft-key line's strip, clear of its texts.
constexpr int kLineX = 100, kLineY = 214;

// GoogleTest finds this by argument-dependent lookup. It makes a failing parameter print as its
// mode and hex key rather than as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << modeName(c.mode) << " key 0x" << std::hex << int(c.key);
}

class KavKeys : public ::testing::TestWithParam<KeyCase> {};

// Band 2 is selected with value 3 and menu item 1 is highlighted. These values sit away from every
// wrap, so a one-step change shows plainly: ColourDown gives 2, ColourUp 4, BandLeft 1, BandRight
// 3, MenuUp 0, MenuDown 2. Exactly one mode flag is set, or none for Plain.
void enter(KavSession& s, Mode mode) {
  s.setedit() = 2;
  s.sett()[2] = 3;
  s.setmenu() = 1;
  s.flag("OnMenu") = mode == Mode::Menu;
  s.flag("ExitMenu") = mode == Mode::Exit;
  s.flag("About") = mode == Mode::About;
  s.flag("Write") = mode == Mode::Result;
}

// Also checks that at most one flag is set. The order of the tests below only matters when that
// check has already failed.
Mode modeOf(KavSession& s) {
  const int set = s.flag("OnMenu") + s.flag("ExitMenu") + s.flag("About") + s.flag("Write");
  EXPECT_LE(set, 1) << "more than one UI-mode flag set";
  if (s.flag("OnMenu")) return Mode::Menu;
  if (s.flag("ExitMenu")) return Mode::Exit;
  if (s.flag("About")) return Mode::About;
  if (s.flag("Write")) return Mode::Result;
  return Mode::Plain;
}

TEST_P(KavKeys, KeyInMode) {
  const KeyCase& c = GetParam();
  KavSession s;
  enter(s, c.mode);
  s.mark(kFillX, kFillY, kMarker);
  s.mark(kPaintX, kPaintY, kMarker);
  s.mark(kLineX, kLineY, kMarker);
  // The debug line count is taken before the press, so debugSince returns only the lines the key
  // wrote.
  const size_t lines = s.debugLines().size();

  s.press(c.key);

  EXPECT_EQ(modeOf(s), c.after);
  const Change ch = c.change;
  // Each expectation maps the row's Change to a value. For example, BandLeft must leave setedit at
  // 1, and every other change must leave it at 2.
  EXPECT_EQ(s.setedit(), ch == Change::BandLeft ? 1 : ch == Change::BandRight ? 3 : 2);
  EXPECT_EQ(s.sett()[2], ch == Change::ColourDown ? 2 : ch == Change::ColourUp ? 4 : 3);
  // The session starts every band at 0, and no key in the table may touch a band other than 2.
  for (int b : {0, 1, 3, 4, 5}) EXPECT_EQ(s.sett()[b], 0) << "band " << b;
  EXPECT_EQ(s.setmenu(), ch == Change::MenuUp ? 0 : ch == Change::MenuDown ? 2 : 1);
  EXPECT_EQ(s.flag("ExitOkNo"), ch == Change::Choice ? 1 : 0);
  // The state flag starts at 1. Only the light key flips it, to 0.
  EXPECT_EQ(s.flag("state"), ch == Change::Light ? 0 : 1);
  // repaint is checked only when the screen was painted, because a soft-line-only redraw may leave
  // it set.
  if (c.drawn != Drawn::SoftLine) EXPECT_EQ(s.flag("repaint"), 0) << "a paint clears repaint";

  // The fill pixel changes only with a background fill. The paint pixel changes with any paint,
  // filled or not.
  const bool filled = s.pixel(kFillX, kFillY) != kMarker;
  const bool painted = s.pixel(kPaintX, kPaintY) != kMarker;
  EXPECT_EQ(filled, c.drawn == Drawn::FilledPaint);
  EXPECT_EQ(painted, c.drawn != Drawn::SoftLine);
  // Every row redraws the soft-key line, so this pixel must lose its marker in every case.
  EXPECT_NE(s.pixel(kLineX, kLineY), kMarker) << "the soft-key line is always redrawn";
  // The fill is black. The resistor's end cap is rgb(0x20101000), which is Rgb{32, 16, 16}.
  if (filled) EXPECT_EQ(s.pixel(kFillX, kFillY), (Rgb{0, 0, 0}));
  if (painted) EXPECT_EQ(s.pixel(kPaintX, kPaintY), rgb(0x20101000));

  char expected[64];
  std::snprintf(expected, sizeof expected, "TARVIK - KeyPress = 0x%x", c.key);
  // Each key writes exactly one line, with its code in lower-case hex and no padding. For example,
  // kNoKey gives "TARVIK - KeyPress = 0x41".
  EXPECT_EQ(s.debugSince(lines), std::vector<std::string>{expected});
  EXPECT_TRUE(s.framework().running());
}

// For example, the menu row for kNoKey is named "menu_0x41". Every row has its own mode and key
// pair, so every name is unique, as GoogleTest requires.
std::string caseName(const ::testing::TestParamInfo<KeyCase>& info) {
  char name[48];
  std::snprintf(name, sizeof name, "%s_0x%02X", modeName(info.param.mode), info.param.key);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, KavKeys, ::testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace kav::testing
