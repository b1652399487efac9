// The window's phone, without SDL: window keys become the phone's key presses (held joystick
// keys repeat as the phone's do), and the frame shows as the phone's screen would, dimmed while
// the backlight is off. The window feeds it key events and the time, and shows what it gives.
#pragma once

#include <cstdint>
#include <optional>

#include "picture.h"
#include "input.h"

namespace phone::sim {

// When a held key repeats: first after `delayMs`, then every `periodMs`.
struct RepeatTiming {
  uint64_t delayMs = 500;
  uint64_t periodMs = 150;
};

class Panel {
 public:
  explicit Panel(RepeatTiming timing = {}) : timing_(timing) {}

  // A window key went down at `nowMs` (the host's own auto-repeat is no new press): the key
  // code the phone receives, or nothing for a key the phone lacks. A repeating key becomes the
  // held key; any other leaves the held key repeating.
  std::optional<uint8_t> press(WindowKey key, uint64_t nowMs);
  // A window key went up: if it was the held key, the repeat stops.
  void release(WindowKey key);
  // Forgets the held key (the character editor has the keyboard).
  void stopRepeat() { held_ = 0; }

  // The held key's code when its repeat is due at `nowMs`. At most one a call, the next a
  // period later: a late frame sends one repeat, not a burst.
  std::optional<uint8_t> repeatDue(uint64_t nowMs);

  // The frame as the window shows it: as drawn while the backlight is on, a quarter as bright
  // while it is off. The result lives until the next call.
  const Picture& shown(const Picture& frame, bool backlightOn);

 private:
  RepeatTiming timing_;
  uint8_t held_ = 0;  // the held key's code, 0 for none
  uint64_t nextRepeat_ = 0;
  Picture dimmed_;
};

}  // namespace phone::sim
