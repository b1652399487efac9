// Surface drawing: a 5-6-5 off-screen drawing surface, the display as the display surface,
// the drawing contexts that name them, and every case of drawing. The quick cases, with the ink
// cache and the glyph ink table, are ahi_quick.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include <phone/ahi.h>

#include "ahi_quick.h"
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
    quick_.inks.clipChanged();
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
      if constexpr (std::is_same_v<T, std::optional<raster::Box>>) quick_.inks.clipChanged();
      else quick_.inks.settingChanged();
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

  // The quick cases of lines() and chars() (ahi_quick.h), on a context that draws on the
  // drawing surface: no call made, false with nothing drawn for any other case.
  bool lineQuick(uint32_t ctx, const AHIPOINT_T* ends) {
    const Context* c = find(ctx);
    return c && c->dst == kDrawingSurface && quick_.line(drawingPixels(), *c, ends);
  }
  bool glyphQuick(uint32_t ctx, AHIPOINT_T at, const AHICHAR_T& ch) {
    const Context* c = find(ctx);
    return c && c->dst == kDrawingSurface && quick_.glyph(drawingPixels(), at, ch);
  }
  // Every case of lines() and chars(), the quick ones too.
  bool linesAnyCase(uint32_t ctx, std::span<const AHIPOINT_T> points);
  bool charsAnyCase(uint32_t ctx, AHIPOINT_T at, std::span<const AHICHAR_T> chars);

 private:
  // What drawing takes from the context (the ink cache, ahi_quick.h).
  const Ink& ink(const Context& c) {
    if (const Ink* last = quick_.inks.last(c)) [[likely]] return *last;
    return quick_.inks.take(c);
  }
  Context* find(uint32_t id) { return id == kFirstContext && context_ ? &*context_ : nullptr; }
  const Context* find(uint32_t id) const {
    return id == kFirstContext && context_ ? &*context_ : nullptr;
  }
  DrawingPixels drawingPixels() { return {drawing_, drawn_}; }

  template <class Draw>
  bool onTarget(uint32_t surface, Draw&& draw);

  Display& display_;
  std::optional<Context> context_;  // the device's one context, once asked for
  std::vector<uint16_t> drawing_;
  bool drawn_ = false;  // drawn on since the last reset: a reset that finds it black is free
  QuickDrawing quick_;
};

}  // namespace phone
