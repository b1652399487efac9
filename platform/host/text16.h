// 16-bit text as the programs keep it: units up to a 0 unit, in the program's own buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include <phone/types.h>

namespace phone::text16 {

// One byte to one unit of the same value, with the 0 unit.
void widen(const char* src, WCHAR* dst);
// One unit to one byte (its low 8 bits), with the 0 byte.
void narrow(const WCHAR* src, char* dst);
// The number in decimal, with the 0 unit.
void decimal(uint32_t number, WCHAR* dst);
uint32_t length(const WCHAR* text);
void copy(WCHAR* dst, const WCHAR* src);
void append(WCHAR* dst, const WCHAR* src);

}  // namespace phone::text16
