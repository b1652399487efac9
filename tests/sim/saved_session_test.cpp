// A real-time session (the window's) paused, and saved as a script that replays headless to
// the same screens and files.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <phone/keys.h>

#include "checks.h"
#include "options.h"
#include "platform.h"
#include "script_recorder.h"
#include "session.h"
#include "test_session.h"
#include "test_text.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;

sim::Session::Setup windowSetup() {
  return {.phone = {.timeOfDay = TimeOfDay{}, .clock = Clock::Mode::Real, .echo = false}};
}

// The window's side: a session on the front-end's clock, keys going down and up at its times.
class Window {
 public:
  explicit Window(sim::Session& session) : session_(session) { session_.tick(now_); }
  void frames(uint64_t ms, uint64_t each = 20) {
    for (uint64_t end = now_ + ms; now_ < end;) session_.tick(now_ = std::min(end, now_ + each));
  }
  void tap(uint8_t key) {
    session_.keyDown(key, now_);
    frames(40);
    session_.keyUp(key);
  }
  void hold(uint8_t key, uint64_t ms) {
    session_.keyDown(key, now_);
    frames(ms);
    session_.keyUp(key);
  }

 private:
  sim::Session& session_;
  uint64_t now_ = 5000;
};

// While paused the phone's time stands: no timer fires, nothing is due; keys still go in.
// Resuming goes on from the time paused, without the pause's length.
TEST(Session, PausedTheClockAndTimersStandStillAndKeysStillGoIn) {
  ScratchDir dir("pause-test");
  sim::Session session(phone::platform(), windowSetup());
  session.load(imageFile("kav"), dir.path());
  Window window(session);
  window.frames(1500);
  const uint64_t paused = session.now();
  EXPECT_EQ(paused, 1500u);
  session.pause(true);
  const Picture before = session.screen();
  window.frames(3000);
  EXPECT_EQ(session.now(), paused);
  EXPECT_EQ(session.nextDue(), std::nullopt);
  EXPECT_TRUE(session.screen() == before) << "the clock on the screen moved while paused";
  window.tap(KEY_UP);
  EXPECT_FALSE(session.screen() == before) << "a key did not reach the program while paused";
  session.pause(false);
  window.frames(1000);
  EXPECT_EQ(session.now(), paused + 1000);
  session.end();
}

// A window session saved as a script: the calculator's clock ticking between keys, a held key
// repeating, a pause; the list editor's files, its character editor edited key by key, then
// confirmed or left. Replayed headless from the script alone, each SHOT shows what the window
// showed, and the list ends as the window left it.
TEST(SavedSession, AReplayHeadlessGivesTheSameScreensAndFiles) {
  struct Case {
    std::string program;
    std::string list;  // the list file before the session, or none
    std::function<void(sim::Session&, Window&, const std::function<void()>& shot)> drive;
  };
  const Case cases[] = {
      {"kav", "",
       [](sim::Session& s, Window& w, const auto& shot) {
         w.frames(1700);
         w.tap(KEY_UP);
         w.hold(KEY_RIGHT, 1200);  // held: repeats
         w.frames(2300);
         shot();
         s.pause(true);
         w.frames(4000);
         w.tap(KEY_DOWN);
         s.pause(false);
         w.frames(1500);
         w.tap(KEY_SOFT_LEFT);
         shot();
       }},
      {"pemblo", "Mum\r\nDad\r\nSchool",
       [](sim::Session& s, Window& w, const auto& shot) {
         w.tap(KEY_DOWN);
         w.tap(KEY_SOFT_LEFT);
         w.tap(KEY_SELECT);  // Edit line: the editor on "Dad"
         s.insert(u" Smith");
         shot();  // the editor, its text so far
         s.edit(sim::EditAction::Home);
         s.insert(u"Щ");
         s.edit(sim::EditAction::Delete);
         s.edit(sim::EditAction::Confirm);
         w.frames(300);
         w.tap(KEY_SOFT_LEFT);  // the menu opens on the last choice, Edit line
         w.tap(KEY_DOWN);
         w.tap(KEY_DOWN);
         w.tap(KEY_SELECT);  // Add line, left without a change
         s.insert(u"+380");
         s.edit(sim::EditAction::Back);
         shot();
         w.tap(KEY_SOFT_LEFT);
         w.tap(KEY_SELECT);  // Add line again, confirmed
         s.insert(u"+7 495");
         s.edit(sim::EditAction::Left);
         s.edit(sim::EditAction::Backspace);
         s.edit(sim::EditAction::Confirm);
         w.hold(KEY_UP, 900);
         shot();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ScratchDir dir("saved-session");
    const fs::path script = dir.path() / "saved.txt", folder = dir.path() / "window";
    fs::create_directories(folder);
    if (!c.list.empty()) std::ofstream(folder / "BlackList.txt", std::ios::binary) << c.list;
    std::vector<Picture> shown;
    {
      sim::Session session(phone::platform(), windowSetup());
      sim::ScriptRecorder recorder(script, session, c.program, folder, "phone " + c.program + " --headless");
      session.load(imageFile(c.program), folder);
      Window window(session);
      c.drive(session, window, [&] {
        shown.push_back(session.screen());
        recorder.shot(dir.path() / ("shot" + std::to_string(shown.size()) + ".png"));
      });
      ASSERT_TRUE(recorder.finish());
      session.end();
    }

    const std::vector<sim::Command> commands = sim::readCommands("", script.string());
    const fs::path replayed = dir.path() / "replay";
    sim::writeSetupFiles(commands, replayed);
    sim::Session session(phone::platform(), {.phone = {.echo = false}});
    session.load(imageFile(c.program), replayed);
    std::vector<std::string> notes;
    sim::ScriptRunner runner(session, [&](uint32_t ms) { session.advance(ms); },
                             [&](const std::string& note) { notes.push_back(note); });
    size_t shots = 0;
    for (const sim::Command& command : commands) {
      if (command.kind != sim::Command::Kind::Shot) {
        runner.run(command);
        continue;
      }
      ASSERT_LT(shots, shown.size());
      EXPECT_TRUE(session.screen() == shown[shots]) << "SHOT " << command.text << "\n" << slurp(script);
      EXPECT_EQ(command.text, "shot" + std::to_string(++shots) + ".png");
    }
    EXPECT_EQ(shots, shown.size());
    EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);
    EXPECT_EQ(slurp(replayed / "BlackList.txt"), slurp(folder / "BlackList.txt")) << slurp(script);
    session.end();
  }
}

}  // namespace
}  // namespace phone::testing
