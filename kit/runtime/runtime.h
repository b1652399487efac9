// The phone's helper routines: the routines the compiler calls for ordinary C++ that the
// phone's platform does not have, written from the ARM run-time ABI (RTABI). Each file is one
// member of the kit's helper library, so an image links only the members it calls.
#pragma once

typedef unsigned int kit_u32;
typedef int kit_i32;
typedef unsigned long long kit_u64;
typedef long long kit_i64;
typedef __SIZE_TYPE__ kit_size;

// Loops that copy or fill must stay loops: recognised as copies they would become calls to
// themselves.
#define KIT_PLAIN_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))

// Leading zero bits of a value that is not 0: one ARM instruction (clz) for each width.
inline int kit_clz(kit_u32 v) { return __builtin_clz(v); }
inline int kit_clz(kit_u64 v) { return __builtin_clzll(v); }

// Unsigned division by a divisor that is not 0, shift and subtract: one quotient bit a step
// from the divisor's top bit aligned with the dividend's, at most as many steps as bits.
template <typename U>
U kit_divide(U n, U d, U* remainder) {
  if (n < d) {
    *remainder = n;
    return 0;
  }
  const int shift = kit_clz(d) - kit_clz(n);
  d <<= shift;
  U q = 0;
  for (int i = 0; i <= shift; ++i) {
    q <<= 1;
    if (n >= d) {
      n -= d;
      q |= 1;
    }
    d >>= 1;
  }
  *remainder = n;
  return q;
}

// The magnitude of a signed value as its unsigned type (the most negative one included).
template <typename U, typename S>
U kit_magnitude(S v) {
  return v < 0 ? U(0) - (U)v : (U)v;
}
