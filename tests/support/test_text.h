// Small helpers many tests share: a file's bytes, a program's 16-bit text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "phone/types.h"

namespace phone::testing {

// The bytes of a file ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program's 0-terminated 16-bit text.
inline std::u16string wide(const WCHAR* text) {
  std::u16string out;
  while (*text) out.push_back(char16_t(*text++));
  return out;
}

}  // namespace phone::testing
