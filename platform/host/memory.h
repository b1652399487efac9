// The platform's memory service: live-block accounting and allocation failures for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fail_switch.h"
#include "image/slot.h"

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

class DebugLog;

class Memory {
 public:
  // Blocks are lent by `slot`: the loaded image's memory. A block that cannot be served for
  // lack of room is said on `log`, once a run.
  Memory(ImageSlot& slot, DebugLog& log) : slot_(slot), log_(log) {}
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // suAllocMem: a fresh block (size 0 gives a valid unique block), or 0 when allocation is
  // made to fail or there is no room (no block is larger than a program's whole memory,
  // kProgramMemoryBytes). New blocks are filled with 0xA5, as a phone's memory is not cleared.
  Address alloc(uint32_t size);
  // The common case of alloc, inline for the list editor's block a character: a spare block
  // of host memory, with room for its record. Calls nothing; 0 when it is not that case, and
  // then it has done nothing (alloc then).
  Address allocQuick(uint32_t size) {
    if (fault_.failsNext() || blocks_.size() == blocks_.capacity() || callIndex_ == kNoName)
        [[unlikely]]
      return 0;
    const ImageSlot::Lease lease = slot_.lendSpareHostBlock(size);
    if (!lease.at) [[unlikely]]
      return 0;
    fault_.pass();
    blocks_.push_back({lease, fault_.count(), size, callIndex_});
    fillUncleared16(pointerTo<uint8_t>(lease.at), ImageSlot::classBytes(lease));
    return lease.at;
  }
  // suFreeMem: gives a block back. An address that is not a live block is recorded as a
  // violation and left alone.
  void free(Address block) {
    // Mostly the latest block: taken and given back around one drawing call.
    if (!blocks_.empty() && blocks_.back().lease.at == block) [[likely]] {
      const ImageSlot::Lease lease = blocks_.back().lease;
      blocks_.pop_back();
      if (blocks_.empty()) forgetCalls();
      slot_.takeBack(lease);
      return;
    }
    freeEarlier(block);
  }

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
    ImageSlot::Lease lease;
    uint64_t number;  // the allocation's number since reset
    uint32_t size;
    uint32_t call;
  };
  static constexpr uint32_t kNoName = ~uint32_t(0);

  uint32_t callName() { return callIndex_ != kNoName ? callIndex_ : nameCall(); }
  uint32_t nameCall();
  void forgetCalls() {
    calls_.clear();
    callIndex_ = kNoName;
  }
  void freeEarlier(Address block);
  const Block* find(Address block) const;

  // A phone's memory is not cleared: every byte of a new block is 0xA5.
  static void fillUncleared(std::span<uint8_t> bytes);
  // The same for `n` bytes, a multiple of 16 from 16 on.
  static void fillUncleared16(uint8_t* p, uint32_t n) {
    store16(p, kUncleared);
    for (uint32_t i = 16; i < n; i += 16) store16(p + i, kUncleared);
  }
  using Bytes16 = uint64_t __attribute__((vector_size(16)));
  static constexpr Bytes16 kUncleared = {0xA5A5A5A5A5A5A5A5, 0xA5A5A5A5A5A5A5A5};
  // Sixteen bytes at any address in one store (SSE on the host). The compiler's own copy: sys.cpp
  // is built without the C library's builtins, and a vector type declared unaligned is not so
  // to every compiler (clang stores it with an aligned instruction).
  static void store16(uint8_t* p, Bytes16 v) { __builtin_memcpy(p, &v, sizeof v); }

  ImageSlot& slot_;
  DebugLog& log_;
  bool noRoomNoted_ = false;
  // Live blocks in the order they were taken: programs mostly give back the latest first, so
  // the search for a block starts at the end.
  std::vector<Block> blocks_;
  std::vector<std::string> violations_;
  // Blocks taken up to this allocation number were live at the last check, and reported then.
  uint64_t reportedThrough_ = 0;
  CallName call_;
  std::vector<CallName> calls_;      // names of the calls that took live blocks
  uint32_t callIndex_ = kNoName;      // call_'s place in calls_, once it has one
  FailSwitch fault_;
};

}  // namespace phone
