/*
 * Fills what the quick cases read: InkCache::take alternates its two inks, working one out only
 * when its key differs, and GlyphInks::learn lists a glyph's pixel offsets in fours.
 */
#include "ahi_quick.h"

#include <bit>

namespace phone {

const Ink& InkCache::take(uint64_t colours, uint32_t rop, uint16_t brush, uint16_t text,
                          const std::optional<raster::Box>& clip) {
  stale_ = false;
  // Switching slots first keeps the previous ink, so a switch back to its settings finds the key
  // equal.
  current_ = current_ == &inks_[0] ? &inks_[1] : &inks_[0];
  Ink& ink = *current_;
  const InkKey key{colours, clipChanges_};
  if (ink.key == key) return ink;
  ink.key = key;
  ink.rop = raster::Rop(rop, brush);
  ink.area = clip ? kScreenBox.cut(*clip) : kScreenBox;
  ink.brushPlain = ink.rop.ignoresDest(brush);
  ink.brushValue = ink.rop(brush, 0);
  ink.textPlain = ink.rop.ignoresDest(text);
  ink.textValue = ink.rop(text, 0);
  return ink;
}

void GlyphInks::learn(InkPixels& ink, uint64_t bits, int width) {
  ink.bits = bits;
  ink.width = uint8_t(width);
  ink.stores = 0;
  for (uint64_t rest = bits; rest; rest &= rest - 1) {
    const int cell = 63 - std::countr_zero(rest);  // bit 63 is the top left cell
    // Width 5, bit 56: cell 7, row 1, column 2, offset Display::kWidth + 2.
    ink.at[ink.stores++] = uint16_t(cell / width * Display::kWidth + cell % width);
  }
  while (ink.stores % 4) {  // painting the last pixel again changes nothing
    ink.at[ink.stores] = ink.at[ink.stores - 1];
    ++ink.stores;
  }
}

}  // namespace phone
