// Application framework, events, timers and the loader.
//
// Each call below has a reference comment (`///`): its first line says what it does, then what
// it does in full, its parameters (@param), its result (@return), what the simulator checks and
// refuses (@simulator) and related calls (@see). The reference pages are made from them
// (docs/reference/); the life of a program is told in docs/GUIDE.md.
#pragma once

#include <phone/types.h>

// The platform's handle to the event being dispatched.
typedef struct EVENT_STACK_T EVENT_STACK_T;

// The 80-byte record of a running program. The platform owns the fields the programs do not use.
typedef struct APPLICATION_T {
  UINT8 reserved0[28];
  UINT32 dialog;        // 28: the dialog slot (canvas or character editor)
  UINT8 reserved1[4];
  UINT32 ui_context;    // 36: the UI-context field; its copy is given to dialog creation
  UINT8 reserved2[32];
  UINT8 token_status;   // 72: 2 = the program holds the UI token
  UINT8 reserved3[7];
} APPLICATION_T;

static_assert(sizeof(APPLICATION_T) == 80, "application record is 80 bytes");
static_assert(offsetof(APPLICATION_T, dialog) == 28, "dialog slot at 28");
static_assert(offsetof(APPLICATION_T, ui_context) == 36, "UI context at 36");
static_assert(offsetof(APPLICATION_T, token_status) == 72, "token status at 72");

#define TOKEN_STATUS_HELD 2

// One event. The key code of a key press is the byte at offset 32; the character editor's
// data event carries the address of its 16-bit text at offset 288.
typedef struct EVENT_T {
  UINT32 code;
  UINT8 reserved[28];
  UINT8 key;            // 32
  UINT8 data[255];      // 33..287: event data the programs do not read
  WCHAR* text;          // 288
} EVENT_T;

static_assert(offsetof(EVENT_T, key) == 32, "key code at 32");
static_assert(offsetof(EVENT_T, text) == 288, "editor text at 288");

// Event codes that the platform and the programs share.
#define EV_REPAINT 0x14
#define EV_GRANT_TOKEN 0x1E
#define EV_REVOKE_TOKEN 0x1F
#define EV_KEY_PRESS 0x2034
#define EV_TIMER_EXPIRED 0x8205A
#define EV_DONE 0x2020            // character editor: the user confirmed
#define EV_REQUEST_DATA 0x202B    // program asks the editor for its text
#define EV_DATA 0x200F            // editor delivers its text (EVENT_T.text)
#define EV_DIALOG_DONE 0x2008     // character editor: the user went back

#define EV_CODE_END (-1)          // ends a handler list
#define EV_CODE_ASSIGNED (-2)     // code assigned by Register from the loader's event code

typedef UINT32 (*EVENT_HANDLER_FN)(EVENT_STACK_T* ev_st, APPLICATION_T* app);
typedef UINT32 (*STATE_ENTER_FN)(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 kind);
typedef UINT32 (*STATE_EXIT_FN)(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 kind);
typedef UINT32 (*APP_START_FN)(EVENT_STACK_T* ev_st, REG_ID_T reg_id);

#define ENTER_STATE_ENTER 0       // plain entry; other kinds are resumptions
#define EXIT_STATE_EXIT 0         // plain exit; 1 = suspended, the dialog stays

// Handler list entry: 8 bytes on the phone.
typedef struct EVENT_HANDLER_ENTRY_T {
  INT32 code;
  EVENT_HANDLER_FN handler;
} EVENT_HANDLER_ENTRY_T;

// State table entry: 16 bytes on the phone.
typedef struct STATE_HANDLERS_ENTRY_T {
  UINT8 state;
  UINT8 pad[3];
  STATE_ENTER_FN enter;
  STATE_EXIT_FN exit;
  EVENT_HANDLER_ENTRY_T* handlers;
} STATE_HANDLERS_ENTRY_T;

#if PHONE_32BIT
static_assert(sizeof(EVENT_HANDLER_ENTRY_T) == 8, "handler entry is 8 bytes on the phone");
static_assert(sizeof(STATE_HANDLERS_ENTRY_T) == 16, "state entry is 16 bytes on the phone");
static_assert(sizeof(EVENT_T) == 292, "event layout on the phone");
#endif

#define STATE_ANY 0

// The image's entry point, the first routine of the image: the loader calls it with the path
// of the program file, 0 and the event code by which the program is to be started.
typedef UINT32 (*APP_ENTRY_FN)(const char* program_path, UINT32 reserved, UINT32 ev_code);

extern "C" {

/// The program's entry point: the loader calls it once the image is loaded.
///
/// Every image defines it, and it must be the image's first routine (at offset 0): the loader
/// enters the image there, and the program hands that address to LdrUnloadELF at its exit.
/// Lib registers the program (APP_Register) and asks the loader to start it (LdrStartApp); the
/// platform then calls the start routine given to APP_Register. Lib runs before the program
/// has its record: it must not draw.
/// @param program_path the program file's path as 8-bit text ("/a/b/kav.elf"); its folder is
///   where the program keeps its files
/// @param reserved 0; the programs do not read it
/// @param ev_code the event code by which the program is to be started: register it with
///   APP_Register and hand it to LdrStartApp
/// @return the registration's result, which the loader does not look at
/// @simulator Calls Lib with the path "<--dir>/<image name>.elf", 0 and 0x20000000. A Lib that
///   returns without APP_Register, without LdrStartApp, or whose start routine does not reach
///   APP_Start ends the run with one line naming what it did not do (exit status 1 headless, a
///   note in the window). A phone image must have Lib as its first routine (scripts/check-image
///   refuses any other).
/// @see APP_Register, LdrStartApp
UINT32 Lib(const char* program_path, UINT32 reserved, UINT32 ev_code);

/// Asks the loader to start the registered program by its event code.
///
/// Call it from Lib after APP_Register, with the code Lib was given. Once Lib has returned, the
/// platform calls the start routine given to APP_Register with the event context and the
/// registration id.
/// @param ev_code an event code registered with APP_Register
/// @return 0 when the start is queued; 1 when refused
/// @simulator Refuses (1, with a note "platform: LdrStartApp: no program is registered for
///   event code ...") a code not registered, and (1) a program already started.
/// @see Lib, APP_Register
UINT32 LdrStartApp(UINT32 ev_code);

/// Unloads the program's image: the last call of the exit sequence.
///
/// Call it after APP_Exit, with the address of Lib. The image goes once the routine of the
/// program in progress has returned, so the call returns normally and the routine may still
/// return its result.
/// @param image_start the image's first routine: (void*)Lib
/// @return 0 when the unload is queued; 1 when refused
/// @simulator Refuses (1, with a platform note) any address but the start of the loaded image.
///   When the image goes, the files the program left open are let go without replacing
///   anything and every memory block it still held is reported.
/// @see APP_Exit
UINT32 LdrUnloadELF(void* image_start);

/// Registers the program: its start event codes, state table and start routine.
///
/// The state table lists each state with its enter and exit routines and its handler list; the
/// entry of state STATE_ANY (0) holds the handlers asked after those of the current state. A
/// handler list pairs event codes with handlers and ends with EV_CODE_END. The table must stay
/// in place while the program runs (a module-level array).
/// @param ev_codes the program's start event codes (usually the one Lib was given)
/// @param n_codes how many codes ev_codes holds (at most 64)
/// @param table the state table
/// @param n_states its entries (1 to 256)
/// @param start the start routine, which the platform calls after LdrStartApp
/// @return 0 when registered; 1 when refused
/// @simulator Refuses (1, with a platform note) a second registration, a missing table or start
///   routine, and counts outside the bounds above. A handler list of more than 1024 entries
///   without its end is noted and not walked further.
/// @see LdrStartApp, APP_Start
UINT32 APP_Register(const UINT32* ev_codes, UINT32 n_codes, const STATE_HANDLERS_ENTRY_T* table,
                    UINT32 n_states, APP_START_FN start);

/// Whether the platform has a routing stack for the registration: 0 means the program cannot
/// start.
///
/// A start routine may ask it first and return 1 at once when it answers 0.
/// @param reg_id the registration id the start routine was given
/// @return 1 when there is a routing stack; 0 when there is none
/// @simulator Answers 1 for the registration id of the registered program, 0 otherwise (tests
///   make it answer 0 with a fail switch).
/// @see APP_InitAppData
UINT32 AFW_InquireRoutingStackByRegId(REG_ID_T reg_id);

/// The platform's event dispatcher: routes the event in flight through the state table.
///
/// Hand it to APP_InitAppData as the program's event routine (every program does). It calls
/// the handlers for the event's code in the current state's list, then in the STATE_ANY list,
/// until one consumes the event (APP_ConsumeEv); a handler that changes the state ends the walk
/// of the old state's list.
/// @param ev_st the event context
/// @param app the application record
/// @return 0 when the event was routed; 1 when refused
/// @simulator Refuses (1) an event context or record not the platform's, and a program that is
///   not running.
/// @see APP_InitAppData, APP_ConsumeEv
UINT32 APP_HandleEvent(EVENT_STACK_T* ev_st, APPLICATION_T* app);

/// Makes the program's 80-byte application record; the start routine's first step.
///
/// The platform owns the record and hands it to every handler; the program reads its dialog
/// slot, UI context and token status (APPLICATION_T) and stores nothing else in it.
/// @param dispatcher the program's event routine: APP_HandleEvent
/// @param size the record's size: sizeof(APPLICATION_T), 80
/// @param reg_id the registration id the start routine was given
/// @param firmware_option1 the firmware's own option: pass 0, as the programs here do
/// @param firmware_option2 the firmware's own option: pass 1
/// @param firmware_option3 the firmware's own option: pass 1
/// @param firmware_option4 the firmware's own option: pass 1
/// @param firmware_option5 the firmware's own option: pass 1
/// @param firmware_option6 the firmware's own option: pass 0
/// @return the record, or 0 when refused
/// @simulator Refuses (0, with a platform note) a size other than 80 and a registration id not
///   the start routine's. The six options are recorded in the trace and change nothing. A
///   second call returns the same record. The record's UI-context field is set.
/// @see APP_Start
APPLICATION_T* APP_InitAppData(EVENT_HANDLER_FN dispatcher, UINT32 size, REG_ID_T reg_id,
                               UINT32 firmware_option1, UINT32 firmware_option2,
                               UINT32 firmware_option3, UINT32 firmware_option4,
                               UINT32 firmware_option5, UINT32 firmware_option6);

/// Starts the program: enters its first state; from here on it gets events.
///
/// The start routine's last step. The platform then grants the UI token (EV_GRANT_TOKEN) and
/// asks for a repaint (EV_REPAINT).
/// @param ev_st the event context the start routine was given
/// @param app the record APP_InitAppData made
/// @param start_state the state to begin in; its enter routine runs now
/// @param table the registered state table (or 0 for it)
/// @param exit_fn the exit routine, which the platform calls to close the program (the window
///   closed, the run's end); it runs the exit sequence
/// @param app_name the program's name, at most 13 bytes
/// @param flags 0
/// @return 0 when started; 1 when refused
/// @simulator Refuses (1) a record not the program's or a second start, and (1, with a platform
///   note) a table other than the registered one and a state the table does not have.
/// @see APP_InitAppData, APP_HandleUITokenGranted, APP_Exit
UINT32 APP_Start(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 start_state,
                 const STATE_HANDLERS_ENTRY_T* table, EVENT_HANDLER_FN exit_fn,
                 const char* app_name, UINT32 flags);

/// Changes the program's state: the old state's exit routine runs, then the new one's enter
/// routine.
///
/// The routines run within the call, with kind 0 (EXIT_STATE_EXIT, ENTER_STATE_ENTER). Events
/// after the call go to the new state's handlers.
/// @param new_state a state of the registered table
/// @param ev_st the event context
/// @param app the application record
/// @return 0 when changed; 1 when refused
/// @simulator Refuses (1) a program not running, a record or event context not the platform's,
///   and (1, with a platform note) a state the table does not have. Calls into the program nest
///   at most 16 deep: a state whose enter routine enters it again ends the run.
UINT32 APP_UtilChangeState(UINT32 new_state, EVENT_STACK_T* ev_st, APPLICATION_T* app);

/// Takes the UI token the platform grants: sets the record's token status to 2 (held).
///
/// The handler of EV_GRANT_TOKEN, or the first call of the program's own: a program draws only
/// while it holds the token, so the granted handler is where it goes to its main state.
/// @param ev_st the event context
/// @param app the application record
/// @return 0 when done; 1 when refused
/// @simulator Refuses (1) a record or event context not the platform's. The token is granted
///   once, just after the start.
/// @see APP_HandleUITokenRevoked
UINT32 APP_HandleUITokenGranted(EVENT_STACK_T* ev_st, APPLICATION_T* app);

/// Gives the UI token back: sets the record's token status to 0.
///
/// The handler of EV_REVOKE_TOKEN.
/// @param ev_st the event context
/// @param app the application record
/// @return 0 when done; 1 when refused
/// @simulator Refuses (1) a record or event context not the platform's. The simulator never
///   revokes the token itself.
/// @see APP_HandleUITokenGranted
UINT32 APP_HandleUITokenRevoked(EVENT_STACK_T* ev_st, APPLICATION_T* app);

/// Ends the program: no more events or timer ticks reach it.
///
/// The exit sequence: stop the timers (APP_UtilStopTimer), delete the dialog in the record's
/// dialog slot (APP_UtilUISDialogDelete), APP_Exit, let go of resources, then LdrUnloadELF.
/// @param ev_st the event context
/// @param app the application record
/// @param flags 0
/// @return 0 when ended; 1 when refused
/// @simulator Refuses (1) a record or event context not the platform's and a program not
///   started. Drops the events queued and stops every timer; the run ends (a headless script's
///   further commands are not run, and the line says so).
/// @see LdrUnloadELF
UINT32 APP_Exit(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 flags);

/// The event in flight: its code, a key press's key code, the character editor's text.
///
/// EVENT_T (this header) lays the event out; the key codes are KEY_ names of <phone/keys.h>.
/// @param ev_st the event context a handler was given
/// @return the event, valid until the handler returns; 0 for an event context not the
///   platform's
EVENT_T* AFW_GetEv(EVENT_STACK_T* ev_st);

/// Ends the routing of the event in flight: no further handler gets it.
/// @param ev_st the event context
/// @param app the application record
/// @return 0 when done; 1 when refused
/// @simulator Refuses (1) a record or event context not the platform's.
/// @see APP_HandleEvent
UINT32 APP_ConsumeEv(EVENT_STACK_T* ev_st, APPLICATION_T* app);

/// Adds an event for the program itself, dispatched after the one in flight.
/// @param ev_st the event context
/// @param code the event's code (the program's own, or EV_REQUEST_DATA to the character editor)
/// @param data 0; the simulator carries no data with it
/// @return 0 when added; 1 when refused
/// @simulator The queue holds 32 events: adding to a full queue is refused (1, noted once a
///   run). A program that keeps adding events, 1000 in a row with no key, tick or other input
///   between them, ends its run with a line saying so.
UINT32 AFW_AddEvEvD(EVENT_STACK_T* ev_st, UINT32 code, void* data);

/// Starts a timer: EV_TIMER_EXPIRED every period until stopped.
///
/// Starting a timer with the id of a running one starts it afresh.
/// @param period_ms the period in milliseconds of the phone's clock
/// @param id the timer's id
/// @param app the application record
/// @return 0 when started; 1 when refused
/// @simulator Refuses (1) a period of 0, a record not the program's, a program not running.
///   Headless, the clock is virtual: it moves only with the script's WAIT, and each tick is
///   dispatched at its own time on the way; in the window it is real time.
/// @see APP_UtilStopTimer
UINT32 APP_UtilStartCyclicalTimer(UINT32 period_ms, UINT32 id, APPLICATION_T* app);

/// Stops every timer of the program.
/// @param app the application record
/// @return 0 when done; 1 when refused
/// @simulator Refuses (1) a record not the program's.
/// @see APP_UtilStartCyclicalTimer
UINT32 APP_UtilStopTimer(APPLICATION_T* app);

}  // extern "C"
