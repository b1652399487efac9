#include "options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "trace.h"

namespace phone::sim {

namespace {

std::string readAll(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the command line gave `option` (false for an option this front-end does not take).
bool given(const CLI::App& app, const std::string& option) {
  const CLI::Option* defined = app.get_option_no_throw(option);
  return defined && defined->count() > 0;
}

}  // namespace

void defineOptions(CLI::App& app, CommandLine& line, Front front) {
  const bool command = front == Front::Command;
  app.add_option("APP", line.app,
                 command ? "kav, pemblo, or the path of an image (a .elf phone image runs on the "
                           "emulated CPU)"
                         : "the program of this module: kav or pemblo")
      ->required()
      ->type_name("");
  app.add_flag("--headless", line.headless,
               command ? "No window: run the script, then exit"
                       : "Accepted: the runner is always headless");
  app.add_flag("--quiet", line.quiet,
               "Hide the programs' debug lines (the simulator's notes and errors stay)");
  app.add_option("--keys", line.keys, "A script given on the command line: \"WORD ...\"")
      ->type_name("\"WORD ...\"");
  app.add_option("--script", line.script,
                 "A script file, one command a line (\"-\": standard input)")
      ->type_name("FILE");
  app.add_option("--screenshot", line.screenshot,
                 "Write the screen (the display, or the character editor over it) to FILE.png "
                 "at the end of the run")
      ->type_name("FILE.png");
  app.add_option("--dir", line.dir,
                 "Directory of the program file; pemblo's list file BlackList.txt lives there "
                 "(default: $XDG_DATA_HOME/phone-sim or ~/.local/share/phone-sim, made if missing)")
      ->type_name("DIR");
  app.add_option("--lang", line.lang, "The phone's language: en or ru (default en)")
      ->check(CLI::IsMember({"en", "ru"}))
      ->type_name("LANG");
  app.add_option("--clock", line.clock,
                 command ? "The phone's time of day at start, HH:MM:SS "
                           "(default: headless 12:00:00, window the host's time)"
                         : "The phone's time of day at start, HH:MM:SS (default 12:00:00)")
      ->type_name("HH:MM:SS");
  app.add_option("--scale", line.scale,
                 command ? "Window zoom in whole pixels (default 3; no more than the screen holds)"
                         : "Accepted: the runner has no window")
      ->check(CLI::Range(1, 64))
      ->type_name("N");
  if (command)
    app.add_option("--screenshot-dir", line.screenshotDir,
                   "Where the window's F12 screenshots and F9 recordings go (default: the "
                   "current directory)")
        ->type_name("DIR");
  app.add_option("--trace", line.trace,
                 "Write the platform calls to FILE as they happen, one a line: the platform "
                 "time in seconds (three decimals), the call, its arguments (codes and handles "
                 "in hex, texts quoted)")
      ->type_name("FILE");
  if (command)
    app.add_option("--record", line.record,
                   "Record the screen as an animated GIF, each frame timed by the platform clock "
                   "(headless: the whole run, where keys without a WAIT between them come at the "
                   "same moment and show as one frame; window: from the start, F9 stops and "
                   "starts)")
        ->type_name("FILE.gif");
}

RunRequest checkRequest(const CLI::App& app, const CommandLine& line) {
  RunRequest request;
  std::optional<TimeOfDay> startTime;
  if (!line.clock.empty() && !(startTime = parseClock(line.clock)))
    throw UsageError("--clock: \"" + line.clock + "\" is not a time of day HH:MM:SS");
  if (given(app, "--screenshot") && !hasExtension(line.screenshot, ".png"))
    throw UsageError("--screenshot writes a PNG: the name must end in .png, not \"" +
                     line.screenshot + "\"");
  if (given(app, "--record") && !hasExtension(line.record, ".gif"))
    throw UsageError("--record writes a GIF: the name must end in .gif, not \"" + line.record +
                     "\"");
  for (const char* option : {"--dir", "--screenshot-dir", "--trace", "--script"})
    if (given(app, option) && app.get_option(option)->as<std::string>().empty())
      throw UsageError(std::string(option) + " names no path (an empty name)");

  request.setup.phone = {.language = line.lang == "ru" ? "#ru" : "en",
                         .timeOfDay = startTime,
                         .clock = line.headless ? Clock::Mode::Virtual : Clock::Mode::Real,
                         .quiet = line.quiet};
  RunOptions& options = request.options;
  options.scale = line.scale;
  options.scaleGiven = given(app, "--scale");
  if (!line.screenshot.empty()) options.screenshot = line.screenshot;
  if (!line.record.empty()) options.record = line.record;
  if (!line.screenshotDir.empty()) options.screenshotDir = line.screenshotDir;
  try {
    options.commands = readCommands(line.keys, line.script);
  } catch (const ScriptError& e) {
    throw UsageError(e.what());
  }
  request.dataDir = line.dir.empty() ? defaultDataDir() : std::filesystem::path(line.dir);
  request.trace = line.trace;
  return request;
}

std::optional<TimeOfDay> parseClock(const std::string& text) {
  unsigned h = 0, m = 0, s = 0;
  char rest = 0;
  if (text.size() != 8 || std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &h, &m, &s, &rest) != 3 ||
      h > 23 || m > 59 || s > 59)
    return std::nullopt;
  return TimeOfDay{uint8_t(h), uint8_t(m), uint8_t(s)};
}

std::vector<Command> readCommands(const std::string& keys, const std::string& scriptFile) {
  std::vector<Command> commands;
  if (!keys.empty()) commands = parseScript(keys, "--keys");
  if (scriptFile.empty()) return commands;
  std::string text;
  if (scriptFile == "-") {
    text = readAll(std::cin);
  } else {
    std::error_code error;
    if (std::filesystem::is_directory(scriptFile, error))
      throw std::runtime_error("cannot read script " + scriptFile + ": it is a folder");
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read script " + scriptFile + ": " + std::strerror(errno));
    text = readAll(in);
  }
  auto more = parseScript(text, scriptFile == "-" ? "standard input" : scriptFile);
  commands.insert(commands.end(), more.begin(), more.end());
  return commands;
}

void makeDataDir(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot use directory " + dir.string() + ": " +
                             (error ? error.message() : "not a directory"));
}

void writeTrace(const std::filesystem::path& path, const Trace& trace) {
  std::ofstream out(path);
  for (const auto& line : trace.lines()) out << line << "\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write trace " + path.string() + ": " + std::strerror(errno));
}

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "phone-sim";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "phone-sim";
  return std::filesystem::current_path() / "phone-sim";
}

}  // namespace phone::sim
