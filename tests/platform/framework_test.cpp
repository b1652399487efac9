// The framework through the fixture program: start, states, dispatch, added events, timers,
// exit and reload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas.h"
#include "editor.h"
#include "fixture_session.h"
#include "memory.h"
#include "resources.h"

namespace phone::testing {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// A default Session loads and starts the fixture, so the whole start-up sequence is already in the
// debug lines before the test checks anything.
TEST(Framework, StartsAndGrantsTheTokenIntoTheMainState) {
  Session s;
  // The token line sits between entering and leaving state 1, so the grant is handled while state
  // 1 is current; only after that does the program move to state 2 and ask for one repaint.
  EXPECT_THAT(s.debugLines(), ElementsAre("register", "start", "enter 1 kind 0",
                                          "token 0 status 2", "exit 1 kind 0", "enter 2 kind 0",
                                          "repaint"));
  auto& fw = s.framework();
  EXPECT_EQ(fw.status(), ProgramStatus::Running);
  EXPECT_EQ(fw.currentState(), 2u);
  EXPECT_EQ(fw.appName(), "fixture");
  // The four states are the any state 0, the start state 1, the main state 2 and state 3, which
  // kEdit reaches.
  EXPECT_EQ(fw.stateCount(), 4u);
  ASSERT_TRUE(fw.record());
  EXPECT_EQ(fw.record()->tokenStatus, TOKEN_STATUS_HELD);
  EXPECT_TRUE(s.platform().canvas().valid(fw.record()->dialog));
  // One code was assigned to the -2 entry, so the program registered the next one.
  EXPECT_THAT(fw.registeredCodes(), ElementsAre(Framework::kLoaderEventCode + 1));
  EXPECT_THAT(s.platform().trace().lines({"LdrStartApp"}),
              ElementsAre("LdrStartApp(" + TraceArg::hex(Framework::kLoaderEventCode + 1).shown() + ")"));
  // The token grant comes before the one repaint request.
  EXPECT_THAT(s.platform().trace().lines({"APP_HandleEvent"}),
              ElementsAre("APP_HandleEvent(0x1E)", "APP_HandleEvent(0x14)"));
}

TEST(Framework, AnEntryMarkedForAssignmentHandlesTheLoadersCode) {
  Session s;
  // linesOf counts the debug lines before the action, so only the lines this one send writes are
  // compared.
  auto lines = linesOf(s, [&] { s.framework().sendEvent(Framework::kLoaderEventCode); });
  EXPECT_THAT(lines, ElementsAre("assigned 0x20000000"));
}

TEST(Framework, DispatchRunsTheStateListThenTheAnyStateListUntilConsumed) {
  struct Case {
    uint8_t consume;
    Lines expected;
  };
  // With consume_first at zero, the probe passes through handlers A and B of state 2 and then the
  // any-state list. With one, A consumes it and nothing after A runs.
  for (const Case& c : {Case{0, {"probe A", "probe B", "probe any"}}, Case{1, {"probe A"}}}) {
    // Each case gets a fresh Session, so the flag set for one case cannot leak into the next.
    Session s;
    s.sym<UINT8>("consume_first") = c.consume;
    EXPECT_EQ(linesOf(s, [&] { s.framework().sendEvent(kProbe); }), c.expected)
        << "consume " << int(c.consume);
  }
}

TEST(Framework, AnyStateHandlersHoldInEveryState) {
  Session s;
  s.framework().pressKey(kEdit);
  // In state 3 the probe finds no handler of the state, so only the any-state list answers it.
  ASSERT_EQ(s.framework().currentState(), 3u);
  EXPECT_THAT(linesOf(s, [&] { s.framework().sendEvent(kProbe); }), ElementsAre("probe any"));
  EXPECT_THAT(linesOf(s, [&] { s.framework().sendEvent(EV_REPAINT); }), ElementsAre("repaint"));
}

TEST(Framework, AddedEventsComeRightBehindTheCurrentOneInOrder) {
  Session s;
  auto& fw = s.framework();
  // post only queues the events and run drains the queue, so the key and the probe are both
  // waiting before either is handled. The expected lines show the two events added by the key
  // handler delivered ahead of the probe that was already queued.
  auto lines = linesOf(s, [&] {
    fw.post(Framework::keyEvent(kAdd));
    fw.post(Framework::event(kProbe));
    fw.run();
  });
  EXPECT_THAT(lines, ElementsAre("key 0x05", "added", "event 0x5002", "event 0x5003", "probe A",
                                 "probe B", "probe any"));
}

TEST(Framework, StateChangeRunsTheOldExitThenTheNewEnterWithKindZero) {
  Session s;
  // The editor's back action sends its event through the framework, so leaving the editing state
  // follows the same exit-then-enter path as a key.
  EXPECT_THAT(linesOf(s, [&] { s.framework().pressKey(kEdit); }),
              ElementsAre("key 0x06", "exit 2 kind 0", "enter 3 kind 0"));
  EXPECT_THAT(linesOf(s, [&] { s.platform().editor().back(); }),
              ElementsAre("edit back", "exit 3 kind 0", "enter 2 kind 0"));
}

TEST(Framework, TheHostEntersAndExitsStatesWithAChosenKind) {
  Session s;
  auto& fw = s.framework();
  UIS_DIALOG_T canvas = fw.record()->dialog;
  // A resumption does not make a new canvas.
  EXPECT_EQ(fw.enterState(2, 1), 0u);
  EXPECT_EQ(fw.record()->dialog, canvas);
  EXPECT_EQ(s.debugLines().back(), "enter 2 kind 1");
  EXPECT_EQ(fw.exitState(2, 1), 0u);
  EXPECT_EQ(s.debugLines().back(), "exit 2 kind 1");
  EXPECT_EQ(fw.enterState(0, 0), std::nullopt);  // the any state has no enter routine
}

TEST(Framework, TimerTicksFireEachAtItsOwnTimeUnderVirtualTime) {
  // Ten ticks in 1000 ms put the fixture's timer at one tick per 100 ms. The tenth tick, at 1000
  // ms, is the first one to show 12:00:01 on the clock that started at 12:00:00.
  Session s(SessionOptions{.clock = {12, 0, 0}});
  auto& fw = s.framework();
  fw.pressKey(kTimer);
  auto lines = linesOf(s, [&] { fw.advance(1000); });
  EXPECT_EQ(s.sym<UINT32>("ticks"), 10u);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8], "tick 12:00:00");  // at 900 ms
  EXPECT_EQ(lines[9], "tick 12:00:01");  // at 1000 ms
  EXPECT_EQ(s.platform().clock().now(), 1000u);

  // Small steps add up: ticks at 1100 and 1200 ms.
  for (int i = 0; i < 4; ++i) fw.advance(50);
  EXPECT_EQ(s.sym<UINT32>("ticks"), 12u);

  // Stopping the timer removes it, so 5000 ms more bring no tick and the timer list ends up empty.
  fw.pressKey(kStop);
  fw.advance(5000);
  EXPECT_EQ(s.sym<UINT32>("ticks"), 12u);
  EXPECT_TRUE(fw.timers().empty());
}

TEST(Framework, NoTimeMovesWithoutTheScript) {
  Session s;
  s.framework().pressKey(kTimer);
  // A key press runs handlers but leaves the virtual clock at zero, so the timer that kTimer
  // started never becomes due.
  s.framework().pressKey(0x40);
  EXPECT_EQ(s.sym<UINT32>("ticks"), 0u);
  EXPECT_EQ(s.platform().clock().now(), 0u);
}

TEST(Framework, ExitStopsEventsAndUnloadsAfterTheCallReturns) {
  Session s;
  auto& fw = s.framework();
  // The running timer makes the later advance show that unloading also drops the program's timers.
  fw.pressKey(kTimer);
  EXPECT_THAT(linesOf(s, [&] { fw.pressKey(kExit); }), ElementsAre("key 0x09", "destroy"));
  EXPECT_EQ(fw.status(), ProgramStatus::Unloaded);
  EXPECT_EQ(fw.image(), nullptr);
  EXPECT_EQ(s.platform().resources().count(), 0u);  // the title resource was cleared
  // Once the program is unloaded, neither keys nor time reach it, and no line is written.
  EXPECT_TRUE(linesOf(s, [&] {
                fw.pressKey(0x40);
                fw.advance(1000);
              }).empty());
}

TEST(Framework, DestroyCallsTheProgramsExitRoutine) {
  Session s;
  EXPECT_THAT(linesOf(s, [&] { s.framework().destroy(); }), ElementsAre("destroy"));
  EXPECT_EQ(s.framework().status(), ProgramStatus::Unloaded);
}

TEST(Framework, AReloadStartsFromTheImagesLoadTimeState) {
  Session s;
  // kMark changes the fixture's marker away from the value it had at load.
  s.framework().pressKey(kMark);
  ASSERT_EQ(s.sym<UINT32>("marker"), 0x5678u);
  // Loading again restores the image's load-time data, so the marker goes back to its value at
  // load.
  s.load();
  EXPECT_EQ(s.sym<UINT32>("marker"), 0x1234u);
  EXPECT_EQ(s.framework().currentState(), 2u);
  // The -2 entry was still -2 at load, so the same code was assigned again.
  EXPECT_THAT(s.framework().registeredCodes(), ElementsAre(Framework::kLoaderEventCode + 1));
  EXPECT_THAT(linesOf(s, [&] { s.framework().sendEvent(Framework::kLoaderEventCode); }),
              ElementsAre("assigned 0x20000000"));
}

// A program whose start routine does not start it ends its run as a fault does, with the line
// naming what it did not do.
TEST(Framework, NoRoutingStackMeansNoStart) {
  // load=false leaves room to arm faults before the program starts.
  Session s(SessionOptions{.load = false});
  // When every routing stack fails, the start routine returns without starting the program. The
  // run then ends as a fault, and no application record is left.
  s.framework().routingStackFault().failAll(true);
  s.load();
  EXPECT_THAT(s.debugLines(), ElementsAre("register", "start"));
  EXPECT_EQ(s.framework().status(), ProgramStatus::Unloaded);
  EXPECT_EQ(s.session().fault(),
            "fixture.so: startApp returned without starting the program (APP_Start)");
  EXPECT_TRUE(s.session().neverStarted());
  EXPECT_FALSE(s.framework().record());
  EXPECT_TRUE(linesOf(s, [&] { s.framework().sendEvent(kProbe); }).empty());
}

TEST(Framework, AFailedCanvasLeavesTheSlotEmpty) {
  Session s(SessionOptions{.load = false});
  // Canvas creation fails, so the fixture stores 1 in canvas_result, prints "no canvas" and leaves
  // the dialog slot at 0.
  s.platform().canvas().creationFault().failAll(true);
  s.load();
  EXPECT_EQ(s.sym<UINT32>("canvas_result"), 1u);
  EXPECT_EQ(s.framework().record()->dialog, 0u);
  EXPECT_THAT(s.debugLines(), ::testing::Contains("no canvas"));
}

TEST(Framework, MisusedCallsAreRefusedAndLeaveTheProgramAsItWas) {
  Session s;
  auto& fw = s.framework();
  // pointerTo turns the image's addresses into host pointers, so the test can call the platform's
  // entry points directly, as the program would.
  auto* st = pointerTo<EVENT_STACK_T>(fw.eventStack());
  auto* app = pointerTo<APPLICATION_T>(fw.recordAddress());
  int local = 0;
  // State 9 is beyond the four states, so the change is refused and the state stays at 2.
  EXPECT_NE(APP_UtilChangeState(9, st, app), 0u);
  EXPECT_EQ(fw.currentState(), 2u);
  EXPECT_NE(APP_UtilChangeState(3, st, nullptr), 0u);
  EXPECT_NE(APP_UtilStartCyclicalTimer(0, 1, app), 0u);
  EXPECT_TRUE(fw.timers().empty());
  EXPECT_EQ(APP_InitAppData(APP_HandleEvent, 0x40, 0, 0, 1, 1, 1, 1, 0), nullptr);
  EXPECT_NE(LdrStartApp(0x1234), 0u);
  EXPECT_NE(LdrUnloadELF(&local), 0u);
  EXPECT_EQ(fw.status(), ProgramStatus::Running);
  // Each refused call writes a line beginning with "platform: ", and none of them stops the
  // program.
  EXPECT_THAT(s.debugLines(), ::testing::Contains(::testing::StartsWith("platform: ")));
}

TEST(Framework, LoadingAMissingImageNamesTheCause) {
  Session s(SessionOptions{.load = false});
  try {
    // The loader throws a runtime_error that names the missing file, and the status stays
    // Unloaded.
    s.framework().load(s.dir() / "none.so", "x");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("none.so"));
  }
  EXPECT_EQ(s.framework().status(), ProgramStatus::Unloaded);
}

}  // namespace
}  // namespace phone::testing
