// A PNG encoder with no library behind it, for builds without libpng (the web build): the
// image data goes into stored (uncompressed) deflate blocks, so the file is larger than
// libpng's but decodes to the same pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace phone {

// An 8-bit RGB PNG of `width` x `height` pixels from `rgb`, row by row from the top left,
// three bytes a pixel. The same pixels give the same bytes.
std::vector<uint8_t> storedPng(std::span<const uint8_t> rgb, int width, int height);

}  // namespace phone
