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
constexpr const char* kWindowHelpMore = R"(  + / -                 zoom in / out (whole pixels)
  F12                   screenshot into the current directory
While the character editor is open it has the keyboard: typed text (Cyrillic included) goes
in at the cursor, up to the program's maximum (the count shows at the top right; + and -
are text here, not zoom); Backspace and Delete delete before and after the cursor; Left,
Right, Home and End move it; Enter or F2 (the right soft key, "OK") confirms; Esc goes back
without a change; F1 does nothing. The window dims while the backlight is off. Closing the
window closes the program as the phone would.

Exit statuses:
  0  the run ended: the script finished, the program exited or the window was closed
  1  a failure: the image cannot be loaded, a file cannot be written, no window
  2  a usage error: a wrong option or a script word the runner does not know

Examples:
  phone kav
  phone kav --headless --keys "MENU DOWN SELECT" --screenshot result.png
  phone pemblo --dir /tmp/list --lang ru --script edit.txt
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

int fail(const std::string& message, int status = kExitFailure) {
  std::cerr << "phone: " << message << "\n";
  return status;
}

int run(int argc, char** argv) {
  CLI::App app{"phone: the phone simulator. Runs a phone program (176 x 220 screen) in a "
               "window, or headless from a script."};
  app.name("phone");
  app.footer(kScriptHelp + scriptKeyHelp() + kScriptHelpMore + windowKeyHelp() +
             kWindowHelpMore);
  app.set_version_flag("--version", kVersion, "Print the version and exit");

  std::string appName, keys, scriptFile, screenshot, dir, lang = "en", clockText, traceFile;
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
  app.add_option("--scale", scale, "Window zoom in whole pixels (default 3)")
      ->check(CLI::Range(1, 16))
      ->type_name("N");
  app.add_option("--trace", traceFile, "Write the platform calls to FILE, one a line")
      ->type_name("FILE");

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

  RunOptions options;
  options.scale = scale;
  if (!screenshot.empty()) options.screenshot = screenshot;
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
  else
    options.image = appName;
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

  if (!headless && !windowAvailable())
    return fail("this build has no window (SDL2 was not found when it was built); use --headless");

  Harness harness(phone::platform(),
                  {.language = lang == "ru" ? "#ru" : "en",
                   .timeOfDay = startTime,
                   .clock = headless ? Clock::Mode::Virtual : Clock::Mode::Real,
                   .trace = !traceFile.empty()});
  try {
    harness.load(options.image, dataDir);
  } catch (const std::exception& e) {
    return fail("cannot load " + options.image.string() + ": " + e.what());
  }

  const int status = headless ? runHeadless(harness, options) : runWindow(harness, options);

  try {
    if (!traceFile.empty()) writeTrace(traceFile, harness.platform().trace());
  } catch (const std::runtime_error& e) {
    return fail(e.what(), status == kExitOk ? kExitFailure : status);
  }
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
