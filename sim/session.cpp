#include "session.h"

#include "display.h"
#include "editor.h"
#include "framework.h"
#include "input.h"
#include "log.h"
#include "platform.h"
#include "trace.h"

namespace phone::sim {

void KeyRepeat::down(uint8_t code, bool repeats, uint64_t nowMs) {
  if (!repeats) return;
  held_ = code;
  next_ = nowMs + timing_.delayMs;
}

void KeyRepeat::up(uint8_t code) {
  if (code == held_) held_ = 0;
}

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
  harness_.emplace(platform_, setup_.phone);
}

Session::~Session() {
  if (traceOut_) platform_.trace().stream(nullptr);
}

void Session::load(const std::filesystem::path& image, const std::filesystem::path& dir) {
  dir_ = dir;
  load_ = [this, image, dir] { harness_->load(image, dir); };
  load_();
}

void Session::load(const ImageOpener& open, const std::filesystem::path& dir) {
  dir_ = dir;
  load_ = [this, open, dir] { harness_->load(open(), dir); };
  load_();
}

// The phone switched off (every file of the run let go) and on again as set up.
void Session::switchOn() {
  repeat_.stop();
  lastFrame_.reset();
  harness_.reset();
  harness_.emplace(platform_, setup_.phone);
  traceTo(traceOut_);
}

void Session::restart() {
  switchOn();
  if (load_) load_();
}

void Session::switchTo(const std::filesystem::path& image) {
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

void Session::press(uint8_t code) { harness_->press(code); }

void Session::keyDown(uint8_t code, uint64_t nowMs) {
  const KeyRow* key = phoneKeyOfCode(code);
  repeat_.down(code, key && key->repeats, nowMs);
  if (running()) press(code);
}

void Session::keyUp(uint8_t code) { repeat_.up(code); }

void Session::send(uint32_t event) { harness_->send(event); }

bool Session::editorOpen() const { return platform().editor().isOpen(); }

EditorState Session::editor() const {
  const Editor& e = platform().editor();
  return {e.text(), e.cursor(), e.maxChars()};
}

bool Session::type(std::u16string_view text) { return platform().editor().type(text); }
bool Session::insert(std::u16string_view text) { return platform().editor().insert(text); }
bool Session::moveCursor(size_t position) { return platform().editor().moveCursor(position); }
bool Session::confirm() { return platform().editor().ok(); }
bool Session::leave() { return platform().editor().back(); }

bool Session::edit(EditAction action) {
  Editor& e = platform().editor();
  switch (action) {
    case EditAction::Backspace: return e.backspace();
    case EditAction::Delete: return e.del();
    case EditAction::Left: return e.left();
    case EditAction::Right: return e.right();
    case EditAction::Home: return e.home();
    case EditAction::End: return e.end();
    case EditAction::Confirm: return e.ok();
    case EditAction::Back: return e.back();
    case EditAction::None: case EditAction::Paste: break;  // pasting is the front-end's insert()
  }
  return false;
}

void Session::advance(uint32_t ms) { harness_->advance(ms); }

uint64_t Session::now() const { return platform().clock().now(); }

std::optional<uint64_t> Session::nextTick() const {
  return platform().framework().nextTimerDue();
}

void Session::tick(uint64_t nowMs) {
  if (lastFrame_ && nowMs > *lastFrame_ && running() &&
      platform().clock().mode() == Clock::Mode::Real)
    advance(uint32_t(nowMs - *lastFrame_));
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
  if (!running()) return due;
  if (const auto tick = nextTick(); tick && lastFrame_ &&
      platform().clock().mode() == Clock::Mode::Real) {
    const uint64_t clockNow = now();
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
  platform().trace().stream(out, [&clock] { return clock.now(); });
}

const std::vector<std::string>& Session::end() {
  repeat_.stop();
  return harness_->end();
}

Image* Session::image() const { return platform().framework().image(); }

}  // namespace phone::sim
