#include "line_table.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace phone::sim {

namespace line_table_parts {

// ELF values read here.
constexpr uint32_t kShtSymtab = 2, kShtRel = 9, kRArmAbs32 = 2;
constexpr size_t kSectionHeaderSize = 40, kSymbolSize = 16, kRelSize = 8;

// DWARF forms and content types of a version 5 line table's directories and files.
enum Form : uint32_t {
  kAddr = 0x01, kBlock2 = 0x03, kBlock4 = 0x04, kData2 = 0x05, kData4 = 0x06, kData8 = 0x07,
  kString = 0x08, kBlock = 0x09, kBlock1 = 0x0a, kData1 = 0x0b, kFlag = 0x0c, kSdata = 0x0d,
  kStrp = 0x0e, kUdata = 0x0f, kRefAddr = 0x10, kRef1 = 0x11, kRef2 = 0x12, kRef4 = 0x13,
  kRef8 = 0x14, kRefUdata = 0x15, kIndirect = 0x16, kSecOffset = 0x17, kExprloc = 0x18,
  kFlagPresent = 0x19, kStrx = 0x1a, kAddrx = 0x1b, kRefSup4 = 0x1c, kStrpSup = 0x1d,
  kData16 = 0x1e, kLineStrp = 0x1f, kRefSig8 = 0x20, kImplicitConst = 0x21, kLoclistx = 0x22,
  kRnglistx = 0x23, kRefSup8 = 0x24, kStrx1 = 0x25, kStrx2 = 0x26, kStrx3 = 0x27, kStrx4 = 0x28,
  kAddrx1 = 0x29, kAddrx2 = 0x2a, kAddrx3 = 0x2b, kAddrx4 = 0x2c,
};
constexpr uint32_t kPath = 1, kDirectoryIndex = 2;     // content types of version 5's entries
constexpr uint32_t kStmtList = 0x10, kCompDir = 0x1b;  // attributes of a compilation unit

// How a unit lays out its values: the sizes that some forms take.
struct UnitShape {
  bool offset64 = false;
  uint8_t addressSize = 4;
  uint16_t version = 4;
};

// A cursor over bytes that never reads past them: a read beyond the end fails the cursor and
// gives 0, and every later read fails too.
class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }
  void fail() { ok_ = false; }

  uint64_t fixed(size_t size) {
    if (!take(size)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) {
      const uint8_t b = bytes_[at_ - size + (big_ ? i : size - 1 - i)];
      v = v << 8 | b;
    }
    return v;
  }
  uint8_t u8() { return uint8_t(fixed(1)); }
  uint16_t u16() { return uint16_t(fixed(2)); }
  uint32_t u32() { return uint32_t(fixed(4)); }
  uint64_t uleb() {
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
      const uint8_t b = u8();
      if (!ok_) return 0;
      if (shift < 64) v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  int64_t sleb() {
    int64_t v = 0;
    unsigned shift = 0;
    for (;; shift += 7) {
      const uint8_t b = u8();
      if (!ok_) return 0;
      if (shift < 64) v |= int64_t(uint64_t(b & 0x7f) << shift);
      if (!(b & 0x80)) {
        if (shift + 7 < 64 && (b & 0x40)) v |= -(int64_t(1) << (shift + 7));
        return v;
      }
    }
  }
  // A 0-terminated text.
  std::string_view text() {
    if (!ok_) return {};
    for (size_t end = at_; end < bytes_.size(); ++end) {
      if (bytes_[end] != 0) continue;
      const std::string_view s(reinterpret_cast<const char*>(&bytes_[at_]), end - at_);
      at_ = end + 1;
      return s;
    }
    ok_ = false;
    return {};
  }
  bool skip(uint64_t size) { return size <= left() && take(size_t(size)); }
  std::span<const uint8_t> span(size_t size) {
    if (!take(size)) return {};
    return bytes_.subspan(at_ - size, size);
  }

 private:
  bool take(size_t size) {
    if (!ok_ || size > bytes_.size() - at_) return ok_ = false;
    at_ += size;
    return true;
  }
  std::span<const uint8_t> bytes_;
  bool big_;
  size_t at_ = 0;
  bool ok_ = true;
};

// A 0-terminated text at `offset` of a string section, or "" outside it.
std::string_view textAt(std::span<const uint8_t> strings, uint64_t offset) {
  if (offset >= strings.size()) return {};
  Reader r(strings.subspan(size_t(offset)), true);
  const std::string_view s = r.text();
  return r.ok() ? s : std::string_view();
}

struct Section {
  uint32_t name = 0, type = 0, offset = 0, size = 0, link = 0, info = 0;
};

}  // namespace line_table_parts

using namespace line_table_parts;

// Reads the sections it needs and the units of .debug_line one after another.
class LineTableReader {
 public:
  LineTableReader(std::span<const uint8_t> elf,
                  const std::function<std::optional<uint32_t>(uint32_t)>& placed)
      : elf_(elf), placed_(placed) {}

  LineTable read() {
    if (elf_.size() < 52 || elf_[0] != 0x7f || elf_[1] != 'E' || elf_[2] != 'L' || elf_[3] != 'F' ||
        elf_[4] != 1 /* 32-bit */)
      return {};
    big_ = elf_[5] == 2;
    Reader header(elf_, big_);
    header.skip(32);
    const uint32_t shoff = header.u32();
    header.skip(10);
    const uint16_t shentsize = header.u16(), shnum = header.u16(), shstrndx = header.u16();
    if (!header.ok() || shentsize != kSectionHeaderSize || shoff > elf_.size() ||
        uint64_t(shnum) * kSectionHeaderSize > elf_.size() - shoff || shstrndx >= shnum)
      return {};
    for (uint32_t i = 0; i < shnum; ++i) {
      Reader h(elf_.subspan(shoff + size_t(i) * kSectionHeaderSize, kSectionHeaderSize), big_);
      Section s;
      s.name = h.u32(), s.type = h.u32();
      h.skip(8);
      s.offset = h.u32(), s.size = h.u32(), s.link = h.u32(), s.info = h.u32();
      sections_.push_back(s);
    }
    const std::span<const uint8_t> names = contents(shstrndx);
    long line = -1;
    for (size_t i = 1; i < sections_.size(); ++i) {
      const std::string_view name = textAt(names, sections_[i].name);
      if (name == ".debug_line") line = long(i);
      else if (name == ".debug_line_str") lineStrings_ = contents(i);
      else if (name == ".debug_str") strings_ = contents(i);
      else if (name == ".debug_info") info_ = contents(i);
      else if (name == ".debug_abbrev") abbrev_ = contents(i);
    }
    if (line < 0) return {};
    readCompDirs();
    std::vector<uint8_t> bytes(contents(size_t(line)).begin(), contents(size_t(line)).end());
    relocate(size_t(line), bytes);
    Reader units(bytes, big_);
    while (units.ok() && units.left() > 0 && table_.rows_.size() < LineTable::kMaxRows) unit(units);
    return std::move(table_);
  }

 private:
  std::span<const uint8_t> contents(size_t section) const {
    const Section& s = sections_[section];
    if (s.offset > elf_.size() || s.size > elf_.size() - s.offset) return {};
    return elf_.subspan(s.offset, s.size);
  }

  // The relocatable image's addresses in its line table are relative to its sections: each
  // R_ARM_ABS32 adds the symbol's address as placed to the word in place.
  void relocate(size_t line, std::vector<uint8_t>& bytes) {
    for (size_t i = 1; i < sections_.size(); ++i) {
      const Section& rel = sections_[i];
      if (rel.type != kShtRel || rel.info != line || rel.link >= sections_.size() ||
          sections_[rel.link].type != kShtSymtab)
        continue;
      const std::span<const uint8_t> symbols = contents(rel.link);
      Reader r(contents(i), big_);
      while (r.left() >= kRelSize) {
        const uint32_t offset = r.u32(), info = r.u32();
        const uint32_t symbol = info >> 8;
        if ((info & 0xff) != kRArmAbs32 || offset > bytes.size() || bytes.size() - offset < 4 ||
            symbol == 0 || uint64_t(symbol) * kSymbolSize + kSymbolSize > symbols.size())
          continue;
        Reader sym(symbols.subspan(size_t(symbol) * kSymbolSize, kSymbolSize), big_);
        sym.skip(4);
        const uint32_t value = sym.u32();
        sym.skip(6);
        const uint16_t shndx = sym.u16();
        const std::optional<uint32_t> base = placed_(shndx);
        if (!base) continue;
        Reader word(std::span<const uint8_t>(bytes).subspan(offset, 4), big_);
        const uint32_t v = word.u32() + *base + value;
        for (int b = 0; b < 4; ++b)
          bytes[offset + size_t(b)] = uint8_t(v >> (big_ ? 24 - 8 * b : 8 * b));
      }
    }
  }

  // A file's index in the table's list, by its path.
  uint32_t fileIndex(const std::string& path) {
    auto [it, fresh] = fileIndices_.try_emplace(path, uint32_t(table_.files_.size()));
    if (fresh) table_.files_.push_back(path);
    return it->second;
  }

  // A value of `form`: a text for the forms that hold one (nothing for the others, which are
  // read as numbers: valueOf).
  std::optional<std::string> textOf(Reader& r, uint32_t form, const UnitShape& u) {
    switch (form) {
      case kString: return std::string(r.text());
      case kLineStrp: return std::string(textAt(lineStrings_, r.fixed(u.offset64 ? 8 : 4)));
      case kStrp: return std::string(textAt(strings_, r.fixed(u.offset64 ? 8 : 4)));
      default: return std::nullopt;
    }
  }
  // A value of `form` as a number (0 for blocks and texts, which are skipped); a form not known
  // fails the reader, as its size is not known either.
  uint64_t valueOf(Reader& r, uint32_t form, const UnitShape& u, int depth = 0) {
    const size_t offset = u.offset64 ? 8 : 4;
    switch (form) {
      case kFlagPresent: case kImplicitConst: return 0;
      case kData1: case kRef1: case kFlag: case kStrx1: case kAddrx1: return r.u8();
      case kData2: case kRef2: case kStrx2: case kAddrx2: return r.u16();
      case kStrx3: case kAddrx3: return r.fixed(3);
      case kData4: case kRef4: case kRefSup4: case kStrx4: case kAddrx4: return r.u32();
      case kData8: case kRef8: case kRefSig8: case kRefSup8: return r.fixed(8);
      case kData16: r.skip(16); return 0;
      case kUdata: case kRefUdata: case kStrx: case kAddrx: case kLoclistx: case kRnglistx:
        return r.uleb();
      case kSdata: return uint64_t(r.sleb());
      case kAddr: return r.fixed(u.addressSize);
      case kRefAddr: return r.fixed(u.version <= 2 ? u.addressSize : offset);
      case kStrp: case kLineStrp: case kSecOffset: case kStrpSup: return r.fixed(offset);
      case kString: r.text(); return 0;
      case kBlock: case kExprloc: r.skip(r.uleb()); return 0;
      case kBlock1: r.skip(r.u8()); return 0;
      case kBlock2: r.skip(r.u16()); return 0;
      case kBlock4: r.skip(r.u32()); return 0;
      case kIndirect: if (depth < 4) return valueOf(r, uint32_t(r.uleb()), u, depth + 1); [[fallthrough]];
      default: r.fail(); return 0;
    }
  }

  // The compilation directory of each unit of .debug_info, by the offset of its line table: the
  // line tables' relative paths are relative to it.
  void readCompDirs() {
    // Bounds on the work a file can ask for: units, and the abbreviations looked through for
    // each (a unit's first entry has one of the first few).
    constexpr size_t kMaxUnits = 1 << 16, kMaxAbbrevs = 1024, kMaxAbbrevBytes = 1 << 16;
    Reader units(info_, big_);
    for (size_t n = 0; units.ok() && units.left() > 0 && n < kMaxUnits; ++n) {
      UnitShape u;
      uint64_t length = units.u32();
      u.offset64 = length == 0xffffffff;
      if (u.offset64) length = units.fixed(8);
      if (!units.ok() || length > units.left()) return;
      Reader r(units.span(size_t(length)), big_);
      u.version = r.u16();
      uint64_t abbrevs = 0;
      if (u.version >= 5) {
        r.u8();  // the unit's type
        u.addressSize = r.u8();
        abbrevs = r.fixed(u.offset64 ? 8 : 4);
      } else {
        abbrevs = r.fixed(u.offset64 ? 8 : 4);
        u.addressSize = r.u8();
      }
      if (!r.ok() || u.version < 2 || u.version > 5 || u.addressSize > 8 || abbrevs >= abbrev_.size())
        continue;
      const uint64_t code = r.uleb();
      // The abbreviation of the unit's first entry: its attributes and their forms.
      Reader a(abbrev_.subspan(size_t(abbrevs), std::min(abbrev_.size() - size_t(abbrevs), kMaxAbbrevBytes)), big_);
      std::vector<std::pair<uint64_t, uint64_t>> attributes;
      size_t looked = 0;
      for (uint64_t c = a.uleb(); a.ok() && c != 0 && ++looked <= kMaxAbbrevs; c = a.uleb()) {
        a.uleb(), a.u8();  // tag, children
        std::vector<std::pair<uint64_t, uint64_t>> these;
        for (uint64_t at = a.uleb(), form = a.uleb(); a.ok() && (at || form); at = a.uleb(), form = a.uleb()) {
          these.push_back({at, form});
          if (form == kImplicitConst) a.sleb();
        }
        if (c == code) {
          attributes = std::move(these);
          break;
        }
      }
      std::optional<uint64_t> stmtList;
      std::string compDir;
      for (const auto& [at, form] : attributes) {
        if (!r.ok()) break;
        if (at == kCompDir) {
          if (auto text = textOf(r, uint32_t(form), u)) compDir = *text;
          else valueOf(r, uint32_t(form), u);
        } else if (at == kStmtList) {
          stmtList = valueOf(r, uint32_t(form), u);
        } else {
          valueOf(r, uint32_t(form), u);
        }
      }
      if (r.ok() && stmtList && !compDir.empty()) compDirs_[*stmtList] = compDir;
    }
  }

  // Version 5's directories or files: a format, then entries of a path and a directory index.
  std::vector<std::pair<std::string, uint64_t>> entries(Reader& r, const UnitShape& u) {
    std::vector<std::pair<uint64_t, uint32_t>> format(r.u8());
    for (auto& [kind, form] : format) kind = r.uleb(), form = uint32_t(r.uleb());
    const uint64_t count = r.uleb();
    std::vector<std::pair<std::string, uint64_t>> out;
    for (uint64_t i = 0; i < count && r.ok(); ++i) {
      const size_t start = r.at();
      std::pair<std::string, uint64_t> entry;
      for (const auto& [kind, form] : format) {
        if (kind == kPath) {
          if (auto text = textOf(r, form, u)) entry.first = *text;
          else valueOf(r, form, u);
        } else if (kind == kDirectoryIndex) {
          entry.second = valueOf(r, form, u);
        } else {
          valueOf(r, form, u);
        }
      }
      // An entry that takes no bytes (an empty format, forms of no size) would let a crafted
      // count run on without end: every real entry takes one byte at least.
      if (r.at() == start) {
        r.fail();
        break;
      }
      out.push_back(std::move(entry));
    }
    return out;
  }

  // `name` in `directory`, both taken from the unit's compilation directory when relative.
  static std::string join(const std::string& compDir, const std::string& directory,
                          const std::string& name) {
    std::filesystem::path path(name);
    if (path.is_relative()) path = std::filesystem::path(directory) / path;
    if (path.is_relative() && !compDir.empty()) path = std::filesystem::path(compDir) / path;
    return path.lexically_normal().string();
  }

  void unit(Reader& units) {
    const size_t offset = units.at();
    const auto dir = compDirs_.find(offset);
    const std::string compDir = dir == compDirs_.end() ? "" : dir->second;
    UnitShape u;
    uint64_t length = units.u32();
    u.offset64 = length == 0xffffffff;
    if (u.offset64) length = units.fixed(8);
    if (!units.ok() || length > units.left()) return units.fail();
    Reader r(units.span(size_t(length)), big_);
    const uint16_t version = u.version = r.u16();
    if (version < 2 || version > 5) return;
    if (version >= 5) r.skip(2);  // address and segment selector sizes
    const uint64_t headerLength = r.fixed(u.offset64 ? 8 : 4);
    if (!r.ok() || headerLength > r.left()) return;
    const size_t program = r.at() + size_t(headerLength);
    const uint8_t minLength = r.u8();
    if (version >= 4) r.u8();  // operations per instruction: one on ARM
    const bool defaultStmt = r.u8() != 0;
    (void)defaultStmt;  // every row counts: the costs go to lines, statements or not
    const int8_t lineBase = int8_t(r.u8());
    const uint8_t lineRange = r.u8(), opcodeBase = r.u8();
    if (!r.ok() || lineRange == 0 || opcodeBase == 0) return;
    std::vector<uint8_t> argCounts(opcodeBase - 1u);
    for (uint8_t& n : argCounts) n = r.u8();

    // The unit's files, by the numbers its program uses (from 1 before version 5, from 0 on).
    constexpr uint32_t kNoFile = UINT32_MAX;
    std::vector<uint32_t> files;
    if (version >= 5) {
      const auto directories = entries(r, u);
      for (const auto& [name, directory] : entries(r, u))
        files.push_back(fileIndex(
            join(compDir, directory < directories.size() ? directories[directory].first : "", name)));
    } else {
      std::vector<std::string> directories{compDir};
      for (std::string_view d = r.text(); r.ok() && !d.empty(); d = r.text()) directories.emplace_back(d);
      files.push_back(kNoFile);
      for (std::string_view name = r.text(); r.ok() && !name.empty(); name = r.text()) {
        const uint64_t directory = r.uleb();
        r.uleb(), r.uleb();  // time and size
        files.push_back(fileIndex(
            join(compDir, directory < directories.size() ? directories[directory] : "", std::string(name))));
      }
    }
    if (!r.ok() || program < r.at()) return;
    r.skip(program - r.at());

    uint32_t address = 0, line = 1;
    uint64_t file = 1;
    auto row = [&] {
      if (table_.rows_.size() >= LineTable::kMaxRows) return r.fail();
      std::optional<LineTable::Line> at;
      if (file < files.size() && files[file] != kNoFile) at = LineTable::Line{files[file], line};
      table_.rows_[address] = at;
    };
    auto reset = [&] { address = 0, line = 1, file = 1; };
    while (r.ok() && r.left() > 0) {
      const uint8_t op = r.u8();
      if (op >= opcodeBase) {
        const uint8_t adjusted = uint8_t(op - opcodeBase);
        address += uint32_t(adjusted / lineRange) * minLength;
        line = uint32_t(int64_t(line) + lineBase + adjusted % lineRange);
        row();
        continue;
      }
      switch (op) {
        case 0: {  // an extended opcode
          const uint64_t size = r.uleb();
          if (size == 0 || size > r.left()) return;
          Reader ext(r.span(size_t(size)), big_);
          const uint8_t sub = ext.u8();
          if (sub == 1) {  // the end of a sequence: no line from here
            table_.rows_.try_emplace(address, std::nullopt);
            reset();
          } else if (sub == 2) {
            address = uint32_t(ext.fixed(std::min<size_t>(ext.left(), 4)));
          } else if (sub == 3 && version < 5) {  // a file defined in the program
            const std::string name(ext.text());
            const uint64_t directory = ext.uleb();
            (void)directory;
            if (ext.ok()) files.push_back(fileIndex(join(compDir, "", name)));
          }
          break;
        }
        case 1: row(); break;                                      // copy
        case 2: address += uint32_t(r.uleb()) * minLength; break;  // advance the address
        case 3: line = uint32_t(int64_t(line) + r.sleb()); break;  // advance the line
        case 4: file = r.uleb(); break;
        case 8: address += uint32_t((255 - opcodeBase) / lineRange) * minLength; break;
        case 9: address += r.u16(); break;
        default:  // the others change nothing of a row's address, file or line
          for (uint8_t n = 0; n < argCounts[op - 1u] && r.ok(); ++n) r.uleb();
      }
    }
  }

  std::span<const uint8_t> elf_;
  const std::function<std::optional<uint32_t>(uint32_t)>& placed_;
  bool big_ = true;
  std::vector<Section> sections_;
  std::span<const uint8_t> strings_, lineStrings_, info_, abbrev_;
  std::map<uint64_t, std::string> compDirs_;
  std::unordered_map<std::string, uint32_t> fileIndices_;
  LineTable table_;
};

LineTable LineTable::read(std::span<const uint8_t> elf,
                          const std::function<std::optional<uint32_t>(uint32_t)>& placed) {
  return LineTableReader(elf, placed).read();
}

std::optional<LineTable::Line> LineTable::at(uint32_t address) const {
  auto it = rows_.upper_bound(address);
  if (it == rows_.begin()) return std::nullopt;
  return std::prev(it)->second;
}

uint32_t LineTable::rowEnd(uint32_t address) const {
  auto it = rows_.upper_bound(address);
  return it == rows_.end() ? 0 : it->first;
}

}  // namespace phone::sim
