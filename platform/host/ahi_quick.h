// The drawing's quick cases, and the ink cache and glyph ink table that they share with the
// every case (ahi.h): what keeps a list-editor key, ~3,000 drawing calls, cheap. The contract:
// - Pixels: a quick case draws exactly what the every case (Ahi::linesAnyCase, charsAnyCase)
//   draws, or draws nothing and says so. PixelRules (tests/drawing/pixel_rules_test.cpp) holds
//   every drawing, quick or not, to the plain pixel rules.
// - Instructions: scripts/bench's callgrind figures stay within kav key 40k, pemblo key 250k
//   and pemblo menu move 150k.
// - A quick case makes no call: it is inlined whole into its C entry (calls/ahi.cpp), which
//   makes every other case out of line as its last step. A call inside makes every call save
//   registers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <phone/ahi.h>

#include "display.h"
#include "raster.h"

namespace phone {

// The whole screen: the clip of a context that has none.
inline constexpr raster::Box kScreenBox{0, 0, Display::kWidth, Display::kHeight};

// ---- The ink cache ------------------------------------------------------------------------

// What drawing takes from a context's settings: the operation with its brush, the clip on the
// screen, and the brush and text colour through the operation when it gives them whatever the
// destination. An ink is known by the settings it depends on: the operation, brush and text
// colour in a word, and the destination clip by the number of its change.
struct InkKey {
  uint64_t colours;
  uint32_t clip;
  bool operator==(const InkKey&) const = default;
};
struct Ink {
  InkKey key{0, 0};  // clip change 0 is before the first: not worked out yet
  raster::Rop rop{AHIROP_SRCCOPY, 0};  // the operation with the brush
  raster::Box area;                    // the destination clip on the screen
  bool brushPlain = true;   // shapes: the brush through the operation is `brushValue`
  uint16_t brushValue = 0;  // whatever the destination
  bool textPlain = true;    // glyphs: likewise the text colour
  uint16_t textValue = 0;
};

// The inks of the two latest settings drawn with, worked out again only after a setting
// changed: programs draw long runs with one context, and switch back and forth between a
// shape's operation and a copy's. (`Context` here and below is Ahi::Context: a template
// parameter only because ahi.h, which holds it, includes this.)
class InkCache {
 public:
  InkCache() = default;
  InkCache(const InkCache&) = delete;  // it points into itself
  InkCache& operator=(const InkCache&) = delete;

  // A setting changed: the ink is looked for again before the next drawing. A changed clip
  // gets a new number, so that no ink of an earlier clip is taken.
  void settingChanged() { stale_ = true; }
  void clipChanged() {
    stale_ = true;
    ++clipChanges_;
  }

  // Whether a setting changed since the last drawing.
  bool changed() const { return stale_; }
  // The ink drawn with last while it is still that of the context `c`, found with no call;
  // else null.
  template <class Context>
  const Ink* last(const Context& c) {
    if (stale_) {
      if (!(current_->key == InkKey{colours(c), clipChanges_})) return nullptr;
      stale_ = false;
    }
    return current_;
  }
  // The ink drawn with last, whatever the settings now, and whether the clip is still its.
  const Ink& latest() const { return *current_; }
  bool clipUnchanged() const { return current_->key.clip == clipChanges_; }
  // The context's ink when last() has none: the one before the last if it is the context's,
  // else worked out anew in its place.
  template <class Context>
  const Ink& take(const Context& c) {
    return take(colours(c), c.rop, c.brush, c.foreground, c.clipDst);
  }

 private:
  // The operation, brush and text colour, side by side in a context: one word.
  template <class Context>
  static uint64_t colours(const Context& c) {
    static_assert(offsetof(Context, brush) == offsetof(Context, rop) + 4 &&
                  offsetof(Context, foreground) == offsetof(Context, brush) + 2);
    uint64_t word;
    std::memcpy(&word, &c.rop, sizeof word);
    return word;
  }
  const Ink& take(uint64_t colours, uint32_t rop, uint16_t brush, uint16_t text,
                  const std::optional<raster::Box>& clip);

  Ink inks_[2];
  Ink* current_ = &inks_[0];  // the context's ink, unless stale_
  bool stale_ = true;
  uint32_t clipChanges_ = 1;
};

// ---- The glyph ink table ------------------------------------------------------------------

// The ink of a small glyph (at most eight columns, 64 cells): where its 1 bits lie on the
// drawing surface from the top left of its cell, painted four stores at a time.
struct InkPixels {
  uint64_t bits = 0;   // the cells from the top left, row after row, from bit 63 down
  uint8_t width = 0;   // 0: nothing kept here yet
  uint8_t stores = 0;  // a multiple of four: the last pixel is repeated
  uint16_t at[64];
  void paint(uint16_t* cell, uint16_t value) const {
    for (const uint16_t *p = at, *end = at + stores; p != end; p += 4) {
      cell[p[0]] = value;
      cell[p[1]] = value;
      cell[p[2]] = value;
      cell[p[3]] = value;
    }
  }
};

// The inks of the glyphs drawn lately, by their bits: the fonts draw the same few dozen glyphs
// over and over, a call each, and a glyph's bits are read anew on every call (so a changed
// glyph is never stale).
class GlyphInks {
 public:
  // A glyph's ink if it is kept; else null.
  const InkPixels* kept(uint64_t bits, int width) const {
    const InkPixels& ink = table_[slot(bits, width)];
    return ink.bits == bits && ink.width == width ? &ink : nullptr;
  }
  // A glyph's ink, learnt first if it is not kept.
  const InkPixels& of(uint64_t bits, int width) {
    InkPixels& ink = table_[slot(bits, width)];
    if (ink.bits != bits || ink.width != width) [[unlikely]] learn(ink, bits, width);
    return ink;
  }

 private:
  // Where a glyph's ink is kept, if it is: the top bits of the product depend on every bit.
  static size_t slot(uint64_t bits, int width) {
    return (bits * 0x9E3779B97F4A7C15u + uint64_t(width)) >> 54;
  }
  static void learn(InkPixels& ink, uint64_t bits, int width);

  std::array<InkPixels, 1024> table_;  // each empty: its pixels are set when it is learnt
};

// ---- The quick cases ----------------------------------------------------------------------

// The drawing surface as the quick cases paint it: its 5-6-5 pixels, row after row, and its
// mark of having been drawn on.
struct DrawingPixels {
  std::vector<uint16_t>& pixels;
  bool& drawn;
};

// The quick cases of the line and glyph calls, on a context that draws on the drawing surface,
// and the painting the every case shares with them. A quick case is false, with nothing drawn,
// for any other case. They are always inlined: one more level of inline calls stops the
// compiler's early inlining and costs the list editor ~2k instructions a key.
class QuickDrawing {
 public:
  static constexpr int kWidth = Display::kWidth;

  // One straight segment (its two ends) in a plain operation, in the ink drawn with last or in
  // a new brush of the plain pattern copy (a gradient's lines).
  template <class Context>
  [[gnu::always_inline]] bool line(DrawingPixels to, const Context& c, const AHIPOINT_T* ends) {
    if (const Ink* ink = inks.last(c))
      return ink->brushPlain && paintStraight(to, ink->area, ends[0], ends[1], ink->brushValue);
    // The brush as it is, in the clip of the ink drawn with last if that is the same.
    if (c.rop != AHIROP_PATCOPY || !inks.clipUnchanged()) return false;
    return paintStraight(to, inks.latest().area, ends[0], ends[1], c.brush);
  }
  // One small glyph drawn lately, in a plain operation, with no setting changed since the last
  // drawing.
  [[gnu::always_inline]] bool glyph(DrawingPixels to, AHIPOINT_T at, const AHICHAR_T& ch) {
    if (inks.changed()) return false;
    const Ink& ink = inks.latest();
    if (!ink.textPlain || !smallGlyph(ch, at.x, at.y, ink.area)) return false;
    const InkPixels* pixels = glyphs.kept(glyphWord(ch, ink.area.y2 - at.y), ch.width);
    if (!pixels) return false;
    to.drawn = true;
    pixels->paint(to.pixels.data() + at.y * kWidth + at.x, ink.textValue);
    return true;
  }

  // A straight segment in a plain operation, cut to the clip: draws it and says so; a
  // slanting one is left to the every case.
  static bool paintStraight(DrawingPixels to, const raster::Box& area, AHIPOINT_T a,
                            AHIPOINT_T b, uint16_t value) {
    const raster::StraightPart part = raster::straightPart(a.x, a.y, b.x, b.y, area);
    if (part.kind == raster::StraightPart::Slanting) return false;
    if (part.from >= part.to) return true;
    to.drawn = true;
    uint16_t* pixels = to.pixels.data();
    if (part.kind == raster::StraightPart::Row) {
      raster::fillRun(pixels + part.at * kWidth + part.from, part.to - part.from, value);
    } else {
      uint16_t* p = pixels + part.from * kWidth + part.at;
      for (long n = part.to - part.from; n > 0; --n, p += kWidth) *p = value;
    }
    return true;
  }
  // A glyph of one to eight columns and at most 64 cells (the fonts' glyphs) whose columns and
  // top row lie inside the clip: only rows may be cut, at the bottom (a soft key's label on
  // the last rows of the screen).
  static bool smallGlyph(const AHICHAR_T& ch, long cellX, long y, const raster::Box& area) {
    return ch.bits && ch.width >= 1 && ch.width <= 8 && ch.width * ch.height <= 64 &&
           cellX >= area.x1 && cellX + ch.width <= area.x2 && y >= area.y1 && y < area.y2;
  }
  // Such a glyph in a plain operation, its rows from `bottom` on cut.
  void paintSmallGlyph(DrawingPixels to, const AHICHAR_T& ch, long cellX, long y, long bottom,
                       uint16_t value) {
    to.drawn = true;
    glyphs.of(glyphWord(ch, bottom - y), ch.width)
        .paint(to.pixels.data() + y * kWidth + cellX, value);
  }

  InkCache inks;
  GlyphInks glyphs;

 private:
  // A small glyph's cells as a word (from bit 63 down), the rows from `rows` on left out.
  static uint64_t glyphWord(const AHICHAR_T& ch, long rows) {
    const uint64_t word = raster::bitsAt64(ch.bits, ch.width * ch.height);
    return rows < ch.height ? word & ~(~uint64_t(0) >> (rows * ch.width)) : word;
  }
};

}  // namespace phone
