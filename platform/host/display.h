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

  Rgb pixel(int x, int y) const {
    settle(y);
    return frame_.pixel(x, y);
  }
  // Pixels outside the screen are dropped.
  void set(int x, int y, Rgb colour) {
    if (!Picture::contains(x, y)) return;
    drawOn(y);
    frame_.set(x, y, colour);
    blank_ = false;
    ++written_;
  }

  // Runs of pixels for drawing code; a run lies inside the screen, from `from` up to `to`
  // (exclusive), and each of its pixels counts as written.
  // run() gives the row's run for writing.
  Packed* run(int y, int from, int to) {
    written_ += static_cast<uint64_t>(to - from);
    drawOn(y);
    blank_ = false;
    return frame_.row(y) + from;
  }
  const Packed* row(int y) const {
    settle(y);
    return frame_.row(y);
  }
  void fill(int y, int from, int to, Rgb colour) { fillPacked(y, from, to, packRgb(colour)); }
  void fillPacked(int y, int from, int to, Packed p) {
    raster::fillRun(run(y, from, to), to - from, p);
  }
  // Rows [y1, y2) from column `from` up to `to`: a box inside the screen.
  void fillBox(int from, int y1, int to, int y2, Packed p) {
    if (from >= to || y1 >= y2) return;
    written_ += static_cast<uint64_t>(to - from) * static_cast<uint64_t>(y2 - y1);
    if (waiting_)
      for (int y = y1; y < y2; ++y) settle(y);
    std::fill(mirrored_.begin() + y1, mirrored_.begin() + y2, false);
    blank_ = false;
    raster::fillRows(frame_.row(y1) + from, kWidth, y2 - y1, to - from, p);
  }
  // 5-6-5 pixels widened: the copy of a drawing surface onto the display. The display keeps
  // the 5-6-5 rows it was last given whole, so a row that is given again unchanged (and was
  // not drawn on since) costs a comparison: the list editor copies its whole surface after
  // every key, most of it as it was. What changed is widened when the frame is next read
  // (a screenshot, the window's next frame), as a display panel reads its 5-6-5 memory: a
  // program that draws several screens between two looks pays for widening once.
  void show565(int y, int from, int to, const uint16_t* pixels);
  // Rows [y1, y2) of it, `stride` pixels apart in `pixels`.
  void show565(int y1, int y2, int from, int to, const uint16_t* pixels, long stride);

  // What the screen shows now; screenshots and golden screens read it.
  const Picture& frame() const {
    settleAll();
    return frame_;
  }
  void clear() {
    if (!blank_) frame_.fill(Rgb{});  // a screen nothing was drawn on since is black already
    blank_ = true;
    dropCopies();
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
    dropCopies();
  }

  // Backlight off dims what the window shows, not the frame itself.
  bool backlight() const { return backlight_; }
  void setBacklight(bool on) { backlight_ = on; }

  // Pixels written since start (benchmarks report it).
  uint64_t pixelsWritten() const { return written_; }

 private:
  // Widens row y's copied pixels not yet in the frame.
  void settle(int y) const {
    if (waitFrom_[y] < waitTo_[y]) settleRow(y);
  }
  void settleRow(int y) const;
  void settleAll() const {
    if (!waiting_) return;
    for (int y = 0; y < kHeight; ++y) settle(y);
    waiting_ = false;
  }
  // Columns [first, last) of row y were copied into the mirror: the row is mirrored, and they
  // wait to be widened.
  void waitFor(int y, int first, int last) {
    mirrored_[y] = true;
    waitFrom_[y] = int16_t(std::min<int>(waitFrom_[y], first));
    waitTo_[y] = int16_t(std::max<int>(waitTo_[y], last));
    waiting_ = true;
  }
  // Before drawing on row y of the frame itself: its copy lands first, and the row no longer
  // matches its mirror.
  void drawOn(int y) {
    if (waiting_) settle(y);
    mirrored_[y] = false;
  }
  void dropCopies() {
    mirrored_.fill(false);
    waitFrom_.fill(kWidth);
    waitTo_.fill(0);
    waiting_ = false;
  }

  // The frame as shown, but for the copied pixels still waiting to be widened.
  mutable Picture frame_;
  bool backlight_ = true;
  bool blank_ = true;  // all black, as after clear(): nothing was drawn since
  uint64_t written_ = 0;
  // Row y of the frame is exactly mirror_'s row y widened while mirrored_[y], but for the
  // columns [waitFrom_[y], waitTo_[y]), copied and not yet widened.
  std::vector<uint16_t> mirror_ = std::vector<uint16_t>(size_t(kWidth) * kHeight);
  std::array<bool, kHeight> mirrored_{};
  mutable std::array<int16_t, kHeight> waitFrom_ = filled(kWidth);
  mutable std::array<int16_t, kHeight> waitTo_ = filled(0);
  mutable bool waiting_ = false;  // some row has pixels waiting

  static constexpr std::array<int16_t, kHeight> filled(int16_t v) {
    std::array<int16_t, kHeight> a{};
    a.fill(v);
    return a;
  }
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
  blank_ = false;
  uint16_t* mirror = &mirror_[static_cast<size_t>(y) * kWidth];
  int first = from, last = to;  // the pixels that change: [first, last)
  if (mirrored_[y]) {
    if (std::memcmp(mirror + from, pixels, sizeof(uint16_t) * size_t(to - from)) == 0) return;
    // Only the part between the first and the last pixel that changed, found four pixels at
    // a time: a key mostly changes a few words of a row.
    auto same4 = [&](int x) { return std::memcmp(mirror + x, pixels + (x - from), 8) == 0; };
    while (first + 4 <= last && same4(first)) first += 4;
    while (last - 4 >= first && same4(last - 4)) last -= 4;
  } else if (from != 0 || to != kWidth) {
    // A part of a row the mirror does not hold: straight into the frame.
    widenRun(pixels, frame_.row(y) + from, to - from);
    return;
  }
  // A row given whole is mirrored from now on; a part keeps a mirrored row mirrored.
  std::memcpy(mirror + first, pixels + (first - from), sizeof(uint16_t) * size_t(last - first));
  waitFor(y, first, last);
}

inline void Display::show565(int y1, int y2, int from, int to, const uint16_t* pixels,
                             long stride) {
  int y = y1;
  if (from == 0 && to == kWidth && stride == kWidth) {
    // Whole rows, as a screen is copied: bands of rows that are as they were given last are
    // passed over with one comparison each (a key changes a few bands of a screen); a band
    // that changed is taken whole, to be widened whole when the frame is read.
    constexpr int kBand = 8;
    const size_t bandBytes = sizeof(uint16_t) * kWidth * kBand;
    for (; y + kBand <= y2; y += kBand, pixels += kWidth * kBand) {
      written_ += uint64_t(kWidth) * kBand;
      uint16_t* band = &mirror_[size_t(y) * kWidth];
      bool mirrored = true;
      for (int row = y; row < y + kBand; ++row) mirrored = mirrored && mirrored_[row];
      if (mirrored && std::memcmp(band, pixels, bandBytes) == 0) continue;
      std::memcpy(band, pixels, bandBytes);
      blank_ = false;
      for (int row = y; row < y + kBand; ++row) waitFor(row, 0, kWidth);
    }
  }
  for (; y < y2; ++y, pixels += stride) show565(y, from, to, pixels);
}

}  // namespace phone
