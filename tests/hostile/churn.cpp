// Changes its state on every 1 ms tick; the state's enter routine (a call nested inside the
// change) calls into code at each of its 32768 words (stretches.h): more translated code than
// the emulator's buffer holds. The buffer fills and is flushed inside nested calls, again and
// again; the calls the change interrupted must go on unharmed.
#include "registered.h"
#include "stretches.h"

extern "C" {

UINT32 entered = 0, sum = 0;

UINT32 Enter(EVENT_STACK_T*, APPLICATION_T*, UINT32) {
  ++entered;
  for (UINT32 n = 0; n < kStretchWords; ++n) sum += callStretches(n, 0);
  return 0;
}

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T* app) { return APP_UtilStartCyclicalTimer(1, 1, app); }

UINT32 OnEvent(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  if (entered < 3) return APP_UtilChangeState(1, ev_st, app);
  APP_UtilStopTimer(app);
  // A sum other than kStretchesSum an entry says the code went wrong.
  PFprintf("state entered %u times, %s\n", entered,
           sum == kStretchesSum * entered ? "every sum right" : "a sum wrong");
  return 0;
}

}  // extern "C"
