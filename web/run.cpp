// The node runner: the web build of one program run headless, with the options and the script
// of `phone --headless`. Built with node's file system, so that --dir, --script and the
// screenshots are the host's files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "harness.h"
#include "options.h"
#include "platform.h"
#include "program.h"
#include "run.h"
#include "trace.h"

namespace fs = std::filesystem;
using namespace phone;
using namespace phone::sim;

namespace {

constexpr const char* kUsage = R"(usage: web-run APP [options]
Runs the web build of APP (kav or pemblo) under node, headless, as `phone APP --headless` does:
the same script (phone --help lists its words), the same screenshots.
  --keys "WORD ..."      a script given on the command line
  --script FILE          a script file ("-": standard input)
  --screenshot FILE.png  write the screen at the end of the run
  --dir DIR              directory of the program file and its list file
                         (default: $XDG_DATA_HOME/phone-sim or ~/.local/share/phone-sim)
  --lang en|ru           the phone's language (default en)
  --clock HH:MM:SS       the time of day at start (default 12:00:00)
  --trace FILE           write the platform calls to FILE, one a line
  --headless             accepted: the runner is always headless
)";

int fail(const std::string& message, int status = kExitFailure) {
  std::cerr << "web-run: " << message << "\n";
  return status;
}

int run(int argc, char** argv) {
  // Every option takes a value but --headless; "--name=value" is the same as "--name value".
  std::map<std::string, std::string> values = {{"--lang", "en"}};
  std::string appName;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return kExitOk;
    }
    if (arg == "--headless") continue;
    if (!arg.starts_with("--")) {
      if (!appName.empty()) return fail("one APP only, not also \"" + arg + "\"", kExitUsage);
      appName = arg;
      continue;
    }
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return fail(arg + " needs a value (web-run --help lists the options)", kExitUsage);
    }
    static constexpr std::string_view kKnown[] = {"--keys", "--script", "--screenshot", "--dir",
                                                  "--lang", "--clock", "--trace", "--scale"};
    if (std::find(std::begin(kKnown), std::end(kKnown), arg) == std::end(kKnown))
      return fail("unknown option " + arg + " (web-run --help lists the options)", kExitUsage);
    values[arg] = value;
  }
  if (appName != web::programName())
    return fail("this module runs " + std::string(web::programName()) + ", not \"" + appName + "\"",
                kExitUsage);
  const std::string& lang = values["--lang"];
  if (lang != "en" && lang != "ru") return fail("--lang: en or ru, not \"" + lang + "\"", kExitUsage);
  std::optional<TimeOfDay> startTime;
  if (values.contains("--clock") && !(startTime = parseClock(values["--clock"])))
    return fail("--clock: \"" + values["--clock"] + "\" is not a time of day HH:MM:SS", kExitUsage);

  RunOptions options;
  options.image = std::string(web::programName()) + ".elf";
  if (const char* font = std::getenv("PHONE_WEB_FONT")) options.font = font;
  if (values.contains("--screenshot")) options.screenshot = values["--screenshot"];
  try {
    options.commands = readCommands(values["--keys"], values["--script"]);
  } catch (const ScriptError& e) {
    return fail(e.what(), kExitUsage);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }

  const fs::path dataDir = values.contains("--dir") ? fs::path(values["--dir"]) : defaultDataDir();
  try {
    makeDataDir(dataDir);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }

  const std::string traceFile = values["--trace"];
  Harness harness(phone::platform(), {.language = lang == "ru" ? "#ru" : "en",
                                      .timeOfDay = startTime,
                                      .trace = !traceFile.empty()});
  try {
    harness.load(web::linkedProgram(), dataDir);
  } catch (const std::exception& e) {
    return fail(std::string("cannot load ") + web::programName() + ": " + e.what());
  }
  const int status = runHeadless(harness, options);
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
