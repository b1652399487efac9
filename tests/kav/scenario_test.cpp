// The calculator driven through its loaded image: start, keys, timer, overlays and exit.
#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"
#include "kav_session.h"
#include "trace.h"

namespace kav::testing {
namespace {

using phone::Framework;
using phone::ProgramStatus;
using phone::TraceCall;

// Names of the traced calls, in order, that are one of `names`.
std::vector<std::string> callNames(Session& s, std::initializer_list<std::string_view> names) {
  // Keeps duplicates and trace order, so front() and back() give the first and last call among the
  // chosen names.
  std::vector<std::string> out;
  for (const TraceCall& c : s.platform().trace().calls())
    if (std::find(names.begin(), names.end(), c.name) != names.end()) out.push_back(c.name);
  return out;
}

// These three calls are the ones whose args[0..3] the region checks read as x1, y1, x2, y2.
bool isCanvasDrawing(const TraceCall& c) {
  return c.name == "UIS_CanvasDrawLine" || c.name == "UIS_CanvasDrawRect" ||
         c.name == "UIS_CanvasFillRect";
}

// A fresh session must be in state 2, with the loader's code as its only registered code and the
// same code stored in evcode_base.
TEST(KavStart, RegistersStartsAndPaintsTheResistorAtLoadState) {
  KavSession s;
  Framework& fw = s.framework();
  EXPECT_TRUE(fw.running());
  EXPECT_EQ(fw.currentState(), 2u);
  EXPECT_EQ(fw.appName(), "kav");
  EXPECT_EQ(fw.registeredCodes(), std::vector<uint32_t>{Framework::kLoaderEventCode});
  EXPECT_EQ(s.sym<UINT32>("evcode_base"), Framework::kLoaderEventCode);

  // State table: any state, init, main; the main state alone has an enter routine.
  ASSERT_EQ(fw.stateCount(), 3u);
  // Each entry i of the state table carries state number i.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fw.state(i).state, i);
  EXPECT_EQ(fw.state(0).enter, 0u);
  EXPECT_EQ(fw.state(1).enter, 0u);
  // The main state's enter routine must be the image's MainStateEnter address.
  EXPECT_EQ(fw.state(2).enter, fw.image()->find("MainStateEnter"));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fw.state(i).exit, 0u);
  const phone::Address mainList = fw.state(2).handlers;
  // Main-state handler list order: timer, key, then the terminator.
  EXPECT_EQ(fw.handler(mainList, 0).code, EV_TIMER_EXPIRED);
  EXPECT_EQ(fw.handler(mainList, 1).code, EV_KEY_PRESS);
  EXPECT_EQ(fw.handler(mainList, 2).code, EV_CODE_END);
  // The firmware's own routine comes back as a handler.
  EXPECT_EQ(fw.handler(fw.state(0).handlers, 0).code, EV_REVOKE_TOKEN);
  EXPECT_EQ(fw.handler(fw.state(0).handlers, 0).handler,
            fw.image()->find("APP_HandleUITokenRevoked"));
  EXPECT_EQ(fw.handler(fw.state(1).handlers, 0).code, EV_GRANT_TOKEN);

  for (int b = 0; b < 6; ++b) EXPECT_EQ(s.sett()[b], 0);
  EXPECT_EQ(s.setedit(), 0);
  EXPECT_EQ(s.setmenu(), 0);
  EXPECT_EQ(s.flag("state"), 1);
  for (const char* f : {"OnMenu", "ExitMenu", "About", "Write", "ExitOkNo", "repaint"})
    EXPECT_EQ(s.flag(f), 0) << f;
  // The record's dialog must be the canvas that the image keeps in its own global, and it must not
  // be 0.
  EXPECT_EQ(fw.record()->dialog, s.sym<UIS_DIALOG_T>("dialog"));
  EXPECT_NE(fw.record()->dialog, 0u);
  EXPECT_EQ(fw.timers().size(), 1u);

  // Canvas, then the first paint with its fill, then the timer.
  EXPECT_EQ(callNames(s, {"UIS_CreateColorCanvas", "UIS_CanvasFillRect",
                         "APP_UtilStartCyclicalTimer"})
                .front(),
            "UIS_CreateColorCanvas");
  // The timer start comes after every fill, so the first paint finishes before any tick can
  // arrive.
  EXPECT_EQ(callNames(s, {"UIS_CanvasFillRect", "APP_UtilStartCyclicalTimer"}).back(),
            "APP_UtilStartCyclicalTimer");
  const auto fills = s.platform().trace().lines({"UIS_CanvasFillRect"});
  ASSERT_FALSE(fills.empty());
  // rfind with position 0 is a prefix test. The first fill covers 176 by 208 from the origin,
  // which is all the screen above the soft-key line.
  EXPECT_EQ(fills.front().rfind("UIS_CanvasFillRect(0, 0, 176, 208,", 0), 0u) << fills.front();
  EXPECT_EQ(s.platform().trace().lines({"APP_UtilStartCyclicalTimer"}),
            std::vector<std::string>{"APP_UtilStartCyclicalTimer(1000, 0x0)"});
}

// load = false lets the fault be armed before the image starts. With every routing stack refused,
// neither APP_InitAppData nor APP_Start is called.
TEST(KavStart, NoRoutingStackMeansNoStart) {
  Session s(phone::testing::SessionOptions{.image = "kav", .load = false});
  s.framework().routingStackFault().failAll(true);
  s.load();
  EXPECT_FALSE(s.framework().running());
  EXPECT_TRUE(s.platform().trace().lines({"APP_InitAppData"}).empty());
  EXPECT_TRUE(s.platform().trace().lines({"APP_Start"}).empty());
}

// Without a canvas the program still reaches state 2, but nothing is painted and no timer starts.
// repaint stays 1.
TEST(KavStart, NoCanvasMeansNoPaintAndNoTimer) {
  Session s(phone::testing::SessionOptions{.image = "kav", .load = false});
  s.platform().canvas().creationFault().failAll(true);
  s.load();
  EXPECT_EQ(s.framework().currentState(), 2u);
  EXPECT_TRUE(s.framework().timers().empty());
  EXPECT_TRUE(s.platform().trace().lines({"UIS_CanvasFillRect"}).empty());
  EXPECT_EQ(s.sym<UINT8>("repaint"), 1) << "nothing was painted";
}

// Entering state 2 again with kind 1, 2 or 0x80 returns 0. It creates no canvas, starts no second
// timer and draws nothing.
TEST(KavStart, EnteringTheMainStateAgainWithANonZeroKindDoesNothing) {
  KavSession s;
  s.platform().trace().clear();
  for (uint32_t kind : {1u, 2u, 0x80u})
    EXPECT_EQ(s.framework().enterState(2, kind), std::optional<uint32_t>(0u));
  for (const TraceCall& c : s.platform().trace().calls())
    EXPECT_TRUE(c.name != "UIS_CreateColorCanvas" && c.name != "APP_UtilStartCyclicalTimer" &&
                !isCanvasDrawing(c))
        << c.text();
  EXPECT_EQ(s.framework().timers().size(), 1u);
}

// The largest value of each band, for example 10 for band 0. UP from 0 wraps to the largest and
// DOWN from the largest wraps to 0, so every band ends back at 0. The ASSERT at the top of each
// pass relies on the previous pass's KEY_RIGHT.
TEST(KavBandsWrap, EveryBandWrapsBothWays) {
  KavSession s;
  const UINT16 largest[6] = {10, 9, 9, 11, 8, 7};
  for (int b = 0; b < 6; ++b) {
    SCOPED_TRACE("band " + std::to_string(b));
    ASSERT_EQ(s.setedit(), b);
    s.press(KEY_UP);
    EXPECT_EQ(s.sett()[b], largest[b]);
    s.press(KEY_DOWN);
    EXPECT_EQ(s.sett()[b], 0);
    for (int i = 0; i < largest[b]; ++i) s.press(KEY_DOWN);
    EXPECT_EQ(s.sett()[b], largest[b]);
    s.press(KEY_DOWN);
    EXPECT_EQ(s.sett()[b], 0);
    s.press(KEY_RIGHT);
  }
  EXPECT_EQ(s.setedit(), 0) << "right from band 5 selects band 0";
  s.press(KEY_LEFT);
  EXPECT_EQ(s.setedit(), 5) << "left from band 0 selects band 5";
  for (int b = 0; b < 6; ++b) EXPECT_EQ(s.sett()[b], 0);
}

// The menu has three items, 0 to 2. UP from 0 gives 2, DOWN from 2 gives 0, and two DOWNs give 2
// again.
TEST(KavMenu, HighlightWrapsAndLeavesTheBandsAlone) {
  KavSession s;
  s.press(KEY_SOFT_LEFT);
  ASSERT_EQ(s.flag("OnMenu"), 1);
  s.press(KEY_UP);
  EXPECT_EQ(s.setmenu(), 2);
  s.press(KEY_DOWN);
  EXPECT_EQ(s.setmenu(), 0);
  s.press({KEY_DOWN, KEY_DOWN});
  EXPECT_EQ(s.setmenu(), 2);
  for (int b = 0; b < 6; ++b) EXPECT_EQ(s.sett()[b], 0);
  // Closed and opened again: the menu keeps its highlight.
  s.press({KEY_SOFT_LEFT, KEY_SOFT_LEFT});
  EXPECT_EQ(s.setmenu(), 2);
}

// Each drawing call must lie at row 171 or below. Above row 208 it must also stay within columns 0
// to 62, the menu frame. drawn > 0 shows that every key, kNoKey included, redraws something.
TEST(KavMenu, KeysWithTheMenuOpenRedrawOnlyTheSoftKeyLineAndTheMenu) {
  KavSession s;
  s.press(KEY_SOFT_LEFT);
  const uint8_t keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_LIGHT, kNoKey};
  for (uint8_t key : keys) {
    s.platform().trace().clear();
    s.press(key);
    int drawn = 0;
    for (const TraceCall& c : s.platform().trace().calls()) {
      if (!isCanvasDrawing(c)) continue;
      ++drawn;
      // Menu of three items: frame from row 171; the soft-key line rows 208 to 219.
      EXPECT_GE(std::min(c.args[1], c.args[3]), 171) << c.text();
      if (std::min(c.args[1], c.args[3]) < 208) EXPECT_LE(std::max(c.args[0], c.args[2]), 62) << c.text();
    }
    EXPECT_GT(drawn, 0) << "key " << int(key);
  }
}

// Opening an overlay from the menu and closing it again gives back the same screen.
TEST(KavOverlays, EachOpensFromItsItemAndClosesToTheSameScreen) {
  // downs is the number of DOWN presses from the initial highlight, item 0, to reach the item that
  // sets the flag.
  struct Item {
    int downs;
    const char* flag;
  };
  for (const Item& item : {Item{0, "Write"}, Item{1, "About"}, Item{2, "ExitMenu"}}) {
    SCOPED_TRACE(item.flag);
    KavSession s;
    // Band 0 goes 0 to 1. Band 1 wraps from 0 to 9 and then steps to 8.
    s.press({KEY_DOWN, KEY_RIGHT, KEY_UP, KEY_UP});  // some band colours
    // The frame is taken before the menu opens, so both comparisons below are made against the
    // plain screen.
    const auto before = s.display().frame();
    s.press(KEY_SOFT_LEFT);
    for (int i = 0; i < item.downs; ++i) s.press(KEY_DOWN);
    s.press(KEY_SELECT);
    EXPECT_EQ(s.flag(item.flag), 1);
    EXPECT_EQ(s.flag("OnMenu"), 0);
    EXPECT_NE(s.display().frame(), before);
    // The closed menu is gone from under the overlay: its place is background again.
    for (int y = 171; y < 208; ++y)
      for (int x = 0; x <= 62; ++x) ASSERT_EQ(s.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    // SELECT closes each overlay. In the exit box "No" is still highlighted, so the program stays.
    s.press(KEY_SELECT);
    EXPECT_EQ(s.flag(item.flag), 0);
    EXPECT_TRUE(s.framework().running());
    EXPECT_EQ(s.display().frame(), before);
  }
}

// APP_ConsumeEv is included so that a consumed key event would show up and break the comparison
// with the expected list.
std::vector<std::string> exitCalls(Session& s) {
  return callNames(s, {"PFprintf", "APP_UtilStopTimer", "APP_UtilUISDialogDelete", "APP_Exit",
                       "LdrUnloadELF", "APP_ConsumeEv"});
}

// The order in which the program leaves: its debug line, the timer stopped, the canvas deleted,
// APP_Exit, then unloading the image.
const std::vector<std::string> kExitSequence = {"PFprintf", "APP_UtilStopTimer",
                                                "APP_UtilUISDialogDelete", "APP_Exit",
                                                "LdrUnloadELF"};

TEST(KavExit, YesEndsTheProgram) {
  // Either arrow switches the exit box to "Yes" (ExitOkNo 0 to 1), and either selecting key
  // confirms it. All four pairs are tried, each in a fresh session.
  for (uint8_t move : {KEY_LEFT, KEY_RIGHT}) {
    for (uint8_t select : {KEY_SELECT, KEY_SOFT_RIGHT}) {
      KavSession s;
      // Item 2 of the menu opens the exit box.
      s.press({KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN, KEY_SELECT});
      ASSERT_EQ(s.flag("ExitMenu"), 1);
      s.press(move);
      ASSERT_EQ(s.flag("ExitOkNo"), 1);
      // The handle is taken before the exit so it can be checked as invalid afterwards.
      const UIS_DIALOG_T canvas = s.framework().record()->dialog;
      const size_t lines = s.debugLines().size();
      s.platform().trace().clear();
      s.press(select);
      // The first PFprintf is the key's debug line. After it must come exactly the exit sequence,
      // with no APP_ConsumeEv.
      std::vector<std::string> expected = {"PFprintf"};  // the key's own line
      expected.insert(expected.end(), kExitSequence.begin(), kExitSequence.end());
      EXPECT_EQ(exitCalls(s), expected) << "the key event is not consumed";
      EXPECT_EQ(s.debugSince(lines),
                (std::vector<std::string>{
                    std::string("TARVIK - KeyPress = 0x") + (select == KEY_SELECT ? "3d" : "f"),
                    "TARVIK - Exit"}));
      // The first argument of the dialog delete must be the saved canvas handle, formatted the way
      // the trace prints it.
      EXPECT_EQ(s.platform().trace().lines({"APP_UtilUISDialogDelete"}).front().rfind(
                    "APP_UtilUISDialogDelete(" + phone::TraceArg::hex(canvas).shown() + ",", 0),
                0u);
      EXPECT_FALSE(s.platform().canvas().valid(canvas));
      EXPECT_TRUE(s.framework().timers().empty());
      // After LdrUnloadELF the framework reports the program as unloaded and holds no image.
      EXPECT_EQ(s.framework().status(), ProgramStatus::Unloaded);
      EXPECT_EQ(s.framework().image(), nullptr);
    }
  }
}

// SELECT straight after opening the box picks "No". In the second sequence, LEFT then RIGHT
// toggles twice, which leaves "No" highlighted again.
TEST(KavExit, SelectRightAwayKeepsTheProgram) {
  KavSession s;
  s.press({KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN, KEY_SELECT, KEY_SELECT});
  EXPECT_TRUE(s.framework().running());
  EXPECT_EQ(s.flag("ExitMenu"), 0);
  // Left then right is back on "No".
  s.press({KEY_SOFT_LEFT, KEY_SELECT, KEY_LEFT, KEY_RIGHT, KEY_SELECT});
  EXPECT_TRUE(s.framework().running());
}

// Destroying from outside, here with the menu open, runs the same sequence. There is no key line,
// so only "TARVIK - Exit" is written.
TEST(KavExit, DestroyAppRunsTheExitSequence) {
  KavSession s;
  s.press({KEY_SOFT_LEFT, KEY_DOWN});  // in any mode
  const UIS_DIALOG_T canvas = s.framework().record()->dialog;
  const size_t lines = s.debugLines().size();
  s.platform().trace().clear();
  s.framework().destroy();
  EXPECT_EQ(exitCalls(s), kExitSequence);
  EXPECT_EQ(s.debugSince(lines), std::vector<std::string>{"TARVIK - Exit"});
  EXPECT_FALSE(s.platform().canvas().valid(canvas));
  EXPECT_TRUE(s.framework().timers().empty());
  EXPECT_EQ(s.framework().image(), nullptr);
}

// A paint without the background fill leaves the same screen as a fresh full paint.
TEST(KavScreen, PaintWithoutFillLeavesNoStaleMarkerOrName) {
  // Session a reaches a model by key presses. Only its first paint fills, so every later paint
  // draws over what is already there.
  std::vector<uint8_t> keys = {KEY_DOWN,  KEY_DOWN,  KEY_DOWN,  KEY_RIGHT, KEY_UP,
                               KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_UP,    KEY_RIGHT,
                               KEY_DOWN,  KEY_LEFT,  KEY_LEFT,  KEY_LEFT};
  KavSession a;
  for (uint8_t k : keys) a.press(k);
  const auto drawn = a.display().frame();
  UINT16 sett[6];
  std::copy(std::begin(a.sett()), std::end(a.sett()), sett);
  const UINT16 setedit = a.setedit();
  ASSERT_EQ(a.platform().trace().lines({"UIS_CanvasFillRect"}).front().rfind(
                "UIS_CanvasFillRect(0, 0, 176, 208,", 0),
            0u);
  // Exactly one call in the whole trace is the full-screen fill.
  EXPECT_EQ(std::count_if(a.platform().trace().calls().begin(), a.platform().trace().calls().end(),
                          [](const TraceCall& c) {
                            return c.text().rfind("UIS_CanvasFillRect(0, 0, 176, 208,", 0) == 0;
                          }),
            1)
      << "only the first paint fills";

  // Session b gets the same bands and selection, and kNoKey gives it a filled full paint. Equal
  // frames mean the unfilled paints in a left nothing stale behind.
  KavSession b;
  std::copy(sett, sett + 6, b.sett());
  b.setedit() = setedit;
  b.press(kNoKey);  // unhandled: a full paint with fill
  EXPECT_TRUE(b.display().frame() == drawn);
}

// One 1000 ms tick: the marker on the resistor survives, and every drawing call lies at row 208 or
// below. The tick applies the backlight with state 1.
TEST(KavTimer, TickRedrawsOnlyTheSoftKeyLine) {
  KavSession s;
  s.mark(20, 40, {255, 0, 255});
  s.platform().trace().clear();
  s.framework().advance(1000);
  EXPECT_EQ(s.pixel(20, 40), (Rgb{255, 0, 255}));
  for (const TraceCall& c : s.platform().trace().calls())
    if (isCanvasDrawing(c)) EXPECT_GE(std::min(c.args[1], c.args[3]), 208) << c.text();
  EXPECT_EQ(s.platform().trace().lines({"UIS_CanvasSetBackLight"}),
            std::vector<std::string>{"UIS_CanvasSetBackLight(1)"});
}

// With the menu open and item 1 highlighted, (40, 190) lies in the highlight bar. The tick must
// redraw the bar over the marker but leave the marker at (20, 40) alone.
TEST(KavTimer, TickWithTheMenuOpenRedrawsTheMenuWithItsHighlight) {
  KavSession s;
  s.press({KEY_SOFT_LEFT, KEY_DOWN});
  const auto before = s.display().frame();
  const Rgb bar = s.pixel(40, 190);  // item 1's highlight bar
  s.mark(40, 190, {255, 0, 255});
  s.mark(20, 40, {255, 0, 255});
  s.framework().advance(1000);
  EXPECT_EQ(s.pixel(40, 190), bar);
  EXPECT_EQ(s.pixel(20, 40), (Rgb{255, 0, 255}));
  // Only the clock differs from the screen before the tick.
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x)
      if ((x != 20 || y != 40) && (x < 100 || y < 208))
        ASSERT_EQ(s.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

// The key sets state to 0 and applies it once. advance(2000) is two ticks, each applying it again,
// so there are three calls with 0. The second key turns the backlight back on.
TEST(KavTimer, BacklightKeyTogglesAndEveryTickAppliesIt) {
  KavSession s;
  s.platform().trace().clear();
  s.press(KEY_LIGHT);
  EXPECT_EQ(s.flag("state"), 0);
  s.framework().advance(2000);
  EXPECT_EQ(s.platform().trace().lines({"UIS_CanvasSetBackLight"}),
            (std::vector<std::string>{"UIS_CanvasSetBackLight(0)", "UIS_CanvasSetBackLight(0)",
                                      "UIS_CanvasSetBackLight(0)"}));
  EXPECT_FALSE(s.display().backlight());
  s.press(KEY_LIGHT);
  EXPECT_EQ(s.flag("state"), 1);
  EXPECT_TRUE(s.display().backlight());
}

// Pressing codes 0 to 255 in order leaves the program running. Each code writes one line with its
// code in unpadded lower-case hex, for example "0xa" for 10.
TEST(KavDebug, EveryKeyCodeWritesItsLine) {
  KavSession s;
  const size_t lines = s.debugLines().size();
  for (int code = 0; code < 256; ++code) s.press(uint8_t(code));
  ASSERT_TRUE(s.framework().running());
  const auto written = s.debugSince(lines);
  ASSERT_EQ(written.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "TARVIK - KeyPress = 0x%x", code);
    EXPECT_EQ(written[code], expected);
  }
}

}  // namespace
}  // namespace kav::testing
