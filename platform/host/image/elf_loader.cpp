/*
 * Loads a relocatable, big-endian, 32-bit ARM ELF object into one contiguous byte image for the
 * emulator. loadArmElf runs the steps in order. readElfSections checks the header and reads the
 * section headers and their names. layOutElfSections gives each allocated section an address,
 * read-only sections first and writable ones from a page boundary, and the placed sections'
 * contents are then copied in. readElfSymbols resolves symbol values, giving each undefined name a
 * stub address from the caller's callback, and relocateElfSections patches words of the copied
 * bytes. Every malformed input ends in a std::runtime_error whose message starts with the file's
 * name.
 */
#include "elf_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace phone {

namespace {

// ELF constants used here (the system's <elf.h> is not assumed on every host).
constexpr uint16_t kTypeRel = 1;
constexpr uint16_t kMachineArm = 40;
constexpr uint32_t kShtSymtab = 2, kShtNobits = 8, kShtRel = 9, kShtRela = 4;
constexpr uint32_t kShfWrite = 1, kShfAlloc = 2, kShfExecInstr = 4;
// Section indices from kShnLoReserve up are reserved values rather than sections; of those,
// readElfSymbols accepts only kShnAbs.
constexpr uint16_t kShnUndef = 0, kShnLoReserve = 0xFF00, kShnAbs = 0xFFF1;
constexpr uint8_t kSttNoType = 0, kSttFunc = 2, kSttSection = 3;
constexpr uint8_t kStbLocal = 0;
// These are the only relocation types applied (R_ARM_ABS32, R_ARM_CALL, R_ARM_JUMP24);
// relocationName names some others only for the error message.
constexpr uint32_t kRAbs32 = 2, kRCall = 28, kRJump24 = 29;

// Formats in upper-case hexadecimal with a 0x prefix: 4096 gives "0x1000".
std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// Big-endian fields of the file, every read checked against its size.
class Reader {
 public:
  Reader(std::span<const uint8_t> file, std::string_view name) : file_(file), name_(name) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(name_ + ": " + what);
  }
  void need(uint64_t offset, uint64_t size, const std::string& what) const {
    // Testing offset first lets size be compared against file size minus offset, which cannot
    // wrap: an offset of 0x30 with a size near 2^64 fails instead of wrapping round to a small
    // end.
    if (offset > file_.size() || size > file_.size() - offset)
      fail(what + " (" + hex(size) + " bytes at offset " + hex(offset) +
           ") lies beyond the end of the file (" + hex(file_.size()) + " bytes)");
  }
  // These reads do no bounds checks: a caller must have passed the range through need() first. u32
  // joins two big-endian halves, so bytes 12 34 56 78 read as 0x12345678.
  uint32_t u8(uint64_t at) const { return file_[at]; }
  uint32_t u16(uint64_t at) const { return uint32_t(file_[at]) << 8 | file_[at + 1]; }
  uint32_t u32(uint64_t at) const { return u16(at) << 16 | u16(at + 2); }
  std::span<const uint8_t> bytes(uint64_t at, uint64_t size) const {
    return file_.subspan(at, size);
  }
  // A 0-terminated name in a string table section.
  std::string text(uint64_t tableOffset, uint64_t tableSize, uint32_t index,
                   const std::string& what) const {
    if (index >= tableSize) fail(what + ": name offset " + hex(index) + " is outside its table");
    const auto* start = file_.data() + tableOffset + index;
    const size_t max = tableSize - index;
    // strnlen is bounded by the rest of the table, so a name running to the table's end is caught
    // here rather than read past it; a length equal to max means no 0 byte was found.
    const size_t length = strnlen(reinterpret_cast<const char*>(start), max);
    if (length == max) fail(what + ": name is not terminated");
    return {reinterpret_cast<const char*>(start), length};
  }
  const std::string& name() const { return name_; }

 private:
  std::span<const uint8_t> file_;
  std::string name_;
};

using Section = ElfSection;

uint32_t alignUp(uint64_t v, uint32_t a, const Reader& r) {
  // An alignment of 0 or 1 leaves v as it is: v 0x1001 with a 0x1000 gives 0x2000.
  const uint64_t out = a > 1 ? (v + a - 1) / a * a : v;
  if (out > 0xFFFFFFFFull) r.fail("the sections do not fit in 32-bit memory");
  return uint32_t(out);
}

// Writes v big-endian, most significant byte first, without a bounds check; the caller has made
// sure four bytes lie at `at`.
void put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t get32(const std::vector<uint8_t>& bytes, uint32_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

const char* relocationName(uint32_t type) {
  switch (type) {
    case 0: return "R_ARM_NONE";
    case 1: return "R_ARM_PC24";
    case 3: return "R_ARM_REL32";
    case 10: return "R_ARM_THM_CALL";
    case 40: return "R_ARM_V4BX";
    case 42: return "R_ARM_PREL31";
    case 43: return "R_ARM_MOVW_ABS_NC";
    case 44: return "R_ARM_MOVT_ABS";
    default: return "unknown";
  }
}

}  // namespace

// The header and the section headers, with their names; every section's contents, unless it
// has none in the file (NOBITS), lie in the file. Section 0 is no section: nothing of it is used.
std::vector<ElfSection> readElfSections(std::span<const uint8_t> file, std::string_view name) {
  const Reader r(file, name);
  r.need(0, 52, "the ELF header");
  if (std::memcmp(file.data(), "\x7F" "ELF", 4) != 0) r.fail("not an ELF file (no ELF magic)");
  if (r.u8(4) != 1) r.fail("not a 32-bit ELF file (class " + std::to_string(r.u8(4)) + ")");
  if (r.u8(5) != 2) r.fail("not a big-endian ELF file (data encoding " + std::to_string(r.u8(5)) + ")");
  if (r.u16(16) != kTypeRel)
    r.fail("not a relocatable image (ELF type " + std::to_string(r.u16(16)) + ", want 1)");
  if (r.u16(18) != kMachineArm)
    r.fail("not an ARM image (machine " + std::to_string(r.u16(18)) + ", want 40)");

  const uint32_t shoff = r.u32(32), shentsize = r.u16(46), shnum = r.u16(48), shstrndx = r.u16(50);
  if (shentsize != 40) r.fail("section header size " + std::to_string(shentsize) + ", want 40");
  // The whole table is checked once, so the per-entry reads in both loops below need no check of
  // their own.
  r.need(shoff, uint64_t(shnum) * 40, "the section header table");

  std::vector<Section> sections(shnum);
  // Entry 0 is left default-constructed.
  for (uint32_t i = 1; i < shnum; ++i) {
    const uint64_t at = shoff + uint64_t(i) * 40;
    Section& s = sections[i];
    s.type = r.u32(at + 4);
    s.flags = r.u32(at + 8);
    s.offset = r.u32(at + 16);
    s.size = r.u32(at + 20);
    s.link = r.u32(at + 24);
    s.info = r.u32(at + 28);
    s.align = r.u32(at + 32);
    s.entsize = r.u32(at + 36);
    // NOBITS sections (.bss) have a size but no bytes in the file, so only the others have their
    // contents checked.
    if (s.type != kShtNobits)
      r.need(s.offset, s.size, "section " + std::to_string(i) + "'s contents");
  }
  // Names are read in a second pass because the name table is itself one of the sections read in
  // the first.
  const Section& names = elfTable(sections, shstrndx, "the section name table", name);
  for (uint32_t i = 1; i < shnum; ++i) {
    const uint64_t at = shoff + uint64_t(i) * 40;
    sections[i].name = r.text(names.offset, names.size, r.u32(at), "section " + std::to_string(i));
  }
  return sections;
}

const ElfSection& elfTable(std::span<const ElfSection> sections, uint32_t index,
                           const std::string& what, std::string_view name) {
  // The empty file is enough here: this Reader is used only to fail with the file's name.
  const Reader r({}, name);
  if (index == 0 || index >= sections.size())
    r.fail(what + ": section index " + std::to_string(index) + " is out of range");
  if (sections[index].type == kShtNobits)
    r.fail(what + ": section " + std::to_string(index) + " has no contents in the file");
  return sections[index];
}

// Read-only sections first, then (from a fresh page) the writable ones, each at its own
// alignment, all within `room` bytes. The arithmetic is in 64 bits: no size or alignment wraps
// it. Nothing is allocated for sections that do not fit.
void layOutElfSections(std::span<ElfSection> sections, uint32_t base, uint32_t room,
                       std::string_view name, ElfLayout& out) {
  const Reader r({}, name);
  out.base = base;
  uint64_t end = base;
  const uint64_t limit = uint64_t(base) + room;
  for (bool writable : {false, true}) {
    // The comma expression sets both readOnlyEnd and the running end to the read-only end rounded
    // up to kElfPage.
    if (writable) out.readOnlyEnd = alignUp(end, kElfPage, r), end = out.readOnlyEnd;
    // Skips section 0 unless the list is empty.
    for (Section& s : sections.subspan(std::min<size_t>(1, sections.size()))) {
      if (!(s.flags & kShfAlloc) || bool(s.flags & kShfWrite) != writable) continue;
      // A power of two shares no bit with itself minus one; an alignment of 0 passes and, like 1,
      // leaves the address unaligned.
      if (s.align & (s.align - 1))
        r.fail("section " + s.name + ": alignment " + std::to_string(s.align) + " is not a power of two");
      // For example end 0x1006 with alignment 8 gives address 0x1008.
      const uint64_t address = s.align > 1 ? (end + s.align - 1) / s.align * s.align : end;
      if (address + s.size > limit)
        r.fail("section " + s.name + " (" + hex(s.size) +
               " bytes) does not fit: an image's sections take at most " +
               std::to_string(room / 1024) + " KB");
      s.address = uint32_t(address);
      s.placed = true;
      // The section's index comes from its position in the span.
      out.placed.push_back({uint32_t(&s - sections.data()), s.address});
      end = address + s.size;
    }
  }
  if (alignUp(end, kElfPage, r) > limit)
    r.fail("the sections do not fit: an image's sections take at most " +
           std::to_string(room / 1024) + " KB");
  // The byte image runs from base to the page-rounded end and is zero-filled, so .bss, the gaps
  // between sections and the tail of the last page all read as zero.
  out.bytes.assign(alignUp(end, kElfPage, r) - base, 0);  // .bss and the gaps are zero
}

// Defined symbols by name and routines by address; undefined ones get stubs. The value of
// each symbol by index (0 for those not loaded).
std::vector<uint32_t> readElfSymbols(std::span<const uint8_t> file, std::string_view name,
                                     std::span<const ElfSection> sections,
                                     const std::function<uint32_t(size_t)>& stub, ElfLayout& out) {
  const Reader r(file, name);
  const uint32_t shnum = uint32_t(sections.size());
  const uint32_t symtabIndex = elfSymbolTable(sections, name);
  const Section& symtab = sections[symtabIndex];
  const Section& strtab = elfTable(sections, symtab.link, "the symbol table's name table", name);
  // Entries are 16 bytes each; any remainder of the section's size is ignored. The table's
  // contents were checked to lie in the file when the sections were read.
  const uint32_t nsyms = symtab.size / 16;
  std::vector<uint32_t> value(nsyms, 0);
  std::map<std::string, size_t> importIndex;
  // Entry 0 is the null symbol; its value stays 0.
  for (uint32_t i = 1; i < nsyms; ++i) {
    const uint64_t at = symtab.offset + uint64_t(i) * 16;
    const uint32_t nameAt = r.u32(at), v = r.u32(at + 4);
    const uint8_t info = uint8_t(r.u8(at + 12));
    const uint32_t shndx = r.u16(at + 14);
    // The low four bits of st_info are the type, the high four the binding.
    const uint8_t type = info & 0xF, bind = info >> 4;
    const std::string symName = r.text(strtab.offset, strtab.size, nameAt, "symbol " + std::to_string(i));
    if (shndx == kShnUndef) {
      if (symName.empty()) r.fail("symbol " + std::to_string(i) + " is undefined and has no name");
      // Each distinct undefined name gets one import index in order of first appearance, so two
      // undefined entries named "printf" share one stub address.
      auto [it, fresh] = importIndex.try_emplace(symName, out.imports.size());
      if (fresh) out.imports.push_back(symName);
      value[i] = stub(it->second);
      out.symbols[symName] = value[i];
      continue;
    }
    // ARM mapping symbols ($a, $d) mark code and data within a section; `ld -r` leaves some
    // of them with addresses instead of offsets. Nothing refers to them.
    if (symName.starts_with('$')) continue;
    if (shndx == kShnAbs) {
      value[i] = v;
    } else if (shndx >= kShnLoReserve || shndx >= shnum) {
      r.fail("symbol " + symName + ": section index " + std::to_string(shndx) + " is not supported");
    } else if (!sections[shndx].placed) {
      continue;  // a symbol of a section that is not loaded (debug information)
    } else {
      // A value equal to the section's size is allowed: a symbol may mark the section's end.
      if (v > sections[shndx].size)
        r.fail("symbol " + symName + ": value " + hex(v) + " lies outside section " + sections[shndx].name);
      value[i] = sections[shndx].address + v;
    }
    // Section symbols and unnamed ones keep their value for relocations but get no name in the
    // maps.
    if (symName.empty() || type == kSttSection) continue;
    // A global or weak symbol always sets the name; a local one only when the name is still free.
    // So a later global replaces an earlier local, while a later local never replaces anything.
    if (bind != kStbLocal || !out.symbols.count(symName)) {
      out.symbols[symName] = value[i];
      out.sizes[symName] = r.u32(at + 8);
    }
    // Routines: functions, and untyped symbols of code (assembler labels).
    const bool code = shndx < shnum && (sections[shndx].flags & kShfExecInstr);
    if (type == kSttFunc || (type == kSttNoType && code)) out.routines[value[i]] = symName;
  }
  return value;
}

uint32_t elfSymbolTable(std::span<const ElfSection> sections, std::string_view name) {
  const Reader r({}, name);
  uint32_t index = 0;
  // When several sections are symbol tables, the last one is used.
  for (uint32_t i = 1; i < sections.size(); ++i)
    if (sections[i].type == kShtSymtab) index = i;
  if (!index) r.fail("no symbol table");
  if (sections[index].entsize != 16)
    r.fail("symbol table entry size " + std::to_string(sections[index].entsize) + ", want 16");
  return index;
}

ElfRelocated relocatedWord(uint32_t type, uint32_t word, uint32_t symbol, uint32_t place) {
  switch (type) {
    case kRAbs32:
      return {word + symbol, ""};
    case kRCall:
    case kRJump24: {
      // bl / b: a signed 24-bit word offset from the instruction + 8.
      const int32_t addend = int32_t(word << 8) >> 6;
      const int64_t delta = int64_t(symbol) + addend - int64_t(place);
      // The reach is plus or minus 32 MB, and the target must be a multiple of four bytes from the
      // place.
      if (delta < -(int64_t(1) << 25) || delta >= (int64_t(1) << 25) || (delta & 3))
        return {word, "branch target " + hex(symbol) + " is out of reach"};
      // The condition and opcode byte are kept; only the 24-bit offset field is replaced.
      return {(word & 0xFF000000) | (uint32_t(delta >> 2) & 0x00FFFFFF), ""};
    }
    default:
      return {word, "type " + std::to_string(type) + " (" + relocationName(type) + ") is not supported"};
  }
}

// REL only: the addend is in the word or instruction. Each relocation's place is a whole word
// of its section, its target section one of the file's, its symbol one of the table's.
void relocateElfSections(std::span<const uint8_t> file, std::string_view name,
                         std::span<const ElfSection> sections, std::span<const uint32_t> symbols,
                         ElfLayout& out) {
  const Reader r(file, name);
  const uint32_t symtabIndex = elfSymbolTable(sections, name);
  for (const Section& rel : sections.subspan(std::min<size_t>(1, sections.size()))) {
    if (rel.type == kShtRela) r.fail("section " + rel.name + ": RELA relocations are not supported");
    // Sections that are neither REL nor RELA are skipped.
    if (rel.type != kShtRel) continue;
    if (rel.link != symtabIndex) r.fail("section " + rel.name + " does not use the symbol table");
    if (rel.info >= sections.size()) r.fail("section " + rel.name + ": target section index is out of range");
    const Section& target = sections[rel.info];
    if (!target.placed) continue;  // relocations of debug information
    if (target.type == kShtNobits) r.fail("section " + rel.name + " relocates .bss");
    // Each REL entry is 8 bytes: the offset in the target section, then info.
    for (uint32_t k = 0; k < rel.size / 8; ++k) {
      const uint64_t at = rel.offset + uint64_t(k) * 8;
      const uint32_t offset = r.u32(at), info = r.u32(at + 4);
      // The low byte of info is the relocation type, the upper 24 bits the symbol index.
      const uint32_t type = info & 0xFF, sym = info >> 8;
      const std::string where = target.name + "+" + hex(offset);
      // The word being patched must lie wholly inside its section: offset plus 4 may not pass the
      // section's size.
      if (offset > target.size || target.size - offset < 4)
        r.fail("relocation at " + where + " lies outside its section");
      // Symbol 0, the null symbol, is never a valid target.
      if (sym == 0 || sym >= symbols.size())
        r.fail("relocation at " + where + ": symbol index " + std::to_string(sym) + " is out of range");
      // The target section is placed, so its address minus the base is an index into the byte
      // image.
      const uint32_t place = target.address + offset, byteAt = place - out.base;
      const ElfRelocated done = relocatedWord(type, get32(out.bytes, byteAt), symbols[sym], place);
      if (!done.error.empty()) r.fail("relocation at " + where + ": " + done.error);
      put32(out.bytes, byteAt, done.word);
    }
  }
}

ElfLayout loadArmElf(std::span<const uint8_t> file, std::string_view name, uint32_t base,
                     uint32_t room, const std::function<uint32_t(size_t)>& stub) {
  std::vector<ElfSection> sections = readElfSections(file, name);
  ElfLayout out;
  layOutElfSections(sections, base, room, name, out);
  // Contents are copied only once addresses are assigned; NOBITS sections keep the zeros the
  // layout filled in.
  for (const ElfSection& s : sections)
    if (s.placed && s.type != kShtNobits)
      std::copy_n(file.begin() + s.offset, s.size, out.bytes.begin() + (s.address - base));
  // Symbols are resolved before relocating, because every relocation reads its symbol's value from
  // this list.
  const std::vector<uint32_t> symbols = readElfSymbols(file, name, sections, stub, out);
  relocateElfSections(file, name, sections, symbols, out);
  return out;
}

}  // namespace phone
