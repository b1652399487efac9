// The `phone` command: runs a phone program in the simulator, in a window or headless.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "clock.h"
#include "harness.h"
#include "input.h"
#include "options.h"
#include "platform.h"
#include "recording.h"
#include "run.h"
#include "script.h"

namespace fs = std::filesystem;
using namespace phone;
using namespace phone::sim;

namespace {

constexpr const char* kVersion = "phone 1.0";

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
first time, then as you left it). F12 writes phone-DATE-TIME.png into --screenshot-dir (the
current directory by default) and the title and standard error say where; F9 does the same
for a recording, phone-DATE-TIME.gif. The window can be resized: it keeps a whole zoom. When
the program ends, the window stays with a note: R starts it again with fresh state (as the
phone would), Q or closing the window quits; a script (--keys, --script) that ends the program
ends the run, as headless.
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
std::string keyHelp(const std::function<std::string(const PhoneKey&)>& name,
                    const std::function<std::string(std::span<const PhoneKey>)>& detail) {
  std::string out;
  const std::span<const PhoneKey> keys = phoneKeys();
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
  return keyHelp([](const PhoneKey& key) { return std::string(key.word); },
                 [](std::span<const PhoneKey> keys) {
                   std::string codes;
                   for (const PhoneKey& key : keys) {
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
  for (const WindowCommand& command : windowCommands())
    out += helpLine(std::string(windowKeyName(command.window[0])), command.what);
  return out;
}

std::string windowKeyHelp() {
  return keyHelp(
      [](const PhoneKey& key) {
        std::string names;
        for (WindowKey windowKey : key.window)
          if (windowKey != WindowKey::None)
            names += (names.empty() ? "" : " / ") + std::string(windowKeyName(windowKey));
        return names;
      },
      [](std::span<const PhoneKey> keys) {
        return keys.front().repeats ? std::string(" (held: repeats like the phone's)") : "";
      });
}

fs::path executableDir() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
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
// once; the platform writes each call into it as it happens.
class TraceFile {
 public:
  TraceFile(Platform& platform, const fs::path& path) : platform_(platform), path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("cannot write trace " + path.string() + ": " +
                                        std::strerror(errno));
  }
  ~TraceFile() { platform_.trace().stream(nullptr); }
  // Each run of the program (a restart included) writes into the same file.
  void attach() {
    Clock& clock = platform_.clock();
    platform_.trace().stream(&out_, [&clock] { return clock.now(); });
  }
  // False after one line on standard error when the file could not be written.
  bool close() {
    platform_.trace().stream(nullptr);
    out_.close();
    if (out_) return true;
    report("cannot write trace " + path_.string() + ": " + std::strerror(errno));
    return false;
  }

 private:
  Platform& platform_;
  fs::path path_;
  std::ofstream out_;
};

int run(int argc, char** argv) {
  CLI::App app{"phone: the phone simulator. Runs a phone program (176 x 220 screen) in a "
               "window, or headless from a script."};
  app.name("phone");
  app.footer(kScriptHelp + scriptKeyHelp() + kScriptHelpMore + windowKeyHelp() +
             windowCommandHelp() + kWindowHelpMore);
  app.set_version_flag("--version", kVersion, "Print the version and exit");

  std::string appName, keys, scriptFile, screenshot, dir, lang = "en", clockText, traceFile,
      record, screenshotDir;
  bool headless = false;
  int scale = 3;
  app.add_option("APP", appName, "kav, pemblo, or the path of an image (a .elf phone image runs on the emulated CPU)")->required()->type_name("");
  app.add_flag("--headless", headless, "No window: run the script, then exit");
  app.add_option("--keys", keys, "A script given on the command line: \"WORD ...\"")
      ->type_name("\"WORD ...\"");
  app.add_option("--script", scriptFile, "A script file, one command a line (\"-\": standard input)")
      ->type_name("FILE");
  app.add_option("--screenshot", screenshot,
                 "Write the screen (the display, or the character editor over it) to FILE.png "
                 "at the end of the run")
      ->type_name("FILE.png");
  app.add_option("--dir", dir,
                 "Directory of the program file; pemblo's list file BlackList.txt lives there "
                 "(default: $XDG_DATA_HOME/phone-sim or ~/.local/share/phone-sim, made if missing)")
      ->type_name("DIR");
  app.add_option("--lang", lang, "The phone's language: en or ru (default en)")
      ->check(CLI::IsMember({"en", "ru"}))
      ->type_name("LANG");
  app.add_option("--clock", clockText, "The phone's time of day at start, HH:MM:SS "
                                       "(default: headless 12:00:00, window the host's time)")
      ->type_name("HH:MM:SS");
  app.add_option("--scale", scale,
                 "Window zoom in whole pixels (default 3; no more than the screen holds)")
      ->check(CLI::Range(1, 64))
      ->type_name("N");
  app.add_option("--screenshot-dir", screenshotDir,
                 "Where the window's F12 screenshots and F9 recordings go (default: the "
                 "current directory)")
      ->type_name("DIR");
  app.add_option("--trace", traceFile,
                 "Write the platform calls to FILE as they happen, one a line: the platform "
                 "time in ms, the call, its arguments (codes and handles in hex, texts quoted)")
      ->type_name("FILE");
  app.add_option("--record", record,
                 "Record the screen as an animated GIF, each frame timed by the platform clock "
                 "(headless: the whole run, where keys without a WAIT between them come at the "
                 "same moment and show as one frame; window: from the start, F9 stops and "
                 "starts)")
      ->type_name("FILE.gif");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    std::cout << kVersion << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (phone --help lists the options)", kExitUsage);
  }

  std::optional<TimeOfDay> startTime;
  if (!clockText.empty() && !(startTime = parseClock(clockText)))
    return fail("--clock: \"" + clockText + "\" is not a time of day HH:MM:SS", kExitUsage);

  // Refusals that can be known before the run.
  if (app.count("--screenshot") && !hasExtension(screenshot, ".png"))
    return fail("--screenshot writes a PNG: the name must end in .png, not \"" + screenshot + "\"",
                kExitUsage);
  if (app.count("--record") && !hasExtension(record, ".gif"))
    return fail("--record writes a GIF: the name must end in .gif, not \"" + record + "\"",
                kExitUsage);
  for (const char* option : {"--dir", "--screenshot-dir", "--trace", "--script"})
    if (app.count(option) && app[option]->as<std::string>().empty())
      return fail(std::string(option) + " names no path (an empty name)", kExitUsage);

  RunOptions options;
  options.scale = scale;
  if (!screenshot.empty()) options.screenshot = screenshot;
  if (!record.empty()) options.record = record;
  if (!screenshotDir.empty()) options.screenshotDir = screenshotDir;
  options.settings = defaultSettings();
  try {
    options.commands = readCommands(keys, scriptFile);
  } catch (const ScriptError& e) {
    return fail(e.what(), kExitUsage);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }

  // kav and pemblo are the images built beside this command.
  if (appName == "kav" || appName == "pemblo")
    options.image = executableDir() / "images" / (appName + ".so");
  else  // a path: "x.so" is the file here, never a library of that name on the search path
    options.image = fs::absolute(appName);
  std::error_code error;
  if (!fs::is_regular_file(options.image, error))
    return fail("cannot load " + options.image.string() + ": " +
                (fs::exists(options.image, error) ? "not a file" : "no such file"));

  const fs::path dataDir = dir.empty() ? defaultDataDir() : fs::path(dir);
  try {
    makeDataDir(dataDir);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }

  if (!headless)
    if (const std::string problem = windowProblem(); !problem.empty()) return fail(problem);

  Platform& platform = phone::platform();
  std::optional<TraceFile> trace;
  if (!traceFile.empty()) {
    try {
      trace.emplace(platform, traceFile);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }
  const Harness::Setup setup{.language = lang == "ru" ? "#ru" : "en",
                             .timeOfDay = startTime,
                             .clock = headless ? Clock::Mode::Virtual : Clock::Mode::Real};
  // A harness switches the platform on afresh: the window's restart makes a new one.
  std::optional<Harness> harness;
  auto start = [&] {
    harness.reset();
    harness.emplace(platform, setup);
    if (trace) trace->attach();
    try {
      harness->load(options.image, dataDir);
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot load " + options.image.string() + ": " + e.what());
    }
  };
  try {
    start();
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  std::optional<Recording> recording;  // headless; the window keeps its own
  if (headless && options.record) {
    try {
      recording.emplace(*options.record);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
    options.frames = [&](const Picture& screen, uint64_t ms) { recording->frame(screen, ms); };
  }

  int status = headless ? runHeadless(*harness, options) : runWindow(*harness, options, start);
  if (recording) {
    try {
      recording->finish(platform.clock().now());
      report("recorded " + std::to_string(recording->frames()) + " frames to " +
             recording->path().string());
    } catch (const std::exception& e) {
      report(e.what());
      if (status == kExitOk) status = kExitFailure;
    }
  }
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
