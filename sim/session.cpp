/*
 * Implements the session: KeyRepeat turns a held key into timed repeat presses, and Session owns a
 * Harness that is rebuilt at each switch-on. Session keeps in load_ how to load the image again,
 * and runs every call into the program through guarded(), so that a ProgramFault ends the run and
 * is kept in fault_. Front-ends feed keys and frame times. tick() turns front-end time into
 * platform clock moves and due repeats, and nextDue() says when to call it next. A listener hears
 * each key and each editor answer before the program does.
 */
#include "session.h"

#include "display.h"
#include "editor.h"
#include "framework.h"
#include "image/image.h"
#include "input.h"
#include "list_notes.h"
#include "log.h"
#include "memory.h"
#include "platform.h"
#include "trace.h"

namespace phone::sim {

// A key that does not repeat leaves held_ and next_ untouched, so an earlier held key keeps
// repeating. With delay 500, a repeating key down at 1000 is first due at 1500.
void KeyRepeat::down(uint8_t code, bool repeats, uint64_t nowMs) {
  if (!repeats) return;
  held_ = code;
  next_ = nowMs + timing_.delayMs;
}

// Releasing any key other than the held one changes nothing.
void KeyRepeat::up(uint8_t code) {
  if (code == held_) held_ = 0;
}

// next_ is set from nowMs, not from the old next_. A frame at 2100 with next_ at 1500 gives one
// press, and the next is due at 2250 (period 150), with no catch-up burst.
std::optional<uint8_t> KeyRepeat::due(uint64_t nowMs) {
  if (!held_ || nowMs < next_) return std::nullopt;
  next_ = nowMs + timing_.periodMs;
  return held_;
}

std::optional<uint64_t> KeyRepeat::next() const {
  if (!held_) return std::nullopt;
  return next_;
}

Session::Session(Platform& platform, Setup setup)
    : platform_(platform), setup_(std::move(setup)), view_(setup_.font), repeat_(setup_.repeat) {
  // harness_ is optional so that switchOn() can destroy it and build a fresh one on the same
  // platform.
  harness_.emplace(platform_, setup_.phone);
}

Session::~Session() {
  // Detaches the stream set by traceTo(), so the platform keeps no pointer to it past the session.
  if (traceOut_) platform_.trace().stream(nullptr);
}

// Only ProgramFault is caught; any other exception passes to the caller. A non-void action returns
// a value-initialized result after a fault, so confirm() then gives false.
template <class F>
auto Session::guarded(F&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const ProgramFault& e) {
    // The framework has unloaded the program already.
    repeat_.stop();
    fault_ = e.what();
    if (setup_.onFault) setup_.onFault(*fault_);
    if constexpr (!std::is_void_v<decltype(action())>) return {};
  }
}

void Session::load(const std::filesystem::path& image, const std::filesystem::path& dir) {
  dir_ = dir;
  // Image and dir are captured by value so that restart() can replay the load. With a tool
  // attached, the image is opened first so the tool sees it before the program runs.
  load_ = [this, image, dir] {
    if (!attach_) return harness_->load(image, dir);
    std::unique_ptr<Image> opened = platform().framework().open(image);
    attach_(*opened);
    harness_->load(std::move(opened), dir);
  };
  noteListFile();
  loadAndStart();
}

void Session::load(const ImageOpener& open, const std::filesystem::path& dir) {
  dir_ = dir;
  load_ = [this, open, dir] {
    std::unique_ptr<Image> opened = open();
    if (attach_) attach_(*opened);
    harness_->load(std::move(opened), dir);
  };
  noteListFile();
  loadAndStart();
}

void Session::loadAndStart() {
  // Cleared before loading, so a fault of the earlier run is not reported for this one.
  fault_.reset();
  neverStarted_ = false;
  guarded([this] {
    load_();
    Framework& framework = platform().framework();
    // A program that never started is thrown as a ProgramFault inside guarded(). It then takes the
    // fault path: repeats stop, fault_ is set and onFault is told.
    if (const auto line = framework.neverStarted()) {
      framework.reset();  // nothing runs: the program is gone as after a fault
      neverStarted_ = true;
      throw ProgramFault(*line);
    }
  });
}

// A list file written on another system is said once, before the program starts; a restart
// does not say it again.
void Session::noteListFile() {
  for (const std::string& note : listFileNotes(dir_)) platform().log().platform(note);
}

// The phone switched off (every file of the run let go) and on again as set up.
void Session::switchOn() {
  repeat_.stop();
  lastFrame_.reset();
  fault_.reset();
  neverStarted_ = false;
  // The old harness is destroyed before the new one is built on the same platform.
  harness_.reset();
  harness_.emplace(platform_, setup_.phone);
  // Reapplies the stream kept from before, so tracing goes on across a restart.
  traceTo(traceOut_);
}

void Session::restart() {
  switchOn();
  // Before any load there is nothing to replay, and only the switch-on happens.
  if (load_) loadAndStart();
}

void Session::switchTo(const std::filesystem::path& image) {
  // Saved before load() overwrites load_, so that a failed switch can restore and restart the
  // program that ran before the exception is rethrown.
  const std::function<void()> previous = load_;
  switchOn();
  try {
    load(image, dir_);
  } catch (const std::exception&) {
    load_ = previous;
    restart();
    throw;
  }
}

bool Session::running() const { return harness_->running(); }

std::filesystem::path Session::programPath(const std::filesystem::path& image,
                                           const std::filesystem::path& dir) {
  return Harness::programPath(image, dir);
}

void Session::received(Received::Kind kind, uint8_t code) {
  if (!listener_) return;
  // Only Confirm and Back carry the editor's text; a Key leaves it empty.
  Received r{kind, code, {}, now()};
  if (kind != Received::Kind::Key) r.text = platform().editor().text();
  listener_(r);
}

void Session::press(uint8_t code) {
  // The listener and the press count come before the harness call, so a press that faults is still
  // recorded and counted.
  received(Received::Kind::Key, code);
  ++presses_;
  guarded([&] { harness_->press(code); });
}

void Session::keyDown(uint8_t code, uint64_t nowMs) {
  const KeyRow* key = phoneKeyOfCode(code);
  // A code with no phone key row never repeats. The repeat state is kept even while no program
  // runs, though nothing is pressed then.
  repeat_.down(code, key && key->repeats, nowMs);
  if (running()) press(code);
}

void Session::keyUp(uint8_t code) { repeat_.up(code); }

void Session::send(uint32_t event) {
  guarded([&] { harness_->send(event); });
}

bool Session::editorOpen() const { return platform().editor().isOpen(); }

EditorState Session::editor() const {
  const Editor& e = platform().editor();
  return {e.text(), e.cursor(), e.maxChars()};
}

bool Session::type(std::u16string_view text) { return platform().editor().type(text); }
bool Session::insert(std::u16string_view text) { return platform().editor().insert(text); }
bool Session::moveCursor(size_t position) { return platform().editor().moveCursor(position); }
// Confirming or leaving the editor answers the program: it runs.
bool Session::confirm() {
  // With no editor open, no listener is told.
  if (platform().editor().isOpen()) received(Received::Kind::Confirm);
  return guarded([&] { return platform().editor().ok(); });
}
bool Session::leave() {
  if (platform().editor().isOpen()) received(Received::Kind::Back);
  return guarded([&] { return platform().editor().back(); });
}

bool Session::edit(EditAction action) {
  Editor& e = platform().editor();
  switch (action) {
    case EditAction::Backspace: return e.backspace();
    case EditAction::Delete: return e.del();
    case EditAction::Left: return e.left();
    case EditAction::Right: return e.right();
    case EditAction::Home: return e.home();
    case EditAction::End: return e.end();
    case EditAction::Confirm: return confirm();
    case EditAction::Back: return leave();
    // Pasting is done through insert(), so Paste and None return false here.
    case EditAction::None: case EditAction::Paste: break;  // pasting is the front-end's insert()
  }
  return false;
}

void Session::advance(uint32_t ms) {
  guarded([&] { harness_->advance(ms); });
}

uint64_t Session::now() const { return platform().clock().now(); }

std::optional<uint64_t> Session::nextTick() const {
  return platform().framework().nextTimerDue();
}

void Session::tick(uint64_t nowMs) {
  // Time moves only forward, on a real clock, while running and not paused. For example,
  // lastFrame_ 1000 and nowMs 1016 advance 16 ms. lastFrame_ still follows frames while paused, so
  // resuming makes no jump.
  if (lastFrame_ && nowMs > *lastFrame_ && running() && !paused_ &&
      platform().clock().mode() == Clock::Mode::Real)
    advance(uint32_t(nowMs - *lastFrame_));
  // A frame whose time goes backwards keeps the older lastFrame_.
  if (!lastFrame_ || nowMs > *lastFrame_) lastFrame_ = nowMs;
  // The character editor has the keys while it is open: nothing held repeats.
  if (editorOpen()) repeat_.stop();
  else if (const auto code = repeat_.due(nowMs); code && running()) press(*code);
}

std::optional<uint64_t> Session::nextDue() const {
  std::optional<uint64_t> due;
  auto until = [&](std::optional<uint64_t> at) {
    if (at && (!due || *at < *due)) due = at;
  };
  // Without a running program nothing is due, not even a held key's repeat.
  if (!running()) return due;
  if (const auto tick = nextTick(); tick && lastFrame_ && !paused_ &&
      platform().clock().mode() == Clock::Mode::Real) {
    const uint64_t clockNow = now();
    // Maps the platform tick time onto front-end time. With lastFrame_ 5000, clock 200 and the
    // tick at 250, the result is 5050; an overdue tick maps to lastFrame_.
    until(*lastFrame_ + (*tick > clockNow ? *tick - clockNow : 0));
  }
  if (!editorOpen()) until(repeat_.next());
  return due;
}

const Picture& Session::screen(bool cursorShown) { return view_.compose(platform(), cursorShown); }

bool Session::backlight() const { return platform().display().backlight(); }

void Session::writeScreen(const std::filesystem::path& path, int scale) {
  view_.writePng(path, platform(), scale);
}

const Unifont& Session::font() { return view_.font(); }

const std::vector<std::string>& Session::debugLines() const { return platform().log().lines(); }

const Trace& Session::trace() const { return platform().trace(); }

void Session::traceTo(std::ostream* out) {
  traceOut_ = out;
  if (!out) return platform().trace().stream(nullptr);
  const Clock& clock = platform().clock();
  // The stamp reads the platform's clock through a reference at each trace line.
  platform().trace().stream(out, [&clock] { return clock.now(); });
}

const std::vector<std::string>& Session::end() {
  repeat_.stop();
  guarded([&] { harness_->end(); });
  // The memory violations are returned even when the exit routine faulted.
  return platform().memory().violations();
}

Image* Session::image() const { return platform().framework().image(); }

void Session::inspect(std::function<void(Image&)> attach) { attach_ = std::move(attach); }

void Session::onStopped(std::function<bool()> handler) { whileStopped_ = std::move(handler); }

// Without a handler the run goes on.
bool Session::whileStopped() { return !whileStopped_ || whileStopped_(); }

}  // namespace phone::sim
