// Memory copies and fills: memcpy, memmove, memset, which the compiler calls for copies and
// clears of structures and arrays, and the ABI's __aeabi_mem* (the 4 and 8 forms promise
// aligned addresses; __aeabi_memset takes its arguments in another order than memset).
#include "runtime.h"

extern "C" {

KIT_PLAIN_LOOPS void* memcpy(void* to, const void* from, kit_size n) {
  unsigned char* t = (unsigned char*)to;
  const unsigned char* f = (const unsigned char*)from;
  // Word by word where both are aligned alike: four times fewer steps.
  if ((((kit_size)t | (kit_size)f) & 3) == 0) {
    for (; n >= 4; n -= 4, t += 4, f += 4) *(kit_u32*)t = *(const kit_u32*)f;
  }
  for (; n > 0; --n) *t++ = *f++;
  return to;
}

KIT_PLAIN_LOOPS void* memmove(void* to, const void* from, kit_size n) {
  unsigned char* t = (unsigned char*)to;
  const unsigned char* f = (const unsigned char*)from;
  if (t <= f || t >= f + n) return memcpy(to, from, n);
  // Overlapping with the destination above: from the end.
  while (n > 0) {
    --n;
    t[n] = f[n];
  }
  return to;
}

KIT_PLAIN_LOOPS void* memset(void* to, int value, kit_size n) {
  unsigned char* t = (unsigned char*)to;
  for (; n > 0; --n) *t++ = (unsigned char)value;
  return to;
}

void __aeabi_memcpy(void* to, const void* from, kit_size n) { memcpy(to, from, n); }
void __aeabi_memcpy4(void* to, const void* from, kit_size n) { memcpy(to, from, n); }
void __aeabi_memcpy8(void* to, const void* from, kit_size n) { memcpy(to, from, n); }
void __aeabi_memmove(void* to, const void* from, kit_size n) { memmove(to, from, n); }
void __aeabi_memmove4(void* to, const void* from, kit_size n) { memmove(to, from, n); }
void __aeabi_memmove8(void* to, const void* from, kit_size n) { memmove(to, from, n); }
void __aeabi_memset(void* to, kit_size n, int value) { memset(to, value, n); }
void __aeabi_memset4(void* to, kit_size n, int value) { memset(to, value, n); }
void __aeabi_memset8(void* to, kit_size n, int value) { memset(to, value, n); }
void __aeabi_memclr(void* to, kit_size n) { memset(to, 0, n); }
void __aeabi_memclr4(void* to, kit_size n) { memset(to, 0, n); }
void __aeabi_memclr8(void* to, kit_size n) { memset(to, 0, n); }

}  // extern "C"
