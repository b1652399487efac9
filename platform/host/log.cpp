#include "log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace phone {

void DebugLog::print(std::string_view text) {
  if (echo_ && !quiet_) echo(text, program_);
  // Each newline ends a line; text after the last one is a line of its own, so that every
  // call is visible at once.
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

void DebugLog::platform(std::string_view text) {
  const std::string line = "platform: " + std::string(text);
  if (echo_) {
    if (!lineStart_) echo("\n", "");  // a program's unfinished line ends before the note
    echo(line + "\n", "");
  }
  lines_.push_back(line);
}

// Each line that starts within `text` begins with "MARK: ".
void DebugLog::echo(std::string_view text, std::string_view mark) {
  std::string out;
  for (const char c : text) {
    if (lineStart_ && !mark.empty()) out.append(mark).append(": ");
    out += c;
    lineStart_ = c == '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace phone
