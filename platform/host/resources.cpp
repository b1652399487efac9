/*
 * Keeps byte blobs in a map under ids handed out from 1 upward, each with a type, and decodes a
 * blob as 16-bit text on request. create, set, clear and bytes all act on that one map; reset
 * empties it and restarts the numbering.
 */
#include "resources.h"

#include <cstring>

namespace phone {

RESOURCE_ID Resources::create(uint32_t type, std::vector<uint8_t> bytes) {
  // Ids only rise, so an id freed by clear is not given out again until reset.
  RESOURCE_ID id = next_++;
  resources_[id] = {type, std::move(bytes)};
  return id;
}

bool Resources::set(RESOURCE_ID id, std::vector<uint8_t> bytes) {
  auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  it->second.bytes = std::move(bytes);
  return true;
}

bool Resources::clear(RESOURCE_ID id) { return resources_.erase(id) != 0; }

const std::vector<uint8_t>* Resources::bytes(RESOURCE_ID id) const {
  auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : &it->second.bytes;
}

std::u16string Resources::text16(RESOURCE_ID id, bool bigEndian) const {
  std::u16string text;
  const auto* b = bytes(id);
  if (!b) return text;
  // The test i + 1 < size drops an odd last byte: five bytes give at most two units.
  for (size_t i = 0; i + 1 < b->size(); i += 2) {
    const uint8_t first = (*b)[i], second = (*b)[i + 1];
    // Example: bytes 0x12 0x34 make 0x1234 big-endian and 0x3412 little-endian.
    const uint16_t unit = bigEndian ? uint16_t(first << 8 | second) : uint16_t(second << 8 | first);
    if (unit == 0) break;
    text.push_back(char16_t(unit));
  }
  return text;
}

void Resources::reset() {
  resources_.clear();
  next_ = 1;
}

}  // namespace phone
