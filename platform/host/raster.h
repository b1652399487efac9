// Pixel rules shared by canvas and surface drawing.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace phone::raster {

// A half-open box [x1, x2) x [y1, y2) cut to another; empty when x2 <= x1 or y2 <= y1.
struct Box {
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x2 <= x1 || y2 <= y1; }
  bool operator==(const Box&) const = default;
  bool contains(long x, long y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
  Box cut(const Box& o) const {
    return {x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1, x2 < o.x2 ? x2 : o.x2,
            y2 < o.y2 ? y2 : o.y2};
  }
};

// A ternary raster operation with its brush fixed, as four masks: bit b of the result for
// source bit s and destination bit d is bit b of mask[s << 1 | d]. (Bit i of the operation is
// the result for brush, source and destination bits (P << 2 | S << 1 | D) == i.) The masks
// apply the operation to all 16 bits at once, with no per-bit loop.
class Rop {
 public:
  Rop(uint32_t rop, uint16_t brush) {
    for (int j = 0; j < 4; ++j)
      mask_[j] = uint16_t((rop >> (j + 4) & 1 ? brush : 0) | (rop >> j & 1 ? ~brush : 0));
  }
  uint16_t operator()(uint16_t s, uint16_t d) const {
    return uint16_t((mask_[3] & s & d) | (mask_[2] & s & ~d) | (mask_[1] & ~s & d) |
                    (mask_[0] & ~s & ~d));
  }
  // True when the result for source s is the same whatever the destination: (*this)(s, 0).
  bool ignoresDest(uint16_t s) const {
    return (((mask_[3] ^ mask_[2]) & s) | ((mask_[1] ^ mask_[0]) & uint16_t(~s))) == 0;
  }

 private:
  uint16_t mask_[4];
};

// n copies of a pixel (16 or 32 bits) from out on, in each of `rows` rows `stride` pixels
// apart, 16 bytes a store: row fills are most of what a screen costs, and the compiler's own
// fill goes a pixel at a time. A run of at least 16 bytes ends with stores that overlap those
// before, so there is no pixel-by-pixel tail, and a run of up to 64 bytes takes two or four
// stores and no loop. The choice is made once for all the rows.
template <typename Pixel>
inline void fillRows(Pixel* out, long stride, long rows, long n, Pixel value) {
  static_assert(sizeof(Pixel) == 2 || sizeof(Pixel) == 4);
  constexpr long k = 16 / sizeof(Pixel);  // pixels a store
  if (n < k) {  // a slanting line's run, a narrow box
    for (; rows > 0; --rows, out += stride)
      for (long i = 0; i < n; ++i) out[i] = value;
    return;
  }
  uint64_t word = value;
  for (long p = 1; p < long(8 / sizeof(Pixel)); ++p) word = word << (8 * sizeof(Pixel)) | value;
  // Sixteen bytes held in one register (a vector of the compiler's, SSE on the host).
  using Bytes16 = uint64_t __attribute__((vector_size(16)));
  const Bytes16 v = {word, word};
  auto store = [&](Pixel* at) { std::memcpy(at, &v, 16); };
  if (n <= 2 * k) {
    for (; rows > 0; --rows, out += stride) {
      store(out);
      store(out + n - k);
    }
  } else if (n <= 4 * k) {
    for (; rows > 0; --rows, out += stride) {
      store(out);
      store(out + k);
      store(out + n - 2 * k);
      store(out + n - k);
    }
  } else if (n <= 16 * k) {  // a screen's row
    for (; rows > 0; --rows, out += stride) {
      for (long i = 0; i + 4 * k <= n; i += 4 * k)
        for (long j = 0; j < 4; ++j) store(out + i + j * k);
      for (long j = 4; j > 0; --j) store(out + n - j * k);
    }
  } else {  // a long run: a box of whole rows at once
    for (; rows > 0; --rows, out += stride) {
      for (long i = 0; i + 8 * k <= n; i += 8 * k)
        for (long j = 0; j < 8; ++j) store(out + i + j * k);
      for (long j = 8; j > 0; --j) store(out + n - j * k);
    }
  }
}

// The first `count` bits (0 to 64) of a bit stream, most significant bit first, at the top of
// the result, the rest 0: a small glyph's cells, row after row. Reads only the bytes that
// hold them.
inline uint64_t bitsAt64(const uint8_t* bits, int count) {
  uint64_t v = 0;
  if (count > 56) {  // all eight bytes: one load
    std::memcpy(&v, bits, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  } else {
    for (int got = 0; got < count; got += 8) v |= uint64_t(*bits++) << (56 - got);
  }
  return count >= 64 ? v : v & ~(~uint64_t(0) >> count);
}

// One run: fillRows of one row.
template <typename Pixel>
inline void fillRun(Pixel* out, long n, Pixel value) {
  fillRows(out, 0, 1, n, value);
}

// Every pixel of the segment from (x1, y1) to (x2, y2), both ends included (Bresenham); one
// pixel when the ends coincide. Straight lines cover exactly the columns or rows between.
template <typename Plot>
void line(long x1, long y1, long x2, long y2, Plot&& plot) {
  const long dx = std::labs(x2 - x1), dy = -std::labs(y2 - y1);
  const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long err = dx + dy;
  for (;;) {
    plot(x1, y1);
    if (x1 == x2 && y1 == y2) return;
    const long e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

// The part inside `clip` of a straight segment, both ends included: [from, to) along row `at`
// or along column `at` (empty when from >= to); nothing for a slanting one.
struct StraightPart {
  enum Kind : uint8_t { Slanting, Row, Column } kind;
  long at = 0, from = 0, to = 0;
};
inline StraightPart straightPart(long x1, long y1, long x2, long y2, const Box& clip) {
  const auto lo = [](long a, long b) { return a < b ? a : b; };
  const auto hi = [](long a, long b) { return a < b ? b : a; };
  if (y1 == y2) {
    if (y1 < clip.y1 || y1 >= clip.y2) return {StraightPart::Row, y1};
    return {StraightPart::Row, y1, hi(lo(x1, x2), clip.x1), lo(hi(x1, x2) + 1, clip.x2)};
  }
  if (x1 == x2) {
    if (x1 < clip.x1 || x1 >= clip.x2) return {StraightPart::Column, x1};
    return {StraightPart::Column, x1, hi(lo(y1, y2), clip.y1), lo(hi(y1, y2) + 1, clip.y2)};
  }
  return {StraightPart::Slanting};
}

// The pixels of line() inside `clip`, each once, as runs along rows: run(y, from, to) covers
// [from, to). A horizontal segment is one run and costs nothing a pixel to find.
template <typename Run>
void lineRuns(long x1, long y1, long x2, long y2, const Box& clip, Run&& run) {
  if (const StraightPart s = straightPart(x1, y1, x2, y2, clip); s.kind == StraightPart::Row) {
    if (s.from < s.to) run(s.at, s.from, s.to);
    return;
  } else if (s.kind == StraightPart::Column) {
    for (long y = s.from; y < s.to; ++y) run(y, s.at, s.at + 1);
    return;
  }
  // A slanting segment: Bresenham's pixels, those next to each other on a row joined.
  long row = 0, from = 0, to = 0;
  line(x1, y1, x2, y2, [&](long x, long y) {
    if (!clip.contains(x, y)) return;
    if (y == row && x == to) {
      ++to;
    } else if (y == row && x == from - 1) {
      --from;
    } else {
      if (from < to) run(row, from, to);
      row = y;
      from = x;
      to = x + 1;
    }
  });
  if (from < to) run(row, from, to);
}

}  // namespace phone::raster
