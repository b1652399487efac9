// Surface drawing: a 5-6-5 off-screen drawing surface, the display as the display surface,
// and the drawing contexts that name them.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include <phone/ahi.h>

#include "display.h"
#include "raster.h"

namespace phone {

class Ahi {
 public:
  static constexpr int kWidth = Display::kWidth;
  static constexpr int kHeight = Display::kHeight;
  // Handles: ids apart from those of the other tables.
  static constexpr uint32_t kDrawingSurface = 0x5D000001;
  static constexpr uint32_t kDisplaySurface = 0x5D000002;
  static constexpr uint32_t kFirstContext = 0xDC000001;

  // Raster operations: the low byte is the ternary operation on brush (P), source (S) and
  // destination (D) bits, applied bit by bit to 5-6-5 values (0xF0 = P, 0xCC = S, 0xAA = D).
  static constexpr uint32_t kRopBrush = 0xF0F0;
  static constexpr uint32_t kRopSource = 0xCCCC;

  struct Context {
    uint32_t dst = kDisplaySurface;  // a fresh context draws on the display
    uint32_t src = 0;
    std::optional<raster::Box> clipDst, clipSrc;  // none: the whole surface
    uint32_t rop = kRopSource;
    uint16_t brush = 0;       // shape colour: lines and spans
    uint16_t foreground = 0;  // text colour: AhiDrawChar
  };

  explicit Ahi(Display& display) : display_(display) { reset(); }
  Ahi(const Ahi&) = delete;  // it points into itself
  Ahi& operator=(const Ahi&) = delete;
  // Back to a phone just switched on: no context, a black drawing surface.
  void reset();

  // Device 0 is the only device: its context (made on first request), its drawing surface.
  uint32_t deviceContext(uint32_t device);
  uint32_t drawingSurface(uint32_t device) const { return device == 0 ? kDrawingSurface : 0; }
  // The context to change several settings at once (what drawing takes from it is worked out
  // again); null for an unknown handle.
  Context* context(uint32_t id) {
    stale_ = true;
    ++clipChanges_;
    return find(id);
  }
  const Context* context(uint32_t id) const { return find(id); }
  // One setting of a context; false for an unknown handle.
  template <class T, class V>
  bool set(uint32_t id, T Context::*setting, const V& value) {
    Context* c = find(id);
    if (!c) return false;
    if (!(c->*setting == value)) {
      c->*setting = value;
      stale_ = true;
      if constexpr (std::is_same_v<T, std::optional<raster::Box>>) ++clipChanges_;
    }
    return true;
  }
  static bool validSurface(uint32_t id) { return id == kDrawingSurface || id == kDisplaySurface; }

  // A pixel of the drawing surface (5-6-5).
  uint16_t drawingPixel(int x, int y) const { return drawing_[y * kWidth + x]; }

  // Drawing; each returns false and draws nothing when a handle is zero or unknown.
  // Lines: a polyline through the points, both ends of every segment (one point: one pixel).
  bool lines(uint32_t ctx, std::span<const AHIPOINT_T> points) {
    return (points.size() == 2 && lineQuick(ctx, points.data())) || linesAnyCase(ctx, points);
  }
  // Spans: each rectangle in one-past-the-end form, in the brush colour.
  bool spans(uint32_t ctx, std::span<const AHIRECT_T> rects);
  // The source surface from `from` onwards onto the destination rectangle `dst`.
  bool bitBlt(uint32_t ctx, const AHIRECT_T& dst, AHIPOINT_T from);
  // Characters from their descriptors, the first cell at `at`, each next one `step` further
  // right; only the 1 bits are painted, in the text colour.
  bool chars(uint32_t ctx, AHIPOINT_T at, std::span<const AHICHAR_T> chars) {
    return (chars.size() == 1 && glyphQuick(ctx, at, chars[0])) || charsAnyCase(ctx, at, chars);
  }

  // The quick cases, the list editor's hundreds of calls a key, drawn with no call made (so
  // that a caller that goes on to the general case as its last step saves no registers for
  // it). False, with nothing drawn, for any other case.
  // One straight segment (its two ends) in a plain operation on the drawing surface, in the
  // ink drawn with last or in a new brush of the plain pattern copy (a gradient's lines).
  bool lineQuick(uint32_t ctx, const AHIPOINT_T* ends) {
    const Context* c = find(ctx);
    if (!c || c->dst != kDrawingSurface) return false;
    if (const Ink* ink = lastInk(*c))
      return ink->brushPlain && paintStraight(ink->area, ends[0], ends[1], ink->brushValue);
    // The brush as it is, in the clip of the ink drawn with last if that is the same.
    if (c->rop != AHIROP_PATCOPY || current_->key.clip != clipChanges_) return false;
    return paintStraight(current_->area, ends[0], ends[1], c->brush);
  }
  // One small glyph the surface drew lately, in a plain operation on the drawing surface, with
  // no setting changed since the last drawing.
  bool glyphQuick(uint32_t ctx, AHIPOINT_T at, const AHICHAR_T& ch) {
    const Context* c = find(ctx);
    if (!c || c->dst != kDrawingSurface || stale_) return false;
    const Ink* ink = current_;
    if (!ink->textPlain || !smallGlyph(ch, at.x, at.y, ink->area)) return false;
    const uint64_t word = glyphWord(ch, ink->area.y2 - at.y);
    const InkPixels& pixels = inkSlot(word, ch.width);
    if (pixels.bits != word || pixels.width != ch.width) return false;
    drawn_ = true;
    pixels.paint(drawing_.data() + at.y * long(kWidth) + at.x, ink->textValue);
    return true;
  }
  // Every case of lines() and chars(), the quick ones too.
  bool linesAnyCase(uint32_t ctx, std::span<const AHIPOINT_T> points);
  bool charsAnyCase(uint32_t ctx, AHIPOINT_T at, std::span<const AHICHAR_T> chars);

 private:
  // What drawing takes from the context, worked out again only after a setting changed:
  // programs draw long runs with one context. The two latest are kept, as programs switch
  // back and forth between a shape's operation and a copy's. An ink is known by the settings
  // it depends on: the operation, brush and text colour in a word, and the destination clip
  // by the number of its change.
  struct InkKey {
    uint64_t colours;
    uint32_t clip;
    bool operator==(const InkKey&) const = default;
  };
  struct Ink {
    InkKey key{0, 0};  // clip change 0 is before the first: not worked out yet
    raster::Rop rop{kRopSource, 0};  // the operation with the brush
    raster::Box area;                // the destination clip on the screen
    bool brushPlain = true;  // shapes: the brush through the operation is `brushValue`
    uint16_t brushValue = 0;  // whatever the destination
    bool textPlain = true;    // glyphs: likewise the text colour
    uint16_t textValue = 0;
  };
  bool fits(const Ink& ink, const Context& c) const {
    return ink.key == InkKey{colours(c), clipChanges_};
  }
  // The ink drawn with last while it is still the context's (found with no call); else null.
  const Ink* lastInk(const Context& c) {
    if (stale_) {
      if (!fits(*current_, c)) return nullptr;
      stale_ = false;
    }
    return current_;
  }
  const Ink& ink(const Context& c) {
    if (const Ink* last = lastInk(c)) [[likely]] return *last;
    prepare(c);
    return *current_;
  }

  // A straight segment in a plain operation on the drawing surface, cut to the clip: draws it
  // and says so; a slanting one is left to the general path.
  bool paintStraight(const raster::Box& area, AHIPOINT_T a, AHIPOINT_T b, uint16_t value) {
    const raster::StraightPart part = raster::straightPart(a.x, a.y, b.x, b.y, area);
    if (part.kind == raster::StraightPart::Slanting) return false;
    if (part.from >= part.to) return true;
    drawn_ = true;
    if (part.kind == raster::StraightPart::Row) {
      raster::fillRun(drawing_.data() + part.at * kWidth + part.from, part.to - part.from, value);
    } else {
      uint16_t* p = drawing_.data() + part.from * kWidth + part.at;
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
  // Such a glyph in a plain operation on the drawing surface, its rows from `bottom` on cut.
  void paintSmallGlyph(const AHICHAR_T& ch, long cellX, long y, long bottom, uint16_t value) {
    drawn_ = true;
    inkOf(glyphWord(ch, bottom - y), ch.width).paint(drawing_.data() + y * kWidth + cellX, value);
  }
  // A small glyph's cells as a word (from bit 63 down), the rows from `rows` on left out.
  static uint64_t glyphWord(const AHICHAR_T& ch, long rows) {
    const uint64_t word = raster::bitsAt64(ch.bits, ch.width * ch.height);
    return rows < ch.height ? word & ~(~uint64_t(0) >> (rows * ch.width)) : word;
  }
  void prepare(const Context& c);
  // The operation, brush and text colour, side by side in a context: one word.
  static uint64_t colours(const Context& c) {
    static_assert(offsetof(Context, brush) == offsetof(Context, rop) + 4 &&
                  offsetof(Context, foreground) == offsetof(Context, brush) + 2);
    uint64_t word;
    std::memcpy(&word, &c.rop, sizeof word);
    return word;
  }
  Context* find(uint32_t id) { return id == kFirstContext && context_ ? &*context_ : nullptr; }
  const Context* find(uint32_t id) const {
    return id == kFirstContext && context_ ? &*context_ : nullptr;
  }

  // The ink of a small glyph (at most eight columns, 64 cells): where its 1 bits lie on the
  // drawing surface from the top left of its cell, painted four stores at a time. Kept for
  // the glyphs drawn lately, by their bits: the fonts draw the same few dozen glyphs over and
  // over, a call each, and a glyph's bits are read anew on every call.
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
  // Where the ink of a glyph is kept, if it is.
  InkPixels& inkSlot(uint64_t bits, int width) {
    // The top bits of the product depend on every bit of the glyph.
    return glyphs_[(bits * 0x9E3779B97F4A7C15u + uint64_t(width)) >> 54];
  }
  const InkPixels& inkOf(uint64_t bits, int width) {
    InkPixels& ink = inkSlot(bits, width);
    if (ink.bits != bits || ink.width != width) [[unlikely]] learn(ink, bits, width);
    return ink;
  }
  static void learn(InkPixels& ink, uint64_t bits, int width);

  template <class Draw>
  bool onTarget(uint32_t surface, Draw&& draw);

  Display& display_;
  std::optional<Context> context_;  // the device's one context, once asked for
  std::vector<uint16_t> drawing_;
  Ink inks_[2];
  Ink* current_ = &inks_[0];  // the context's ink, unless stale_
  bool stale_ = true;
  uint32_t clipChanges_ = 1;
  bool drawn_ = false;  // drawn on since the last reset: a reset that finds it black is free
  std::array<InkPixels, 1024> glyphs_;  // each empty: its pixels are set when it is learnt
};

}  // namespace phone
