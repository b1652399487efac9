/*
 * Emits 4096 stretches of seven additions and a return. callStretches jumps into word n of them by
 * address.
 */
#include "stretches.h"

asm(R"(
  .text
  .type stretches, %function
stretches:
  .rept 4096
  .rept 7
  add r0, r0, #1
  .endr
  bx lr
  .endr
  .size stretches, . - stretches
)");

extern "C" UINT32 stretches(UINT32);

UINT32 callStretches(UINT32 n, UINT32 x) {
  typedef UINT32 (*Routine)(UINT32);
  return Routine(reinterpret_cast<UINT32>(&stretches) + 4 * n)(x);
}
