#include "options.h"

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

}  // namespace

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
