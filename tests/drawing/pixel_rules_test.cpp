// The drawing's fast paths (runs, row masks, tables, the display's 5-6-5 mirror) against a
// plain implementation of each pixel rule, one pixel at a time, over random drawing: clips
// inside, across and outside the screen, one-past-the-end rectangles, every raster operation,
// both surfaces as source and destination, far-away line ends, glyphs of every size.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <phone/ahi.h>

#include "ahi.h"
#include "canvas.h"
#include "display.h"
#include "raster.h"

namespace phone::testing {
namespace {

// ---- The reference: each rule as plainly as it can be written ------------------------------

// Bit i of the operation is the result for brush, source and destination bits
// (P << 2 | S << 1 | D) == i, bit by bit of the 5-6-5 values.
uint16_t referenceRop(uint32_t rop, uint16_t p, uint16_t s, uint16_t d) {
  uint16_t out = 0;
  for (int bit = 0; bit < 16; ++bit) {
    const int i = (p >> bit & 1) << 2 | (s >> bit & 1) << 1 | (d >> bit & 1);
    out |= uint16_t((rop >> i & 1) << bit);
  }
  return out;
}

bool referenceReadsSource(uint32_t rop) {
  for (int i = 0; i < 8; ++i)
    if ((rop >> i & 1) != (rop >> (i ^ 2) & 1)) return true;
  return false;
}

// The surfaces and contexts of the drawing calls, one pixel at a time.
class ReferenceAhi {
 public:
  std::vector<uint16_t> drawing = std::vector<uint16_t>(Ahi::kWidth * Ahi::kHeight, 0);
  Picture display;
  uint64_t written = 0;

  bool valid(uint32_t s) const { return s == Ahi::kDrawingSurface || s == Ahi::kDisplaySurface; }
  uint16_t get(uint32_t s, long x, long y) const {
    return s == Ahi::kDrawingSurface ? drawing[y * Ahi::kWidth + x]
                                     : narrow565(display.pixel(int(x), int(y)));
  }
  void put(uint32_t s, long x, long y, uint16_t c) {
    if (s == Ahi::kDrawingSurface) {
      drawing[y * Ahi::kWidth + x] = c;
    } else {
      display.set(int(x), int(y), widen565(c));
      ++written;
    }
  }
  static bool inside(const Ahi::Context& c, long x, long y) {
    if (x < 0 || y < 0 || x >= Ahi::kWidth || y >= Ahi::kHeight) return false;
    return !c.clipDst || c.clipDst->contains(x, y);
  }
  void plot(const Ahi::Context& c, long x, long y, uint16_t s) {
    if (inside(c, x, y)) put(c.dst, x, y, referenceRop(c.rop, c.brush, s, get(c.dst, x, y)));
  }

  bool lines(const Ahi::Context& c, const std::vector<AHIPOINT_T>& points) {
    if (!valid(c.dst)) return false;
    if (points.size() == 1) plot(c, points[0].x, points[0].y, c.brush);
    for (size_t i = 1; i < points.size(); ++i)
      raster::line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                   [&](long x, long y) { plot(c, x, y, c.brush); });
    return true;
  }
  bool spans(const Ahi::Context& c, const std::vector<AHIRECT_T>& rects) {
    if (!valid(c.dst)) return false;
    // (Only the screen's rows and columns are visited; plot() decides every pixel.)
    for (const AHIRECT_T& r : rects)
      for (long y = std::max(r.y1, 0); y < std::min(r.y2, Ahi::kHeight); ++y)
        for (long x = std::max(r.x1, 0); x < std::min(r.x2, Ahi::kWidth); ++x)
          plot(c, x, y, c.brush);
    return true;
  }
  bool bitBlt(const Ahi::Context& c, const AHIRECT_T& to, AHIPOINT_T from) {
    const bool readsSource = referenceReadsSource(c.rop);
    if (!valid(c.dst) || (readsSource && !valid(c.src))) return false;
    const ReferenceAhi before = *this;  // the source as it was before the copy
    for (long y = std::max(to.y1, 0); y < std::min(to.y2, Ahi::kHeight); ++y) {
      for (long x = std::max(to.x1, 0); x < std::min(to.x2, Ahi::kWidth); ++x) {
        if (!inside(c, x, y)) continue;
        uint16_t s = 0;
        if (readsSource) {
          const long sx = from.x + (x - to.x1), sy = from.y + (y - to.y1);
          if (sx < 0 || sy < 0 || sx >= Ahi::kWidth || sy >= Ahi::kHeight) continue;
          if (c.clipSrc && !c.clipSrc->contains(sx, sy)) continue;
          s = before.get(c.src, sx, sy);
        }
        put(c.dst, x, y, referenceRop(c.rop, c.brush, s, get(c.dst, x, y)));
      }
    }
    return true;
  }
  bool chars(const Ahi::Context& c, AHIPOINT_T at, const std::vector<AHICHAR_T>& glyphs) {
    if (!valid(c.dst)) return false;
    long cellX = at.x;
    for (const AHICHAR_T& ch : glyphs) {
      for (long row = 0; row < ch.height; ++row)
        for (long col = 0; col < ch.width; ++col) {
          const long n = row * ch.width + col;
          if (ch.bits[n / 8] & (0x80 >> (n % 8))) plot(c, cellX + col, at.y + row, c.foreground);
        }
      cellX += ch.step;
    }
    return true;
  }
};

// ---- Random drawing ----------------------------------------------------------------------

class PixelRules : public ::testing::Test {
 protected:
  std::mt19937 random{20261212};
  Display display;
  Ahi ahi{display};
  ReferenceAhi reference;
  uint32_t ctx = ahi.deviceContext(0);

  long any(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(random); }
  bool chance(int percent) { return any(0, 99) < percent; }
  uint16_t colour() { return uint16_t(any(0, 0xFFFF)); }
  // Coordinates mostly near the screen, now and then just outside or far away.
  long coordinate(long size) {
    if (chance(3)) return any(-200000, 200000);
    return any(-30, size + 30);
  }
  uint32_t surface() {
    const long k = any(0, 19);
    return k == 0 ? 0x1234 : k < 10 ? Ahi::kDrawingSurface : Ahi::kDisplaySurface;
  }
  uint32_t rop() {
    switch (any(0, 5)) {
      case 0: return AHIROP_PATCOPY;
      case 1: return AHIROP_SRCCOPY;
      case 2: return 0xAAAA;
      case 3: return 0x6666;  // source XOR destination
      default: return uint32_t(any(0, 0xFFFF));
    }
  }
  std::optional<raster::Box> clip() {
    if (chance(40)) return std::nullopt;
    return raster::Box{coordinate(176), coordinate(220), coordinate(176), coordinate(220)};
  }
  AHIRECT_T rect() {
    if (chance(20)) return {0, 0, Ahi::kWidth, Ahi::kHeight};
    return {INT32(coordinate(176)), INT32(coordinate(220)), INT32(coordinate(176)),
            INT32(coordinate(220))};
  }

  // A fresh random context, the same for both.
  Ahi::Context context() {
    Ahi::Context c;
    c.dst = surface();
    c.src = surface();
    c.clipDst = clip();
    c.clipSrc = clip();
    c.rop = rop();
    c.brush = colour();
    c.foreground = colour();
    *ahi.context(ctx) = c;
    return c;
  }

  void expectSame(const char* what, int step) {
    ASSERT_TRUE(display.frame() == reference.display) << what << ", step " << step;
    ASSERT_EQ(display.pixelsWritten(), reference.written) << what << ", step " << step;
    for (int y = 0; y < Ahi::kHeight; ++y)
      for (int x = 0; x < Ahi::kWidth; ++x)
        ASSERT_EQ(ahi.drawingPixel(x, y), reference.drawing[y * Ahi::kWidth + x])
            << what << ", step " << step << " at " << x << "," << y;
  }

  // The plain copy of the whole drawing surface to the display, as programs end a screen.
  void flush(const char* what, int step) {
    Ahi::Context c;
    c.src = Ahi::kDrawingSurface;
    *ahi.context(ctx) = c;
    const AHIRECT_T all{0, 0, Ahi::kWidth, Ahi::kHeight};
    EXPECT_EQ(ahi.bitBlt(ctx, all, {0, 0}), reference.bitBlt(c, all, {0, 0}));
    expectSame(what, step);
  }
};

TEST_F(PixelRules, LinesMatchThePlainRule) {
  for (int step = 0; step < 400; ++step) {
    const Ahi::Context c = context();
    // Ends stay within 2^16 of the screen: farther ones are first brought nearer, a rule
    // of its own that the plain Bresenham here does not follow.
    std::vector<AHIPOINT_T> points(any(1, 5));
    for (auto& p : points)
      p = chance(5) ? AHIPOINT_T{INT32(any(-65536, 65536)), INT32(any(-65536, 65536))}
                    : AHIPOINT_T{INT32(coordinate(176)), INT32(coordinate(220))};
    // Straight segments are the fast paths: make most of them so.
    for (size_t i = 1; i < points.size(); ++i) {
      if (chance(40)) points[i].y = points[i - 1].y;
      else if (chance(40)) points[i].x = points[i - 1].x;
    }
    EXPECT_EQ(ahi.lines(ctx, points), reference.lines(c, points));
    expectSame("lines", step);
    if (chance(30)) flush("lines, then the copy", step);
  }
}

TEST_F(PixelRules, SpansMatchThePlainRule) {
  for (int step = 0; step < 400; ++step) {
    const Ahi::Context c = context();
    std::vector<AHIRECT_T> rects(any(1, 3));
    for (auto& r : rects) r = rect();
    EXPECT_EQ(ahi.spans(ctx, rects), reference.spans(c, rects));
    expectSame("spans", step);
    if (chance(30)) flush("spans, then the copy", step);
  }
}

TEST_F(PixelRules, BitBltMatchesThePlainRule) {
  // Something to copy first: random spans on both surfaces.
  for (int i = 0; i < 60; ++i) {
    Ahi::Context c = context();
    c.dst = i % 2 ? Ahi::kDrawingSurface : Ahi::kDisplaySurface;
    c.clipDst.reset();
    c.rop = AHIROP_PATCOPY;
    *ahi.context(ctx) = c;
    const std::vector<AHIRECT_T> r{rect()};
    ahi.spans(ctx, r);
    reference.spans(c, r);
  }
  for (int step = 0; step < 300; ++step) {
    const Ahi::Context c = context();
    const AHIRECT_T to = rect();
    const AHIPOINT_T from{INT32(coordinate(176)), INT32(coordinate(220))};
    EXPECT_EQ(ahi.bitBlt(ctx, to, from), reference.bitBlt(c, to, from));
    expectSame("bitBlt", step);
    if (chance(30)) flush("bitBlt, then the copy", step);
  }
}

TEST_F(PixelRules, CharsMatchThePlainRule) {
  std::vector<std::vector<uint8_t>> streams;
  for (int step = 0; step < 300; ++step) {
    const Ahi::Context c = context();
    std::vector<AHICHAR_T> glyphs(any(1, 4));
    streams.clear();
    for (auto& g : glyphs) {
      // The fonts' small glyphs mostly; now and then wide or tall ones.
      g.width = UINT8(chance(70) ? any(1, 8) : any(1, 90));
      g.height = UINT8(chance(70) ? any(1, 12) : any(1, 40));
      g.step = UINT8(any(0, 12));
      g.zero = 0;
      // Exactly the bytes the glyph needs, so that reading past them is caught by sanitizers.
      streams.emplace_back((g.width * g.height + 7) / 8);
      for (auto& b : streams.back()) b = uint8_t(any(0, 255));
    }
    for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i].bits = streams[i].data();
    const AHIPOINT_T at{INT32(coordinate(176)), INT32(coordinate(220))};
    EXPECT_EQ(ahi.chars(ctx, at, glyphs), reference.chars(c, at, glyphs));
    expectSame("chars", step);
    if (chance(30)) flush("chars, then the copy", step);
  }
}

// Programs change one setting at a time between calls (a shape's operation, then a copy's,
// back and forth; a colour a record): what drawing takes from the settings must follow every
// change, and a change back.
TEST_F(PixelRules, DrawingFollowsEachSettingChangedOnItsOwn) {
  Ahi::Context c = context();
  const uint8_t glyph[8] = {0x74, 0x63, 0x1F, 0xC6, 0x31, 0x8C, 0x62, 0x00};  // 5 x 12
  for (int step = 0; step < 2000; ++step) {
    switch (any(0, 6)) {
      case 0: c.rop = chance(80) ? (chance(50) ? AHIROP_PATCOPY : AHIROP_SRCCOPY) : rop();
              ahi.set(ctx, &Ahi::Context::rop, c.rop); break;
      case 1: c.brush = colour(); ahi.set(ctx, &Ahi::Context::brush, c.brush); break;
      case 2: c.foreground = colour(); ahi.set(ctx, &Ahi::Context::foreground, c.foreground); break;
      case 3: c.clipDst = clip(); ahi.set(ctx, &Ahi::Context::clipDst, c.clipDst); break;
      case 4: c.dst = chance(80) ? Ahi::kDrawingSurface : surface();
              ahi.set(ctx, &Ahi::Context::dst, c.dst); break;
      default: break;
    }
    switch (any(0, 2)) {
      case 0: {
        const AHIPOINT_T a{INT32(any(-5, 180)), INT32(any(-5, 224))};
        const AHIPOINT_T b = chance(50) ? AHIPOINT_T{a.x, INT32(a.y + any(-3, 3))}
                                        : AHIPOINT_T{INT32(a.x + any(-3, 3)), a.y};
        const std::vector<AHIPOINT_T> points{a, b};
        EXPECT_EQ(ahi.lines(ctx, points), reference.lines(c, points));
        break;
      }
      case 1: {
        const std::vector<AHIRECT_T> rects{rect()};
        EXPECT_EQ(ahi.spans(ctx, rects), reference.spans(c, rects));
        break;
      }
      case 2: {
        const std::vector<AHICHAR_T> glyphs{{5, 0, 5, 12, glyph}};
        const AHIPOINT_T at{INT32(any(-6, 178)), INT32(any(-13, 222))};
        EXPECT_EQ(ahi.chars(ctx, at, glyphs), reference.chars(c, at, glyphs));
        break;
      }
    }
    expectSame("one setting changed", step);
  }
}

// The copy to the display skips rows it gave before unchanged; any other drawing on such a
// row, or a picture put on the screen, must make the next copy write it again.
TEST_F(PixelRules, TheCopyRewritesRowsDrawnOnSinceTheLastCopy) {
  flush("first copy", 0);
  display.set(5, 7, Rgb{1, 2, 3});
  reference.display.set(5, 7, Rgb{1, 2, 3});
  ++reference.written;
  flush("after a pixel", 1);
  Picture speckled;
  speckled.set(100, 200, Rgb{9, 9, 9});
  display.show(speckled);
  reference.display = speckled;
  flush("after a picture", 2);
  display.clear();
  reference.display = Picture();
  flush("after clearing", 3);
  // Part of a row, then the whole row: the mirror must follow both.
  Ahi::Context c;
  c.src = Ahi::kDrawingSurface;
  c.dst = Ahi::kDrawingSurface;
  c.rop = AHIROP_PATCOPY;
  c.brush = 0x1234;
  *ahi.context(ctx) = c;
  const std::vector<AHIRECT_T> r{{10, 10, 20, 11}};
  ahi.spans(ctx, r);
  reference.spans(c, r);
  c.dst = Ahi::kDisplaySurface;
  c.rop = AHIROP_SRCCOPY;
  *ahi.context(ctx) = c;
  const AHIRECT_T part{12, 10, 15, 11};
  EXPECT_EQ(ahi.bitBlt(ctx, part, {12, 10}), reference.bitBlt(c, part, {12, 10}));
  expectSame("part of a row", 4);
  flush("the whole screen again", 5);
}

// Clearing skips a screen nothing was drawn on since: every way of drawing must count.
TEST(DisplayClear, EveryKindOfDrawingIsClearedAway) {
  const uint16_t row[Display::kWidth] = {0xFFFF, 0xF800, 0x07E0};
  Picture white;
  white.fill(Rgb{255, 255, 255});
  const std::function<void(Display&)> draws[] = {
      [](Display& d) { d.set(3, 4, Rgb{1, 2, 3}); },
      [](Display& d) { d.fill(5, 0, 9, Rgb{9, 9, 9}); },
      [](Display& d) { d.fillBox(2, 2, 30, 40, 0x00FFFFFF); },
      [&](Display& d) { d.show565(7, 0, Display::kWidth, row); },
      [&](Display& d) { d.show(white); },
  };
  for (size_t i = 0; i < std::size(draws); ++i) {
    Display display;
    display.clear();
    draws[i](display);
    display.clear();
    EXPECT_TRUE(display.frame() == Picture()) << "drawing " << i;
  }
}

// Copies to the display are widened only when the frame is next read: any mix of copies
// (whole rows, parts, the same row again) and drawing on the frame itself between two reads
// must read as if every copy had been widened at once.
TEST(DisplayCopy, WhatIsReadIsEveryCopyAndDrawingInOrder) {
  std::mt19937 random(13);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Display display;
  Picture expected;
  std::vector<uint16_t> pixels(Display::kWidth);
  for (int step = 0; step < 3000; ++step) {
    const int y = any(0, 3);  // few rows, so that operations meet on them
    int from = any(0, Display::kWidth - 1), to = any(from + 1, Display::kWidth);
    if (any(0, 1)) from = 0, to = Display::kWidth;
    const Rgb colour{uint8_t(any(0, 255)), uint8_t(any(0, 255)), uint8_t(any(0, 255))};
    switch (any(0, 5)) {
      case 0:
      case 1:  // a copy, mostly of what is there already, now and then with changes
        for (int x = from; x < to; ++x)
          pixels[x] = any(0, 9) ? narrowPacked(packRgb(expected.pixel(x, y))) : uint16_t(any(0, 0xFFFF));
        display.show565(y, from, to, pixels.data() + from);
        for (int x = from; x < to; ++x) expected.set(x, y, widen565(pixels[x]));
        break;
      case 2:
        display.set(from, y, colour);
        expected.set(from, y, colour);
        break;
      case 3:
        display.fill(y, from, to, colour);
        for (int x = from; x < to; ++x) expected.set(x, y, colour);
        break;
      case 4:
        display.fillBox(from, y, to, y + 2, packRgb(colour));
        for (int row = y; row < y + 2; ++row)
          for (int x = from; x < to; ++x) expected.set(x, row, colour);
        break;
      case 5:  // a look now and then: a pixel, a row or the whole frame
        if (any(0, 2) == 0) {
          ASSERT_EQ(display.pixel(from, y), expected.pixel(from, y)) << "step " << step;
        } else if (any(0, 1)) {
          ASSERT_EQ(unpackRgb(display.row(y)[from]), expected.pixel(from, y)) << "step " << step;
        } else {
          ASSERT_TRUE(display.frame() == expected) << "step " << step;
        }
        break;
    }
  }
  EXPECT_TRUE(display.frame() == expected);
}

TEST(Widening, TheTablesAndRunsWidenEveryColourAsBitReplicationDoes) {
  std::vector<uint16_t> all(0x10000);
  for (uint32_t c = 0; c <= 0xFFFF; ++c) all[c] = uint16_t(c);
  std::vector<Packed> runs(all.size());
  widenRun(all.data(), runs.data(), int(all.size()));
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    ASSERT_EQ(unpackRgb(widenByTable(uint16_t(c))), widen565(uint16_t(c))) << c;
    ASSERT_EQ(unpackRgb(runs[c]), widen565(uint16_t(c))) << c;
    ASSERT_EQ(narrowPacked(widenByTable(uint16_t(c))), c) << c;
  }
}

// ---- The canvas ----------------------------------------------------------------------------

TEST(CanvasRules, LinesAndFillsMatchThePlainRule) {
  std::mt19937 random(7);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Display display, reference;
  Canvas canvas(display);
  const uint32_t id = canvas.create();
  auto near = [&](int size) { return any(0, 9) == 0 ? any(-32768, 32767) : any(-40, size + 40); };
  for (int step = 0; step < 400; ++step) {
    const Rgb ink{uint8_t(any(0, 255)), uint8_t(any(0, 255)), uint8_t(any(0, 255))};
    int x1 = near(176), y1 = near(220), x2 = near(176), y2 = near(220);
    if (any(0, 2) == 0) y2 = y1;
    else if (any(0, 1) == 0) x2 = x1;
    if (step % 2) {
      canvas.setForeground(ink);
      canvas.drawLine(id, x1, y1, x2, y2);
      raster::line(x1, y1, x2, y2, [&](long x, long y) { reference.set(int(x), int(y), ink); });
    } else {
      canvas.setFill(ink);
      canvas.fillRect(id, x1, y1, x2, y2);
      for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), 219); ++y)
        for (int x = std::max(std::min(x1, x2), 0); x <= std::min(std::max(x1, x2), 175); ++x)
          reference.set(x, y, ink);
    }
    ASSERT_TRUE(display.frame() == reference.frame()) << "step " << step;
    ASSERT_EQ(display.pixelsWritten(), reference.pixelsWritten()) << "step " << step;
  }
}

// Row fills store 16 bytes at a time, overlapping at the end: every length, both pixel sizes,
// any alignment, one row or several with a gap between them, writes exactly its runs.
template <typename Pixel>
void expectRunFillsExactly() {
  constexpr Pixel kSentinel = Pixel(0x5A5A5A5A), kValue = Pixel(0x12345678);
  for (long n = 0; n <= 300; ++n)
    for (long offset = 0; offset < 4; ++offset)
      for (long rows : {1, 3}) {
        const long stride = n + 7;
        std::vector<Pixel> area(offset + rows * stride + 12, kSentinel);
        if (rows == 1) raster::fillRun(area.data() + offset, n, kValue);
        else raster::fillRows(area.data() + offset, stride, rows, n, kValue);
        for (long i = 0; i < long(area.size()); ++i) {
          const long at = i - offset;
          const bool inRun = at >= 0 && at < rows * stride && at % stride < n;
          ASSERT_EQ(area[i], inRun ? kValue : kSentinel)
              << sizeof(Pixel) << "-byte pixels, " << rows << " rows of " << n << " from "
              << offset << ", at " << i;
        }
      }
}

TEST(FillRun, EveryLengthIsFilledExactly) {
  expectRunFillsExactly<uint16_t>();
  expectRunFillsExactly<uint32_t>();
}

TEST(LineRuns, EveryPixelOfTheLineInsideTheClipOnce) {
  std::mt19937 random(11);
  auto any = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(random); };
  for (int step = 0; step < 2000; ++step) {
    const raster::Box clip{any(-5, 30), any(-5, 30), any(-5, 40), any(-5, 40)};
    long x1 = any(-10, 50), y1 = any(-10, 50), x2 = any(-10, 50), y2 = any(-10, 50);
    if (step % 3 == 0) y2 = y1;
    if (step % 3 == 1) x2 = x1;
    std::multiset<std::pair<long, long>> want, got;
    raster::line(x1, y1, x2, y2, [&](long x, long y) {
      if (clip.contains(x, y)) want.insert({x, y});
    });
    raster::lineRuns(x1, y1, x2, y2, clip, [&](long y, long from, long to) {
      ASSERT_LT(from, to);
      for (long x = from; x < to; ++x) got.insert({x, y});
    });
    ASSERT_EQ(got, want) << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

}  // namespace
}  // namespace phone::testing
