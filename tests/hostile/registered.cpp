/*
 * Registers under the loader's event code with a two-entry state table, asks the loader to start
 * the program, and on start creates its record and enters state 1. State 1 sends key presses to
 * OnKey and sends both kOwnEvent and timer expiry to OnEvent, with Enter as its enter routine.
 * Destroying the program runs APP_Exit first and then unloads the image.
 */
#include "registered.h"

extern "C" {

UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id);
UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app);

UINT32 event_code;

EVENT_HANDLER_ENTRY_T any_state[] = {
    {EV_GRANT_TOKEN, APP_HandleUITokenGranted},
    {EV_CODE_END, 0},
};

EVENT_HANDLER_ENTRY_T state_one[] = {
    {EV_KEY_PRESS, OnKey},
    {(INT32)kOwnEvent, OnEvent},
    {EV_TIMER_EXPIRED, OnEvent},
    {EV_CODE_END, 0},
};

STATE_HANDLERS_ENTRY_T states[2] = {
    {STATE_ANY, {0, 0, 0}, 0, 0, any_state},
    {1, {0, 0, 0}, Enter, 0, state_one},
};

UINT32 Lib(const char* program_path, UINT32 reserved, UINT32 ev_code) {
  event_code = ev_code;
  const UINT32 r = APP_Register(&event_code, 1, states, 2, startApp);
  LdrStartApp(event_code);
  return r;
}

UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id) {
  APPLICATION_T* app = APP_InitAppData(APP_HandleEvent, 0x50, reg_id, 0, 1, 1, 1, 1, 0);
  if (!app) return 1;
  return APP_Start(ev_st, app, 1, states, destroyApp, "hostile", 0);
}

UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  const UINT32 r = APP_Exit(ev_st, app, 0);
  // Unloads by passing an address inside the image, after APP_Exit has returned.
  LdrUnloadELF((void*)Lib);
  return r;
}

}  // extern "C"
