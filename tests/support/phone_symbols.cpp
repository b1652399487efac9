/*
 * Keeps host copies of a phone image's wider variables in step with the image's big-endian memory.
 * shadow() finds a copy by address or makes one, then fills it through read(). flush() turns each
 * copy back into image bytes with imageForm() and writes only those that differ from what was last
 * read, and refresh() reads every copy again. Each entry point first calls forget(), which drops
 * all copies when it is given a different image. Address units become host pointers into the
 * image's memory and are mapped back by their offset from kImageBase.
 */
#include "phone_symbols.h"

#include <bit>
#include <cstring>

namespace phone::testing {

namespace {

static_assert(std::endian::native == std::endian::little, "the copies are made for a little-endian host");

// Reads n bytes as big-endian: 0x12 0x34 with n = 2 gives 0x1234.
uint64_t readBig(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// The inverse of readBig, keeping the low n bytes of v: 0x1234 with n = 2 writes 0x12 0x34.
void writeBig(uint8_t* p, size_t n, uint64_t v) {
  for (size_t i = 0; i < n; ++i) p[n - 1 - i] = uint8_t(v >> 8 * i);
}

}  // namespace

// Copies belong to the image they were taken from: a new load starts over.
void PhoneSymbols::forget(const Image* loaded) {
  // A null or different image drops every copy, so no copy is written into an image it was not
  // taken from.
  if (loaded != image_) {
    shadows_.clear();
    image_ = nullptr;
  }
}

void PhoneSymbols::read(Shadow& s) {
  // synced keeps the image's bytes so that flush can tell which copies the test changed.
  auto bytes = image_->bytes(s.at, s.count * s.unit);
  s.synced.assign(bytes.begin(), bytes.end());
  for (size_t i = 0; i < s.count; ++i) {
    const uint64_t v = readBig(&s.synced[i * s.unit], s.unit);
    if (s.address) {
      // An address outside the image's memory has no host form: it reads as null.
      const uint8_t* p = nullptr;
      try {
        // Address 0 stays null without being looked up.
        if (v) p = image_->bytes(v, 1).data();
      } catch (const OutsideImageMemory&) {
      }
      std::memcpy(s.host.get() + i * sizeof p, &p, sizeof p);
    } else {
      std::memcpy(s.host.get() + i * s.unit, &v, s.unit);  // little-endian host: low bytes first
    }
  }
}

std::vector<uint8_t> PhoneSymbols::imageForm(const Shadow& s) {
  std::vector<uint8_t> out(s.count * s.unit);
  // Host pointer of kImageBase; a pointer's distance from it plus kImageBase is its image address,
  // e.g. origin + 0x40 gives kImageBase + 0x40.
  const uint8_t* origin = image_->bytes(PhoneImage::kImageBase, 1).data();
  for (size_t i = 0; i < s.count; ++i) {
    uint64_t v = 0;
    if (s.address) {
      const uint8_t* p;
      std::memcpy(&p, s.host.get() + i * sizeof p, sizeof p);
      v = p ? uint64_t(p - origin) + PhoneImage::kImageBase : 0;
    } else {
      std::memcpy(&v, s.host.get() + i * s.unit, s.unit);
    }
    writeBig(&out[i * s.unit], s.unit, v);
  }
  return out;
}

PhoneSymbols::Shadow& PhoneSymbols::shadow(PhoneImage& image, Address at, size_t count, size_t unit,
                                           bool address) {
  forget(&image);
  image_ = &image;
  // Changes to existing copies go into the image first, so the read below sees them and none is
  // lost.
  flush(&image);
  // Copies are found by address, so a second lookup of a variable returns the same host memory the
  // test already holds.
  auto it = std::find_if(shadows_.begin(), shadows_.end(), [&](auto& s) { return s->at == at; });
  if (it == shadows_.end()) {
    const size_t hostSize = count * (address ? sizeof(void*) : unit);
    shadows_.push_back(std::make_unique<Shadow>(
        Shadow{at, count, unit, address, std::make_unique<uint8_t[]>(hostSize), {}}));
    it = shadows_.end() - 1;
  }
  read(**it);
  return **it;
}

void PhoneSymbols::flush(const Image* loaded) {
  forget(loaded);
  for (auto& s : shadows_) {
    std::vector<uint8_t> bytes = imageForm(*s);
    // Only changed copies are written, and updating synced keeps the next flush from writing them
    // again. Once forget has cleared the list, the loop is empty and image_ is never touched.
    if (bytes != s->synced) {
      std::copy(bytes.begin(), bytes.end(), image_->bytes(s->at, bytes.size()).begin());
      s->synced = std::move(bytes);
    }
  }
}

void PhoneSymbols::refresh(const Image* loaded) {
  forget(loaded);
  for (auto& s : shadows_) read(*s);
}

}  // namespace phone::testing
