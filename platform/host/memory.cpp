#include "memory.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "log.h"

namespace phone {

std::string CallName::text() const {
  if (word.empty()) return "no call";
  if (form == Number::None) return std::string(word);
  char number[16];
  std::snprintf(number, sizeof number, form == Number::Hex ? "0x%X" : "%u", this->number);
  return std::string(word) + " " + number;
}

Memory::~Memory() { releaseAll(); }

uint32_t Memory::nameCall() {
  callIndex_ = uint32_t(calls_.size());
  calls_.push_back(call_);
  return callIndex_;
}

// Most blocks are a few words. A large one (the list editor reads its file into one) is filled
// 16 bytes a store, sixteen stores a round, where the C library's fill of a few kilobytes is a
// string instruction that an instruction count takes a byte at a time. Every size from 4 bytes on ends with a store
// that overlaps those before it, so there is no byte-by-byte tail.
void Memory::fillUncleared(std::span<uint8_t> bytes) {
  uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  constexpr uint64_t kWord = 0xA5A5A5A5A5A5A5A5;
  if (n < 4) {  // the first, middle and last byte cover 1 to 3
    if (n) p[0] = p[n / 2] = p[n - 1] = 0xA5;
    return;
  }
  if (n < 8) {
    std::memcpy(p, &kWord, 4);
    std::memcpy(p + n - 4, &kWord, 4);
    return;
  }
  if (n < 16) {
    std::memcpy(p, &kWord, 8);
    std::memcpy(p + n - 8, &kWord, 8);
    return;
  }
  const Bytes16 v = kUncleared;
  size_t i = 0;
  for (; i + 256 <= n; i += 256)
    for (size_t j = 0; j < 256; j += 16) store16(p + i + j, v);
  for (; i + 16 <= n; i += 16) store16(p + i, v);
  store16(p + n - 16, v);
}

Address Memory::alloc(uint32_t size) {
  if (fault_.fails()) return 0;
  const uint32_t bytes = size ? size : 1;
  const ImageSlot::Lease lease =
      bytes <= kProgramMemoryBytes ? slot_.lend(bytes) : ImageSlot::Lease{};
  if (!lease.at) {
    if (!std::exchange(noRoomNoted_, true))
      log_.platform("suAllocMem: no room for a block of " + std::to_string(size) +
                    " bytes (a program has " + std::to_string(kProgramMemoryBytes >> 20) +
                    " MB in all)");
    return 0;
  }
  fillUncleared(slot_.bytes(lease.at, bytes));
  blocks_.push_back({lease, fault_.count(), size, callName()});
  return lease.at;
}

const Memory::Block* Memory::find(Address block) const {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it)
    if (it->lease.at == block) return &*it;
  return nullptr;
}

uint64_t Memory::number(Address block) const {
  const Block* b = find(block);
  return b ? b->number : 0;
}

void Memory::freeEarlier(Address block) {
  if (!block) return;
  const Block* b = find(block);
  if (!b) {
    violations_.push_back("suFreeMem of an address that is not a live block");
    return;
  }
  slot_.takeBack(b->lease);
  blocks_.erase(blocks_.begin() + (b - blocks_.data()));
  if (blocks_.empty()) forgetCalls();
}

uint64_t Memory::liveBytes() const {
  uint64_t total = 0;
  for (const Block& block : blocks_) total += block.size;
  return total;
}

void Memory::beginCall(CallName call) {
  if (call_ == call) return;
  call_ = call;
  callIndex_ = kNoName;
}

void Memory::checkAfter(CallName call) {
  for (const Block& block : blocks_) {
    if (block.number <= reportedThrough_) continue;
    violations_.push_back("a block of " + std::to_string(block.size) + " bytes taken in " +
                          calls_[block.call].text() + " is still held after " + call.text() +
                          " returned");
  }
  reportedThrough_ = fault_.count();
}

void Memory::releaseAll() {
  for (const Block& block : blocks_) slot_.takeBack(block.lease);
  blocks_.clear();
  forgetCalls();
  noRoomNoted_ = false;  // the program is gone: the next one is told again
}

void Memory::reset() {
  releaseAll();
  violations_.clear();
  call_ = {};
  fault_.reset();
  reportedThrough_ = 0;
}

}  // namespace phone
