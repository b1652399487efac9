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

namespace {

bool isCheck(const Command& command) {
  return command.kind == Command::Kind::ExpectScreen || command.kind == Command::Kind::ExpectFile;
}

}  // namespace

std::string unrunCommands(const std::vector<Command>& commands, size_t ran) {
  std::vector<const Command*> unrun;
  for (size_t i = ran; i < commands.size(); ++i)
    if (!isCheck(commands[i])) unrun.push_back(&commands[i]);
  if (unrun.empty()) return "";
  const Command& next = *unrun.front();
  const size_t left = unrun.size();
  return "the program ended; " + std::string(left == 1 ? "the command" : "the ") +
         (left == 1 ? "" : std::to_string(left) + " commands") + " left from " + next.source +
         ", line " + std::to_string(next.line) + (left == 1 ? " was" : " were") + " not run";
}

void endScript(const std::vector<Command>& commands, size_t next, Checks& checks) {
  for (size_t i = next; i < commands.size(); ++i) {
    if (!isCheck(commands[i])) continue;
    try {
      checks.check(commands[i]);
    } catch (const std::exception& e) {
      throw std::runtime_error(commands[i].source + ", line " + std::to_string(commands[i].line) +
                               ": " + e.what());
    }
  }
  if (const std::string left = unrunCommands(commands, next); !left.empty()) report(left);
}

int runHeadless(Session& session, const RunOptions& options) {
  const bool recording = bool(options.frames);
  auto sample = [&] {
    if (recording) options.frames(session.screen(), session.now());
  };
  // A wait advances the clock tick by tick, so that each tick's picture is a frame at its own
  // time when recording, and a tool's request to end the run (the debugger left) ends it.
  auto wait = [&](uint32_t ms) {
    const uint64_t target = session.now() + ms;
    for (auto due = session.nextTick();
         due && *due <= target && session.running() && !session.endRequested();
         due = session.nextTick()) {
      session.advance(uint32_t(*due - session.now()));
      sample();
    }
    if (!session.endRequested()) session.advance(uint32_t(target - session.now()));
  };
  ScriptRunner runner(session, wait, report);
  Checks checks(session, options.checks, report);
  runner.checkWith(&checks);
  int status = kExitOk;
  // A fault of the program ends the run with its one line.
  auto faulted = [&] {
    if (!session.fault()) return false;
    report(*session.fault());
    return true;
  };
  try {
    if (faulted()) return kExitFailure;
    sample();
    size_t ran = 0;
    // A tool that asks for the end (the debugger left) ends the run as the script's end does.
    for (; ran < options.commands.size() && !session.endRequested(); ++ran) {
      const Command& command = options.commands[ran];
      try {
        const bool running = runner.run(command);
        if (faulted()) return kExitFailure;
        sample();
        if (!running) break;  // the program exited: the run ends
      } catch (const std::exception& e) {
        report(command.source + ", line " + std::to_string(command.line) + ": " + e.what());
        return kExitFailure;
      }
    }
    // The program ended on command `ran`: of the commands after it only the checks run. (A tool
    // that asked for the end, the debugger leaving, ran none.)
    if (ran < options.commands.size() && !session.endRequested() && !runner.stopped())
      endScript(options.commands, ran + 1, checks);
    if (options.screenshot && !writeScreenshot(*options.screenshot, session)) status = kExitFailure;
  } catch (const std::exception& e) {
    report(e.what());
    status = kExitFailure;
  }
  session.end();  // the end of the run closes the program as the phone would
  if (faulted()) status = kExitFailure;
  return status == kExitOk && checks.failed() > 0 ? kExitChecks : status;
}

}  // namespace phone::sim
