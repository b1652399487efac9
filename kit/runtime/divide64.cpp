// 64-bit integer division: __aeabi_uldivmod and __aeabi_ldivmod, which return the quotient in
// r0-r1 and the remainder in r2-r3 (more than C can return in registers: a few instructions
// around the C routine put the remainder there). A division by zero calls __aeabi_ldiv0,
// which stops the program with an undefined instruction.
#include "runtime.h"

namespace {

kit_u64 magnitude(kit_i64 v) { return kit_magnitude<kit_u64>(v); }

}  // namespace

extern "C" {

// Not inlined: the fault names it, which says what happened.
[[noreturn]] __attribute__((noinline)) void __aeabi_ldiv0() { __builtin_trap(); }

// The C halves: the quotient returned, the remainder stored.
kit_u64 phone_kit_uldivmod(kit_u64 n, kit_u64 d, kit_u64* remainder) {
  if (d == 0) __aeabi_ldiv0();
  return kit_divide(n, d, remainder);
}

kit_i64 phone_kit_ldivmod(kit_i64 n, kit_i64 d, kit_i64* remainder) {
  if (d == 0) __aeabi_ldiv0();
  kit_u64 r;
  kit_u64 q = kit_divide(magnitude(n), magnitude(d), &r);
  if ((n < 0) != (d < 0)) q = 0ull - q;
  *remainder = (kit_i64)(n < 0 ? 0ull - r : r);
  return (kit_i64)q;
}

#ifdef __arm__
// Dividend in r0-r1 and divisor in r2-r3 stay where the C half takes them; the remainder's
// place is the fifth argument, on the stack (kept 8-byte aligned); the remainder is loaded
// into r2-r3 as its memory holds it, which is the ABI's order on either byte order.
#define KIT_DIVMOD64(name, half)                                                        \
  __attribute__((naked)) void name() {                                                  \
    asm("push {r4, lr}\n\t"                                                             \
        "sub sp, sp, #16\n\t"                                                           \
        "add r4, sp, #8\n\t"                                                            \
        "str r4, [sp]\n\t"                                                              \
        "bl " #half "\n\t"                                                              \
        "ldr r2, [sp, #8]\n\t"                                                          \
        "ldr r3, [sp, #12]\n\t"                                                         \
        "add sp, sp, #16\n\t"                                                           \
        "pop {r4, pc}\n\t");                                                            \
  }
KIT_DIVMOD64(__aeabi_uldivmod, phone_kit_uldivmod)
KIT_DIVMOD64(__aeabi_ldivmod, phone_kit_ldivmod)
#endif

}  // extern "C"
