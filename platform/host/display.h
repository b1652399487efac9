// The phone's 176 x 220 display: one frame of 8-bit red, green, blue.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture.h"
#include "raster.h"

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
    mirrored_[y] = false;
    blank_ = false;
    ++written_;
  }

  // Runs of pixels for drawing code; a run lies inside the screen, from `from` up to `to`
  // (exclusive), and each of its pixels counts as written.
  // run() gives the row's run for writing.
  Packed* run(int y, int from, int to) {
    written_ += static_cast<uint64_t>(to - from);
    mirrored_[y] = false;
    blank_ = false;
    return frame_.row(y) + from;
  }
  const Packed* row(int y) const { return frame_.row(y); }
  void fill(int y, int from, int to, Rgb colour) { fillPacked(y, from, to, packRgb(colour)); }
  void fillPacked(int y, int from, int to, Packed p) {
    raster::fillRun(run(y, from, to), to - from, p);
  }
  // Rows [y1, y2) from column `from` up to `to`: a box inside the screen.
  void fillBox(int from, int y1, int to, int y2, Packed p) {
    if (from >= to || y1 >= y2) return;
    written_ += static_cast<uint64_t>(to - from) * static_cast<uint64_t>(y2 - y1);
    std::fill(mirrored_.begin() + y1, mirrored_.begin() + y2, false);
    blank_ = false;
    raster::fillRows(frame_.row(y1) + from, kWidth, y2 - y1, to - from, p);
  }
  // 5-6-5 pixels widened: the copy of a drawing surface onto the display. The display keeps
  // the 5-6-5 rows it was last given whole, so a row that is given again unchanged (and was
  // not drawn on since) is not widened again: the list editor copies its whole surface after
  // every key, most of it as it was.
  void show565(int y, int from, int to, const uint16_t* pixels);

  // What the screen shows now; screenshots and golden screens read it.
  const Picture& frame() const { return frame_; }
  void clear() {
    if (!blank_) frame_.fill(Rgb{});  // a screen nothing was drawn on since is black already
    blank_ = true;
    mirrored_.fill(false);
  }
  // As switched on, keeping its buffers (a reset runs for every fuzzer input).
  void reset() {
    clear();
    backlight_ = true;
    written_ = 0;
  }
  // Puts a whole picture on the screen at once (a test puts back a frame it saved). Not counted
  // in pixelsWritten: no drawing call made it.
  void show(const Picture& picture) {
    frame_ = picture;
    blank_ = false;
    mirrored_.fill(false);
  }

  // Backlight off dims what the window shows, not the frame itself.
  bool backlight() const { return backlight_; }
  void setBacklight(bool on) { backlight_ = on; }

  // Pixels written since start (benchmarks report it).
  uint64_t pixelsWritten() const { return written_; }

 private:
  Picture frame_;
  bool backlight_ = true;
  bool blank_ = true;  // all black, as after clear(): nothing was drawn since
  uint64_t written_ = 0;
  // Row y of the frame is exactly mirror_'s row y widened while mirrored_[y].
  std::vector<uint16_t> mirror_ = std::vector<uint16_t>(size_t(kWidth) * kHeight);
  std::array<bool, kHeight> mirrored_{};
};

namespace detail {
// widen565 split by byte: each of the two bytes of a 5-6-5 colour decides its own bits of the
// packed result, so two small tables give the widened pixel.
struct WidenTables {
  Packed high[256], low[256];
  constexpr WidenTables() : high(), low() {
    for (int b = 0; b < 256; ++b) {
      high[b] = widenPacked(uint16_t(b << 8));
      low[b] = widenPacked(uint16_t(b));
    }
  }
};
inline constexpr WidenTables kWiden;
}  // namespace detail

// widenPacked on a run of pixels, in masks and shifts of whole words that the vectorizer
// does four or eight pixels at a time: each 8-bit channel is the 5 or 6 bits followed by their
// top bits again.
inline void widenRun(const uint16_t* in, Packed* out, int n) {
  for (int i = 0; i < n; ++i) {
    const Packed c = in[i];
    out[i] = (c & 0xF800) << 8 | (c & 0xE000) << 3 |  // red
             (c & 0x07E0) << 5 | (c & 0x0600) >> 1 |  // green
             (c & 0x001F) << 3 | (c >> 2 & 0x0007);   // blue
  }
}

// widenPacked through the tables.
inline Packed widenByTable(uint16_t c) { return detail::kWiden.high[c >> 8] | detail::kWiden.low[c & 0xFF]; }

inline void Display::show565(int y, int from, int to, const uint16_t* pixels) {
  written_ += static_cast<uint64_t>(to - from);
  uint16_t* mirror = &mirror_[static_cast<size_t>(y) * kWidth];
  const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(to - from);
  int first = from, last = to;  // the pixels to widen: [first, last)
  if (mirrored_[y]) {
    if (std::memcmp(mirror + from, pixels, bytes) == 0) return;
    // Only the part between the first and the last pixel that changed, found four pixels at
    // a time: a key mostly changes a few words of a row.
    auto same4 = [&](int x) { return std::memcmp(mirror + x, pixels + (x - from), 8) == 0; };
    while (first + 4 <= last && same4(first)) first += 4;
    while (last - 4 >= first && same4(last - 4)) last -= 4;
  }
  Packed* out = frame_.row(y);
  blank_ = false;
  widenRun(pixels + (first - from), out + first, last - first);
  // A row given whole is mirrored from now on; a part keeps a mirrored row mirrored.
  if (mirrored_[y] || (from == 0 && to == kWidth)) {
    std::memcpy(mirror + first, pixels + (first - from), sizeof(uint16_t) * size_t(last - first));
    mirrored_[y] = true;
  }
}

}  // namespace phone
