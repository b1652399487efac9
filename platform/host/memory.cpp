#include "memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace phone {

namespace {

// A phone's memory is not cleared: every byte of a new block is 0xA5. Most blocks are a few
// words, written here without a call into the C library.
void fillUncleared(std::span<uint8_t> bytes) {
  if (bytes.size() > 64) {
    std::memset(bytes.data(), 0xA5, bytes.size());
    return;
  }
  constexpr uint64_t kWord = 0xA5A5A5A5A5A5A5A5;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) std::memcpy(bytes.data() + i, &kWord, 8);
  for (; i < bytes.size(); ++i) bytes[i] = 0xA5;
}

}  // namespace

std::string CallName::text() const {
  if (word.empty()) return "no call";
  if (form == Number::None) return std::string(word);
  char number[16];
  std::snprintf(number, sizeof number, form == Number::Hex ? "0x%X" : "%u", this->number);
  return std::string(word) + " " + number;
}

Memory::~Memory() { releaseAll(); }

uint32_t Memory::callName() {
  if (callIndex_ == kNoName) {
    callIndex_ = uint32_t(calls_.size());
    calls_.push_back(call_);
  }
  return callIndex_;
}

Address Memory::alloc(uint32_t size) {
  if (fault_.fails()) return 0;
  const Address block = storage_.allocate(size ? size : 1);
  if (!block) return 0;
  fillUncleared(storage_.bytes(block, size ? size : 1));
  blocks_.push_back({block, fault_.count(), size, callName()});
  return block;
}

uint64_t Memory::number(Address block) const {
  auto it = std::find_if(blocks_.rbegin(), blocks_.rend(),
                         [&](const Block& b) { return b.at == block; });
  return it == blocks_.rend() ? 0 : it->number;
}

void Memory::free(Address block) {
  if (!block) return;
  auto it = std::find_if(blocks_.rbegin(), blocks_.rend(),
                         [&](const Block& b) { return b.at == block; });
  if (it == blocks_.rend()) {
    violations_.push_back("suFreeMem of an address that is not a live block");
    return;
  }
  storage_.release(block);
  blocks_.erase(std::next(it).base());
  if (blocks_.empty()) {
    calls_.clear();
    callIndex_ = kNoName;
  }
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
  for (Block& block : blocks_) {
    if (block.reported) continue;
    block.reported = true;
    violations_.push_back("a block of " + std::to_string(block.size) + " bytes taken in " +
                          calls_[block.call].text() + " is still held after " + call.text() +
                          " returned");
  }
}

void Memory::releaseAll() {
  for (const Block& block : blocks_) storage_.release(block.at);
  blocks_.clear();
  calls_.clear();
  callIndex_ = kNoName;
}

void Memory::reset() {
  releaseAll();
  violations_.clear();
  call_ = {};
  fault_.reset();
}

}  // namespace phone
