// The `phone` command: runs a phone program in the simulator, in a window or headless.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "command_files.h"
#include "gdb_stub.h"
#include "image/open.h"
#include "image/phone_image.h"
#include "input.h"
#include "manual.h"
#include "options.h"
#include "platform.h"
#include "profiler.h"
#include "recording.h"
#include "run.h"
#include "script.h"
#include "script_recorder.h"
#include "session.h"
#include "new_program.h"
#include "test_runner.h"
#include "user_files.h"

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
  EXPECT SCREEN FILE.png  check the screen: compare it, exactly as SHOT writes it, with
                        FILE.png (a name from the script's folder); a mismatch names the
                        line, the number of differing pixels and the box around them, and
                        writes NAME.actual.png and NAME.diff.png into the current folder
  EXPECT FILE NAME "TEXT"  check a file of the program's folder: it holds TEXT (UTF-8 here,
                        Windows-1251 in the file, as the programs store text; \r \n \t \"
                        \\ and \xNN, a byte as it is, escaped); a missing file is a mismatch
  APP NAME              at the top of a test script: its program (kav, pemblo, or an image's
                        path); a run of another program refuses the script
  FILE NAME "TEXT"      at the top of a test script: write a file of the program's folder
                        before the program starts (TEXT as for EXPECT FILE; needs --dir)
A failed check is one line; the run goes on and ends with exit status 3. TYPE, OK or BACK
while the character editor is closed cannot act: one line, the script stops there, and the
run ends with exit status 3 (the menu opens on the item chosen last). With --update a
missing or differing picture is written from the screen instead (look at it before you keep
it). A picture that cannot be read or written stops the run (exit status 1).
A word the runner does not know stops the run before it starts, naming the word and the
line (exit status 2). A program that exits ends the run (the checks after it still run).
Headless runs use virtual time and give the same screenshots for the same script.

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
script (--keys, --script) that ends the program ends the run, as headless. P pauses the phone's
clock and timers and the title says so; keys still reach the program, and P again goes on.
--save-script FILE writes the session as a script while it goes, line by line: APP, a FILE
line for each file in the program's folder at the start, each key the program receives by its
script word (each repeat of a held key), the character editor's whole text as one TYPE before
OK (or BACK), a SHOT of its name for each F12 (with the editor's text so far while it is open),
and WAIT for the phone's time between them; the window's day starts at 12:00:00 (or --clock)
as headless. Replayed headless (its first lines say how) it gives the same screens and files.
The script ends when the program does or another image is dropped.
While the character editor is open it has the keyboard: typed text (Cyrillic included) goes
in at the cursor, up to the program's maximum (the count shows at the top right; + and -
are text here, not zoom); Backspace and Delete delete before and after the cursor; Left,
Right, Home and End move it; Ctrl+V or Shift+Insert pastes; Enter or F2 (the right soft
key, "OK") confirms; Esc goes back without a change; F1 does nothing. The window dims while the backlight is off. Closing the
window closes the program as the phone would.

Tests (phone test --help says more):
  phone test [--image host|phone|both] [--junit FILE.xml] [-j N] [--shard I/N] SCRIPT...
runs each test script (APP and FILE at its top, then keys and checks) in a fresh folder on
the kinds of image asked for (default host), N at once, and prints one line per script and
kind and a summary; exit status 0 only when all passed.

New programs:
  phone new NAME
makes the folder NAME with a program for the phone, built with the kit (CMakeLists.txt, the
program, a README with the commands, test scripts that ctest runs on both kinds of image).
A program's name (APP, or APP in a test script) is looked for in each folder of PHONE_PATH,
then in build/ and NAME/build/ of the current folder, then among the command's own programs.

Exit statuses:
  0  the run ended: the script finished, the program exited or the window was closed
  1  a failure: the image cannot be loaded, the program faulted or never started (one line
     says how), a file cannot be written, no display, the debugger's port is in use,
     the debugger disconnected
  2  a usage error: a wrong option or a script word the runner does not know
  3  a check failed (EXPECT SCREEN, EXPECT FILE; the script ran to its end), or a step
     could not act (TYPE, OK, BACK with the editor closed; the script stopped there)

Examples:
  phone kav
  phone kav --headless --keys "MENU DOWN SELECT" --screenshot result.png
  phone pemblo --dir /tmp/list --lang ru --script edit.txt
  phone kav --headless --keys "WAIT 3000 RIGHT UP WAIT 1000" --record kav.gif
  phone pemblo --dir /tmp/list --save-script bug.txt
  phone test --image both --junit results.xml tests/scripts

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
// once; the session writes each call into it as it happens (a restart included), and it takes
// its place when the run ends (written as every output is: OutputFile).
class TraceFile {
 public:
  explicit TraceFile(const fs::path& path) : out_(path, OutputRules::named("trace")) {}
  std::ostream* stream() { return &out_; }
  // False after one line on standard error when the file could not be written.
  bool close() {
    try {
      out_.close();
      return true;
    } catch (const std::exception& e) {
      report(e.what());
      return false;
    }
  }

 private:
  OutputStream out_;
};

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
  const std::vector<std::string> programs = programNames();
  std::string known;
  for (size_t i = 0; i < programs.size(); ++i)
    known += std::string(i == 0 ? "" : i + 1 == programs.size() ? " and " : ", ") + programs[i];
  const std::string nearest = nearestWord(app, programs);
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
  // definitions as --help and `phone test --help`.
  if (const std::string_view only = argc == 2 ? argv[1] : ""; only == "--man" ||
                                                              only == "--bash-completion") {
    CLI::App tests;
    TestLine testLine;
    defineTestOptions(tests, testLine);
    std::cout << (only == "--man" ? manPage(app, kVersion, &tests)
                                  : bashCompletion(app, programNames(), scriptWords(), &tests));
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
    // A host image is the command's own code: the host's tools see it as they see the command.
    if (!isPhoneImage(request.options.image)) {
      const std::string run = "phone " + line.app + " ...";
      if (request.gdbPort)
        throw UsageError("--gdb debugs phone images (.elf); a host image runs inside the command: "
                         "gdb --args " + run);
      if (!request.profile.empty())
        throw UsageError("--profile profiles phone images (.elf); for a host image: "
                         "valgrind --tool=callgrind " + run);
    }
    request.options.settings = defaultSettings();
    return request;
  } catch (const UsageError& e) {
    status = fail(e.what(), kExitUsage);
  } catch (const std::runtime_error& e) {
    status = fail(e.what());
  }
  return std::nullopt;
}

// How a saved script names its program: by name when it is one the command knows, else by
// its image's path.
std::string appWord(const fs::path& image) {
  const std::string name = image.stem().string();
  if (knownProgram(name) && image.parent_path() == programImage(name).parent_path()) return name;
  return image.string();
}

// The start of the command that replays a saved script headless as the window ran it.
std::string replayCommand(const RunRequest& request) {
  std::string command = "phone " + appWord(request.options.image) + " --headless";
  if (request.setup.phone.language != "en") command += " --lang ru";
  if (const auto& t = request.setup.phone.timeOfDay; t && (t->hour != 12 || t->minute || t->second)) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", t->hour, t->minute, t->second);
    command += std::string(" --clock ") + clock;
  }
  return command;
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
  // False after one line on standard error when the file could not be finished (none more
  // when a frame could not be written: the run said so).
  bool finish(uint64_t ms) {
    if (recording_.failed()) return false;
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

// The tools that watch a phone image's program from inside, attached to each image the session
// loads: the debugger stub and the profiler.
class Inspection {
 public:
  Inspection(Session& session, const RunRequest& request, const std::string& commandLine) {
    if (!request.profile.empty()) profiler_.emplace(request.profile, commandLine);
    if (request.gdbPort) debugger_.emplace(session, *request.gdbPort);
    if (!profiler_ && !debugger_) return;
    session.inspect([this](Image& image) {
      auto* phoneImage = dynamic_cast<PhoneImage*>(&image);
      if (!phoneImage) throw std::runtime_error("the debugger and the profiler watch phone images (.elf) only");
      if (profiler_) profiler_->attach(*phoneImage);
      if (debugger_) debugger_->attach(*phoneImage);
    });
  }
  // The program has started.
  void started() {
    started_ = true;
    if (profiler_) profiler_->started();
  }
  // The run has ended with `status`: the debugger hears so, the profile is written (when the
  // program started). Returns the run's status, a failure when a tool failed.
  int finish(int status, const Session& session) {
    if (debugger_) {
      if (debugger_->lostNow()) {
        report(debugger_->lost() + "; the run ended");
        if (status == kExitOk) status = kExitFailure;
      }
      debugger_->finish(status);
    }
    if (profiler_ && started_) {
      try {
        report(profiler_->finish(session.presses()));
      } catch (const std::exception& e) {
        report(e.what());
        if (status == kExitOk) status = kExitFailure;
      }
    }
    return status;
  }

 private:
  std::optional<Profiler> profiler_;
  std::optional<GdbStub> debugger_;
  bool started_ = false;
};

std::string commandLine(int argc, char** argv) {
  std::string line = "phone";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  return line;
}

int run(int argc, char** argv) {
  int status = kExitOk;
  std::optional<RunRequest> request = parse(argc, argv, status);
  if (!request) return status;
  if (const std::string problem = refusal(*request); !problem.empty()) return fail(problem);
  RunOptions& options = request->options;
  try {
    writeSetupFiles(options.commands, request->dataDir);
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  std::optional<TraceFile> trace;
  try {
    if (!request->trace.empty()) trace.emplace(request->trace);
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  const bool headless = request->setup.phone.clock == Clock::Mode::Virtual;
  // The window stays open when the program faults: its line goes out as it happens. A
  // headless run ends with it.
  if (!headless) request->setup.onFault = report;
  Session session(phone::platform(), request->setup);
  if (trace) session.traceTo(trace->stream());
  std::optional<Inspection> inspection;
  // The folder's files are saved as they are before the program starts.
  std::optional<ScriptRecorder> recorder;
  try {
    inspection.emplace(session, *request, commandLine(argc, argv));
    if (!request->saveScript.empty()) {
      recorder.emplace(request->saveScript, session, appWord(options.image), request->dataDir,
                       replayCommand(*request));
      options.recorder = &*recorder;
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  try {
    session.load(options.image, request->dataDir);
  } catch (const std::exception& e) {
    return inspection->finish(fail("cannot load " + options.image.string() + ": " + e.what()), session);
  }
  inspection->started();

  std::optional<HeadlessRecording> recording;  // the window keeps its own
  try {
    if (headless && options.record) recording.emplace(options, *options.record);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  try {
    status = headless ? runHeadless(session, options) : runWindow(session, options);
  } catch (const std::exception&) {
    inspection->finish(kExitFailure, session);  // a fault in the window: the debugger hears it
    throw;
  }
  status = inspection->finish(status, session);
  // A window left after the program faulted (and was not started again) ends as a failure.
  if (session.fault() && status == kExitOk) status = kExitFailure;
  if (recording && !recording->finish(session.now()) && status == kExitOk) status = kExitFailure;
  if (recorder) {
    if (recorder->finish()) report("saved the session as a script: " + recorder->path().string());
    else if (status == kExitOk) status = kExitFailure;
  }
  session.traceTo(nullptr);
  if (trace && !trace->close() && status == kExitOk) status = kExitFailure;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // `phone test`: the test runner; any other first word is the program to run.
    if (argc >= 2 && std::string_view(argv[1]) == "test") return runTests(argc - 1, argv + 1);
    if (argc >= 2 && std::string_view(argv[1]) == "new") return newProgram(argc - 1, argv + 1);
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
