#include "ahi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <phone/ahi.h>

namespace phone {

namespace {

bool ropReadsSource(uint32_t rop) { return ((rop >> 2 ^ rop) & 0x33) != 0; }

raster::Box box(const AHIRECT_T& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// The two surfaces as 5-6-5 pixels, with the same operations, so that each drawing routine is
// written once and compiled for each surface with its pixel access inlined.

// The drawing surface: its 5-6-5 pixels as they are.
class DrawingTarget {
 public:
  explicit DrawingTarget(uint16_t* pixels) : pixels_(pixels) {}
  uint16_t get(long x, long y) const { return pixels_[y * Ahi::kWidth + x]; }
  void put(long x, long y, uint16_t c) { pixels_[y * Ahi::kWidth + x] = c; }
  void fill(long y, long from, long to, uint16_t c) {
    raster::fillRun(pixels_ + y * Ahi::kWidth + from, to - from, c);
  }
  void copy(long y, long from, long to, const uint16_t* src) {
    std::memcpy(pixels_ + y * Ahi::kWidth + from, src, sizeof(uint16_t) * (to - from));
  }
  uint16_t* at(long x, long y) { return pixels_ + y * Ahi::kWidth + x; }

 private:
  uint16_t* pixels_;
};

// The display: narrowed when read, widened when written.
class DisplayTarget {
 public:
  explicit DisplayTarget(Display& display) : display_(display) {}
  uint16_t get(long x, long y) const { return narrowPacked(display_.row(int(y))[x]); }
  void put(long x, long y, uint16_t c) { *display_.run(int(y), int(x), int(x) + 1) = widenByTable(c); }
  void fill(long y, long from, long to, uint16_t c) {
    display_.fillPacked(int(y), int(from), int(to), widenByTable(c));
  }
  void copy(long y, long from, long to, const uint16_t* src) {
    display_.show565(int(y), int(from), int(to), src);
  }

 private:
  Display& display_;
};

// A run of a row [from, to) with the operation for source s.
template <class Target>
void paintRun(Target& t, long y, long from, long to, const raster::Rop& rop, uint16_t s) {
  if (to - from == 1) {  // a vertical line's pixel, or a slanting line's
    t.put(from, y, rop(s, t.get(from, y)));
    return;
  }
  if (rop.ignoresDest(s)) {
    t.fill(y, from, to, rop(s, 0));
    return;
  }
  for (long x = from; x < to; ++x) t.put(x, y, rop(s, t.get(x, y)));
}

// A shape's pixels are the brush through the operation: a plain fill when the operation
// gives the same whatever the destination (most drawing), else pixel by pixel.
class BrushRuns {
 public:
  BrushRuns(const raster::Rop& rop, uint16_t brush, bool plain, uint16_t value)
      : rop_(rop), brush_(brush), plain_(plain), value_(value) {}
  template <class Target>
  void operator()(Target& t, long y, long from, long to) const {
    if (plain_) t.fill(y, from, to, value_);
    else paintRun(t, y, from, to, rop_, brush_);
  }

 private:
  const raster::Rop& rop_;
  uint16_t brush_;
  bool plain_;
  uint16_t value_;
};

// A run of a row [from, to) with the operation on source pixels src[0 .. to - from).
template <class Target>
void paintRun(Target& t, long y, long from, long to, const raster::Rop& rop, uint32_t code,
              const uint16_t* src) {
  if ((code & 0xFF) == (AHIROP_SRCCOPY & 0xFF)) {
    t.copy(y, from, to, src);
    return;
  }
  for (long x = from; x < to; ++x) t.put(x, y, rop(src[x - from], t.get(x, y)));
}

// A word with its top n bits (0 to 64) set.
uint64_t topBits(long n) { return n >= 64 ? ~uint64_t(0) : ~(~uint64_t(0) >> n); }

// `count` bits (at most 56) of a bit stream from bit `first` on, most significant bit first,
// at the top of the result. Reads only the bytes that hold them.
uint64_t bitsAt(const uint8_t* bits, long first, int count) {
  const int skip = int(first % 8);
  const uint8_t* byte = bits + first / 8;
  uint64_t v = 0;
  for (int got = 0; got < skip + count; got += 8) v |= uint64_t(*byte++) << (56 - got);
  return (v << skip) & topBits(count);
}

}  // namespace

void Ahi::reset() {
  context_.reset();
  if (drawn_ || drawing_.empty()) drawing_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  drawn_ = false;
}

uint32_t Ahi::deviceContext(uint32_t device) {
  if (device != 0) return 0;
  if (!context_) {
    context_ = Context{};
    quick_.inks.clipChanged();  // no ink of an earlier context is this one's
  }
  return kFirstContext;
}

// Calls draw(target) with the surface as its 5-6-5 target; false for an unknown surface.
template <class Draw>
bool Ahi::onTarget(uint32_t surface, Draw&& draw) {
  if (surface == kDrawingSurface) {
    drawn_ = true;
    DrawingTarget t(drawing_.data());
    draw(t);
  } else if (surface == kDisplaySurface) {
    DisplayTarget t(display_);
    draw(t);
  } else {
    return false;
  }
  return true;
}

bool Ahi::linesAnyCase(uint32_t ctx, std::span<const AHIPOINT_T> points) {
  const Context* c = find(ctx);
  if (!c) return false;
  const Ink& ink = this->ink(*c);
  const raster::Box& area = ink.area;
  // Shapes have no source: the brush stands in for it, so a source copy draws the brush too.
  const BrushRuns paint(ink.rop, c->brush, ink.brushPlain, ink.brushValue);
  return onTarget(c->dst, [&](auto& t) {
    auto run = [&](long y, long from, long to) { paint(t, y, from, to); };
    if (points.size() == 1) raster::lineRuns(points[0].x, points[0].y, points[0].x, points[0].y, area, run);
    for (size_t i = 1; i < points.size(); ++i) {
      if (c->dst == kDrawingSurface && ink.brushPlain &&
          QuickDrawing::paintStraight(drawingPixels(), area, points[i - 1], points[i],
                                      ink.brushValue))
        continue;
      long x1 = points[i - 1].x, y1 = points[i - 1].y, x2 = points[i].x, y2 = points[i].y;
      // Far-away ends are first brought near the screen, so a wild segment costs little.
      constexpr long kFar = 1 << 16;
      auto far = [](long v) { return v < -kFar || v > kFar; };
      if (far(x1) || far(y1) || far(x2) || far(y2)) {
        double t0 = 0, t1 = 1;
        const double dx = double(x2) - x1, dy = double(y2) - y1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x1 + double(kFar), kFar - double(x1), y1 + double(kFar),
                             kFar - double(y1)};
        bool outside = false;
        for (int k = 0; k < 4 && !outside; ++k) {
          if (p[k] == 0) {
            outside = q[k] < 0;
          } else {
            const double r = q[k] / p[k];
            if (p[k] < 0) t0 = std::max(t0, r); else t1 = std::min(t1, r);
            outside = t0 > t1;
          }
        }
        if (outside) continue;
        const long nx1 = std::lround(x1 + t0 * dx), ny1 = std::lround(y1 + t0 * dy);
        x2 = std::lround(x1 + t1 * dx);
        y2 = std::lround(y1 + t1 * dy);
        x1 = nx1;
        y1 = ny1;
      }
      raster::lineRuns(x1, y1, x2, y2, area, run);
    }
  });
}

bool Ahi::spans(uint32_t ctx, std::span<const AHIRECT_T> rects) {
  const Context* c = find(ctx);
  if (!c) return false;
  const Ink& ink = this->ink(*c);
  const raster::Box& area = ink.area;
  const BrushRuns paint(ink.rop, c->brush, ink.brushPlain, ink.brushValue);
  return onTarget(c->dst, [&](auto& t) {
    for (const AHIRECT_T& r : rects) {
      const raster::Box b = box(r).cut(area);
      if (b.empty()) continue;
      if constexpr (std::is_same_v<std::decay_t<decltype(t)>, DrawingTarget>) {
        if (ink.brushPlain) {  // a box of one colour: the rows in one fill, one run if whole
          if (b.x1 == 0 && b.x2 == kWidth)
            raster::fillRun(t.at(0, b.y1), (b.y2 - b.y1) * kWidth, ink.brushValue);
          else
            raster::fillRows(t.at(b.x1, b.y1), kWidth, b.y2 - b.y1, b.x2 - b.x1, ink.brushValue);
          continue;
        }
      }
      for (long y = b.y1; y < b.y2; ++y) paint(t, y, b.x1, b.x2);
    }
  });
}

bool Ahi::bitBlt(uint32_t ctx, const AHIRECT_T& to, AHIPOINT_T from) {
  const Context* c = find(ctx);
  if (!c || !validSurface(c->dst)) return false;
  const bool readsSource = ropReadsSource(c->rop);
  if (readsSource && !validSurface(c->src)) return false;

  const Ink& ink = this->ink(*c);
  raster::Box area = box(to).cut(ink.area);
  if (area.empty()) return true;
  const long dx = long(from.x) - to.x1, dy = long(from.y) - to.y1;
  const raster::Rop& rop = ink.rop;
  if (!readsSource) {
    onTarget(c->dst, [&](auto& t) {
      for (long y = area.y1; y < area.y2; ++y) paintRun(t, y, area.x1, area.x2, rop, 0);
    });
    return true;
  }

  // Only pixels whose source lies inside the source clip are drawn.
  const raster::Box srcArea = c->clipSrc ? kScreenBox.cut(*c->clipSrc) : kScreenBox;
  area = area.cut({srcArea.x1 - dx, srcArea.y1 - dy, srcArea.x2 - dx, srcArea.y2 - dy});
  if (area.empty()) return true;

  // The source rows as 5-6-5; a copy within one surface reads the source as it was before.
  std::vector<uint16_t> before;
  const uint16_t* source = drawing_.data();
  if (c->src == kDisplaySurface || c->src == c->dst) {
    before.resize(static_cast<size_t>(kWidth) * kHeight);
    if (c->src == kDisplaySurface) {
      for (long y = area.y1 + dy; y < area.y2 + dy; ++y)
        for (long x = area.x1 + dx; x < area.x2 + dx; ++x)
          before[y * kWidth + x] = narrowPacked(display_.row(int(y))[x]);
    } else {
      before = drawing_;
    }
    source = before.data();
  }
  if (c->dst == kDisplaySurface && (c->rop & 0xFF) == (AHIROP_SRCCOPY & 0xFF)) {
    // The copy of a screen to the display, as every program ends a screen: one call for the
    // rows, each compared with what the display was given last.
    display_.show565(int(area.y1), int(area.y2), int(area.x1), int(area.x2),
                     source + (area.y1 + dy) * kWidth + area.x1 + dx, kWidth);
    return true;
  }
  onTarget(c->dst, [&](auto& t) {
    for (long y = area.y1; y < area.y2; ++y)
      paintRun(t, y, area.x1, area.x2, rop, c->rop, source + (y + dy) * kWidth + area.x1 + dx);
  });
  return true;
}

namespace {

// How a glyph is painted: the clip, the operation and the text colour through it.
struct GlyphInk {
  const raster::Box& area;
  const raster::Rop& rop;
  uint16_t s;      // the text colour, the operation's source
  bool plain;      // the operation gives `value` whatever the destination
  uint16_t value;
};

// The columns and rows of a glyph's cell at (cellX, y) inside the clip.
struct CellCut {
  long colFrom, colTo, rowFrom, rowTo;
  CellCut(const AHICHAR_T& ch, long cellX, long y, const raster::Box& area)
      : colFrom(std::max(0L, area.x1 - cellX)),
        colTo(std::min(long(ch.width), area.x2 - cellX)),
        rowFrom(std::max(0L, area.y1 - y)),
        rowTo(std::min(long(ch.height), area.y2 - y)) {}
  bool empty() const { return colFrom >= colTo || rowFrom >= rowTo; }
};

// Any glyph on either surface in any operation: pixel (col, row) is bit width * row + col of
// the stream, most significant bit first; each row's bits are taken as a mask (at most 56
// columns at a time), cut to the clip, and only its 1 bits are painted.
template <class Target>
[[gnu::noinline]] void paintGlyph(Target& t, const AHICHAR_T& ch, long cellX, long y,
                                  const GlyphInk& ink) {
  const CellCut cut(ch, cellX, y, ink.area);
  if (!ch.bits || cut.empty()) return;
  const auto [colFrom, colTo, rowFrom, rowTo] = cut;
  auto paint = [&](uint64_t mask, long x0, long py) {
    for (; mask; mask &= mask - 1) {
      const long x = x0 + 63 - std::countr_zero(mask);
      if (ink.plain) t.put(x, py, ink.value); else t.put(x, py, ink.rop(ink.s, t.get(x, py)));
    }
  };
  const long cells = long(ch.width) * ch.height;
  if (cells <= 64) {
    // A small glyph is read once: its rows are slices of one word.
    const uint64_t glyph = raster::bitsAt64(ch.bits, int(cells));
    const uint64_t cols = topBits(colTo) & ~topBits(colFrom);
    for (long row = rowFrom; row < rowTo; ++row)
      paint((glyph << (row * ch.width)) & cols, cellX, y + row);
  } else {
    for (long row = rowFrom; row < rowTo; ++row)
      for (long col = colFrom; col < colTo; col += 56)
        paint(bitsAt(ch.bits, row * ch.width + col, int(std::min(56L, colTo - col))),
              cellX + col, y + row);
  }
}

}  // namespace

bool Ahi::charsAnyCase(uint32_t ctx, AHIPOINT_T at, std::span<const AHICHAR_T> chars) {
  const Context* c = find(ctx);
  if (!c) return false;
  const Ink& ink = this->ink(*c);
  const GlyphInk glyphInk{ink.area, ink.rop, c->foreground, ink.textPlain, ink.textValue};
  if (c->dst != kDrawingSurface || !ink.textPlain) [[unlikely]] {
    return onTarget(c->dst, [&](auto& t) {
      long cellX = at.x;
      for (const AHICHAR_T& ch : chars) {
        paintGlyph(t, ch, cellX, at.y, glyphInk);
        cellX += ch.step;
      }
    });
  }
  // The fonts' text: small glyphs in a plain operation on the drawing surface.
  drawn_ = true;
  DrawingTarget t(drawing_.data());
  long cellX = at.x;
  for (const AHICHAR_T& ch : chars) {
    if (QuickDrawing::smallGlyph(ch, cellX, at.y, ink.area)) [[likely]]
      quick_.paintSmallGlyph(drawingPixels(), ch, cellX, at.y, ink.area.y2, ink.textValue);
    else
      paintGlyph(t, ch, cellX, at.y, glyphInk);
    cellX += ch.step;
  }
  return true;
}

}  // namespace phone
