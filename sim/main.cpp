// The `phone` command: runs a phone program in the simulator, in a window or headless.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "command_files.h"
#include "input.h"
#include "manual.h"
#include "options.h"
#include "platform.h"
#include "recording.h"
#include "run.h"
#include "script.h"
#include "session.h"

namespace fs = std::filesystem;
using namespace phone;
using namespace phone::sim;

namespace {

constexpr const char* kVersion = "phone " PHONE_VERSION;

// The help's text around the key lists, which come from the key table.
constexpr const char* kScriptHelp = R"(
Script commands (one or more a line, any case; # starts a comment):
)";
constexpr const char* kScriptHelpMore = R"(  KEY 0xNN              any key code
  WAIT MS               advance the clock by MS milliseconds; timer ticks fire on the way
                        (in the window, where the clock runs in real time: pause the script)
  TYPE "TEXT"           replace the whole text of the open character editor with TEXT
                        (UTF-8; \" and \\ inside the quotes); the cursor goes to its end
  OK                    confirm the character editor
  BACK                  leave the character editor
  REPAINT               send the repaint event (0x14)
  SHOT FILE.png         write the screen now (the character editor while it is open)
A word the runner does not know stops the run before it starts, naming the word and the
line (exit status 2). A program that exits ends the run. Headless runs use virtual time and
give the same screenshots for the same script.

Window keys:
)";
constexpr const char* kWindowHelpMore = R"(The key legend beside the screen lists these keys (H shows or hides it; it shows the
first time, then as you left it); from zoom 2 a keypad below it presses the phone's keys with
the mouse (held, the joystick repeats). F12 writes phone-DATE-TIME.png into --screenshot-dir
(the current directory by default) and the title and standard error say where; F9 does the
same for a recording, phone-DATE-TIME.gif. The window can be resized: it takes the largest
whole zoom that fits, and stays on the screen. The next window opens where this one was, at
its zoom (--scale overrides it). A phone image (.elf) or host image (.so) dropped on the
window starts in place of the program. When the program ends, the window stays with a note:
R starts it again with fresh state (as the phone would), Q or closing the window quits; a
script (--keys, --script) that ends the program ends the run, as headless.
While the character editor is open it has the keyboard: typed text (Cyrillic included) goes
in at the cursor, up to the program's maximum (the count shows at the top right; + and -
are text here, not zoom); Backspace and Delete delete before and after the cursor; Left,
Right, Home and End move it; Ctrl+V or Shift+Insert pastes; Enter or F2 (the right soft
key, "OK") confirms; Esc goes back without a change; F1 does nothing. The window dims while the backlight is off. Closing the
window closes the program as the phone would.

Exit statuses:
  0  the run ended: the script finished, the program exited or the window was closed
  1  a failure: the image cannot be loaded, a file cannot be written, no display
  2  a usage error: a wrong option or a script word the runner does not know

Examples:
  phone kav
  phone kav --headless --keys "MENU DOWN SELECT" --screenshot result.png
  phone pemblo --dir /tmp/list --lang ru --script edit.txt
  phone kav --headless --keys "WAIT 3000 RIGHT UP WAIT 1000" --record kav.gif

Without a display (no DISPLAY or WAYLAND_DISPLAY) the window refuses to open; use --headless,
or name a hidden SDL driver yourself (SDL_VIDEODRIVER=offscreen) to run the window unseen.
)";

// One line of a help list: the name, then what it does from column 24.
std::string helpLine(std::string name, const std::string& what) {
  name.insert(0, "  ");
  name.resize(std::max<size_t>(name.size() + 1, 24), ' ');
  return name + what + "\n";
}

// Help lines for the phone keys, from the key table: keys in a row that do the same (the
// joystick's four directions) share a line. `name` names a key, `detail` ends the line.
std::string keyHelp(const std::function<std::string(const KeyRow&)>& name,
                    const std::function<std::string(std::span<const KeyRow>)>& detail) {
  std::string out;
  const std::span<const KeyRow> keys = phoneKeys();
  for (size_t first = 0, end = 0; first < keys.size(); first = end) {
    std::string names = name(keys[first]);
    for (end = first + 1;
         end < keys.size() && std::string_view(keys[end].what) == keys[first].what; ++end)
      names += " " + name(keys[end]);
    out += helpLine(names, keys[first].what + detail(keys.subspan(first, end - first)));
  }
  return out;
}

std::string scriptKeyHelp() {
  return keyHelp([](const KeyRow& key) { return std::string(key.word); },
                 [](std::span<const KeyRow> keys) {
                   std::string codes;
                   for (const KeyRow& key : keys) {
                     char code[8];
                     std::snprintf(code, sizeof code, "0x%02X", key.code);
                     codes += (codes.empty() ? "" : " ") + std::string(code);
                   }
                   return " (" + codes + ")";
                 });
}

// The window's own commands, from the same table.
std::string windowCommandHelp() {
  std::string out;
  for (const KeyRow& command : windowCommands())
    out += helpLine(command.keys[0].name, command.what);
  return out;
}

std::string windowKeyHelp() {
  return keyHelp(
      [](const KeyRow& key) {
        std::string names;
        for (const KeyboardKey& keyboard : key.keys)
          if (keyboard.name) names += (names.empty() ? "" : " / ") + std::string(keyboard.name);
        return names;
      },
      [](std::span<const KeyRow> keys) {
        return keys.front().repeats ? std::string(" (held: repeats like the phone's)") : "";
      });
}

fs::path defaultSettings() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return fs::path(xdg) / "phone-sim" / "window";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".config" / "phone-sim" / "window";
  return {};
}

int fail(const std::string& message, int status = kExitFailure) {
  report(message);
  return status;
}

// The trace file, opened before the run so that a path that cannot be written is refused at
// once; the session writes each call into it as it happens (a restart included).
class TraceFile {
 public:
  explicit TraceFile(const fs::path& path) : path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("cannot write trace " + path.string() + ": " +
                                        std::strerror(errno));
  }
  std::ostream* stream() { return &out_; }
  // False after one line on standard error when the file could not be written.
  bool close() {
    out_.close();
    if (out_) return true;
    report("cannot write trace " + path_.string() + ": " + std::strerror(errno));
    return false;
  }

 private:
  fs::path path_;
  std::ofstream out_;
};

std::vector<std::string> programNames() { return {std::begin(kPrograms), std::end(kPrograms)}; }

bool knownProgram(const std::string& app) {
  return std::find(std::begin(kPrograms), std::end(kPrograms), app) != std::end(kPrograms);
}

// The image APP names: a program the command knows is its image among the command's files; a
// path is the file there ("x.so" is never a library of that name on the search path).
fs::path imageOf(const std::string& app) {
  if (knownProgram(app)) return programImage(app);
  return fs::absolute(app);
}

// Why APP names no image file, or "": a bare name that is not a file is taken for a program's
// name.
std::string imageProblem(const std::string& app, const fs::path& image) {
  std::error_code error;
  if (fs::is_regular_file(image, error)) return "";
  if (fs::exists(image, error)) return "cannot load " + image.string() + ": not a file";
  if (knownProgram(app) || app.find('/') != std::string::npos || fs::path(app).has_extension())
    return "cannot load " + image.string() + ": no such file";
  std::string known;
  for (size_t i = 0; i < std::size(kPrograms); ++i)
    known += std::string(i == 0 ? "" : i + 1 == std::size(kPrograms) ? " and " : ", ") +
             std::string(kPrograms[i]);
  const std::string nearest = nearestWord(app, programNames());
  return "cannot load " + app + ": no such program or file (the programs are " + known +
         (nearest.empty() ? "" : "; did you mean " + nearest + "?") + ")";
}

// The command line parsed: nothing when the run ends here (help, version, a usage error),
// with the exit status in `status`.
std::optional<RunRequest> parse(int argc, char** argv, int& status) {
  CLI::App app{"phone: the phone simulator. Runs a phone program (176 x 220 screen) in a "
               "window, or headless from a script."};
  app.name("phone");
  app.footer(kScriptHelp + scriptKeyHelp() + kScriptHelpMore + windowKeyHelp() +
             windowCommandHelp() + kWindowHelpMore);
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  CommandLine line;
  defineOptions(app, line, Front::Command);
  status = kExitOk;
  // For the build, not listed: the manual page and the bash completion, from the same
  // definitions as --help.
  if (const std::string_view only = argc == 2 ? argv[1] : ""; only == "--man") {
    std::cout << manPage(app, kVersion);
    return std::nullopt;
  } else if (only == "--bash-completion") {
    std::cout << bashCompletion(app, programNames(), scriptWords());
    return std::nullopt;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return std::nullopt;
  } catch (const CLI::CallForVersion&) {
    std::cout << kVersion << "\n";
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    status = fail(std::string(e.what()) + " (phone --help lists the options)", kExitUsage);
    return std::nullopt;
  }
  try {
    RunRequest request = checkRequest(app, line);
    request.options.image = imageOf(line.app);
    if (const std::string problem = imageProblem(line.app, request.options.image); !problem.empty())
      throw std::runtime_error(problem);
    request.options.settings = defaultSettings();
    return request;
  } catch (const UsageError& e) {
    status = fail(e.what(), kExitUsage);
  } catch (const std::runtime_error& e) {
    status = fail(e.what());
  }
  return std::nullopt;
}

// What can be known before the program starts: the data directory can be used, a window can
// open. "" when all is well.
std::string refusal(const RunRequest& request) {
  try {
    makeDataDir(request.dataDir);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  if (request.setup.phone.clock == Clock::Mode::Real) return windowProblem();
  return "";
}

// A headless run's recording, kept by the session's frames as they change.
class HeadlessRecording {
 public:
  HeadlessRecording(RunOptions& options, const fs::path& path) : recording_(path) {
    options.frames = [this](const Picture& screen, uint64_t ms) { recording_.frame(screen, ms); };
  }
  // False after one line on standard error when the file could not be finished.
  bool finish(uint64_t ms) {
    try {
      recording_.finish(ms);
      report("recorded " + std::to_string(recording_.frames()) + " frames to " +
             recording_.path().string());
      return true;
    } catch (const std::exception& e) {
      report(e.what());
      return false;
    }
  }

 private:
  Recording recording_;
};

int run(int argc, char** argv) {
  int status = kExitOk;
  std::optional<RunRequest> request = parse(argc, argv, status);
  if (!request) return status;
  if (const std::string problem = refusal(*request); !problem.empty()) return fail(problem);
  RunOptions& options = request->options;

  std::optional<TraceFile> trace;
  try {
    if (!request->trace.empty()) trace.emplace(request->trace);
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  Session session(phone::platform(), request->setup);
  if (trace) session.traceTo(trace->stream());
  try {
    session.load(options.image, request->dataDir);
  } catch (const std::exception& e) {
    return fail("cannot load " + options.image.string() + ": " + e.what());
  }

  const bool headless = request->setup.phone.clock == Clock::Mode::Virtual;
  std::optional<HeadlessRecording> recording;  // the window keeps its own
  try {
    if (headless && options.record) recording.emplace(options, *options.record);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  status = headless ? runHeadless(session, options) : runWindow(session, options);
  if (recording && !recording->finish(session.now()) && status == kExitOk) status = kExitFailure;
  session.traceTo(nullptr);
  if (trace && !trace->close() && status == kExitOk) status = kExitFailure;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
