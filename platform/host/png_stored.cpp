/*
 * Builds a PNG by hand: storedPng puts a filter byte of 0 before each RGB row, storedZlib wraps
 * those bytes in a zlib stream of stored deflate blocks ending in an Adler-32 checksum, and
 * putChunk frames the header, that stream and the end marker as length, type, data and CRC-32.
 * Nothing is compressed, so the bytes depend only on the pixels.
 */
#include "png_stored.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace phone {

namespace {

// The CRC-32 table, built at compile time with one entry per byte value, so that crc32 takes in a
// byte with one lookup and a shift.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Adler-32 as zlib's trailer wants it: a sums the bytes plus 1, and b sums each running a, both
// modulo 65521. For the bytes 1, 2, a goes 2, 4 and b goes 2, 6, giving 0x00060004.
uint32_t adler32(std::span<const uint8_t> bytes) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Big-endian, as PNG's lengths, sizes and checksums are.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data.
  putBig32(out, crc32(std::span(out).subspan(typeAt)));
}

// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
std::vector<uint8_t> storedZlib(std::span<const uint8_t> raw) {
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32K window, no preset dictionary
  size_t at = 0;
  // A do-while, so that empty input still gives one final, empty block.
  do {
    // For example, 150000 bytes become blocks of 65535, 65535 and 18930.
    const size_t size = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + size == raw.size();
    // The block header: the final flag in bit 0 with type 0 (stored), then the length, low byte
    // first, and its ones' complement.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(~size));
    out.push_back(static_cast<uint8_t>(~size >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + size);
    at += size;
  } while (at < raw.size());
  putBig32(out, adler32(raw));
  return out;
}

}  // namespace

std::vector<uint8_t> storedPng(std::span<const uint8_t> rgb, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 3;
  if (width <= 0 || height <= 0 || rgb.size() != stride * height)
    throw std::invalid_argument("storedPng: the pixels are not width x height x 3 bytes");
  // Each row starts with its filter, 0: none.
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + y * stride, rgb.begin() + (y + 1) * stride);
  }

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBig32(header, static_cast<uint32_t>(width));
  putBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, progressive
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", storedZlib(raw));
  putChunk(png, "IEND", {});
  return png;
}

}  // namespace phone
