/*
 * Turns a parsed command line into a checked run request. defineOptions registers every option on
 * a CLI11 app, each bound to a field of CommandLine, and defines the window's options only for the
 * Command front-end. After parsing, checkRequest checks the values and their combinations, reads
 * the commands through readCommands, checks them against the program and the folder options, and
 * fills the RunRequest. readScript reads a script within kMaxScriptBytes. The last helpers choose
 * the default data folder, create a folder and write a trace file.
 */
#include "options.h"

#include "user_files.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "checks.h"
#include "trace.h"

namespace phone::sim {

namespace {

// The script `name` from `in`, whole. Throws std::runtime_error naming it and the cause when it
// cannot be read or is too large.
std::string readScript(std::istream& in, const std::string& name) {
  std::string text;
  // A 64 KiB buffer on the stack.
  char chunk[1 << 16];
  // Cleared so that a stale errno from an earlier call is not reported as this read's cause.
  errno = 0;
  // read fails on the last, partial chunk but still sets gcount, so that chunk is appended; the
  // loop ends when a read gets nothing.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, size_t(in.gcount()));
    // The size is checked after each chunk, so at most kMaxScriptBytes plus one chunk is ever
    // held; kMaxScriptBytes >> 20 prints 1 for 1u << 20.
    if (text.size() > kMaxScriptBytes)
      throw std::runtime_error("cannot read script " + name + ": it is larger than " +
                               std::to_string(kMaxScriptBytes >> 20) +
                               " MB, the most a script may be");
  }
  // Anything other than a clean end of file, such as a stream error, counts as a failed read.
  if (in.bad() || !in.eof())
    throw std::runtime_error("cannot read script " + name + ": " +
                             (errno ? std::strerror(errno) : "read error"));
  return text;
}

// Whether the command line gave `option` (false for an option this front-end does not take).
bool given(const CLI::App& app, const std::string& option) {
  // The no-throw lookup returns null for an option this front-end never defined, so the answer is
  // simply false.
  const CLI::Option* defined = app.get_option_no_throw(option);
  return defined && defined->count() > 0;
}

// A script's APP must name the program run (by its name or its image's), and its FILE lines
// write into a folder the user named: the default one holds the user's own files.
void checkSetup(const std::vector<Command>& commands, const std::string& program, bool dirGiven) {
  // The first offending command throws, with its source and line in the message.
  for (const Command& command : commands) {
    const std::string at = command.source + ", line " + std::to_string(command.line);
    // Stems are compared, so an APP line "kav" matches a run of "build/kav.elf" (both have the
    // stem "kav").
    if (command.kind == Command::Kind::App &&
        std::filesystem::path(command.text).stem() != std::filesystem::path(program).stem())
      throw UsageError(at + ": the script is for " + command.text + ", not " + program);
    // FILE lines are accepted only when --dir was given on the command line.
    if (command.kind == Command::Kind::File && !dirGiven)
      throw UsageError(at + ": FILE writes the program's files: name their folder with --dir "
                            "(the default folder holds your own)");
  }
}

}  // namespace

void defineOptions(CLI::App& app, CommandLine& line, Front front) {
  const bool command = front == Front::Command;
  app.add_option("APP", line.app,
                 command ? "a program's name (kav, pemblo, or one on PHONE_PATH or in build/), or "
                           "the path of an image (a .elf phone image runs on the emulated CPU)"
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
  // The node runner does not define this option, so given() reads false for it there.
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
  app.add_flag("--update", line.update,
               "EXPECT SCREEN: write a missing or differing picture from the screen instead of "
               "failing (look at it before you keep it)");
  if (command)
    app.add_option("--save-script", line.saveScript,
                   "Window: write the session as a script that replays it headless: each key, "
                   "the character editor's text and answer, the platform time between them, a "
                   "SHOT for each F12, and the program's files at the start")
        ->type_name("FILE");
  if (command)
    app.add_option("--record", line.record,
                   "Record the screen as an animated GIF, each frame timed by the platform clock "
                   "(headless: the whole run, where keys without a WAIT between them come at the "
                   "same moment and show as one frame; window: from the start, F9 stops and "
                   "starts)")
        ->type_name("FILE.gif");
  if (command) {
    app.add_option("--gdb", line.gdbPort,
                   "Debug a phone image (.elf): serve the GDB remote protocol on 127.0.0.1:PORT "
                   "(0: a free port) and wait for the debugger before the program's first "
                   "instruction; a line on standard error gives the gdb-multiarch command that "
                   "connects with the program's symbols. Detaching or quitting the debugger ends "
                   "the run. A host image runs inside the command: gdb --args phone kav ...")
        ->check(CLI::Range(0, 65535))
        ->type_name("PORT");
    app.add_option("--profile", line.profile,
                   "Profile a phone image (.elf): write what its program costs on the emulated "
                   "CPU to FILE in callgrind's format (callgrind_annotate FILE, KCachegrind): "
                   "instructions by routine, its own and with its callees, the calls between "
                   "routines and to each platform call; at the end one line says the "
                   "instructions and platform calls a key takes on average. For a host image: "
                   "valgrind --tool=callgrind phone kav ...")
        ->type_name("FILE");
  }
}

RunRequest checkRequest(const CLI::App& app, const CommandLine& line) {
  RunRequest request;
  std::optional<TimeOfDay> startTime;
  // An empty --clock means no start time; a non-empty one must parse, and the assignment keeps the
  // parsed time.
  if (!line.clock.empty() && !(startTime = parseClock(line.clock)))
    throw UsageError("--clock: \"" + line.clock + "\" is not a time of day HH:MM:SS");
  // given() is tested rather than emptiness, so an explicit empty --screenshot still meets the
  // extension check.
  if (given(app, "--screenshot") && !hasExtension(line.screenshot, ".png"))
    throw UsageError("--screenshot writes a PNG: the name must end in .png, not \"" +
                     line.screenshot + "\"");
  if (given(app, "--record") && !hasExtension(line.record, ".gif"))
    throw UsageError("--record writes a GIF: the name must end in .gif, not \"" + line.record +
                     "\"");
  // A headless run cannot also ask for --save-script.
  if (line.headless && given(app, "--save-script"))
    throw UsageError("--save-script records a session in the window; a headless run has its "
                     "script already");
  // given() runs first, so get_option, which throws for an undefined option, is only reached for
  // options this front-end defines.
  for (const char* option : {"--dir", "--screenshot-dir", "--trace", "--script", "--save-script", "--profile"})
    if (given(app, option) && app.get_option(option)->as<std::string>().empty())
      throw UsageError(std::string(option) + " names no path (an empty name)");

  // A session saved as a script replays headless, where the day starts at 12:00:00.
  if (!startTime && given(app, "--save-script")) startTime = TimeOfDay{};
  // A headless run uses the virtual clock; otherwise the clock is real.
  request.setup.phone = {.language = line.lang == "ru" ? "#ru" : "en",
                         .timeOfDay = startTime,
                         .clock = line.headless ? Clock::Mode::Virtual : Clock::Mode::Real,
                         .quiet = line.quiet};
  RunOptions& options = request.options;
  options.scale = line.scale;
  // Tells an explicit --scale apart from the default of 3.
  options.scaleGiven = given(app, "--scale");
  // Optional outputs are set only when a name was given.
  if (!line.screenshot.empty()) options.screenshot = line.screenshot;
  if (!line.record.empty()) options.record = line.record;
  if (!line.screenshotDir.empty()) options.screenshotDir = line.screenshotDir;
  try {
    // Script errors become usage errors (exit status 2); a runtime_error for an unreadable file
    // passes through unchanged.
    options.commands = readCommands(line.keys, line.script);
  } catch (const ScriptError& e) {
    throw UsageError(e.what());
  }
  // Runs on all commands, from --keys and --script alike, after both are read.
  checkSetup(options.commands, line.app, given(app, "--dir"));
  options.checks.update = line.update;
  // The folder is only chosen here; makeDataDir creates it.
  request.dataDir = line.dir.empty() ? defaultDataDir() : std::filesystem::path(line.dir);
  request.trace = line.trace;
  // The range check on --gdb keeps the value within uint16_t.
  if (line.gdbPort) request.gdbPort = uint16_t(*line.gdbPort);
  request.profile = line.profile;
  request.saveScript = line.saveScript;
  return request;
}

std::optional<TimeOfDay> parseClock(const std::string& text) {
  unsigned h = 0, m = 0, s = 0;
  char rest = 0;
  // The length must be exactly 8 and each field at most two digits: "07:05:00" gives 7, 5, 0,
  // while "7:05:00" (length 7) and "24:00:00" (hour above 23) are refused.
  if (text.size() != 8 || std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &h, &m, &s, &rest) != 3 ||
      h > 23 || m > 59 || s > 59)
    return std::nullopt;
  return TimeOfDay{uint8_t(h), uint8_t(m), uint8_t(s)};
}

std::vector<Command> readCommands(const std::string& keys, const std::string& scriptFile) {
  std::vector<Command> commands;
  // --keys commands come first, and the script file's commands are appended after them.
  if (!keys.empty()) commands = parseScript(keys, "--keys");
  if (scriptFile.empty()) return commands;
  std::string text;
  if (scriptFile == "-") {
    text = readScript(std::cin, "from standard input");
  } else {
    std::error_code error;
    // A folder gets its own message instead of failing as an unreadable file.
    if (std::filesystem::is_directory(scriptFile, error))
      throw std::runtime_error("cannot read script " + scriptFile + ": it is a folder");
    std::ifstream in(scriptFile, std::ios::binary);
    // errno from the failed open gives the cause.
    if (!in) throw std::runtime_error("cannot read script " + scriptFile + ": " + std::strerror(errno));
    text = readScript(in, scriptFile);
  }
  // Error messages name the source: "standard input" or the file's path.
  auto more = parseScript(text, scriptFile == "-" ? "standard input" : scriptFile);
  // A script and its pictures go together: its EXPECT SCREEN names a picture beside it.
  if (scriptFile != "-")
    for (Command& command : more)
      if (command.kind == Command::Kind::ExpectScreen && std::filesystem::path(command.text).is_relative())
        command.text =
            (std::filesystem::path(scriptFile).parent_path() / command.text).lexically_normal().string();
  commands.insert(commands.end(), more.begin(), more.end());
  return commands;
}

void makeDataDir(const std::filesystem::path& dir) {
  std::error_code error;
  // create_directories does nothing for a folder that already exists, so an existing folder
  // passes.
  std::filesystem::create_directories(dir, error);
  // The is_directory test catches a path that exists but is not a folder.
  if (error || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot use directory " + dir.string() + ": " +
                             (error ? error.message() : "not a directory"));
}

void writeTrace(const std::filesystem::path& path, const Trace& trace) {
  OutputStream out(path, OutputRules::named("trace"));
  for (const auto& line : trace.lines()) out << line << "\n";
  out.close();
}

std::filesystem::path defaultDataDir() {
  // An empty variable counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "phone-sim";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "phone-sim";
  // With neither variable set, the folder goes in the current directory.
  return std::filesystem::current_path() / "phone-sim";
}

}  // namespace phone::sim
