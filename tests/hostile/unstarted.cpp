// Registers but never starts. Built three times: without ASKS_TO_START, Lib never asks the
// loader to start it (no LdrStartApp); with ASKS_TO_START 1, Lib asks, but startApp returns
// without APP_Start; with 2, Lib asks by a code it did not register.
#include <phone.h>

extern "C" {

UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id);

UINT32 event_code;

EVENT_HANDLER_ENTRY_T any_state[] = {
    {EV_GRANT_TOKEN, APP_HandleUITokenGranted},
    {EV_CODE_END, 0},
};

STATE_HANDLERS_ENTRY_T states[1] = {
    {STATE_ANY, {0, 0, 0}, 0, 0, any_state},
};

UINT32 Lib(const char* program_path, UINT32 reserved, UINT32 ev_code) {
  event_code = ev_code;
  const UINT32 r = APP_Register(&event_code, 1, states, 1, startApp);
#if ASKS_TO_START == 1
  LdrStartApp(event_code);
#elif ASKS_TO_START == 2
  LdrStartApp(event_code + 1);
#endif
  return r;
}

// Takes its record but forgets APP_Start.
UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id) {
  return APP_InitAppData(APP_HandleEvent, sizeof(APPLICATION_T), reg_id, 0, 0, 0, 0, 0, 0) ? 0 : 1;
}

}  // extern "C"
