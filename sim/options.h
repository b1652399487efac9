// What the `phone` command and the web build's node runner share of their options: the clock,
// the script from --keys and --script, and the default program directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "script.h"

namespace phone {
class Trace;
}

namespace phone::sim {

// "HH:MM:SS" to a time of day, or nullopt.
std::optional<TimeOfDay> parseClock(const std::string& text);

// The commands of --keys, then of --script FILE ("-": standard input; empty: none). Throws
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
