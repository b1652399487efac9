#include "ahi.h"

#include <algorithm>
#include <cmath>

#include <phone/ahi.h>


namespace phone {

namespace {

// Applies the ternary raster operation bit by bit: bit i of the operation is the result for
// brush, source and destination bits (P << 2 | S << 1 | D) == i.
uint16_t applyRop(uint32_t rop, uint16_t p, uint16_t s, uint16_t d) {
  switch (rop & 0xFF) {
    case 0xF0: return p;
    case 0xCC: return s;
    case 0xAA: return d;
    default: break;
  }
  uint16_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop >> i & 1)) continue;
    out |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
  }
  return out;
}

bool ropReadsSource(uint32_t rop) { return ((rop >> 2 ^ rop) & 0x33) != 0; }
bool ropReadsDest(uint32_t rop) { return ((rop >> 1 ^ rop) & 0x55) != 0; }

const raster::Box kScreen{0, 0, Ahi::kWidth, Ahi::kHeight};

raster::Box box(const AHIRECT_T& r) { return {r.x1, r.y1, r.x2, r.y2}; }

}  // namespace

// One surface as 5-6-5 pixels: the drawing surface itself, or the display widened and narrowed.
class Ahi::Target {
 public:
  Target(uint32_t id, std::vector<uint16_t>& drawing, Display& display)
      : drawing_(id == kDrawingSurface ? &drawing : nullptr),
        display_(id == kDisplaySurface ? &display : nullptr) {}
  explicit operator bool() const { return drawing_ || display_; }

  uint16_t get(long x, long y) const {
    return drawing_ ? (*drawing_)[y * kWidth + x] : narrow565(display_->pixel(x, y));
  }
  void put(long x, long y, uint16_t c) {
    if (drawing_)
      (*drawing_)[y * kWidth + x] = c;
    else
      display_->set(x, y, widen565(c));
  }

 private:
  std::vector<uint16_t>* drawing_;
  Display* display_;
};

void Ahi::reset() {
  contexts_.clear();
  drawing_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
}

uint32_t Ahi::deviceContext(uint32_t device) {
  if (device != 0) return 0;
  contexts_.try_emplace(kFirstContext);
  return kFirstContext;
}

Ahi::Context* Ahi::context(uint32_t id) {
  auto it = contexts_.find(id);
  return it == contexts_.end() ? nullptr : &it->second;
}

const Ahi::Context* Ahi::context(uint32_t id) const {
  auto it = contexts_.find(id);
  return it == contexts_.end() ? nullptr : &it->second;
}

bool Ahi::lines(uint32_t ctx, std::span<const AHIPOINT_T> points) {
  const Context* c = context(ctx);
  if (!c) return false;
  Target dst(c->dst, drawing_, display_);
  if (!dst) return false;
  const raster::Box area = c->clipDst ? kScreen.cut(*c->clipDst) : kScreen;
  auto plot = [&](long x, long y) {
    if (area.contains(x, y)) dst.put(x, y, applyRop(c->rop, c->brush, c->brush, dst.get(x, y)));
  };
  // Shapes have no source: the brush stands in for it, so a source copy draws the brush too.
  if (points.size() == 1) plot(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) {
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
          const double t = q[k] / p[k];
          if (p[k] < 0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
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
    raster::line(x1, y1, x2, y2, plot);
  }
  return true;
}

bool Ahi::spans(uint32_t ctx, std::span<const AHIRECT_T> rects) {
  const Context* c = context(ctx);
  if (!c) return false;
  Target dst(c->dst, drawing_, display_);
  if (!dst) return false;
  const raster::Box area = c->clipDst ? kScreen.cut(*c->clipDst) : kScreen;
  for (const AHIRECT_T& r : rects) {
    const raster::Box b = box(r).cut(area);
    for (long y = b.y1; y < b.y2; ++y)
      for (long x = b.x1; x < b.x2; ++x)
        dst.put(x, y, applyRop(c->rop, c->brush, c->brush, dst.get(x, y)));
  }
  return true;
}

bool Ahi::bitBlt(uint32_t ctx, const AHIRECT_T& to, AHIPOINT_T from) {
  const Context* c = context(ctx);
  if (!c) return false;
  Target dst(c->dst, drawing_, display_);
  if (!dst) return false;
  const bool readsSource = ropReadsSource(c->rop);
  const bool readsDest = ropReadsDest(c->rop);
  Target src(c->src, drawing_, display_);
  if (readsSource && !src) return false;

  const raster::Box area = box(to).cut(c->clipDst ? kScreen.cut(*c->clipDst) : kScreen);
  if (area.empty()) return true;
  const raster::Box srcArea = c->clipSrc ? kScreen.cut(*c->clipSrc) : kScreen;
  const long dx = long(from.x) - to.x1, dy = long(from.y) - to.y1;

  // The copy of the finished drawing surface to the display, once per screen: straight through.
  if ((c->rop & 0xFF) == (AHIROP_SRCCOPY & 0xFF) && c->src == kDrawingSurface &&
      c->dst == kDisplaySurface) {
    const raster::Box b = area.cut({srcArea.x1 - dx, srcArea.y1 - dy, srcArea.x2 - dx,
                                    srcArea.y2 - dy});
    for (long y = b.y1; y < b.y2; ++y) {
      const uint16_t* row = &drawing_[(y + dy) * kWidth];
      for (long x = b.x1; x < b.x2; ++x) display_.set(int(x), int(y), widen565(row[x + dx]));
    }
    return true;
  }

  // A copy within one surface reads the source as it was before the copy.
  std::vector<uint16_t> before;
  if (readsSource && c->src == c->dst) {
    before.resize(static_cast<size_t>(kWidth) * kHeight);
    for (long y = 0; y < kHeight; ++y)
      for (long x = 0; x < kWidth; ++x) before[y * kWidth + x] = src.get(x, y);
  }
  for (long y = area.y1; y < area.y2; ++y) {
    for (long x = area.x1; x < area.x2; ++x) {
      uint16_t s = 0;
      if (readsSource) {
        const long sx = x + dx, sy = y + dy;
        if (!srcArea.contains(sx, sy)) continue;  // nothing to copy from there
        s = before.empty() ? src.get(sx, sy) : before[sy * kWidth + sx];
      }
      dst.put(x, y, applyRop(c->rop, c->brush, s, readsDest ? dst.get(x, y) : 0));
    }
  }
  return true;
}

bool Ahi::chars(uint32_t ctx, AHIPOINT_T at, std::span<const AHICHAR_T> chars) {
  const Context* c = context(ctx);
  if (!c) return false;
  Target dst(c->dst, drawing_, display_);
  if (!dst) return false;
  const raster::Box area = c->clipDst ? kScreen.cut(*c->clipDst) : kScreen;
  long cellX = at.x;
  for (const AHICHAR_T& ch : chars) {
    if (ch.bits) {
      // Pixel (col, row) is bit width * row + col of the stream, most significant bit first.
      for (long row = 0; row < ch.height; ++row) {
        for (long col = 0; col < ch.width; ++col) {
          const long n = row * ch.width + col;
          if (!(ch.bits[n / 8] & (0x80 >> (n % 8)))) continue;
          const long x = cellX + col, y = long(at.y) + row;
          if (area.contains(x, y))
            dst.put(x, y, applyRop(c->rop, c->brush, c->foreground, dst.get(x, y)));
        }
      }
    }
    cellX += ch.step;
  }
  return true;
}

}  // namespace phone
