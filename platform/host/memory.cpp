#include "memory.h"

#include <algorithm>

namespace phone {

Memory::~Memory() { releaseAll(); }

Address Memory::alloc(uint32_t size) {
  if (fault_.fails()) return 0;
  const Address block = storage_.allocate(size ? size : 1);
  if (!block) return 0;
  auto bytes = storage_.bytes(block, size ? size : 1);
  std::fill(bytes.begin(), bytes.end(), uint8_t(0xA5));
  blocks_.emplace(block, Block{size, call_.empty() ? std::string("no call") : call_});
  return block;
}

void Memory::free(Address block) {
  if (!block) return;
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    violations_.push_back("suFreeMem of an address that is not a live block");
    return;
  }
  storage_.release(block);
  blocks_.erase(it);
}

uint64_t Memory::liveBytes() const {
  uint64_t total = 0;
  for (const auto& [address, block] : blocks_) total += block.size;
  return total;
}

void Memory::checkAfter(std::string_view call) {
  for (auto& [address, block] : blocks_) {
    if (block.reported) continue;
    block.reported = true;
    violations_.push_back("a block of " + std::to_string(block.size) + " bytes taken in " +
                          block.call + " is still held after " + std::string(call) +
                          " returned");
  }
}

void Memory::releaseAll() {
  for (auto& [address, block] : blocks_) storage_.release(address);
  blocks_.clear();
}

void Memory::reset() {
  releaseAll();
  violations_.clear();
  call_.clear();
  fault_.reset();
}

}  // namespace phone
