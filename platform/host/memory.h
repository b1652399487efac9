// The platform's memory service: live-block accounting and allocation failures for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fail_switch.h"
#include "image/image.h"

namespace phone {

// A top-level call into the program as memory violations name it: a word and, for events and
// states, a number ("event 0x14", "enter 3"). Kept as parts and written out only when a
// violation names it, so that naming a call costs nothing on the way in.
struct CallName {
  enum class Number : uint8_t { None, Hex, Decimal };
  std::string_view word;  // a literal: it outlives the name
  Number form = Number::None;
  uint32_t number = 0;

  std::string text() const;
  bool operator==(const CallName&) const = default;
};

class Memory {
 public:
  // Blocks come from `storage`: the loaded image's memory.
  explicit Memory(Storage& storage) : storage_(storage) {}
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // suAllocMem: a fresh block (size 0 gives a valid unique block), or 0 when allocation is
  // made to fail. New blocks are filled with 0xA5, as a phone's memory is not cleared.
  Address alloc(uint32_t size);
  // suFreeMem: gives a block back. An address that is not a live block is recorded as a
  // violation and left alone.
  void free(Address block);

  size_t liveBlocks() const { return blocks_.size(); }
  // The allocation number of a live block (1 for the first since reset), or 0.
  uint64_t number(Address block) const;
  uint64_t liveBytes() const;
  uint64_t allocations() const { return fault_.count(); }  // since reset

  // Makes allocations fail.
  FailSwitch& fault() { return fault_; }

  // The framework names the top-level call into the program in flight (none between calls).
  void beginCall(CallName call);
  // After a top-level call returned: each block still held is recorded as a violation once.
  void checkAfter(CallName call);
  const std::vector<std::string>& violations() const { return violations_; }
  void clearViolations() { violations_.clear(); }

  // Frees every block (the program is unloaded).
  void releaseAll();
  void reset();

 private:
  // A live block names the call that took it by its place in calls_; a call's name is kept
  // once, when its first block is taken, not once a block.
  struct Block {
    Address at;
    uint64_t number;  // the allocation's number since reset
    uint32_t size;
    uint32_t call;
    bool reported = false;
  };
  static constexpr uint32_t kNoName = ~uint32_t(0);
  uint32_t callName();

  Storage& storage_;
  // Live blocks in the order they were taken: programs mostly give back the latest first, so
  // the search for a block starts at the end.
  std::vector<Block> blocks_;
  std::vector<std::string> violations_;
  CallName call_;
  std::vector<CallName> calls_;      // names of the calls that took live blocks
  uint32_t callIndex_ = kNoName;      // call_'s place in calls_, once it has one
  FailSwitch fault_;
};

}  // namespace phone
