#include "log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace phone {

void DebugLog::print(std::string_view text) {
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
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

void DebugLog::platform(std::string_view text) { print("platform: " + std::string(text) + "\n"); }

}  // namespace phone
