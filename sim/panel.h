// The window's phone, without SDL: which keys of the key table the window takes (the phone's
// keys only while the program runs; restart and quit only once it has ended), the frame as the
// phone's screen would show it (dimmed while the backlight is off, with a note once the program
// has ended), the key legend beside it, and short notes for the title. The window (and the web
// page) show what it gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "input.h"
#include "picture.h"
#include "unifont.h"

namespace phone::sim {

// One row of the key legend: the keyboard keys, and what they do.
struct LegendRow {
  std::string keys, what;
};
// One row per phone key (keys in a row with the same legend share it), then one per window
// command, from the input tables. Restart and quit only once the program has ended: they do
// nothing before.
std::vector<LegendRow> legendRows(bool ended = false);

class Panel {
 public:
  // How long a note stays in the title.
  static constexpr uint64_t kNoteMs = 5000;

  explicit Panel(bool legendShown = true) : legendShown_(legendShown) {}

  // The key code the phone receives for a row of the key table, or nothing for a row that is
  // not a phone key and once the program has ended.
  std::optional<uint8_t> press(const KeyRow& key) const;

  // The window command of a row of the key table: None for rows that are none, and for restart
  // and quit while the program still runs. The legend command toggles the legend here too.
  WindowAction command(const KeyRow& key);

  // The program ended (the window stays, with a note: `fault`, the line of the fault that ended
  // it, if one did; `started` false: the line says what the program did not do to start) or
  // was started again.
  void setEnded(bool ended, std::string fault = {}, bool started = true);
  bool ended() const { return ended_; }

  bool legendShown() const { return legendShown_; }
  void toggleLegend() { legendShown_ = !legendShown_; }

  // A short note ("screenshot: ...") shown until kNoteMs after `nowMs`.
  void note(std::string text, uint64_t nowMs);
  // The note at `nowMs`, or "" once it has expired.
  std::string currentNote(uint64_t nowMs) const;
  // When the current note expires, or nothing.
  std::optional<uint64_t> noteExpiry() const;

  // The frame as the window shows it: as drawn while the backlight is on, a quarter as bright
  // while it is off or once the program has ended, with the restart note over it then. The
  // result lives until the next call.
  const Picture& shown(const Picture& frame, bool backlightOn, const Unifont& font);
  const Picture& shown(const Picture& frame, bool backlightOn);

  // The key legend, a picture of the screen's size shown beside it: each phone key and window
  // command with its keyboard key (restart and quit once the program has ended). It changes
  // only when the program ends or starts again.
  const Picture& legend(const Unifont& font);

  // The keypad, a picture of the screen's size shown below the legend where the window has
  // room: the phone's keys as buttons, `pressed` (a key code, 0 for none) drawn held down.
  const Picture& keypad(const Unifont& font, uint8_t pressed = 0);
  // The phone key whose button holds the keypad's point (x, y), or nullptr.
  static const KeyRow* keypadKeyAt(int x, int y);

 private:
  bool legendShown_;
  bool ended_ = false;
  std::string fault_;
  bool started_ = true;
  std::string note_;
  uint64_t noteUntil_ = 0;
  Picture dimmed_;
  std::optional<Picture> legend_;
  Picture keypad_;
  std::optional<uint8_t> keypadDrawn_;  // the pressed key keypad_ shows, none before the first
};

// What the window remembers between runs: the legend shown or hidden, the zoom and where the
// window was. The first time (no settings file): the legend shown, nothing else known.
struct WindowSettings {
  bool legend = true;
  std::optional<int> zoom;
  std::optional<std::pair<int, int>> position;  // the window's top left on the desktop
};
// Lines "legend on|off", "zoom N", "position X Y"; lines it does not know are passed over.
WindowSettings readWindowSettings(const std::filesystem::path& settings);
// Keeps the choices for the next window; a settings file that cannot be written is ignored.
void writeWindowSettings(const std::filesystem::path& settings, const WindowSettings& choices);

}  // namespace phone::sim
