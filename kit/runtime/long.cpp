// 64-bit shifts and multiplication: __aeabi_llsl, __aeabi_llsr, __aeabi_lasr, __aeabi_lmul.
// In ARM code the compiler does these inline; they are here for code that calls them (Thumb
// objects, hand-written calls), as the ABI names them. A shift by 64 or more gives what the
// bits shifted in give: 0, or the sign.
#include "runtime.h"

extern "C" {

kit_u64 __aeabi_llsl(kit_u64 v, kit_i32 n) { return n >= 64 ? 0 : v << n; }
kit_u64 __aeabi_llsr(kit_u64 v, kit_i32 n) { return n >= 64 ? 0 : v >> n; }
kit_i64 __aeabi_lasr(kit_i64 v, kit_i32 n) { return n >= 64 ? (v < 0 ? -1 : 0) : v >> n; }
kit_i64 __aeabi_lmul(kit_i64 a, kit_i64 b) { return (kit_i64)((kit_u64)a * (kit_u64)b); }

// Bits set, for __builtin_popcount, which the ARM9 has no instruction for.
int __popcountsi2(kit_u32 v) {
  int n = 0;
  for (; v != 0; v &= v - 1) ++n;
  return n;
}
int __popcountdi2(kit_u64 v) { return __popcountsi2((kit_u32)v) + __popcountsi2((kit_u32)(v >> 32)); }

}  // extern "C"
