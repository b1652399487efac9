#include "list_notes.h"

#include <fstream>

namespace phone::sim {

namespace {

// Whether the bytes read as UTF-8 with at least one multi-byte character: every byte from 0x80
// belongs to a well-formed sequence (no overlong form, no surrogate, nothing past U+10FFFF). A
// sequence cut by the end of what was read counts as well-formed.
bool looksLikeUtf8(std::string_view bytes) {
  size_t multiByte = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
    if (extra < 0) return false;
    char32_t c = b & (0x3F >> extra);
    int k = 1;
    for (; k <= extra && i + k < bytes.size(); ++k) {
      const auto cont = static_cast<unsigned char>(bytes[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = c << 6 | (cont & 0x3F);
    }
    if (k > extra) {  // whole: no overlong three- or four-byte form, no surrogate, in range
      static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
      if (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    }
    ++multiByte;
    i += size_t(k);
  }
  return multiByte > 0;
}

}  // namespace

std::vector<std::string> listNotes(std::string_view bytes, const std::string& name) {
  bytes = bytes.substr(0, kListScanBytes);
  std::vector<std::string> notes;
  size_t crs = 0, bareLfs = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') ++crs;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLfs;
  }
  // An LF alone at the very end ends the last line and joins nothing.
  const bool lfAtEnd = !bytes.empty() && bytes.back() == '\n' &&
                       (bytes.size() < 2 || bytes[bytes.size() - 2] != '\r');
  if (bareLfs > (lfAtEnd ? 1u : 0u)) {
    notes.push_back(crs == 0 ? name + " has LF line ends: the phone reads it as one record"
                             : name + " has LF line ends without CR: the phone joins those lines "
                                      "to the record before them");
  }
  if (bytes.starts_with("\xEF\xBB\xBF") || looksLikeUtf8(bytes))
    notes.push_back(name + " looks like UTF-8: the phone reads Windows-1251");
  return notes;
}

std::vector<std::string> listFileNotes(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kListFileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kListScanBytes, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return listNotes(bytes, kListFileName);
}

}  // namespace phone::sim
