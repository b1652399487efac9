// The loader, framework, event and timer calls.
#include <cstring>

#include <phone/app.h>

#include "../framework.h"
#include "../image/native.h"
#include "calls.h"

namespace {
using phone::addressOf;
using phone::calls::hex;
using phone::calls::pointer;
using phone::calls::trace;
// The framework of the one platform instance; every call below reaches it through this.
phone::Framework& fw() { return phone::calls::platform().framework(); }
// True only for the framework's own event stack, compared by address: the calls below that need
// one answer 1 for any other, and AFW_GetEv null.
bool isEventStack(EVENT_STACK_T* ev_st) { return fw().isEventStack(addressOf(ev_st)); }
}  // namespace

extern "C" {

UINT32 LdrStartApp(UINT32 ev_code) {
  trace().record("LdrStartApp", {hex(ev_code)});
  return fw().requestStart(ev_code);
}

UINT32 LdrUnloadELF(void* image_start) {
  trace().record("LdrUnloadELF", {pointer(image_start)});
  return fw().requestUnload(addressOf(image_start));
}

UINT32 APP_Register(const UINT32* ev_codes, UINT32 n_codes, const STATE_HANDLERS_ENTRY_T* table,
                    UINT32 n_states, APP_START_FN start) {
  // Only the first code is traced, or null when there is no list; registerApp gets all n_codes of
  // them as a span.
  trace().record("APP_Register", {ev_codes ? hex(*ev_codes) : phone::TraceArg::null(), n_codes,
                                  pointer(table), n_states,
                                  pointer(reinterpret_cast<void*>(start))});
  return fw().registerApp({ev_codes, n_codes}, addressOf(table), n_states,
                          addressOf(reinterpret_cast<void*>(start)));
}

UINT32 AFW_InquireRoutingStackByRegId(REG_ID_T reg_id) {
  // 1 when the framework has a routing stack for the id, else 0; the answer is traced with the id.
  UINT32 r = fw().routingStack(reg_id) ? 1 : 0;
  trace().record("AFW_InquireRoutingStackByRegId", {hex(reg_id), r});
  return r;
}

UINT32 APP_HandleEvent(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  // Traced before the stack is checked, with the framework's current event code, so refused calls
  // show in the trace too.
  trace().record("APP_HandleEvent", {hex(fw().current().code)});
  if (!isEventStack(ev_st)) return 1;
  return fw().dispatch(addressOf(app));
}

APPLICATION_T* APP_InitAppData(EVENT_HANDLER_FN dispatcher, UINT32 size, REG_ID_T reg_id,
                               UINT32 firmware_option1, UINT32 firmware_option2,
                               UINT32 firmware_option3, UINT32 firmware_option4,
                               UINT32 firmware_option5, UINT32 firmware_option6) {
  // The record is made from the dispatcher's address, size and id; the six firmware options only
  // reach the trace.
  auto* app = phone::pointerTo<APPLICATION_T>(
      fw().initAppData(addressOf(reinterpret_cast<void*>(dispatcher)), size, reg_id));
  // The platform's own dispatcher, as this process or the loaded image reaches it.
  const phone::Image* image = fw().image();
  // The trace shows a yes or no, not the address: whether the dispatcher is this process's
  // APP_HandleEvent or the loaded image's symbol of that name.
  const bool platformDispatcher =
      dispatcher == APP_HandleEvent ||
      (image && addressOf(reinterpret_cast<void*>(dispatcher)) == image->find("APP_HandleEvent"));
  trace().record("APP_InitAppData", {platformDispatcher, size, hex(reg_id), firmware_option1,
                                     firmware_option2, firmware_option3, firmware_option4,
                                     firmware_option5, firmware_option6, app != nullptr});
  return app;
}

UINT32 APP_Start(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 start_state,
                 const STATE_HANDLERS_ENTRY_T* table, EVENT_HANDLER_FN exit_fn,
                 const char* app_name, UINT32 flags) {
  // The name is read for at most 13 bytes, 0 byte or not, in the trace and for the framework; a
  // null name reaches it as empty.
  trace().record("APP_Start", [&] {
    return phone::TraceArgs{
        pointer(ev_st), pointer(app), start_state, pointer(table),
        pointer(reinterpret_cast<void*>(exit_fn)),
        app_name ? phone::TraceArg::text(std::string_view(app_name, strnlen(app_name, 13)))
                 : phone::TraceArg::null(),
        hex(flags)};
  });
  return fw().start(addressOf(app), start_state, addressOf(table),
                    addressOf(reinterpret_cast<void*>(exit_fn)),
                    app_name ? std::string_view(app_name, strnlen(app_name, 13)) : "");
}

UINT32 APP_UtilChangeState(UINT32 new_state, EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  // The state left is traced beside the new one, read before any change.
  trace().record("APP_UtilChangeState", {new_state, fw().currentState()});
  if (!isEventStack(ev_st)) return 1;
  return fw().changeState(new_state, addressOf(app));
}

UINT32 APP_HandleUITokenGranted(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  trace().record("APP_HandleUITokenGranted", {});
  if (!isEventStack(ev_st)) return 1;
  // A granted token marks the app as holding it; a revoked one sets the status to 0.
  return fw().setTokenStatus(addressOf(app), TOKEN_STATUS_HELD);
}

UINT32 APP_HandleUITokenRevoked(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  trace().record("APP_HandleUITokenRevoked", {});
  if (!isEventStack(ev_st)) return 1;
  return fw().setTokenStatus(addressOf(app), 0);
}

UINT32 APP_Exit(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 flags) {
  trace().record("APP_Exit", {hex(flags)});
  if (!isEventStack(ev_st)) return 1;
  return fw().exitApp(addressOf(app));
}

EVENT_T* AFW_GetEv(EVENT_STACK_T* ev_st) {
  trace().record("AFW_GetEv", {hex(fw().current().code)});
  return isEventStack(ev_st) ? phone::pointerTo<EVENT_T>(fw().currentEvent()) : nullptr;
}

UINT32 APP_ConsumeEv(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  trace().record("APP_ConsumeEv", {hex(fw().current().code)});
  // Also refused for an app the framework does not know as a record; otherwise the current event
  // is consumed.
  if (!isEventStack(ev_st) || !fw().isRecord(addressOf(app))) return 1;
  fw().consume();
  return 0;
}

UINT32 AFW_AddEvEvD(EVENT_STACK_T* ev_st, UINT32 code, void* data) {
  trace().record("AFW_AddEvEvD", {hex(code), pointer(data)});
  if (!isEventStack(ev_st)) return 1;
  // Only the code is added: the data pointer is traced but not passed on.
  return fw().addEvent(code);
}

UINT32 APP_UtilStartCyclicalTimer(UINT32 period_ms, UINT32 id, APPLICATION_T* app) {
  trace().record("APP_UtilStartCyclicalTimer", {period_ms, hex(id)});
  return fw().startTimer(period_ms, id, addressOf(app));
}

UINT32 APP_UtilStopTimer(APPLICATION_T* app) {
  trace().record("APP_UtilStopTimer", {});
  // No timer id is given: the framework is handed only the app.
  return fw().stopTimers(addressOf(app));
}

}  // extern "C"
