// The window front-end: the display at a whole-pixel zoom with the key legend beside it, the
// phone's keys on the keyboard, the clock in real time. Between events, timer ticks, key
// repeats and the cursor's blink the window sleeps.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <phone/keys.h>

#include "display.h"
#include "input.h"
#include "panel.h"
#include "recording.h"
#include "run.h"
#include "script_recorder.h"
#include "session.h"

namespace phone::sim {

namespace {

constexpr int W = Display::kWidth, H = Display::kHeight;
constexpr int kMaxScale = 64;
// The character editor's cursor: on, then off, this long each.
constexpr uint64_t kBlinkMs = 500;
// The longest sleep: nothing is due, but the window looks again now and then.
constexpr uint64_t kMaxSleepMs = 1000;
// Room the window manager's frame and the desktop's panels take from the usable screen.
constexpr int kFrameAllowance = 48;

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// SDL_Init and SDL_Quit for the life of the window.
struct SdlSession {
  bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  ~SdlSession() { SDL_Quit(); }
};

bool hiddenDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Whether the user named an SDL video driver (a hidden one included) themselves.
bool driverAsked() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

constexpr const char* kNoDisplay =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); run with "
    "--headless, or set SDL_VIDEODRIVER=offscreen to run the window unseen";

// The rows of the key table by the SDL keys that press them: by their meaning in the layout,
// or a letter by its place (windowKeyRow, sim/input.cpp).
struct SdlKeys {
  // The row of `kind` that the key with these modifiers presses, or nullptr.
  const KeyRow* find(KeyRow::Kind kind, const SDL_Keysym& key, Uint16 mod) const {
    return windowKeyRow(kind, SDL_GetKeyName(key.sym), SDL_GetScancodeName(key.scancode),
                        (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0);
  }
};

// A free name "phone-YYYYMMDD-HHMMSS[-N]EXT" in `dir`.
// The folder is made when missing; a folder that cannot be made shows as the write's failure.
std::filesystem::path freshName(const std::filesystem::path& dir, const char* extension) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::filesystem::path name = dir / (std::string("phone-") + stamp + extension);
  for (int n = 2; std::filesystem::exists(name); ++n)
    name = dir / (std::string("phone-") + stamp + "-" + std::to_string(n) + extension);
  return name;
}

// Typed or pasted text as the editor's one line takes it: line breaks and tabs become spaces,
// other control characters go.
std::optional<std::u16string> editorText(const char* utf8) {
  std::u16string text;
  try {
    text = utf16(utf8);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  std::replace_if(text.begin(), text.end(), [](char16_t u) { return u == '\n' || u == '\t'; }, u' ');
  std::erase_if(text, [](char16_t u) { return u < 0x20 || u == 0x7F; });
  return text;
}

class Window {
 public:
  Window(Session& session, const RunOptions& options)
      : session_(session),
        options_(options),
        settings_(options.settings.empty() ? WindowSettings{} : readWindowSettings(options.settings)),
        panel_(settings_.legend),
        imageName_(options.image.stem().string()),
        checks_(session, options.checks, report) {}

  int run() {
    if (!sdl_.ok)
      return fail(std::string("cannot open a window: ") + SDL_GetError() + "; run with --headless");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL falls back to a hidden driver by itself; only a user who asked for one gets it.
    if (hiddenDriver(driver) && !driverAsked()) return fail(kNoDisplay);

    // A zoom given on the command line wins over the one remembered.
    scale_ = options_.scaleGiven || !settings_.zoom ? options_.scale : *settings_.zoom;
    if (const int most = maxScale(); scale_ > most) {
      report("zoom " + std::to_string(scale_) + " does not fit the screen; zoom " +
             std::to_string(most));
      scale_ = most;
    }
    const auto [x, y] = settings_.position && onADisplay(*settings_.position)
                            ? *settings_.position
                            : std::pair<int, int>(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    window_.reset(
        SDL_CreateWindow("phone", x, y, width(scale_), H * scale_, SDL_WINDOW_RESIZABLE));
    if (!window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    // Without a screen (the hidden drivers) the software renderer does, and keeps the GL stack
    // out of the run.
    if (!hiddenDriver(driver)) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                     SDL_TEXTUREACCESS_STREAMING, W, H));
    legendTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                           SDL_TEXTUREACCESS_STREAMING, W, H));
    keypadTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                           SDL_TEXTUREACCESS_STREAMING, W, H));
    if (!texture_ || !legendTexture_ || !keypadTexture_)
      return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    upload(legendTexture_.get(), panel_.legend(session_.font()));
    upload(keypadTexture_.get(), panel_.keypad(session_.font()));
    resize();
    SDL_StartTextInput();
    if (options_.record) startRecording(*options_.record);
    // A debugger that holds the program still calls this now and then.
    session_.onStopped([this] { return whileStopped(); });
    const struct Unhook {
      Session& session;
      ~Unhook() { session.onStopped(nullptr); }
    } unhook{session_};

    ScriptRunner runner(
        session_, [&](uint32_t ms) { waitUntil_ = SDL_GetTicks64() + ms; }, report);
    runner.checkWith(&checks_);
    session_.tick(SDL_GetTicks64());
    int status = kExitOk;

    while (!quit_ && !session_.endRequested()) {
      bool changed = false;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, int(sleepMs()))) {
        changed = true;
        handle(event);
        while (!quit_ && SDL_PollEvent(&event)) handle(event);
      }
      if (quit_) break;
      // The clock runs in real time; a held key repeats.
      const uint64_t now = SDL_GetTicks64();
      session_.tick(now);

      // One script command a wake-up, so that each step is seen.
      if (next_ < options_.commands.size() && now >= waitUntil_ && session_.running()) {
        const Command& command = options_.commands[next_++];
        try {
          runner.run(command);
        } catch (const std::exception& e) {
          status = fail(command.source + ", line " + std::to_string(command.line) + ": " + e.what());
          break;
        }
        changed = true;
        // A step that could not act stops the script; the window stays for the user.
        if (runner.stopped()) {
          next_ = options_.commands.size();
          note("the script stopped at line " + std::to_string(command.line) +
               " (see standard error)");
        }
        // A script that ends the program ends the run, as headless: it is automation.
        else if (!session_.running()) {
          try {
            endScript(options_.commands, next_, checks_);
          } catch (const std::exception& e) {
            status = fail(e.what());
          }
          break;
        }
      }
      if (!session_.running() && !panel_.ended()) ended();
      present(changed);
    }

    present(true);
    remember();
    if (status == kExitOk && options_.screenshot &&
        !writeScreenshot(*options_.screenshot, session_))
      status = kExitFailure;
    stopRecording();
    // Closing the window closes the program as the phone would.
    if (session_.running()) session_.end();
    return status == kExitOk && checks_.failed() > 0 ? kExitChecks : status;
  }

 private:
  static int fail(const std::string& message) {
    report(message);
    return kExitFailure;
  }

  // How long the window may sleep: until the next timer tick, key repeat, cursor blink,
  // script step or note to clear; an event wakes it sooner.
  uint64_t sleepMs() {
    const uint64_t now = SDL_GetTicks64();
    uint64_t wake = now + kMaxSleepMs;
    auto until = [&](std::optional<uint64_t> at) {
      if (at) wake = std::min(wake, std::max(*at, now));
    };
    if (session_.running()) {
      until(session_.nextDue());
      if (session_.editorOpen())
        until(blinkStart_ + ((now - blinkStart_) / kBlinkMs + 1) * kBlinkMs);
      if (next_ < options_.commands.size()) until(waitUntil_);
    }
    if (const auto expiry = panel_.noteExpiry(); expiry && *expiry > now) until(expiry);
    return wake - now;
  }

  void handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      quit_ = true;
      return;
    }
    // A key queued behind the one that ended the program finds it ended (R and Q work).
    if (!session_.running() && !panel_.ended()) ended();
    if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        fitToSize(event.window.data1, event.window.data2);
      return;
    }
    if (event.type == SDL_DROPFILE) {
      const std::string file = event.drop.file ? event.drop.file : "";
      SDL_free(event.drop.file);
      return openDropped(file);
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
      return keypadDown(event.button.x, event.button.y);
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) return keypadUp();
    if (event.type == SDL_KEYUP) {
      if (const KeyRow* key = keys_.find(KeyRow::Kind::Phone, event.key.keysym, 0))
        session_.keyUp(key->code);
      return;
    }
    if (session_.editorOpen() && session_.running()) return handleEditor(event);
    if (event.type != SDL_KEYDOWN || event.key.repeat) return;
    const SDL_Keysym& sym = event.key.keysym;
    const KeyRow* command = keys_.find(KeyRow::Kind::Window, sym, 0);
    switch (command ? panel_.command(*command) : WindowAction::None) {
      case WindowAction::None: break;
      case WindowAction::ZoomIn: return zoom(scale_ + 1);
      case WindowAction::ZoomOut: return zoom(scale_ - 1);
      case WindowAction::Screenshot: return screenshot();
      case WindowAction::Record: return recording_ ? stopRecording() : startRecording({});
      case WindowAction::Legend:
        remember();
        return resize();
      case WindowAction::Pause:
        // The title says so while paused.
        session_.pause(!session_.paused());
        return session_.paused() ? updateTitle() : note("resumed");
      case WindowAction::Restart: return restart();
      case WindowAction::Quit: quit_ = true; return;
    }
    if (const KeyRow* key = keys_.find(KeyRow::Kind::Phone, sym, 0))
      if (const auto code = panel_.press(*key)) session_.keyDown(*code, SDL_GetTicks64());
  }

  // The character editor has the keyboard: typed text goes in at the cursor (so + and - are
  // text here, not zoom), the editing keys repeat as the host's keyboard does, the paste keys
  // paste, confirm and back answer the program (not repeated); F12 still takes a screenshot.
  // F1 does nothing.
  void handleEditor(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
      if (const auto text = editorText(event.text.text)) session_.insert(*text);
      return restartBlink();
    }
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Keysym& sym = event.key.keysym;
    const bool repeat = event.key.repeat != 0;
    if (const KeyRow* command = keys_.find(KeyRow::Kind::Window, sym, 0);
        command && command->command == WindowAction::Screenshot) {
      if (!repeat) screenshot();
      return restartBlink();
    }
    const KeyRow* key = keys_.find(KeyRow::Kind::Editor, sym, SDL_GetModState());
    if (!key) return;
    switch (key->edit) {
      case EditAction::Paste:
        if (char* clip = SDL_GetClipboardText()) {
          if (const auto text = editorText(clip)) session_.insert(*text);
          SDL_free(clip);
        }
        break;
      case EditAction::Confirm: case EditAction::Back:
        if (!repeat) session_.edit(key->edit);
        break;
      default: session_.edit(key->edit);
    }
    restartBlink();
  }

  // The program stands still in the debugger: the window shows the screen as it is, follows a
  // resize and takes its close; other keys are dropped (the program cannot take them now).
  bool whileStopped() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT || event.type == SDL_KEYUP ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        handle(event);
    }
    constexpr const char* kStopped = "stopped in the debugger";
    if (!quit_ && panel_.currentNote(SDL_GetTicks64()) != kStopped) note(kStopped);
    present(false);
    return !quit_;
  }

  // The cursor shows at once after each key, then blinks.
  void restartBlink() { blinkStart_ = SDL_GetTicks64(); }
  bool cursorShown() const { return (SDL_GetTicks64() - blinkStart_) / kBlinkMs % 2 == 0; }

  // The program has ended: the window stays with a note; R starts it again, Q quits.
  void ended() {
    panel_.setEnded(true, session_.fault().value_or(""), !session_.neverStarted());
    if (options_.recorder) options_.recorder->stop();  // a script ends with its program
    if (next_ < options_.commands.size()) {
      try {
        endScript(options_.commands, next_, checks_);
      } catch (const std::exception& e) {
        report(e.what());
      }
      next_ = options_.commands.size();
    }
    note("the program ended: R starts it again, Q quits");
  }

  void restart() {
    clockBase_ += session_.now();
    try {
      session_.restart();
    } catch (const std::exception& e) {
      report(e.what());
      return note("cannot start the program again");
    }
    panel_.setEnded(false);
    session_.tick(SDL_GetTicks64());
    note("started again");
  }

  // A file dropped on the window: a program image starts in place of the one before.
  void openDropped(const std::string& file) {
    const std::filesystem::path path(file);
    if (!hasExtension(path, ".elf") && !hasExtension(path, ".so"))
      return note("not a program image (.elf or .so): " + path.filename().string());
    keypadUp();
    clockBase_ += session_.now();
    if (options_.recorder) options_.recorder->stop();  // a script runs one program
    try {
      session_.switchTo(path);
    } catch (const std::exception& e) {
      report("cannot load " + file + ": " + e.what());
      panel_.setEnded(!session_.running());
      return note("cannot load " + path.filename().string());
    }
    imageName_ = path.stem().string();
    panel_.setEnded(false);
    session_.tick(SDL_GetTicks64());
    note("started " + path.filename().string());
  }

  // The keypad below the legend, where the window has room for it: where it is in the window,
  // at the legend's zoom.
  std::optional<SDL_Rect> keypadPlace() const {
    if (!panel_.legendShown()) return std::nullopt;
    const int ls = legendScale(scale_);
    if (H * ls * 2 > H * scale_) return std::nullopt;
    return SDL_Rect{W * scale_, H * ls, W * ls, H * ls};
  }

  // A click on a key of the keypad presses it as the keyboard would (held, it repeats); while
  // the character editor is open, OK and the right soft key confirm and the red key goes back.
  void keypadDown(int x, int y) {
    const auto place = keypadPlace();
    if (!place || x < place->x || y < place->y) return;
    const int ls = legendScale(scale_);
    const KeyRow* key = Panel::keypadKeyAt((x - place->x) / ls, (y - place->y) / ls);
    if (!key || !session_.running()) return;
    pressed_ = key->code;
    if (session_.editorOpen()) {
      if (key->code == KEY_SOFT_RIGHT || key->code == KEY_SELECT) session_.confirm();
      else if (key->code == KEY_END) session_.leave();
      return restartBlink();
    }
    if (const auto code = panel_.press(*key)) session_.keyDown(*code, SDL_GetTicks64());
  }
  void keypadUp() {
    if (pressed_) session_.keyUp(pressed_);
    pressed_ = 0;
  }

  // What the next window remembers: the legend, the zoom and where the window is.
  void remember() {
    if (options_.settings.empty() || !window_) return;
    settings_.legend = panel_.legendShown();
    settings_.zoom = scale_;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    settings_.position = {x, y};
    writeWindowSettings(options_.settings, settings_);
  }

  // Whether a window's top left at `at` lies on one of the displays.
  static bool onADisplay(std::pair<int, int> at) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds;
      if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && at.first >= bounds.x &&
          at.second >= bounds.y && at.first < bounds.x + bounds.w && at.second < bounds.y + bounds.h)
        return true;
    }
    return false;
  }

  // Moves the window back onto its display's usable area when a zoom made it stick out.
  void keepOnScreen() {
    SDL_Rect usable;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    SDL_GetWindowSize(window_.get(), &w, &h);
    SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right);
    const int nx = std::max(std::min(x, usable.x + usable.w - w - right), usable.x + left);
    const int ny = std::max(std::min(y, usable.y + usable.h - h - bottom), usable.y + top);
    if (nx != x || ny != y) SDL_SetWindowPosition(window_.get(), nx, ny);
  }

  // The largest zoom whose window fits the usable screen.
  int maxScale() const {
    SDL_Rect usable;
    const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_.get()), 0) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
      return kMaxScale;
    for (int scale = kMaxScale; scale > 1; --scale)
      if (width(scale) <= usable.w && H * scale <= usable.h - kFrameAllowance) return scale;
    return 1;
  }

  // The legend beside the screen: at half the zoom, at least whole pixels.
  static int legendScale(int scale) { return std::max(1, scale / 2); }
  int width(int scale) const {
    return W * scale + (panel_.legendShown() ? W * legendScale(scale) : 0);
  }

  void zoom(int scale) {
    const int before = scale_;
    scale_ = std::clamp(scale, 1, maxScale());
    resize();
    if (scale_ != before) remember();
  }

  // The user resized the window: the largest whole zoom whose window fits in the size given,
  // on both sides, and the window set to exactly that.
  void fitToSize(int width, int height) {
    int scale = 1;
    while (scale < maxScale() && this->width(scale + 1) <= width && H * (scale + 1) <= height)
      ++scale;
    if (scale != scale_ || width != this->width(scale) || height != H * scale) zoom(scale);
  }

  void resize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w != width(scale_) || h != H * scale_) {
      SDL_SetWindowSize(window_.get(), width(scale_), H * scale_);
      keepOnScreen();
    }
    updateTitle();
    present(true);
  }

  void note(const std::string& text) {
    panel_.note(text, SDL_GetTicks64());
    updateTitle();
  }

  void updateTitle() {
    std::string title = "phone - " + imageName_ + " (x" + std::to_string(scale_) + ")";
    if (session_.paused()) title += " - paused (P resumes)";
    if (recording_) title += " - recording " + recording_->path().string() + " (F9 stops)";
    if (const std::string text = panel_.currentNote(SDL_GetTicks64()); !text.empty())
      title += " - " + text;
    if (title != title_) SDL_SetWindowTitle(window_.get(), title.c_str());
    title_ = title;
  }

  void screenshot() {
    const std::filesystem::path name = freshName(options_.screenshotDir, ".png");
    if (!writeScreenshot(name, session_)) return note("the screenshot failed");
    if (options_.recorder) options_.recorder->shot(name);
    report("screenshot " + name.string());
    note("screenshot " + name.string());
  }

  void startRecording(std::optional<std::filesystem::path> path) {
    try {
      recording_.emplace(path ? *path : freshName(options_.screenshotDir, ".gif"));
    } catch (const std::exception& e) {
      report(e.what());
      return note("the recording failed");
    }
    report("recording " + recording_->path().string());
    updateTitle();  // the title says where, while it records
    recordFrame();
  }

  void stopRecording() {
    if (!recording_) return;
    const std::string path = recording_->path().string();
    try {
      recording_->finish(clockBase_ + session_.now());
      report("recorded " + std::to_string(recording_->frames()) + " frames to " + path);
      recording_.reset();
      note("recorded " + path);
    } catch (const std::exception& e) {
      recording_.reset();
      report(e.what());
      note("the recording failed");
    }
  }

  void recordFrame() {
    if (!recording_) return;
    try {
      recording_->frame(session_.screen(), clockBase_ + session_.now());
    } catch (const std::exception& e) {
      report(e.what());
      recording_.reset();
      note("the recording failed");
    }
  }

  static void upload(SDL_Texture* texture, const Picture& picture) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < H; ++y) {
      auto* row = static_cast<uint8_t*>(pixels) + y * pitch;
      for (int x = 0; x < W; ++x) {
        const Rgb c = picture.pixel(x, y);
        row[3 * x] = c.r;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.b;
      }
    }
    SDL_UnlockTexture(texture);
  }

  // What the screen shows (the frame, or the character editor over it), as the panel shows
  // it, with the legend beside it. Drawn only when something changed.
  void present(bool force) {
    updateTitle();
    recordFrame();
    const Picture& shown =
        panel_.shown(session_.screen(cursorShown()), session_.backlight(), session_.font());
    if (!force && pressed_ == keypadShows_ && lastShown_ && *lastShown_ == shown) return;
    lastShown_ = shown;
    upload(texture_.get(), shown);
    SDL_RenderClear(renderer_.get());
    const SDL_Rect screen{0, 0, W * scale_, H * scale_};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &screen);
    if (panel_.legendShown()) {
      if (legendEnded_ != panel_.ended()) {  // restart and quit come and go
        upload(legendTexture_.get(), panel_.legend(session_.font()));
        legendEnded_ = panel_.ended();
      }
      const int ls = legendScale(scale_);
      const SDL_Rect legend{W * scale_, 0, W * ls, H * ls};
      SDL_RenderCopy(renderer_.get(), legendTexture_.get(), nullptr, &legend);
    }
    if (const auto place = keypadPlace()) {
      if (pressed_ != keypadShows_) {
        upload(keypadTexture_.get(), panel_.keypad(session_.font(), pressed_));
        keypadShows_ = pressed_;
      }
      SDL_RenderCopy(renderer_.get(), keypadTexture_.get(), nullptr, &*place);
    }
    SDL_RenderPresent(renderer_.get());
  }

  Session& session_;
  const RunOptions& options_;
  SdlSession sdl_;  // first in, last out: SDL outlives the window's parts
  SdlKeys keys_;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> texture_, legendTexture_, keypadTexture_;
  WindowSettings settings_;
  Panel panel_;
  std::string imageName_;  // the program's name in the title
  Checks checks_;          // the script's EXPECT lines
  uint8_t pressed_ = 0;      // the keypad's key held down by the mouse, 0 for none
  uint8_t keypadShows_ = 0;  // the key the keypad's picture shows held
  bool legendEnded_ = false;  // whether the legend's picture is the ended program's
  int scale_ = 3;
  bool quit_ = false;
  size_t next_ = 0;  // the next script command
  uint64_t blinkStart_ = 0;
  uint64_t waitUntil_ = 0;
  uint64_t clockBase_ = 0;  // platform time of earlier runs (restarts), for the recording
  std::optional<Recording> recording_;
  std::optional<Picture> lastShown_;
  std::string title_;
};

}  // namespace

std::string windowProblem() {
  // Checked before SDL starts: it would fall back to a hidden driver, or complain on its own.
  return driverAsked() || hasDisplay() ? "" : kNoDisplay;
}

int runWindow(Session& session, const RunOptions& options) { return Window(session, options).run(); }

}  // namespace phone::sim
