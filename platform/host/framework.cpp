#include "framework.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <stdexcept>
#include <utility>

#include "clock.h"
#include "editor.h"
#include "files.h"
#include "image/open.h"
#include "image/slot.h"
#include "log.h"
#include "memory.h"

namespace phone {

namespace {

constexpr REG_ID_T kRegId = 0x52470001;
// A handler list longer than this has lost its ending entry.
constexpr uint32_t kMaxHandlers = 1024;
// The event context is a handle the program only passes back: a few bytes of its memory.
constexpr uint32_t kEventStackSize = 4;
// A phone's event queue is small: the events a program adds, with those waiting, are at most
// this many; adding to a full queue fails.
constexpr size_t kQueueSize = 32;
// Events dispatched one after another with no key, tick or other input from outside: a
// program still adding events after so many keeps feeding itself, and is stopped. A key of
// the programs here dispatches at most three.
constexpr uint32_t kMaxEventsInARow = 1000;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

struct Framework::State {
  struct Registration {
    std::vector<uint32_t> codes;
    Address table = 0;
    uint32_t count = 0;
    Address start = 0;
  };
  struct Timer {
    uint32_t period;
    uint64_t due, order;
  };

  // What the platform keeps in the image's memory.
  Address programPath = 0, eventStack = 0, event = 0, record = 0, answer = 0;

  std::optional<Registration> reg;
  bool startRequested = false;
  Address dispatcher = 0, exitFn = 0;
  std::string appName;
  bool started = false, exited = false;
  uint32_t state = 0;

  std::deque<Event> queue;
  Event current;
  bool consumed = false;
  std::vector<Event> added;

  // The timers by id, and in the order they fire (due time, then the order they started in):
  // starting, stopping and firing one costs the same however many run.
  std::map<uint32_t, Timer> timers;
  std::set<std::tuple<uint64_t, uint64_t, uint32_t>> firing;  // due, order, id
  uint64_t timerOrder = 0;
  bool timersFullNoted = false;

  int depth = 0;  // calls into the program in progress, nested ones included
  bool unloadPending = false;
  bool queueFullNoted = false;
};

Framework::Framework(ImageSlot& slot, Memory& memory, Files& files, Editor& editor, Clock& clock,
                     DebugLog& log, PhoneCallLookup phoneCalls)
    : s_(std::make_unique<State>()),
      slot_(slot),
      memory_(memory),
      files_(files),
      editor_(editor),
      clock_(clock),
      log_(log),
      phoneCalls_(phoneCalls) {}

Framework::~Framework() { reset(); }

// A call from the platform into the program. When the outermost one returns, events the
// program added are queued, blocks it still holds are violations and a requested unload
// happens (the image's code is no longer on the stack).
//
// A fault of the program ends its run: the image is unloaded at once, as the phone would end
// the program, and the fault goes on to whoever drives the run.
template <class F>
auto Framework::topLevel(CallName what, F&& f) {
  bool outer = s_->depth == 0;
  if (outer) memory_.beginCall(what);
  auto result = [&] {
    try {
      return inProgram(f);
    } catch (const ProgramFault&) {
      if (outer) unloadNow();
      throw;
    }
  }();
  if (outer) {
    s_->queue.insert(s_->queue.begin(), s_->added.begin(), s_->added.end());
    s_->added.clear();
    memory_.checkAfter(what);
    memory_.beginCall({});
    files_.endChange();  // one call into the program is one change of its files
    if (s_->unloadPending) unloadNow();
  }
  return result;
}

// Counts a call into the program while it runs.
template <class F>
auto Framework::inProgram(F&& f) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(s_->depth);
  return f();
}

uint32_t Framework::handlerBack(Address routine, Address app) {
  checkNesting(routine);
  return inProgram([&] { return image()->callHandler(routine, s_->eventStack, app); });
}

uint32_t Framework::stateRoutineBack(Address routine, Address app, uint32_t kind) {
  checkNesting(routine);
  return inProgram([&] { return image()->callStateRoutine(routine, s_->eventStack, app, kind); });
}

void Framework::checkNesting(Address routine) {
  if (s_->depth < kMaxNestedCalls) return;
  throw ProgramFault(image()->path().filename().string() +
                     ": calls into the program nest more than " + std::to_string(kMaxNestedCalls) +
                     " deep (at " + image()->routineAt(routine) + ")");
}

Layout Framework::layout() { return Layout(*slot_.image()); }

// Zeroed storage for the platform's own records in the image's memory.
Address Framework::allocateRecord(uint32_t size) {
  const Address at = slot_.allocate(size);
  if (!at) throw std::runtime_error("the image has no room for the platform's records");
  auto bytes = slot_.bytes(at, size);
  std::fill(bytes.begin(), bytes.end(), uint8_t(0));
  return at;
}

// The image already loaded is closed before the next opens: if the next cannot be opened, none
// is left loaded.
void Framework::load(const std::filesystem::path& image, const std::string& programPath) {
  closeImage();
  load(open(image), programPath);
}

std::unique_ptr<Image> Framework::open(const std::filesystem::path& image) const {
  return openImage(image, phoneCalls_);
}

void Framework::load(std::unique_ptr<Image> image, const std::string& programPath) {
  closeImage();
  steps_ = {};
  if (!image->entry())
    throw std::runtime_error("image " + image->path().string() + " has no routine Lib");
  slot_.load(std::move(image));
  Image& loaded = *slot_.image();
  s_->programPath = allocateRecord(uint32_t(programPath.size() + 1));
  std::memcpy(slot_.bytes(s_->programPath, programPath.size()).data(), programPath.data(),
              programPath.size());
  s_->eventStack = allocateRecord(kEventStackSize);
  s_->event = allocateRecord(layout().eventSize());
  const std::string name = loaded.path().filename().string();
  topLevel({"Lib"}, [&] {
    return loaded.callEntry(loaded.entry(), s_->programPath, 0, kLoaderEventCode);
  });
  steps_.image = name;  // Lib returned: from here a program that does not start is told
  if (!slot_.image() || !s_->startRequested || !s_->reg) return;
  s_->startRequested = false;
  try {
    topLevel({"startApp"}, [&] { return loaded.callStart(s_->reg->start, s_->eventStack, kRegId); });
  } catch (const ProgramFault&) {
    steps_.image.clear();  // the fault is the line
    throw;
  }
  if (!running()) return;
  queueEvent(event(EV_GRANT_TOKEN));
  drain();
  queueEvent(event(EV_REPAINT));
  drain();
}

void Framework::closeImage() {
  if (!slot_.image()) return;
  if (running()) destroy();
  unloadNow();
}

void Framework::reset() {
  if (slot_.image()) unloadNow();
  routingFault_.reset();
  steps_ = {};
}

void Framework::unloadNow() {
  files_.abandonAll();
  if (editor_.isOpen()) editor_.close(editor_.handle());
  memory_.releaseAll();
  slot_.unload();  // the next load starts from the image's load-time state
  *s_ = State{};
}

std::optional<std::string> Framework::neverStarted() const {
  const StartSteps& s = steps_;
  if (s.image.empty() || s.started) return std::nullopt;
  std::string why;
  if (!slot_.image())
    why = "unloaded itself (LdrUnloadELF) before it started";
  else if (!s.registered)
    why = s.registerRefused ? "APP_Register was refused (the platform's note says why): nothing to run"
                            : "Lib returned without APP_Register: nothing to run";
  else if (!s.asked && s.startRefused)
    why = "asked to start by " + hex(s.refusedCode) +
          ", an event code it did not register with APP_Register (LdrStartApp refused it)";
  else if (!s.asked)
    why = "registered but never asked to start (LdrStartApp)";
  else
    why = "startApp returned without starting the program (APP_Start)";
  return s.image + ": " + why;
}

ProgramStatus Framework::status() const {
  if (!slot_.image()) return ProgramStatus::Unloaded;
  if (!s_->started) return ProgramStatus::Loaded;
  return s_->exited ? ProgramStatus::Exited : ProgramStatus::Running;
}

uint32_t Framework::currentState() const { return s_->state; }
Image* Framework::image() { return slot_.image(); }
Address Framework::recordAddress() const { return s_->record; }
Address Framework::eventStack() const { return s_->eventStack; }

std::optional<AppRecord> Framework::record() {
  if (!s_->record) return std::nullopt;
  Layout l = layout();
  return AppRecord{l.read32(s_->record + Layout::kRecordDialog),
                   l.read32(s_->record + Layout::kRecordUiContext),
                   l.read8(s_->record + Layout::kRecordTokenStatus)};
}

const std::vector<uint32_t>& Framework::registeredCodes() const {
  static const std::vector<uint32_t> none;
  return s_->reg ? s_->reg->codes : none;
}
const std::string& Framework::appName() const { return s_->appName; }
uint32_t Framework::stateCount() const { return s_->reg ? s_->reg->count : 0; }

StateEntry Framework::state(uint32_t index) {
  if (!s_->reg || index >= s_->reg->count) throw std::out_of_range("no state entry");
  return layout().stateEntry(s_->reg->table, index);
}

HandlerEntry Framework::handler(Address list, uint32_t index) {
  return layout().handlerEntry(list, index);
}

void Framework::queueEvent(const Event& event) {
  if (running()) s_->queue.push_back(event);
}

// The event in flight, also in the image's event record for AFW_GetEv.
void Framework::deliver(const Event& event) {
  s_->current = event;
  s_->consumed = false;
  Layout l = layout();
  l.write32(s_->event, event.code);
  l.write8(s_->event + Layout::kEventKey, event.key);
  l.writeAddress(s_->event + Layout::kEventText, event.text);
}

void Framework::drain() {
  for (uint32_t inARow = 1; running() && !s_->queue.empty() && s_->depth == 0; ++inARow) {
    if (inARow > kMaxEventsInARow) {
      const std::string name = image()->path().filename().string();
      unloadNow();
      throw ProgramFault(name + ": the program keeps adding events to itself: " +
                         std::to_string(kMaxEventsInARow) +
                         " in a row with no key, tick or other input between them");
    }
    deliver(s_->queue.front());
    s_->queue.pop_front();
    // A program that names no dispatcher gets the platform's own.
    const Address dispatcher = s_->dispatcher ? s_->dispatcher : image()->find("APP_HandleEvent");
    topLevel({"event", CallName::Number::Hex, s_->current.code}, [&] {
      return image()->callHandler(dispatcher, s_->eventStack, s_->record);
    });
  }
}

size_t Framework::queued() const { return s_->queue.size(); }
void Framework::post(const Event& event) { queueEvent(event); }
void Framework::run() { drain(); }
void Framework::pressKey(uint8_t code) { sendEvent(keyEvent(code)); }
void Framework::sendEvent(uint32_t code) { sendEvent(event(code)); }

void Framework::sendEvent(const Event& event) {
  queueEvent(event);
  drain();
}

void Framework::advance(uint32_t ms) {
  uint64_t target = clock_.now() + ms;
  while (!s_->firing.empty() && std::get<0>(*s_->firing.begin()) <= target) {
    const auto [due, order, id] = *s_->firing.begin();
    s_->firing.erase(s_->firing.begin());
    State::Timer& timer = s_->timers.at(id);
    timer.due = due + timer.period;
    s_->firing.emplace(timer.due, order, id);
    clock_.setNow(due);
    queueEvent(event(EV_TIMER_EXPIRED));
    drain();
  }
  clock_.setNow(target);
}

void Framework::destroy() {
  if (!running() || !s_->exitFn) return;
  const Address exitFn = s_->exitFn;
  deliver(event(0));
  topLevel({"destroyApp"}, [&] { return image()->callHandler(exitFn, s_->eventStack, s_->record); });
}

std::optional<uint32_t> Framework::enterState(uint32_t state, uint32_t kind) {
  return callStateRoutine(state, kind, true);
}

std::optional<uint32_t> Framework::exitState(uint32_t state, uint32_t kind) {
  return callStateRoutine(state, kind, false);
}

std::optional<uint32_t> Framework::callStateRoutine(uint32_t state, uint32_t kind, bool enter) {
  const auto entry = findState(state);
  const Address routine = entry ? (enter ? entry->enter : entry->exit) : 0;
  if (!routine || !s_->record) return std::nullopt;
  uint32_t r = topLevel({enter ? "enter" : "exit", CallName::Number::Decimal, state}, [&] {
    return image()->callStateRoutine(routine, s_->eventStack, s_->record, kind);
  });
  drain();
  return r;
}

std::optional<uint64_t> Framework::nextTimerDue() const {
  if (s_->firing.empty()) return std::nullopt;
  return std::get<0>(*s_->firing.begin());
}

std::vector<uint32_t> Framework::timers() const {
  std::vector<std::pair<uint64_t, uint32_t>> started;  // in the order they started
  for (const auto& [id, t] : s_->timers) started.emplace_back(t.order, id);
  std::sort(started.begin(), started.end());
  std::vector<uint32_t> ids;
  for (const auto& [order, id] : started) ids.push_back(id);
  return ids;
}

std::optional<StateEntry> Framework::findState(uint32_t state) {
  if (!s_->reg || !s_->reg->table) return std::nullopt;
  Layout l = layout();
  for (uint32_t i = 0; i < s_->reg->count; ++i) {
    StateEntry entry = l.stateEntry(s_->reg->table, i);
    if (entry.state == state) return entry;
  }
  return std::nullopt;
}

// ---- The platform calls ----

uint32_t Framework::registerApp(std::span<const uint32_t> codes, Address table, uint32_t nStates,
                                Address start) {
  if (!slot_.image()) return 1;
  if (s_->reg) {
    log_.platform("APP_Register: the program is registered already");
    return 1;
  }
  if (!table || nStates == 0 || nStates > 256 || !start || (!codes.data() && !codes.empty()) ||
      codes.size() > 64) {
    log_.platform("APP_Register: no state table, no start routine or bad counts");
    steps_.registerRefused = true;
    return 1;
  }
  s_->reg = State::Registration{{codes.begin(), codes.end()}, table, nStates, start};
  steps_.registered = true;
  return 0;
}

bool Framework::routingStack(REG_ID_T id) {
  return !routingFault_.fails() && s_->reg && id == kRegId;
}

uint32_t Framework::requestStart(uint32_t evCode) {
  if (!s_->reg || std::find(s_->reg->codes.begin(), s_->reg->codes.end(), evCode) ==
                      s_->reg->codes.end()) {
    log_.platform("LdrStartApp: no program is registered for event code " + hex(evCode));
    steps_.startRefused = true;
    steps_.refusedCode = evCode;
    return 1;
  }
  if (s_->started) return 1;
  s_->startRequested = true;
  steps_.asked = true;
  return 0;
}

uint32_t Framework::requestUnload(Address imageStart) {
  if (!slot_.image() || imageStart != slot_.image()->entry()) {
    log_.platform("LdrUnloadELF: not the start of the loaded image");
    return 1;
  }
  // The call comes from inside the image: it is closed once the call in flight returns.
  s_->unloadPending = true;
  if (s_->depth == 0) unloadNow();
  return 0;
}

Address Framework::initAppData(Address dispatcher, uint32_t size, REG_ID_T id) {
  if (size != Layout::kRecordSize || !s_->reg || id != kRegId) {
    log_.platform("APP_InitAppData: size " + std::to_string(size) +
                  " or registration id is wrong");
    return 0;
  }
  if (!s_->record) {
    s_->record = allocateRecord(Layout::kRecordSize);
    layout().write32(s_->record + Layout::kRecordUiContext, kUiContext);
  }
  s_->dispatcher = dispatcher;
  return s_->record;
}

uint32_t Framework::start(Address app, uint32_t startState, Address table, Address exitFn,
                          std::string_view name) {
  if (!isRecord(app) || s_->started || !s_->reg) return 1;
  if (table && table != s_->reg->table) {
    log_.platform("APP_Start: not the registered state table");
    return 1;
  }
  const auto entry = findState(startState);
  if (!entry) {
    log_.platform("APP_Start: no state " + std::to_string(startState));
    return 1;
  }
  s_->appName = name.substr(0, 13);
  s_->exitFn = exitFn;
  s_->started = true;
  steps_.started = true;
  s_->state = startState;
  if (entry->enter) stateRoutineBack(entry->enter, app, ENTER_STATE_ENTER);
  return 0;
}

// Routes the event in flight to the current state's handlers, then to the any-state handlers,
// until one consumes it. A handler that changes the state ends the walk of the old state's
// list; a program that exits gets no more calls.
uint32_t Framework::dispatch(Address app) {
  if (!running() || !isRecord(app)) return 1;
  const uint32_t code = s_->current.code;
  auto walk = [&](uint32_t state) {
    const auto entry = findState(state);
    if (!entry || !entry->handlers) return;
    for (uint32_t i = 0; i < kMaxHandlers; ++i) {
      const HandlerEntry h = handler(entry->handlers, i);
      if (h.code == EV_CODE_END) return;
      if (uint32_t(h.code) != code || !h.handler) continue;
      handlerBack(h.handler, app);
      if (s_->consumed || !running() || s_->state != state) return;
    }
    log_.platform("the handler list of state " + std::to_string(state) + " has no end");
  };
  const uint32_t state = s_->state;
  walk(state);
  if (state != STATE_ANY && !s_->consumed && running()) walk(STATE_ANY);
  return 0;
}

uint32_t Framework::changeState(uint32_t newState, Address app) {
  if (!running() || !isRecord(app)) return 1;
  const auto to = findState(newState);
  if (!to) {
    log_.platform("APP_UtilChangeState: no state " + std::to_string(newState));
    return 1;
  }
  const auto from = findState(s_->state);
  if (from && from->exit) stateRoutineBack(from->exit, app, EXIT_STATE_EXIT);
  s_->state = newState;
  if (to->enter) stateRoutineBack(to->enter, app, ENTER_STATE_ENTER);
  return 0;
}

uint32_t Framework::setTokenStatus(Address app, uint8_t status) {
  if (!isRecord(app)) return 1;
  layout().write8(app + Layout::kRecordTokenStatus, status);
  return 0;
}

uint32_t Framework::exitApp(Address app) {
  if (!isRecord(app) || !s_->started) return 1;
  s_->exited = true;
  s_->timers.clear();
  s_->firing.clear();
  s_->queue.clear();
  s_->added.clear();
  return 0;
}

const Event& Framework::current() const { return s_->current; }
Address Framework::currentEvent() const { return s_->event; }
void Framework::consume() { s_->consumed = true; }

uint32_t Framework::addEvent(uint32_t code) {
  if (!running()) return 1;
  if (s_->queue.size() + s_->added.size() >= kQueueSize) {
    if (!std::exchange(s_->queueFullNoted, true))
      log_.platform("the event queue is full (" + std::to_string(kQueueSize) +
                    " events): events the program adds now are refused");
    return 1;
  }
  s_->added.push_back(event(code));
  return 0;
}

void Framework::answer(std::u16string_view text) {
  auto request = std::find_if(s_->added.begin(), s_->added.end(),
                              [](const Event& e) { return e.code == EV_REQUEST_DATA; });
  if (request == s_->added.end()) {
    if (s_->current.code != EV_REQUEST_DATA || addEvent(EV_DATA) != 0) return;
    request = s_->added.end() - 1;
  }
  if (s_->answer) slot_.release(s_->answer);
  s_->answer = allocateRecord(uint32_t(2 * (text.size() + 1)));
  layout().writeText16(s_->answer, text);
  *request = Event{EV_DATA, 0, s_->answer};
}

uint32_t Framework::startTimer(uint32_t periodMs, uint32_t id, Address app) {
  if (!running() || !isRecord(app) || periodMs == 0) return 1;
  if (auto old = s_->timers.find(id); old != s_->timers.end()) {
    s_->firing.erase({old->second.due, old->second.order, id});
    s_->timers.erase(old);
  } else if (s_->timers.size() == kMaxTimers) {
    if (!std::exchange(s_->timersFullNoted, true))
      log_.platform("APP_UtilStartCyclicalTimer: no room for another timer (a program runs at most " +
                    std::to_string(kMaxTimers) + " at once)");
    return 1;
  }
  const State::Timer timer{periodMs, clock_.now() + periodMs, s_->timerOrder++};
  s_->timers.emplace(id, timer);
  s_->firing.emplace(timer.due, timer.order, id);
  return 0;
}

uint32_t Framework::stopTimers(Address app) {
  if (!isRecord(app)) return 1;
  s_->timers.clear();
  s_->firing.clear();
  return 0;
}

bool Framework::isRecord(Address app) const { return app && app == s_->record; }
bool Framework::isEventStack(Address st) const { return st && st == s_->eventStack; }

}  // namespace phone
