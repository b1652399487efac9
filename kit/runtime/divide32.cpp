// 32-bit integer division: __aeabi_uidiv, __aeabi_uidivmod, __aeabi_idiv, __aeabi_idivmod. The
// ARM9 has no divide instruction. A division by zero calls __aeabi_idiv0, which stops the
// program with an undefined instruction: the simulator names the place, as a host image's
// division by zero ends the run.
#include "runtime.h"

namespace {

// Two words returned in r0 and r1: a 64-bit value is returned as if loaded from memory with
// one LDM, so on a big-endian phone r0 holds its high word.
kit_u64 inRegisters(kit_u32 r0, kit_u32 r1) {
#ifdef __ARMEB__
  return ((kit_u64)r0 << 32) | r1;
#else
  return ((kit_u64)r1 << 32) | r0;
#endif
}

kit_u32 magnitude(kit_i32 v) { return kit_magnitude<kit_u32>(v); }

}  // namespace

extern "C" {

// Not inlined: the fault names it, which says what happened.
[[noreturn]] __attribute__((noinline)) void __aeabi_idiv0() { __builtin_trap(); }

kit_u32 __aeabi_uidiv(kit_u32 n, kit_u32 d) {
  if (d == 0) __aeabi_idiv0();
  kit_u32 r;
  return kit_divide(n, d, &r);
}

// Quotient in r0, remainder in r1.
kit_u64 __aeabi_uidivmod(kit_u32 n, kit_u32 d) {
  if (d == 0) __aeabi_idiv0();
  kit_u32 r;
  const kit_u32 q = kit_divide(n, d, &r);
  return inRegisters(q, r);
}

// Rounded towards zero; the remainder takes the dividend's sign.
kit_i32 __aeabi_idiv(kit_i32 n, kit_i32 d) {
  if (d == 0) __aeabi_idiv0();
  kit_u32 r;
  const kit_u32 q = kit_divide(magnitude(n), magnitude(d), &r);
  return (kit_i32)((n < 0) != (d < 0) ? 0u - q : q);
}

kit_u64 __aeabi_idivmod(kit_i32 n, kit_i32 d) {
  if (d == 0) __aeabi_idiv0();
  kit_u32 r;
  kit_u32 q = kit_divide(magnitude(n), magnitude(d), &r);
  if ((n < 0) != (d < 0)) q = 0u - q;
  if (n < 0) r = 0u - r;
  return inRegisters(q, r);
}

}  // extern "C"
