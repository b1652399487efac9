// A picture of the phone's screen: 176 x 220 pixels of 8-bit red, green, blue. The display
// keeps its frame in one; screenshots, golden screens and the gallery read and write them.
//
// The type is header-only, so the platform library can hold it. The PNG functions at the end
// are in the phone_picture library (picture.cpp), which program images do not link: images
// never carry libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace phone {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

// 5-6-5 colours widen to 8 bits by bit replication, so 0xFFFF is white and 0 black.
constexpr Rgb widen565(uint16_t c) {
  const uint8_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return Rgb{static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
             static_cast<uint8_t>(b << 3 | b >> 2)};
}
// The top five, six and five bits; widen565(narrow565(x)) == x for every 5-6-5 colour.
constexpr uint16_t narrow565(Rgb c) {
  return static_cast<uint16_t>((c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3);
}

// A picture keeps each pixel packed in one word, 0x00RRGGBB, so that drawing code fills and
// copies whole words.
using Packed = uint32_t;
constexpr Packed packRgb(Rgb c) { return Packed(c.r) << 16 | Packed(c.g) << 8 | c.b; }
constexpr Rgb unpackRgb(Packed p) {
  return Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}
// widen565 and narrow565 on packed pixels.
constexpr Packed widenPacked(uint16_t c) { return packRgb(widen565(c)); }
constexpr uint16_t narrowPacked(Packed p) {
  return static_cast<uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
}

// Always the screen's size: an enlarged picture exists only as a file (writePng's scale).
// A value: copies are independent, equal when every pixel is. The pixels live on the heap, so
// a picture is cheap to move and safe to keep on the stack.
class Picture {
 public:
  static constexpr int kWidth = 176;
  static constexpr int kHeight = 220;

  // Black.
  Picture() : pixels_(kWidth * kHeight) {}

  static constexpr bool contains(int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight;
  }
  // (x, y) must be inside the picture.
  Rgb pixel(int x, int y) const { return unpackRgb(pixels_[y * kWidth + x]); }
  // Pixels outside the picture are dropped.
  void set(int x, int y, Rgb colour) {
    if (contains(x, y)) pixels_[y * kWidth + x] = packRgb(colour);
  }
  void fill(Rgb colour) { pixels_.assign(pixels_.size(), packRgb(colour)); }

  // Row y (inside the picture) packed, for code that reads or writes runs of pixels.
  Packed* row(int y) { return &pixels_[static_cast<size_t>(y) * kWidth]; }
  const Packed* row(int y) const { return &pixels_[static_cast<size_t>(y) * kWidth]; }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::vector<Packed> pixels_;  // row by row from the top left
};

// Writes the picture as an 8-bit RGB PNG with each pixel enlarged to `scale` x `scale`
// (1 to 64); the same picture gives the same bytes. The file is written as every output is
// (OutputFile: a regular file replaced whole, a device written through, nothing else touched).
// Throws std::runtime_error naming the path and the cause when it cannot.
void writePng(const std::filesystem::path& path, const Picture& picture, int scale = 1);

// Reads a PNG written by writePng at `scale`. Throws std::runtime_error naming the path and
// the cause when the file is not a regular file or is larger than such a picture can be (it is
// then not read), cannot be read or decoded, is not the screen's size times `scale`, or
// has a square of `scale` x `scale` that is not one colour.
Picture readPng(const std::filesystem::path& path, int scale = 1);

}  // namespace phone
