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

// Page size of the layout: the read-only part ends on a page so that it can be write-protected.
inline constexpr uint32_t kElfPage = 0x1000;

}  // namespace phone
