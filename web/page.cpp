// The page's phone: the calls that page.js makes into the module. One program runs in real
// time; the page hands in the phone's keys (found in the key table, which it reads from here),
// the time of each frame and the text field's edits, and draws the frame this gives back. The
// list file lives in the module's memory file system under kDir; the page keeps it in the
// browser's storage, and asks for a repaint when another tab changed it. The debug lines go to
// the page's log (not to the console).
#include <emscripten/emscripten.h>
#include <phone/app.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor_view.h"
#include "input.h"
#include "panel.h"
#include "platform.h"
#include "program.h"
#include "session.h"

using namespace phone;
using namespace phone::sim;

namespace {

constexpr const char* kDir = "/phone";       // the program file's directory
constexpr const char* kFont = "/unifont.hex";  // the editor's glyphs, written by the page

class PagePhone {
 public:
  PagePhone(const std::string& language, TimeOfDay timeOfDay, bool realTime, double nowMs)
      : session_(phone::platform(),
                 {.phone = {.language = language,
                            .timeOfDay = timeOfDay,
                            .clock = realTime ? Clock::Mode::Real : Clock::Mode::Virtual,
                            .echo = false},
                  .font = kFont}) {
    session_.load(web::linkedProgram, kDir);
    session_.tick(static_cast<uint64_t>(nowMs));
  }

  Session& session() { return session_; }

  // A phone key went down: whether the phone took it (not once the program has ended).
  bool keyDown(uint8_t code, double nowMs) {
    tick(nowMs);
    const KeyRow* key = phoneKeyOfCode(code);
    const auto pressed = key ? panel_.press(*key) : std::nullopt;
    if (pressed && session_.running()) session_.keyDown(*pressed, static_cast<uint64_t>(nowMs));
    return pressed.has_value();
  }

  // The clock runs in real time (or stands still, as in headless runs); a held key repeats
  // while the editor does not have the keys.
  void tick(double nowMs) { session_.tick(static_cast<uint64_t>(nowMs)); }

  // What the screen shows, dimmed while the backlight is off or once the program has ended
  // (the page says what then), as RGBA for the canvas.
  const uint8_t* frame(bool cursorShown) {
    panel_.setEnded(!session_.running());
    const Picture& shown = panel_.shown(session_.screen(cursorShown), session_.backlight());
    for (int y = 0; y < Picture::kHeight; ++y)
      for (int x = 0; x < Picture::kWidth; ++x) {
        const Rgb c = shown.pixel(x, y);
        uint8_t* out = &rgba_[(y * Picture::kWidth + x) * 4];
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
      }
    return rgba_;
  }

 private:
  Session session_;
  Panel panel_;
  uint8_t rgba_[Picture::kWidth * Picture::kHeight * 4] = {};
};

std::unique_ptr<PagePhone> phone_;
std::string error_;
std::string keyTable_;  // the key table as JSON, made once
std::u16string shown_;  // the editor's text as shown
std::string debug_;     // debug lines handed to the page

Session& session() { return phone_->session(); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* phone_program() { return web::programName(); }

// Starts the program: lang "en" or "ru", the time of day at start, whether the phone's clock
// runs in real time, the page's clock in ms. False with phone_error() telling why.
EMSCRIPTEN_KEEPALIVE int phone_start(const char* lang, int hour, int minute, int second,
                                     int realTime, double nowMs) {
  try {
    phone_.reset();
    phone_ = std::make_unique<PagePhone>(
        std::string(lang) == "ru" ? "#ru" : "en",
        TimeOfDay{uint8_t(hour), uint8_t(minute), uint8_t(second)}, realTime != 0, nowMs);
    return 1;
  } catch (const std::exception& e) {
    error_ = e.what();
    return 0;
  }
}

// The list editor's repaint event: its list file changed under it (another tab wrote it).
EMSCRIPTEN_KEEPALIVE void phone_repaint() {
  if (phone_ && session().running()) session().send(EV_REPAINT);
}

// The programs' debug lines and the platform's notes: how many there are, and those from
// `from` on, one a line.
EMSCRIPTEN_KEEPALIVE int phone_debug_count() {
  return phone_ ? int(session().debugLines().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* phone_debug_lines(int from) {
  debug_.clear();
  if (!phone_) return debug_.c_str();
  const auto& lines = session().debugLines();
  for (size_t i = size_t(std::max(from, 0)); i < lines.size(); ++i)
    debug_ += lines[i] + "\n";
  return debug_.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* phone_error() { return error_.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* phone_dir() { return kDir; }
EMSCRIPTEN_KEEPALIVE const char* phone_font() { return kFont; }
EMSCRIPTEN_KEEPALIVE int phone_running() { return phone_ && session().running(); }

// The key table as JSON (see keyTableJson): the page finds keys by the browser's key codes.
EMSCRIPTEN_KEEPALIVE const char* phone_key_table() {
  if (keyTable_.empty()) keyTable_ = keyTableJson();
  return keyTable_.c_str();
}

// A phone key (its code) went down or up (the browser's own repeats are not passed on). Down
// answers whether the phone took the key.
EMSCRIPTEN_KEEPALIVE int phone_key_down(int code, double nowMs) {
  return phone_ && phone_->keyDown(uint8_t(code), nowMs);
}
EMSCRIPTEN_KEEPALIVE void phone_key_up(int code) {
  if (phone_) session().keyUp(uint8_t(code));
}
EMSCRIPTEN_KEEPALIVE void phone_tick(double nowMs) {
  if (phone_) phone_->tick(nowMs);
}
// The page's time of the next thing due (a timer tick, a held key's repeat), or -1 for none:
// the page sleeps until then, as the window does, instead of ticking every frame.
EMSCRIPTEN_KEEPALIVE double phone_next_due() {
  if (!phone_) return -1;
  const auto due = session().nextDue();
  return due ? double(*due) : -1;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* phone_frame(int cursorShown) {
  return phone_ ? phone_->frame(cursorShown) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int phone_backlight() { return phone_ && session().backlight(); }

// The character editor, edited through the page's text field. Texts are 16-bit units, as
// JavaScript's strings are. The field shows the characters as the screen does (a program's
// Windows-1251 units as their letters), and what is typed goes in as typed, as in the window.
EMSCRIPTEN_KEEPALIVE int phone_editor_open() { return phone_ && session().editorOpen(); }
EMSCRIPTEN_KEEPALIVE const char16_t* phone_editor_text() {
  shown_ = session().editor().text;
  for (char16_t& unit : shown_) unit = shownCharacter(unit);
  return shown_.c_str();
}
EMSCRIPTEN_KEEPALIVE int phone_editor_length() { return int(session().editor().text.size()); }
EMSCRIPTEN_KEEPALIVE int phone_editor_cursor() { return int(session().editor().cursor); }
EMSCRIPTEN_KEEPALIVE int phone_editor_max() { return int(session().editor().maxChars); }
// The field's text and cursor become the editor's (cut to its maximum; control characters,
// which the line cannot hold, dropped).
EMSCRIPTEN_KEEPALIVE void phone_editor_set(const char16_t* text, int length, int cursor) {
  if (!phone_editor_open()) return;
  std::u16string units(text, size_t(length));
  phone_editor_text();
  if (units == shown_) {  // only the cursor moved: the program's own units stay as they are
    session().moveCursor(size_t(std::clamp(cursor, 0, length)));
    return;
  }
  const auto control = [](char16_t u) { return u < 0x20 || u == 0x7F; };
  const size_t before = size_t(std::count_if(units.begin(), units.begin() + std::clamp(cursor, 0, length), control));
  std::erase_if(units, control);
  session().type(units);
  session().moveCursor(size_t(std::max(cursor, 0)) - before);
}
EMSCRIPTEN_KEEPALIVE int phone_editor_ok() { return phone_ && session().confirm(); }
EMSCRIPTEN_KEEPALIVE int phone_editor_back() { return phone_ && session().leave(); }

}  // extern "C"
