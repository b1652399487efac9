// Starts as an ordinary program; a key starts a loop of platform calls that never ends.
#include "registered.h"

extern "C" {

UINT32 Enter(EVENT_STACK_T*, APPLICATION_T*, UINT32) { return 0; }

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T*) {
  CLK_TIME_T now;
  for (;;) DL_ClkGetTime(&now);
}

UINT32 OnEvent(EVENT_STACK_T*, APPLICATION_T*) { return 0; }

}  // extern "C"
