// Changes its state on every 1 ms tick; the state's enter routine (a call nested inside the
// change) calls into 16 stretches of 511 additions from each of their instructions: every start
// is a block of code the emulator has not translated yet, some 12 MB of translated code a change,
// more than the emulator's buffer holds. The buffer fills and is flushed inside nested calls,
// again and again; the calls the change interrupted must go on unharmed.
#include "registered.h"

asm(R"(
  .text
  .global churn_stretch
  .type churn_stretch, %function
churn_stretch:
  .rept 16
  .rept 511
  add r0, r0, #1
  .endr
  bx lr
  .endr
  .size churn_stretch, . - churn_stretch
)");

extern "C" {

UINT32 churn_stretch(UINT32);

UINT32 entered = 0, sum = 0;

UINT32 Enter(EVENT_STACK_T*, APPLICATION_T*, UINT32) {
  ++entered;
  typedef UINT32 (*Routine)(UINT32);
  for (UINT32 start = 0; start < 16 * 512; ++start)
    sum += Routine(reinterpret_cast<UINT32>(&churn_stretch) + 4 * start)(0);
  return 0;
}

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T* app) { return APP_UtilStartCyclicalTimer(1, 1, app); }

UINT32 OnEvent(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  if (entered < 2) return APP_UtilChangeState(1, ev_st, app);
  APP_UtilStopTimer(app);
  // A start at the n-th instruction of a stretch adds 511 - n: a sum other than 16 times
  // 511 * 512 / 2 an entry says the code went wrong.
  PFprintf("state entered %u times, %s\n", entered,
           sum == 16u * (511u * 512u / 2) * entered ? "every sum right" : "a sum wrong");
  return 0;
}

}  // extern "C"
