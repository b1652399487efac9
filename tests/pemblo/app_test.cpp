// The list editor's frame driven through its image: start in both languages, paging, the menu,
// the dialogs, the red end key, event 0x14, state entries and a canvas that cannot be made.
#include <gtest/gtest.h>

#include <algorithm>

#include <ui/pemblo/errors.h>

#include "canvas.h"
#include "pemblo_session.h"

using namespace pemblo_test;

namespace {

size_t count(Pemblo& p, std::string_view name) {
  const auto& calls = p.platform().trace().calls();
  return std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.name == name; });
}

// The list background FillRect(0, 0, 176, 208): a full paint.
size_t fullPaints(Pemblo& p) {
  size_t n = 0;
  for (const auto& c : p.platform().trace().calls())
    if (c.name == "AhiDrawSpans" && c.args[1] == 0 && c.args[2] == 0 && c.args[3] == 177 &&
        c.args[4] == 209)
      ++n;
  return n;
}

size_t drawingCalls(Pemblo& p) {
  size_t n = 0;
  for (const auto& c : p.platform().trace().calls())
    if (c.name.starts_with("Ahi") || c.name.starts_with("DAL_")) ++n;
  return n;
}

struct Flags {
  uint8_t onMenu, exitMenu, about, error;
  bool operator==(const Flags&) const = default;
};

Flags flags(Pemblo& p) {
  return {p.var<UINT8>("OnMenu"), p.var<UINT8>("ExitMenu"), p.var<UINT8>("About"),
          p.var<UINT8>("Error")};
}

// Each mode of the main state, reached from a fresh start by keys.
enum class Mode { Plain, Menu, ExitConfirmation, About, Error };
const Mode kModes[] = {Mode::Plain, Mode::Menu, Mode::ExitConfirmation, Mode::About, Mode::Error};

void enter(Pemblo& p, Mode m) {
  switch (m) {
    case Mode::Plain: break;
    case Mode::Menu: p.press(KEY_SOFT_LEFT); break;
    case Mode::ExitConfirmation: p.choose(kExit); break;
    case Mode::About: p.choose(kAbout); break;
    case Mode::Error: p.choose(kDelete); break;  // on a one-record file
  }
}

}  // namespace

TEST(App, StartsInEitherLanguageWithAMissingFile) {
  struct Case {
    std::string language, label, menu;
  } cases[] = {
      {"en", "Menu", "Edit line|Delete|Add line|About|Exit"},
      {"#ru", "\xCC\xE5\xED\xFE",
       "\xC8\xE7\xEC\xE5\xED\xE8\xF2\xFC|\xD3\xE4\xE0\xEB\xE8\xF2\xFC|"
       "\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC|\xD1\xEF\xF0\xE0\xE2\xEA\xE0|\xC2\xFB\xE9\xF2\xE8"},
  };
  for (const auto& c : cases) {
    Pemblo p(Options{.language = c.language});
    EXPECT_EQ(p.list(), kDefault);
    EXPECT_EQ(p.state(), 2u);
    EXPECT_EQ(p.len(), 1);
    EXPECT_EQ(p.selected(), 1u);
    EXPECT_EQ(p.setmenu(), 0);
    EXPECT_EQ((Flags{0, 0, 0, 0}), flags(p));
    EXPECT_EQ(std::string(p.var<const char*>("softline")), c.label);
    EXPECT_EQ(std::string(p.var<const char*>("menu")), c.menu);
    EXPECT_EQ(std::string(p.var<const char*>("l_ok")), "\xCE\xEA");  // Cyrillic "Ок" in both
    EXPECT_EQ(p.framework().appName(), "pemblo");
    EXPECT_EQ(p.framework().stateCount(), 4u);
    EXPECT_EQ(p.buf(), kDefault);
    auto resource = p.platform().trace().lines({"DRM_SetResource"});
    ASSERT_EQ(resource.size(), 1u);
    // "Номер" as 16-bit units of its Windows-1251 bytes, and the 0 unit.
    EXPECT_TRUE(resource[0].ends_with(", \"\\xCD\\x00\\xEE\\x00\\xEC\\x00\\xE5\\x00\\xF0\\x00\\x00\\x00\", 12)"))
        << resource[0];
  }
}

TEST(App, PagesThroughTwentyFiveRecords) {
  Pemblo p(join(numbered(25)));
  for (uint32_t s = 2; s <= 25; ++s) {
    p.press(KEY_DOWN);
    ASSERT_EQ(p.selected(), s);
    EXPECT_EQ(p.pg(), (s - 1) / 12);
    EXPECT_EQ(p.buf(), "R" + std::to_string(s));
  }
  p.press(KEY_DOWN);
  EXPECT_EQ(p.selected(), 1u);
  p.press(KEY_UP);
  EXPECT_EQ(p.pg(), 2);
  EXPECT_EQ(p.set(), 1);
}

TEST(App, DeletingTheOnlyRecordIsRefusedWithTheErrorBox) {
  Pemblo p("+1 only");
  p.platform().trace().clear();
  p.choose(kDelete);
  EXPECT_EQ((Flags{0, 0, 0, 1}), flags(p));
  EXPECT_EQ(p.list(), "+1 only");
  EXPECT_EQ(count(p, "DL_FsWriteFile"), 0u);
  p.press(KEY_SELECT);
  EXPECT_EQ((Flags{0, 0, 0, 0}), flags(p));
  EXPECT_EQ(p.list(), "+1 only");
}

// "Add line" on a full list shows the error box and never opens the editor; a list that fills
// up while the editor is open shows it when the text is confirmed. Either way the file stays.
TEST(App, AddingToAFullListIsRefusedWithTheErrorBox) {
  struct Case {
    std::string name;
    int records, recordsWhileEditing;  // 0: no change while editing
    bool editorOpens, added;
    UINT8 error;  // what the box says when nothing was added
  } cases[] = {
      {"one record short of full", 254, 0, true, true, 0},
      {"full", 255, 0, false, false, ERROR_LIST_FULL},
      {"beyond the count", 300, 0, false, false, ERROR_TOO_MANY},
      {"filled up while the editor was open", 254, 255, true, false, ERROR_LIST_FULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pemblo p(join(numbered(c.records)));
    EXPECT_EQ(p.dismiss(), c.records > 255 ? ERROR_OUT_OF_REACH : 0);
    p.choose(kAddLine);
    ASSERT_EQ(p.editorOpen(), c.editorOpens);
    std::string expected = join(numbered(c.records));
    if (c.editorOpens) {
      if (c.recordsWhileEditing) {
        expected = join(numbered(c.recordsWhileEditing));
        p.setList(expected);
      }
      p.type(u"X");
      p.ok();
      if (c.added) expected += "\r\nX";
    }
    EXPECT_EQ(p.list(), expected);
    EXPECT_EQ(p.state(), 2u);
    EXPECT_EQ(p.var<UINT8>("Error"), c.error);
    p.press(KEY_SELECT);  // closes the box, as it closes every box
    EXPECT_EQ((Flags{0, 0, 0, 0}), flags(p));
    EXPECT_EQ(p.list(), expected);
  }
}

TEST(App, DeletingRecordThreeOfThree) {
  Pemblo p(join({"A", "B", "D"}));
  p.press({KEY_DOWN, KEY_DOWN});
  p.choose(kDelete);
  EXPECT_EQ(p.list(), "A\r\nB");
  EXPECT_EQ(p.selected(), 2u);
  EXPECT_EQ(p.len(), 2);
  EXPECT_EQ(p.buf(), "B");
}

TEST(App, TheOpenMenuRedrawsOnlyTheSoftKeyLine) {
  Pemblo p(join(numbered(5)));
  p.press(KEY_DOWN);
  p.press(KEY_SOFT_LEFT);
  EXPECT_EQ(flags(p).onMenu, 1);
  const std::pair<uint8_t, uint16_t> moves[] = {{KEY_DOWN, 1}, {KEY_UP, 0},    {KEY_UP, 4},
                                                {KEY_DOWN, 0}, {KEY_LEFT, 0},  {KEY_RIGHT, 0},
                                                {KEY_LIGHT, 0}};
  for (auto [key, item] : moves) {
    p.platform().trace().clear();
    p.press(key);
    EXPECT_EQ(p.setmenu(), item);
    EXPECT_EQ(fullPaints(p), 0u) << "key " << int(key);
    EXPECT_EQ(count(p, "AhiDrawBitBlt"), 1u);
    EXPECT_EQ(count(p, "DL_FsOpenFile"), 0u);  // the list is not read again
    EXPECT_EQ(p.selected(), 2u);
  }
  p.press(KEY_SOFT_LEFT);  // closes; the menu opens again on the item it closed on
  EXPECT_EQ(flags(p).onMenu, 0);
  p.press({KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SELECT, KEY_SELECT, KEY_SOFT_LEFT});
  EXPECT_EQ(p.setmenu(), kAbout);
}

TEST(App, TheRedEndKeyEndsTheProgramFromEveryMode) {
  for (Mode m : kModes) {
    Pemblo p(kDefault);
    enter(p, m);
    p.platform().trace().clear();
    p.press(KEY_END);
    EXPECT_FALSE(p.running());
    EXPECT_EQ(count(p, "APP_Exit"), 1u);
    EXPECT_EQ(count(p, "DRM_ClearResource"), 1u);
    EXPECT_EQ(count(p, "LdrUnloadELF"), 1u);
    EXPECT_EQ(count(p, "APP_ConsumeEv"), 0u) << "the end key is not consumed";
    EXPECT_EQ(fullPaints(p), 0u);
  }
}

TEST(App, ExitConfirmationNeedsYes) {
  Pemblo p;
  p.choose(kExit);
  EXPECT_EQ((Flags{0, 1, 0, 0}), flags(p));
  EXPECT_EQ(p.var<UINT8>("ExitOkNo"), 0);
  p.press(KEY_SELECT);  // "No" is highlighted
  EXPECT_TRUE(p.running());
  EXPECT_EQ((Flags{0, 0, 0, 0}), flags(p));
  p.choose(kExit);
  p.press({KEY_RIGHT, KEY_LEFT, KEY_RIGHT});
  EXPECT_EQ(p.var<UINT8>("ExitOkNo"), 1);
  p.press(KEY_SOFT_RIGHT);
  EXPECT_FALSE(p.running());
}

TEST(App, SideKeysAndTheMenuKeyOverADialog) {
  for (Mode m : {Mode::Plain, Mode::Menu, Mode::About, Mode::Error}) {
    Pemblo p;
    enter(p, m);
    Flags before = flags(p);
    p.press({KEY_LEFT, KEY_RIGHT, KEY_LEFT});
    EXPECT_EQ(flags(p), before);
    EXPECT_EQ(p.var<UINT8>("ExitOkNo"), 0);
    if (m == Mode::About || m == Mode::Error) {  // the menu key only repaints
      p.platform().trace().clear();
      p.press(KEY_SOFT_LEFT);
      EXPECT_EQ(flags(p), before);
      EXPECT_EQ(fullPaints(p), 1u);
    }
  }
}

TEST(App, Event0x14RepaintsInEveryModeWithoutChangingIt) {
  for (Mode m : kModes) {
    Pemblo p("A");  // one record, so that "Delete" opens the error box
    enter(p, m);
    Flags before = flags(p);
    p.platform().trace().clear();
    p.repaint();
    EXPECT_EQ(fullPaints(p), 1u);
    EXPECT_EQ(count(p, "AhiDrawBitBlt"), 1u);
    EXPECT_EQ(count(p, "APP_ConsumeEv"), 0u);
    EXPECT_EQ(flags(p), before);
    EXPECT_EQ(p.buf(), "A");
  }
}

TEST(App, StateEntriesOfAnotherKindDoNothing) {
  Pemblo p;
  p.platform().trace().clear();
  EXPECT_EQ(p.framework().enterState(2, 1), 0u);
  EXPECT_EQ(p.framework().enterState(3, 7), 0u);
  EXPECT_EQ(count(p, "UIS_CreateColorCanvas"), 0u);
  EXPECT_EQ(count(p, "UIS_CreateCharacterEditor"), 0u);
  EXPECT_EQ(count(p, "APP_UtilUISDialogDelete"), 0u);
  EXPECT_EQ(count(p, "DAL_GetDeviceContext"), 0u);
}

TEST(App, WithoutACanvasNothingIsDrawnAndTheFileIsSafe) {
  Pemblo p(Options{.list = join({"A", "B", "C"}), .load = false});
  p.platform().canvas().creationFault().failAll(true);
  p.load();
  ASSERT_TRUE(p.running());
  auto canvas = p.platform().trace().lines({"UIS_CreateColorCanvas"});
  ASSERT_EQ(canvas.size(), 1u);
  EXPECT_TRUE(canvas[0].ends_with(", 0x0)")) << canvas[0];  // no canvas made
  EXPECT_EQ(drawingCalls(p), 0u);
  p.press({KEY_DOWN, KEY_SOFT_LEFT, KEY_DOWN, KEY_UP, KEY_SOFT_LEFT, KEY_LEFT});
  p.repaint();
  p.choose(kAbout);
  p.press(KEY_SELECT);
  EXPECT_EQ(drawingCalls(p), 0u);
  EXPECT_EQ(p.buf(), "B");  // the editor still gets the selected record
  EXPECT_EQ(p.list(), join({"A", "B", "C"}));
  // Back from the editor the main state is entered again and the canvas now made.
  p.platform().canvas().creationFault().failAll(false);
  p.choose(kAddLine);
  p.back();
  EXPECT_GT(fullPaints(p), 0u);
  EXPECT_EQ(p.list(), join({"A", "B", "C"}));
}

TEST(App, Event0x14InTheInitStateAndTheTokenGrantedAgain) {
  Pemblo p(join({"A", "B"}));
  p.press(KEY_DOWN);
  p.framework().changeState(1, p.framework().recordAddress());
  ASSERT_EQ(p.state(), 1u);
  p.platform().trace().clear();
  p.repaint();
  EXPECT_EQ(fullPaints(p), 1u);
  p.press(KEY_DOWN);  // keys belong to the main state
  EXPECT_EQ(p.selected(), 2u);
  p.send(EV_GRANT_TOKEN);
  EXPECT_EQ(p.state(), 2u);
  EXPECT_EQ(count(p, "UIS_CreateColorCanvas"), 1u);
  EXPECT_NE(p.framework().record()->dialog, 0u);
}
