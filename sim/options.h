// The command line of a run, defined once for the `phone` command and the web build's node
// runner (CLI11): the options both take, the window's own, and the checks that need no run.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clock.h"
#include "run.h"
#include "script.h"
#include "session.h"

namespace CLI {
class App;
}

namespace phone::sim {

// What the user wrote.
struct CommandLine {
  std::string app, keys, script, screenshot, dir, lang = "en", clock, trace, record,
      screenshotDir, saveScript;
  bool headless = false, quiet = false, update = false;
  int scale = 3;
  std::optional<int> gdbPort;  // --gdb
  std::string profile;         // --profile
};

// Which options a front-end takes: the node runner is headless only (it takes --headless and
// --scale as the command does, so that the same line runs in both).
enum class Front { Command, NodeRunner };

// Adds the options to `app`, each writing into `line`.
void defineOptions(CLI::App& app, CommandLine& line, Front front);

// A command line that asks for something that cannot be run: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run a command line asks for, checked before anything starts.
struct RunRequest {
  Session::Setup setup;
  RunOptions options;
  std::filesystem::path dataDir;  // made when missing
  std::string trace;              // the trace file, or ""
  std::optional<uint16_t> gdbPort;  // serve the debugger there (0: a free port)
  std::string profile;              // the profile file, or ""
  std::string saveScript;         // the window's --save-script file, or ""
};

// Checks the options that `app` parsed into `line` and reads the script. Throws UsageError
// for a wrong option or script, std::runtime_error with the cause for a file that cannot be
// read or a directory that cannot be made.
RunRequest checkRequest(const CLI::App& app, const CommandLine& line);

// "HH:MM:SS" to a time of day, or nullopt.
std::optional<TimeOfDay> parseClock(const std::string& text);

// A script is words a person wrote: more than this is no script (--script /dev/zero would
// otherwise be read until memory runs out).
inline constexpr size_t kMaxScriptBytes = 1u << 20;

// The commands of --keys, then of --script FILE ("-": standard input; empty: none). The
// picture of an EXPECT SCREEN in a script file is taken from the script's folder. Throws
// ScriptError for a script that cannot be run, std::runtime_error with the cause when the file
// cannot be read.
std::vector<Command> readCommands(const std::string& keys, const std::string& scriptFile);

// Makes the program's directory when it is missing. Throws std::runtime_error naming it and
// the cause when it cannot be used.
void makeDataDir(const std::filesystem::path& dir);

// Writes the recorded platform calls to `path`, one a line. Throws std::runtime_error naming
// the file and the cause.
void writeTrace(const std::filesystem::path& path, const Trace& trace);

// $XDG_DATA_HOME/phone-sim, else ~/.local/share/phone-sim, else ./phone-sim.
std::filesystem::path defaultDataDir();

}  // namespace phone::sim
