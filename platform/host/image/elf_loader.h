// The phone image's file: a relocatable 32-bit big-endian ARM ELF (what `ld -r` makes). The
// loader lays out its allocated sections itself (the addresses in the file overlap), zeroes
// .bss, binds every undefined symbol to a stub address and applies the relocations. It knows
// only R_ARM_ABS32, R_ARM_CALL and R_ARM_JUMP24, the ones the phone's loader applies; any other
// relocation, and any malformed file, is refused with a message naming what and where.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "debug_hooks.h"

namespace phone {

struct ElfLayout {
  uint32_t base = 0;         // address of the first byte of `bytes`
  std::vector<uint8_t> bytes;  // read-only sections (code, constants), then the writable ones
  uint32_t readOnlyEnd = 0;  // address where the writable sections begin (page-aligned)
  // Routines and variables by name (globals win over locals of the same name).
  std::map<std::string, uint32_t, std::less<>> symbols;
  std::map<std::string, uint32_t, std::less<>> sizes;  // their sizes in bytes
  // Routines by address, for naming the routine a fault happened in.
  std::map<uint32_t, std::string> routines;
  // Undefined symbols in the order they were bound to stubs.
  std::vector<std::string> imports;
  // Where each allocated section went (a debugger reads the symbols at these addresses).
  std::vector<PlacedSection> placed;
};

// Loads `file` (named `name` in messages) at `base`; its sections may take at most `room`
// bytes from there (nothing is allocated for a file whose sections would take more).
// `stub(i)` is the address the i-th undefined symbol is bound to; it is called once per
// import. Throws std::runtime_error naming the file, what is wrong and where.
ElfLayout loadArmElf(std::span<const uint8_t> file, std::string_view name, uint32_t base,
                     uint32_t room, const std::function<uint32_t(size_t)>& stub);

// ---- the loader's phases, in the order loadArmElf runs them (each throws std::runtime_error
// naming the file, what is wrong and where) ----

struct ElfSection {
  std::string name;
  uint32_t type = 0, flags = 0, offset = 0, size = 0, link = 0, info = 0, align = 0, entsize = 0;
  uint32_t address = 0;  // where the loader placed it (allocated sections only)
  bool placed = false;
};
// The header checked and the section headers read, names included (section 0 left empty).
std::vector<ElfSection> readElfSections(std::span<const uint8_t> file, std::string_view name);
// The allocated sections placed from `base` within `room` bytes (their addresses set), and
// `out`'s bytes sized for them, zero.
void layOutElfSections(std::span<ElfSection> sections, uint32_t base, uint32_t room,
                       std::string_view name, ElfLayout& out);
// The symbols into `out`; returns each symbol's value by index.
std::vector<uint32_t> readElfSymbols(std::span<const uint8_t> file, std::string_view name,
                                     std::span<const ElfSection> sections,
                                     const std::function<uint32_t(size_t)>& stub, ElfLayout& out);
// The relocations applied to `out`'s bytes.
void relocateElfSections(std::span<const uint8_t> file, std::string_view name,
                         std::span<const ElfSection> sections, std::span<const uint32_t> symbols,
                         ElfLayout& out);
// Section `index` as a table: one of the file's, with contents in it (never 0 or NOBITS).
const ElfSection& elfTable(std::span<const ElfSection> sections, uint32_t index,
                           const std::string& what, std::string_view name);
// The index of the symbol table.
uint32_t elfSymbolTable(std::span<const ElfSection> sections, std::string_view name);
// A relocation of `type` applied to `word` at address `place` for a symbol at `symbol`: the
// new word, or why it cannot be applied.
struct ElfRelocated {
  uint32_t word;
  std::string error;
};
ElfRelocated relocatedWord(uint32_t type, uint32_t word, uint32_t symbol, uint32_t place);

// Page size of the layout: the read-only part ends on a page so that it can be write-protected.
inline constexpr uint32_t kElfPage = 0x1000;

}  // namespace phone
