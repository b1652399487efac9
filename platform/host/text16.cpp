/*
 * Works on 0-terminated 16-bit text in caller buffers: byte/unit conversion, decimal numbers,
 * length, copy and append. None of them checks a size, and each writes the 0 unit, so dst must
 * hold the result plus one.
 */
#include "text16.h"

namespace phone::text16 {

void widen(const char* src, WCHAR* dst) {
  size_t i = 0;
  for (; src[i]; ++i) dst[i] = WCHAR(UINT8(src[i]));
  dst[i] = 0;
}

void narrow(const WCHAR* src, char* dst) {
  size_t i = 0;
  for (; src[i]; ++i) dst[i] = char(UINT8(src[i]));
  dst[i] = 0;
}

void decimal(uint32_t number, WCHAR* dst) {
  // Ten digits hold any uint32_t (at most 4294967295), and the do-while makes 0 give "0".
  WCHAR digits[10];
  int n = 0;
  do {
    digits[n++] = WCHAR('0' + number % 10);
    number /= 10;
  } while (number);
  // The digits come out lowest first, so they are reversed here: 305 gives '5','0','3', written as
  // "305".
  for (int i = 0; i < n; ++i) dst[i] = digits[n - 1 - i];
  dst[n] = 0;
}

uint32_t length(const WCHAR* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

void copy(WCHAR* dst, const WCHAR* src) {
  while ((*dst++ = *src++)) {
  }
}

void append(WCHAR* dst, const WCHAR* src) { copy(dst + length(dst), src); }

}  // namespace phone::text16
