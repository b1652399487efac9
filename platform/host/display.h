// The phone's 176 x 220 display: one frame of 8-bit red, green, blue.
#pragma once

#include <cstdint>

#include "picture.h"

namespace phone {

class Display {
 public:
  static constexpr int kWidth = Picture::kWidth;
  static constexpr int kHeight = Picture::kHeight;

  Rgb pixel(int x, int y) const { return frame_.pixel(x, y); }
  // Pixels outside the screen are dropped.
  void set(int x, int y, Rgb colour) {
    if (!Picture::contains(x, y)) return;
    frame_.set(x, y, colour);
    ++written_;
  }
  // What the screen shows now; screenshots and golden screens read it.
  const Picture& frame() const { return frame_; }
  void clear() { frame_.fill(Rgb{}); }
  // Puts a whole picture on the screen at once (a test puts back a frame it saved). Not counted
  // in pixelsWritten: no drawing call made it.
  void show(const Picture& picture) { frame_ = picture; }

  // Backlight off dims what the window shows, not the frame itself.
  bool backlight() const { return backlight_; }
  void setBacklight(bool on) { backlight_ = on; }

  // Pixels written since start (benchmarks report it).
  uint64_t pixelsWritten() const { return written_; }

 private:
  Picture frame_;
  bool backlight_ = true;
  uint64_t written_ = 0;
};

}  // namespace phone
