// State 1's enter routine changes to state 1: each change runs it again, inside the last.
#include "registered.h"

extern "C" {

UINT32 Enter(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32) {
  return APP_UtilChangeState(1, ev_st, app);
}

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T*) { return 0; }
UINT32 OnEvent(EVENT_STACK_T*, APPLICATION_T*) { return 0; }

}  // extern "C"
