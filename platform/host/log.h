// Debug lines: PFprintf output and the platform's own diagnostics, kept for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace phone {

class DebugLog {
 public:
  // A program's debug print: kept split into lines, and echoed to standard error with each
  // line marked as the program's ("kav: ...") so that it stands apart from the simulator's
  // own notes.
  void print(std::string_view text);
  // The platform's own diagnostic (a misuse it refused, a refused change of a file): a line
  // that begins "platform: ", echoed even while the program's prints are not.
  void platform(std::string_view text);

  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); pending_.clear(); }
  // Standard error echo (on by default); quiet keeps the program's prints off it.
  void setEcho(bool on) { echo_ = on; }
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // The name that marks the program's echoed lines ("" marks nothing).
  void setProgram(std::string name) { program_ = std::move(name); }

 private:
  void echo(std::string_view text, std::string_view mark);

  std::vector<std::string> lines_;
  std::string pending_;
  std::string program_;
  bool echo_ = true;
  bool quiet_ = false;
  bool lineStart_ = true;  // the echo is at the start of a line
};

}  // namespace phone
