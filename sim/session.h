// The one interface between the host firmware and everything that drives it: the window, the
// headless runner, the web page and its node runner, the tests' session and the benchmarks.
// A session switches the phone on, loads a program, hands it keys, the character editor's
// input and time, and shows what its screen shows; at the end it closes the program and
// says what the program still held. Nothing that drives a program reaches past it into the
// framework, the editor or the clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "harness.h"
#include "input.h"
#include "picture.h"
#include "screen_view.h"
#include "unifont.h"

namespace phone {
class Image;
class Platform;
class Trace;
}  // namespace phone

namespace phone::sim {

// When a held key repeats: first after `delayMs`, then every `periodMs`.
struct RepeatTiming {
  uint64_t delayMs = 500;
  uint64_t periodMs = 150;
};

// The held key of a real-time front-end: the last repeating key that went down and not up.
// Times are the front-end's own clock in ms (the window's ticks, the page's frame time).
class KeyRepeat {
 public:
  explicit KeyRepeat(RepeatTiming timing = {}) : timing_(timing) {}

  // A key went down at `nowMs` (a host's own auto-repeat is no new press). A repeating key
  // becomes the held key; any other leaves the held key repeating.
  void down(uint8_t code, bool repeats, uint64_t nowMs);
  // A key went up: if it was the held key, the repeat stops.
  void up(uint8_t code);
  void stop() { held_ = 0; }

  // The held key's code when its repeat is due at `nowMs`. At most one a call, the next a
  // period later: a late frame sends one repeat, not a burst.
  std::optional<uint8_t> due(uint64_t nowMs);
  // When the next repeat is due, or nothing while no key is held.
  std::optional<uint64_t> next() const;

 private:
  RepeatTiming timing_;
  uint8_t held_ = 0;  // 0: none
  uint64_t next_ = 0;
};

// What the character editor holds, for a front-end that edits it (the page's text field).
struct EditorState {
  std::u16string text;   // 16-bit units as the program gave or the user typed them
  size_t cursor = 0;     // units before the cursor
  uint32_t maxChars = 0;
};

class Session {
 public:
  struct Setup {
    Harness::Setup phone;  // language, time of day, clock, trace, echo, durability
    std::filesystem::path font = Unifont::kDefaultPath;  // the character editor's glyphs
    RepeatTiming repeat{};
    // Told the line of a fault that ends the program, as it happens (the window's command
    // writes it on standard error); fault() keeps it.
    std::function<void(const std::string& line)> onFault;
  };

  // Switches the phone on (every earlier program is gone) and sets it up.
  Session(Platform& platform, Setup setup);
  // Switches the phone off: a program still loaded is unloaded without being called (call
  // end() first to close it as the phone would).
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- the program ----
  // A fault of the program (ProgramFault: a CPU fault, a call that does not return, calls
  // nested too deep, events that never stop) ends its run wherever it happens, start-up
  // included: the program is gone as if the phone had stopped it, running() is false and
  // fault() says why, until restart() or the next load.
  //
  // Loads the image and starts the program, with its program file in `dir`. Throws
  // std::runtime_error with the cause when the image cannot be loaded. A list file in `dir`
  // written on another system (LF line ends, UTF-8) is said first, as a platform line.
  void load(const std::filesystem::path& image, const std::filesystem::path& dir);
  // The same for an image opened by `open` (a linked image); its path names the program file.
  using ImageOpener = std::function<std::unique_ptr<Image>()>;
  void load(const ImageOpener& open, const std::filesystem::path& dir);
  // Switches the phone on again as set up and loads the last image afresh (its program starts
  // with the state it has at load). Throws std::runtime_error with the cause.
  void restart();
  // Switches the phone on again as set up and loads another image with its program file in
  // the same folder (a file dropped on the window). Throws std::runtime_error with the cause;
  // the program that ran before is then started again.
  void switchTo(const std::filesystem::path& image);
  bool running() const;
  // The line of the fault that ended the program's run, if one did. A program that never
  // started (registered nothing, never asked to start, or whose start routine did not start
  // it) ends its run the same way, with the line naming what it did not do; neverStarted()
  // then says so.
  const std::optional<std::string>& fault() const { return fault_; }
  bool neverStarted() const { return neverStarted_; }
  // The folder of the program file, where the program keeps its other files.
  const std::filesystem::path& folder() const { return dir_; }
  // The path the program gets for its own file: "<dir>/<image name>.elf".
  static std::filesystem::path programPath(const std::filesystem::path& image,
                                           const std::filesystem::path& dir);

  // ---- keys and events ----
  void press(uint8_t code);  // one press (KEY_ names of <phone/keys.h>)
  // A real-time front-end's key went down or up at its time `nowMs`: a joystick key held
  // down repeats as the phone's does (see tick()).
  void keyDown(uint8_t code, uint64_t nowMs);
  void keyUp(uint8_t code);
  void send(uint32_t event);  // EV_ names of <phone/app.h>

  // ---- the character editor ----
  bool editorOpen() const;
  EditorState editor() const;
  // Each returns false when no editor is open (a script's note says so).
  bool type(std::u16string_view text);    // replaces the whole text (cut to the maximum)
  bool insert(std::u16string_view text);  // at the cursor, as much as fits
  bool moveCursor(size_t position);
  bool edit(EditAction action);           // an editing key; Confirm and Back answer the program
  bool confirm();                         // 0x2020 to the program
  bool leave();                           // 0x2008 to the program

  // ---- time ----
  // Moves the platform clock on; each timer tick on the way is dispatched at its own time.
  void advance(uint32_t ms);
  uint64_t now() const;  // platform time, ms since switch-on
  // The platform time of the next timer tick, or nothing while no timer runs.
  std::optional<uint64_t> nextTick() const;
  // A real-time front-end's frame at its time `nowMs`: a real clock moves on by the time since
  // the last frame, and a held key's repeat that is due is pressed.
  void tick(uint64_t nowMs);
  // The front-end's time of the next thing due (a timer tick, a key repeat), or nothing.
  std::optional<uint64_t> nextDue() const;
  // A real-time front-end's pause: while paused, frames (tick()) move no time, so the phone's
  // clock and timers stand still; keys, repeats and the character editor still reach the
  // program. Resuming goes on from the time paused, without a jump. A restart keeps it.
  void pause(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // ---- what the phone shows ----
  // The screen: the display's frame, or the character editor over it. `cursorShown` draws the
  // editor's cursor (real-time front-ends blink it). Valid until the next call or drawing.
  const Picture& screen(bool cursorShown = true);
  bool backlight() const;
  // Writes the screen as a PNG, each pixel `scale` x `scale`. Throws std::runtime_error naming
  // the path and the cause.
  void writeScreen(const std::filesystem::path& path, int scale = 1);
  const Unifont& font();

  // ---- what the program receives, for a front-end that records it ----
  // A key press (a held key's repeats, a script's keys included), or the character editor's
  // answer with the text it answers with, at the platform time `at`.
  struct Received {
    enum class Kind { Key, Confirm, Back };
    Kind kind;
    uint8_t code = 0;     // Key
    std::u16string text;  // Confirm and Back: the editor's text
    uint64_t at = 0;
  };
  // `listener` hears each, before the program does (none: nothing is told).
  void onReceived(std::function<void(const Received&)> listener) { listener_ = std::move(listener); }

  // ---- notes of the run ----
  const std::vector<std::string>& debugLines() const;  // PFprintf and platform notes
  const Trace& trace() const;
  // Every platform call written to `out` as it happens (null stops); `out` outlives the setting.
  void traceTo(std::ostream* out);
  // Closes the program as the phone would (its exit routine runs). Returns the memory blocks
  // a routine of the program took and still held when it returned, one line each.
  const std::vector<std::string>& end();

  // ---- for tools that look inside (tests, the benchmarks' symbols) ----
  Platform& platform() const { return platform_; }
  Image* image() const;

  // ---- for tools that watch the program from inside (the debugger, the profiler) ----
  // `attach` gets each image the session loads (a restart's and a switch's too) before the
  // program's first instruction. It may throw std::runtime_error: the load fails with it.
  void inspect(std::function<void(Image&)> attach);
  // While a tool holds the program still inside a call (a debugger at a breakpoint), it calls
  // whileStopped() every few tens of milliseconds: the front-end's handler keeps the front-end
  // alive (the window redraws and takes its close) without driving the program, and says
  // whether the run goes on. Without a handler the run goes on.
  void onStopped(std::function<bool()> handler);
  bool whileStopped();
  // A tool asks for the run to end (the debugger left): once the call in progress returns, the
  // front-end ends the run as when its script ends.
  void requestEnd() { endRequested_ = true; }
  bool endRequested() const { return endRequested_; }
  // Keys pressed since the session began (held keys' repeats included).
  uint64_t presses() const { return presses_; }

 private:
  void switchOn();
  // Loads through load_; a program that never started is then unloaded and its line kept as a
  // fault's.
  void loadAndStart();
  void noteListFile();
  // Runs an action on the program; a fault of the program ends the run (see fault()).
  template <class F>
  auto guarded(F&& action) -> decltype(action());

  Platform& platform_;
  Setup setup_;
  std::optional<Harness> harness_;
  std::optional<std::string> fault_;
  bool neverStarted_ = false;
  std::function<void()> load_;  // loads the image again, for restart()
  std::filesystem::path dir_;    // the program file's folder
  std::ostream* traceOut_ = nullptr;
  ScreenView view_;
  KeyRepeat repeat_;
  std::optional<uint64_t> lastFrame_;  // the front-end's time of the last tick()
  std::function<void(Image&)> attach_;
  std::function<bool()> whileStopped_;
  bool endRequested_ = false;
  uint64_t presses_ = 0;
  bool paused_ = false;
  std::function<void(const Received&)> listener_;
  // Tells the listener what the program is about to receive.
  void received(Received::Kind kind, uint8_t code = 0);
};

}  // namespace phone::sim
