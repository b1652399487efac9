// The source lines of a phone image's code: its DWARF line table (.debug_line, versions 2 to 5)
// relocated to where the loader put the sections, for the profiler's costs by line.
//
// The image is untrusted input. The reader checks every offset and count against the bytes it
// has, stops a unit at the first thing it cannot read (the units read so far stay), keeps at
// most kMaxRows rows and takes time in proportion to the section's size: any file gives some
// table, perhaps an empty one, and never a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace phone::sim {

class LineTable {
 public:
  struct Line {
    uint32_t file = 0;  // into files()
    uint32_t line = 0;
  };
  static constexpr size_t kMaxRows = 1 << 20;

  LineTable() = default;
  // Reads the line table of the ELF file `elf`; `placed(i)` is the address the loader gave the
  // file's section i, or nothing for a section it did not load.
  static LineTable read(std::span<const uint8_t> elf,
                        const std::function<std::optional<uint32_t>(uint32_t)>& placed);

  // The line the code at `address` comes from, or nothing outside the table.
  std::optional<Line> at(uint32_t address) const;
  // Where the row holding `address` ends (the next row's address), or 0 when none follows.
  uint32_t rowEnd(uint32_t address) const;
  const std::vector<std::string>& files() const { return files_; }
  bool empty() const { return rows_.empty(); }

 private:
  friend class LineTableReader;
  // From each address on, until the next: a line, or nothing (the end of a sequence).
  std::map<uint32_t, std::optional<Line>> rows_;
  std::vector<std::string> files_;
};

}  // namespace phone::sim
