/*
 * Finds the byte order of the program's data and turns resource data into host order for the trace
 * by swapping the bytes of each 16-bit unit when the orders differ.
 */
#include "calls.h"

#include <bit>
#include <cstring>
#include <vector>

#include "../framework.h"
#include "../image/image.h"

namespace phone::calls {

bool bigEndian(Platform& p) {
  const Image* image = p.framework().image();
  return image ? image->bigEndian() : std::endian::native == std::endian::big;
}

TraceArg resourceData(const void* data, size_t size) {
  if (!data || bigEndian(platform()) == (std::endian::native == std::endian::big))
    return TraceArg::bytes(data, size);
  std::vector<uint8_t> swapped(size);
  std::memcpy(swapped.data(), data, size);
  // An odd last byte stays as it is.
  for (size_t i = 0; i + 1 < size; i += 2) std::swap(swapped[i], swapped[i + 1]);
  return TraceArg::bytes(swapped.data(), size);
}

}  // namespace phone::calls
