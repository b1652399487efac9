// The window's phone, without SDL: window keys become the phone's key presses (held joystick
// keys repeat as the phone's do) or the window's own commands, the frame shows as the phone's
// screen would (dimmed while the backlight is off, with a note once the program has ended),
// the key legend beside it, and short notes for the title. The window (and the web page) feed
// it key events and the time, and show what it gives.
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

// When a held key repeats: first after `delayMs`, then every `periodMs`.
struct RepeatTiming {
  uint64_t delayMs = 500;
  uint64_t periodMs = 150;
};

// One row of the key legend: the keyboard keys, and what they do.
struct LegendRow {
  std::string keys, what;
};
// One row per phone key (keys in a row with the same legend share it), then one per window
// command, from the input tables.
std::vector<LegendRow> legendRows();

class Panel {
 public:
  // How long a note stays in the title.
  static constexpr uint64_t kNoteMs = 5000;

  explicit Panel(RepeatTiming timing = {}, bool legendShown = true)
      : timing_(timing), legendShown_(legendShown) {}

  // A window key went down at `nowMs` (the host's own auto-repeat is no new press): the key
  // code the phone receives, or nothing for a key the phone lacks or once the program has
  // ended. A repeating key becomes the held key; any other leaves the held key repeating.
  std::optional<uint8_t> press(WindowKey key, uint64_t nowMs);
  // A window key went up: if it was the held key, the repeat stops.
  void release(WindowKey key);
  // Forgets the held key (the character editor has the keyboard).
  void stopRepeat() { held_ = 0; }

  // The held key's code when its repeat is due at `nowMs`. At most one a call, the next a
  // period later: a late frame sends one repeat, not a burst.
  std::optional<uint8_t> repeatDue(uint64_t nowMs);
  // When the next repeat is due, or nothing while no key is held (the window sleeps till then).
  std::optional<uint64_t> nextRepeat() const;

  // The window command of a key: None for keys without one, and for restart and quit while the
  // program still runs. The legend command toggles the legend here too.
  WindowAction command(WindowKey key);

  // The program ended (the window stays, with a note) or was started again.
  void setEnded(bool ended);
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
  // command with its keyboard key.
  const Picture& legend(const Unifont& font);

 private:
  RepeatTiming timing_;
  uint8_t held_ = 0;  // the held key's code, 0 for none
  uint64_t nextRepeat_ = 0;
  bool legendShown_;
  bool ended_ = false;
  std::string note_;
  uint64_t noteUntil_ = 0;
  Picture dimmed_;
  std::optional<Picture> legend_;
};

// Whether the key legend shows when the window opens: on the first time (no settings file),
// then as the user left it.
bool readLegendShown(const std::filesystem::path& settings);
// Keeps the choice for the next window; a settings file that cannot be written is ignored.
void writeLegendShown(const std::filesystem::path& settings, bool shown);

}  // namespace phone::sim
