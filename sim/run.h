// One run of the `phone` command: the options, and the headless and window front-ends.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "script.h"

namespace phone::sim {

class Session;

// Exit statuses of the command.
enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Receives what the screen shows each time it may have changed, with the platform time in ms
// (a recording keeps the frames that differ).
using FrameSink = std::function<void(const Picture& screen, uint64_t ms)>;

struct RunOptions {
  std::filesystem::path image;        // the image file
  std::vector<Command> commands;      // --keys, then --script
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> record;  // --record FILE.gif (the window's recording)
  FrameSink frames;                             // headless: the run's frames (a recording)
  std::filesystem::path screenshotDir = ".";    // where F12 and F9 write
  std::filesystem::path settings;  // the window's remembered choices (the key legend)
  int scale = 3;
  bool scaleGiven = false;  // --scale given: it wins over the zoom the window remembers
};

// Runs the session's loaded program headless: the script in virtual time, the screenshot at
// the end, and the program closed as the phone would.
int runHeadless(Session& session, const RunOptions& options);

// Runs the loaded program in a window. `windowProblem()` says why no window can open (built
// without SDL2, no display), or "" when one can. R (once the program has ended) starts it again
// with the session's restart().
std::string windowProblem();
int runWindow(Session& session, const RunOptions& options);

// Writes what the screen shows (the display, or the character editor over it) at the end of a
// run or on F12; returns false after one line on standard error.
bool writeScreenshot(const std::filesystem::path& path, Session& session);

// One line on standard error: "phone: MESSAGE", control bytes escaped.
void report(const std::string& message);

// The line saying what a script still held when the program ended after `ran` of `commands`,
// or "" when nothing was left.
std::string unrunCommands(const std::vector<Command>& commands, size_t ran);

}  // namespace phone::sim
