#include "panel.h"

namespace phone::sim {

std::optional<uint8_t> Panel::press(WindowKey key, uint64_t nowMs) {
  const PhoneKey* phoneKey = phoneKeyOfWindowKey(key);
  if (!phoneKey) return std::nullopt;
  if (phoneKey->repeats) {
    held_ = phoneKey->code;
    nextRepeat_ = nowMs + timing_.delayMs;
  }
  return phoneKey->code;
}

void Panel::release(WindowKey key) {
  const PhoneKey* phoneKey = phoneKeyOfWindowKey(key);
  if (phoneKey && phoneKey->code == held_) held_ = 0;
}

std::optional<uint8_t> Panel::repeatDue(uint64_t nowMs) {
  if (!held_ || nowMs < nextRepeat_) return std::nullopt;
  nextRepeat_ = nowMs + timing_.periodMs;
  return held_;
}

const Picture& Panel::shown(const Picture& frame, bool backlightOn) {
  if (backlightOn) return frame;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      const Rgb c = frame.pixel(x, y);
      dimmed_.set(x, y, Rgb{uint8_t(c.r / 4), uint8_t(c.g / 4), uint8_t(c.b / 4)});
    }
  }
  return dimmed_;
}

}  // namespace phone::sim
