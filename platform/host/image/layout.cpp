/*
 * Every access goes through the image's `bytes`, so each read or write is checked against the
 * image's memory and throws OutsideImageMemory when it falls outside. Values wider than a byte are
 * assembled in the image's byte order, and address fields take the image's address size (8 bytes
 * on a 64-bit host, 4 on the phone). Table entries are found by multiplying the index by the
 * entry's width in address slots.
 */
#include "layout.h"

#include <cstring>

namespace phone {

namespace {

// Bytes {0x12, 0x34} give 0x1234 when big-endian and 0x3412 when little-endian; the span's length
// sets the width.
uint64_t readWord(std::span<const uint8_t> b, bool big) {
  uint64_t v = 0;
  for (size_t i = 0; i < b.size(); ++i) v |= uint64_t(b[i]) << 8 * (big ? b.size() - 1 - i : i);
  return v;
}

void writeWord(std::span<uint8_t> b, uint64_t v, bool big) {
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(v >> 8 * (big ? b.size() - 1 - i : i));
}

}  // namespace

uint8_t Layout::read8(Address at) { return image_.bytes(at, 1)[0]; }
uint16_t Layout::read16(Address at) { return uint16_t(readWord(image_.bytes(at, 2), image_.bigEndian())); }
uint32_t Layout::read32(Address at) { return uint32_t(readWord(image_.bytes(at, 4), image_.bigEndian())); }
Address Layout::readAddress(Address at) { return readWord(image_.bytes(at, size_), image_.bigEndian()); }
void Layout::write8(Address at, uint8_t value) { image_.bytes(at, 1)[0] = value; }
void Layout::write32(Address at, uint32_t value) { writeWord(image_.bytes(at, 4), value, image_.bigEndian()); }
void Layout::writeAddress(Address at, Address value) {
  writeWord(image_.bytes(at, size_), value, image_.bigEndian());
}

// A state entry is the state byte, then the enter, exit and handler-list addresses, each at
// its natural alignment; a handler entry is the code, then the routine's address.
StateEntry Layout::stateEntry(Address table, uint32_t index) {
  // The state byte fills a whole address-wide slot, so with 4-byte addresses entry 2 starts at
  // table + 32 and its enter address at table + 36.
  const Address at = table + Address(index) * 4 * size_;
  return {read8(at), readAddress(at + size_), readAddress(at + 2 * size_),
          readAddress(at + 3 * size_)};
}

HandlerEntry Layout::handlerEntry(Address list, uint32_t index) {
  const Address at = list + Address(index) * 2 * size_;
  return {int32_t(read32(at)), readAddress(at + size_)};
}

void Layout::writeText16(Address at, std::u16string_view text) {
  // The whole range, terminator included, is fetched before anything is written, so text that does
  // not fit in image memory throws without writing part of it.
  auto out = image_.bytes(at, 2 * (text.size() + 1));
  const bool big = image_.bigEndian();
  for (size_t i = 0; i <= text.size(); ++i)
    writeWord(out.subspan(2 * i, 2), i < text.size() ? text[i] : 0, big);
}

std::u16string Layout::readText16(Address at, size_t max) {
  std::u16string text;
  // Each unit is fetched on its own, so text that runs to the edge of image memory throws at the
  // first unit outside rather than being cut short.
  for (size_t i = 0; i < max; ++i) {
    const uint16_t unit = read16(at + 2 * i);
    if (unit == 0) break;
    text.push_back(char16_t(unit));
  }
  return text;
}

}  // namespace phone
