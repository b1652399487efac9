// Each of its own events adds two more: the queue never empties.
#include "registered.h"

extern "C" {

UINT32 Enter(EVENT_STACK_T* ev_st, APPLICATION_T*, UINT32) {
  return AFW_AddEvEvD(ev_st, kOwnEvent, 0);
}

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T*) { return 0; }

UINT32 OnEvent(EVENT_STACK_T* ev_st, APPLICATION_T*) {
  AFW_AddEvEvD(ev_st, kOwnEvent, 0);
  AFW_AddEvEvD(ev_st, kOwnEvent, 0);
  return 0;
}

}  // extern "C"
