// @NAME@: a phone program made by `phone new`. It greets the world and shows a count that the
// joystick changes; the left soft key opens its menu (Count, About, Exit).
//
// A program is a set of routines the phone calls: Lib when it is loaded, the handlers of the
// states it registers when events arrive (a key, a timer, the screen granted to it), until it
// exits. Program code is freestanding C++: no C or C++ library, no exceptions, no floating
// point; the platform's calls are in <phone/...>, the toolkit's in <ui/widgets.h>.
#include <phone.h>
#include <ui/look_types.h>
#include <ui/widgets.h>

#define STATE_INIT 1
#define STATE_MAIN 2

extern "C" {

UINT32 Lib(const char* path, UINT32 second, UINT32 ev_code);
UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id);
UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app);
UINT32 HandleUITokenGranted(EVENT_STACK_T* ev_st, APPLICATION_T* app);
UINT32 MainStateEnter(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 kind);
UINT32 HandleKeypress(EVENT_STACK_T* ev_st, APPLICATION_T* app);
UINT32 Timer(EVENT_STACK_T* ev_st, APPLICATION_T* app);

// The canvas that the toolkit draws on: the program makes it when its main state starts.
UIS_DIALOG_T dialog;

}  // extern "C"

namespace {

const char kName[13] = "@NAME@";
const char kSoftKey[] = "Menu";
const char kMenu[] = "Count|About|Exit";  // items separated by '|'
const UINT32 kBackground = 0x00003000;     // colours are 0xRRGGBB00
const UINT32 kWhite = 0xFFFFFF00;
const UINT32 kYellow = 0xFFFF0000;

UINT32 evcode_base;
DRAWING_BUFFER_T buffer;
INT32 count = 0;
UINT8 menuOpen = 0, exitShown = 0, aboutShown = 0;
UINT8 exitYes = 0;     // the exit question's lit button: 1 Yes
UINT16 menuItem = 0;   // the menu's lit item

EVENT_HANDLER_ENTRY_T any_state_handlers[] = {
    {EV_REVOKE_TOKEN, APP_HandleUITokenRevoked},
    {EV_CODE_END, 0},
};
EVENT_HANDLER_ENTRY_T init_state_handlers[] = {
    {EV_GRANT_TOKEN, HandleUITokenGranted},
    {EV_CODE_END, 0},
};
EVENT_HANDLER_ENTRY_T main_state_handlers[] = {
    {EV_KEY_PRESS, HandleKeypress},
    {EV_TIMER_EXPIRED, Timer},
    {EV_CODE_END, 0},
};
STATE_HANDLERS_ENTRY_T states[] = {
    {STATE_ANY, {0, 0, 0}, 0, 0, any_state_handlers},
    {STATE_INIT, {0, 0, 0}, 0, 0, init_state_handlers},
    {STATE_MAIN, {0, 0, 0}, MainStateEnter, 0, main_state_handlers},
};

// The About box: a title, lines placed from the box's corner, and its button.
const ui::TextLine kAboutLines[] = {
    {{255, 255, 0}, 1, 40, 2, "@NAME@"},
    {{255, 255, 255}, 1, 40, 14, "made with"},
    {{255, 255, 255}, 1, 40, 26, "phone new"},
};
const ui::BoxLayout kAbout = {"About...", 1, kAboutLines, 3, "OK", 0, 113, nullptr, 0};

// The count as decimal text, sign first.
void countText(INT32 value, char* text) {
  char digits[12];
  int n = 0;
  UINT32 rest = value < 0 ? 0u - (UINT32)value : (UINT32)value;
  do {
    digits[n++] = (char)('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *text++ = '-';
  while (n > 0) *text++ = digits[--n];
  *text = 0;
}

void paint() {
  SetBkColor(kBackground);
  FillRect(0, 0, 176, 208);
  writestring(kYellow, "Hello, world!", 4, 20);
  char text[16];
  countText(count, text);
  writestring(kWhite, "Count:", 4, 60);
  writestring(kWhite, text, 60, 60);
  writestring(kWhite, "Up, Down: count", 4, 100);
  if (aboutShown) writeAbout(5, 60);
  if (exitShown) writeExitMenu(10, 60, exitYes);
  downsoftline(kSoftKey, kMenu, menuOpen, menuItem);
}

UINT32 exitProgram(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  APP_UtilStopTimer(app);
  APP_UtilUISDialogDelete(&app->dialog);
  dialog = 0;
  UINT32 r = APP_Exit(ev_st, app, 0);
  LdrUnloadELF((void*)Lib);
  return r;
}

}  // namespace

// The About box's texts are the program's own; the toolkit draws them.
const ui::BoxLayout& ui::aboutLayout() { return kAbout; }

extern "C" {

// Loaded: register the states and ask the loader to start the program.
UINT32 Lib(const char* path, UINT32 second, UINT32 ev_code) {
  evcode_base = ev_code;
  APP_Register(&evcode_base, 1, states, 3, startApp);
  LdrStartApp(evcode_base);
  return 1;
}

UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id) {
  if (AFW_InquireRoutingStackByRegId(reg_id) == 0) return 1;
  APPLICATION_T* app =
      APP_InitAppData(APP_HandleEvent, sizeof(APPLICATION_T), reg_id, 0, 1, 1, 1, 1, 0);
  if (app == 0) return 1;
  APP_Start(ev_st, app, STATE_INIT, states, destroyApp, kName, 0);
  return 0;
}

UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app) { return exitProgram(ev_st, app); }

// The screen is ours: into the main state.
UINT32 HandleUITokenGranted(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  UINT32 r = APP_HandleUITokenGranted(ev_st, app);
  if (r == 0 && app->token_status == TOKEN_STATUS_HELD)
    return APP_UtilChangeState(STATE_MAIN, ev_st, app);
  return r;
}

UINT32 MainStateEnter(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 kind) {
  if (kind != ENTER_STATE_ENTER) return 0;
  buffer.buf = 0;  // no buffer of our own: the canvas draws straight to the screen
  buffer.w = 176;
  buffer.h = 220;
  UINT32 ui_context = app->ui_context;
  dialog = UIS_CreateColorCanvas(&ui_context, &buffer, 1);
  if (dialog == 0) return 1;
  app->dialog = dialog;
  paint();
  APP_UtilStartCyclicalTimer(1000, 0, app);  // the soft-key line's clock
  return 0;
}

UINT32 Timer(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  downsoftline(kSoftKey, kMenu, menuOpen, menuItem);
  return 0;
}

UINT32 HandleKeypress(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  const UINT8 key = AFW_GetEv(ev_st)->key;
  PFprintf("key 0x%x\n", key);  // a debug line: on the simulator's standard error, after the name
  const UINT16 lastItem = charCol(kMenu, MENU_SEPARATOR);
  switch (key) {
    case KEY_UP:
    case KEY_DOWN: {
      const int up = key == KEY_UP;
      if (menuOpen) menuItem = up ? (menuItem == 0 ? lastItem : menuItem - 1)
                                  : (menuItem == lastItem ? 0 : menuItem + 1);
      else if (!exitShown && !aboutShown) count += up ? 1 : -1;
      break;
    }
    case KEY_LEFT:
    case KEY_RIGHT:
      if (exitShown) exitYes = !exitYes;
      break;
    case KEY_SOFT_LEFT:
      if (!exitShown && !aboutShown) menuOpen = !menuOpen;
      break;
    case KEY_SELECT:
    case KEY_SOFT_RIGHT:
      if (exitShown) {
        if (exitYes) return exitProgram(ev_st, app);  // gone: the event is not ours to consume
        exitShown = 0;
      } else if (aboutShown) {
        aboutShown = 0;
      } else if (menuOpen) {
        menuOpen = 0;
        if (menuItem == 0) count += 1;
        if (menuItem == 1) aboutShown = 1;
        if (menuItem == 2) exitShown = 1;
      }
      break;
    default:
      break;
  }
  paint();
  APP_ConsumeEv(ev_st, app);
  return 0;
}

}  // extern "C"
