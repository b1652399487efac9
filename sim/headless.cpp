#include <iostream>

#include "run.h"
#include "session.h"

namespace phone::sim {

void report(const std::string& message) { std::cerr << "phone: " << printable(message) << "\n"; }

bool writeScreenshot(const std::filesystem::path& path, Session& session) {
  try {
    session.writeScreen(path);
    return true;
  } catch (const std::exception& e) {
    report(e.what());
    return false;
  }
}

std::string unrunCommands(const std::vector<Command>& commands, size_t ran) {
  if (ran >= commands.size()) return "";
  const Command& next = commands[ran];
  const size_t left = commands.size() - ran;
  return "the program ended; " + std::string(left == 1 ? "the command" : "the ") +
         (left == 1 ? "" : std::to_string(left) + " commands") + " left from " + next.source +
         ", line " + std::to_string(next.line) + (left == 1 ? " was" : " were") + " not run";
}

int runHeadless(Session& session, const RunOptions& options) {
  const bool recording = bool(options.frames);
  auto sample = [&] {
    if (recording) options.frames(session.screen(), session.now());
  };
  // A wait advances the clock tick by tick while recording, so that each tick's picture is a
  // frame at its own time.
  auto wait = [&](uint32_t ms) {
    const uint64_t target = session.now() + ms;
    for (auto due = session.nextTick(); recording && due && *due <= target && session.running();
         due = session.nextTick()) {
      session.advance(uint32_t(*due - session.now()));
      sample();
    }
    session.advance(uint32_t(target - session.now()));
  };
  ScriptRunner runner(session, wait, report);
  int status = kExitOk;
  try {
    sample();
    size_t ran = 0;
    for (; ran < options.commands.size(); ++ran) {
      const Command& command = options.commands[ran];
      try {
        const bool running = runner.run(command);
        sample();
        if (!running) break;  // the program exited: the run ends
      } catch (const std::exception& e) {
        report(command.source + ", line " + std::to_string(command.line) + ": " + e.what());
        return kExitFailure;
      }
    }
    // The program ended on command `ran`: the commands after it, if any, never ran.
    if (ran < options.commands.size())
      if (const std::string left = unrunCommands(options.commands, ran + 1); !left.empty())
        report(left);
    if (options.screenshot && !writeScreenshot(*options.screenshot, session)) status = kExitFailure;
  } catch (const std::exception& e) {
    report(e.what());
    status = kExitFailure;
  }
  session.end();  // the end of the run closes the program as the phone would
  return status;
}

}  // namespace phone::sim
