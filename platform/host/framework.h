// Application framework: loader, registration, states, event dispatch, timers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <phone/app.h>

#include "fail_switch.h"
#include "image/image.h"
#include "image/layout.h"
#include "image/phone_call.h"

namespace phone {

class ImageSlot;
class Memory;
struct CallName;
class Files;
class Editor;
class Clock;
class DebugLog;

// Where the program is in its life.
enum class ProgramStatus {
  Unloaded,  // no image
  Loaded,    // image loaded, program not (yet) started
  Running,   // started and not exited: events are delivered
  Exited,    // APP_Exit called, image not unloaded yet
};

// An event as the platform queues it; written into the image's event record when dispatched.
struct Event {
  uint32_t code = 0;
  uint8_t key = 0;    // a key press's key code
  Address text = 0;   // the character editor's answer: its 16-bit text
};

// The fields of the application record that the platform reads.
struct AppRecord {
  uint32_t dialog = 0;
  uint32_t uiContext = 0;
  uint8_t tokenStatus = 0;
};

class Framework {
 public:
  // The event code the loader hands to Lib; codes marked -2 are numbered from here.
  static constexpr uint32_t kLoaderEventCode = 0x20000000;
  // The value of the record's UI-context field.
  static constexpr uint32_t kUiContext = 0x55490001;
  // Timers a program may run at once (the programs run one): a timer more is refused.
  static constexpr size_t kMaxTimers = 64;

  // A phone image opened by its file answers its platform calls through `phoneCalls`.
  Framework(ImageSlot& slot, Memory& memory, Files& files, Editor& editor, Clock& clock,
            DebugLog& log, PhoneCallLookup phoneCalls);
  ~Framework();
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // Loads the image, calls Lib(programPath, 0, event code), starts the program, grants the UI
  // token, posts event 0x14 once and dispatches until the queue is empty. An image already
  // loaded is closed first (its exit routine runs if it is still running). A ".elf" file is
  // a phone image (run on the emulated CPU), any other a host image; throws
  // std::runtime_error with the cause when it cannot be loaded.
  void load(const std::filesystem::path& image, const std::string& programPath);
  void load(std::unique_ptr<Image> image, const std::string& programPath);
  // Opens an image by its file as load() does, without loading it (a tool attaches first).
  std::unique_ptr<Image> open(const std::filesystem::path& image) const;
  // Unloads the image at once, without calling the program (as a phone switched off would).
  void reset();

  ProgramStatus status() const;
  // When the program of the last load never started, the one line naming what it did not do
  // ("hello.so: Lib returned without APP_Register: nothing to run"); nothing once it started,
  // even if it has ended since, and nothing for a load that failed or faulted.
  std::optional<std::string> neverStarted() const;
  bool running() const { return status() == ProgramStatus::Running; }
  uint32_t currentState() const;
  Image* image();                          // the loaded image, or null
  Address recordAddress() const;           // the application record, or 0 before start
  std::optional<AppRecord> record();       // its fields, or none before start
  Address eventStack() const;              // the event context handed to the program
  const std::vector<uint32_t>& registeredCodes() const;
  const std::string& appName() const;      // as given to APP_Start
  // The registered state table, read from the image.
  uint32_t stateCount() const;
  StateEntry state(uint32_t index);
  HandlerEntry handler(Address list, uint32_t index);

  // Queue an event and dispatch until the queue is empty. Ignored unless running.
  void pressKey(uint8_t code);
  void sendEvent(uint32_t code);
  void sendEvent(const Event& event);
  // Queue an event without dispatching it; run() dispatches until the queue is empty.
  void post(const Event& event);
  void run();
  static Event keyEvent(uint8_t code) { return {EV_KEY_PRESS, code, 0}; }
  static Event event(uint32_t code) { return {code, 0, 0}; }
  size_t queued() const;
  // Advance the platform clock; every timer tick on the way is dispatched at its own time.
  void advance(uint32_t ms);
  // The platform closes the program: calls its exit routine (destroyApp).
  void destroy();

  // Calls the enter or exit routine of `state` with `kind` as the platform would (tests).
  // Returns the routine's result, or nullopt when the state has no such routine.
  std::optional<uint32_t> enterState(uint32_t state, uint32_t kind);
  std::optional<uint32_t> exitState(uint32_t state, uint32_t kind);

  // AFW_InquireRoutingStackByRegId answers 0 (no routing stack) when this switch fails.
  FailSwitch& routingStackFault() { return routingFault_; }

  // Timers running now (ids).
  std::vector<uint32_t> timers() const;
  // The platform time (ms) of the next timer tick, or nothing while no timer runs: the window
  // sleeps until then.
  std::optional<uint64_t> nextTimerDue() const;

  // ---- The platform calls (calls/app.cpp, calls/uis.cpp) ----
  uint32_t registerApp(std::span<const uint32_t> codes, Address table, uint32_t nStates,
                       Address start);
  bool routingStack(REG_ID_T id);
  uint32_t requestStart(uint32_t evCode);
  uint32_t requestUnload(Address imageStart);
  Address initAppData(Address dispatcher, uint32_t size, REG_ID_T id);
  uint32_t start(Address app, uint32_t startState, Address table, Address exitFn,
                 std::string_view name);
  uint32_t dispatch(Address app);  // APP_HandleEvent
  uint32_t changeState(uint32_t newState, Address app);
  uint32_t setTokenStatus(Address app, uint8_t status);
  uint32_t exitApp(Address app);
  const Event& current() const;    // the event in flight
  Address currentEvent() const;    // its record in the image
  void consume();
  uint32_t addEvent(uint32_t code);
  // The character editor's answer to a request for its text: a request the program added in
  // this call becomes the answer, or the answer is added when the event in flight is the
  // request. The text stays in the image's memory until the next answer or unload.
  void answer(std::u16string_view text);
  uint32_t startTimer(uint32_t periodMs, uint32_t id, Address app);
  uint32_t stopTimers(Address app);
  bool isRecord(Address app) const;
  bool isEventStack(Address st) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
  ImageSlot& slot_;
  Memory& memory_;
  Files& files_;
  Editor& editor_;
  Clock& clock_;
  DebugLog& log_;
  PhoneCallLookup phoneCalls_;
  FailSwitch routingFault_;
  // How far the last load's program came towards its start; kept when the image goes.
  struct StartSteps {
    std::string image;  // the image's file name, for the line
    bool registerRefused = false, registered = false;
    bool startRefused = false, asked = false, started = false;
    uint32_t refusedCode = 0;  // the event code of a refused LdrStartApp
  } steps_;

  template <class F>
  auto topLevel(CallName what, F&& f);
  template <class F>
  auto inProgram(F&& f);
  // A call back into the program from inside a platform call: a handler, or a state routine
  // of `kind`. Throws ProgramFault when calls nest too deep.
  uint32_t handlerBack(Address routine, Address app);
  uint32_t stateRoutineBack(Address routine, Address app, uint32_t kind);
  void checkNesting(Address routine);
  Layout layout();
  Address allocateRecord(uint32_t size);
  void drain();
  void queueEvent(const Event& event);
  void deliver(const Event& event);
  // Closes the image loaded, if any: its exit routine runs if it is still running.
  void closeImage();
  void unloadNow();
  std::optional<StateEntry> findState(uint32_t state);
  std::optional<uint32_t> callStateRoutine(uint32_t state, uint32_t kind, bool enter);
};

}  // namespace phone
