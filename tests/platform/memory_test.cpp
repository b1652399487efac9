// Program memory: the image slot's reuse of small blocks and the naming of blocks still held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "image/slot.h"
#include "log.h"
#include "memory.h"

namespace phone::testing {
namespace {

// An image that only has memory: 1 MiB from `base`, each block fresh, each release counted.
class MemoryImage final : public Image {
 public:
  explicit MemoryImage(Address base) : Image("memory.elf"), base_(base), memory_(0x100000) {}

  Address entry() const override { return 0; }
  Address find(std::string_view) const override { return 0; }
  bool bigEndian() const override { return true; }
  unsigned addressSize() const override { return 4; }
  uint32_t callEntry(Address, Address, uint32_t, uint32_t) override { return 0; }
  uint32_t callStart(Address, Address, uint32_t) override { return 0; }
  uint32_t callHandler(Address, Address, Address) override { return 0; }
  uint32_t callStateRoutine(Address, Address, Address, uint32_t) override { return 0; }

  Address allocate(uint32_t size) override {
    const Address at = base_ + next_;
    next_ += size;
    if (next_ > memory_.size()) throw std::runtime_error("memory image is full");
    sizes_[at] = size;
    return at;
  }
  void release(Address block) override {
    if (sizes_.erase(block) != 1) throw std::logic_error("release of a block not taken");
  }
  std::span<uint8_t> bytes(Address at, size_t size) override {
    if (at < base_ || at + size > base_ + memory_.size()) throw OutsideImageMemory("not mine");
    return {memory_.data() + (at - base_), size};
  }

  // The bytes [at, at + size) lie in one block taken from this image and not given back.
  bool holds(Address at, uint32_t size) const {
    auto it = sizes_.upper_bound(at);
    if (it == sizes_.begin()) return false;
    --it;
    return at + size <= it->first + it->second;
  }
  size_t taken() const { return sizes_.size(); }

 private:
  Address base_;
  std::vector<uint8_t> memory_;
  size_t next_ = 0;
  std::map<Address, uint32_t> sizes_;  // blocks taken and not given back, by address
};

// Random takes and gives through the slot: every live block lies in memory the image gave and
// keeps what was written into it whatever is taken or given after it; when the image goes, no
// block of it is handed out again.
TEST(ImageSlot, LiveBlocksNeverShareAByteAndStayInTheirImage) {
  for (auto reuse : {ImageSlot::Reuse::SmallBlocks, ImageSlot::Reuse::Never}) {
    SCOPED_TRACE(reuse == ImageSlot::Reuse::Never ? "no reuse" : "reuse");
    std::mt19937 random(13);
    ImageSlot slot(reuse);
    for (Address base : {0x1000000u, 0x3000000u}) {
      auto image = std::make_unique<MemoryImage>(base);
      MemoryImage& im = *image;
      slot.load(std::move(image));
      struct Live {
        ImageSlot::Lease lease;
        uint32_t size;
        uint8_t tag;
      };
      std::map<Address, Live> live;
      for (int step = 0; step < 3000; ++step) {
        if (!live.empty() && random() % 2) {
          auto it = std::next(live.begin(), long(random() % live.size()));
          slot.takeBack(it->second.lease);
          live.erase(it);
        } else {
          // Mostly the small sizes that are reused, across their classes' edges.
          const uint32_t size = random() % 5 ? random() % 260 + 1 : random() % 600 + 1;
          const ImageSlot::Lease lease = slot.lend(size);
          ASSERT_TRUE(im.holds(lease.at, size)) << "step " << step << ": " << size << " bytes";
          const auto tag = uint8_t(step);
          for (auto& b : slot.bytes(lease.at, size)) b = tag;
          live[lease.at] = {lease, size, tag};
        }
        for (const auto& [at, block] : live)
          for (uint8_t b : slot.bytes(at, block.size))
            ASSERT_EQ(b, block.tag) << "step " << step << ": a block was written through another";
      }
      for (const auto& [at, block] : live) slot.takeBack(block.lease);
      if (reuse == ImageSlot::Reuse::Never) EXPECT_EQ(im.taken(), 0u) << "every block went back";
    }
  }
}

// A block lent before the image changed and given back after: its image freed it, so it goes
// neither to the new image nor to anyone later.
TEST(ImageSlot, ABlockOfAnImageThatWentIsNotTakenBack) {
  ImageSlot slot(ImageSlot::Reuse::SmallBlocks);
  slot.load(std::make_unique<MemoryImage>(0x1000000));
  const ImageSlot::Lease old = slot.lend(16);
  auto next = std::make_unique<MemoryImage>(0x3000000);
  MemoryImage& im = *next;
  slot.load(std::move(next));
  slot.takeBack(old);  // the new image throws on a block it did not give
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(im.holds(slot.lend(16).at, 16));
}

// Program memory through the platform's own entry (the inline quick case included), with no
// image: program code linked into a test, blocks of the host heap. Live blocks never share a
// byte, and every block, fresh or reused, comes filled with 0xA5 as a phone's memory.
TEST(Memory, BlocksOfTheHostHeapAreUnclearedAndNeverShared) {
  ImageSlot slot(ImageSlot::Reuse::SmallBlocks);
  DebugLog log;
  Memory memory(slot, log);
  std::mt19937 random(7);
  std::map<Address, std::pair<uint32_t, uint8_t>> live;  // size, tag
  for (int step = 0; step < 2000; ++step) {
    if (!live.empty() && random() % 2) {
      // Mostly the latest block, as programs give them back.
      auto it = random() % 4 ? std::prev(live.end()) : std::next(live.begin(), long(random() % live.size()));
      memory.free(it->first);
      live.erase(it);
      continue;
    }
    const uint32_t sizes[] = {0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 127, 128, 129, 255, 256, 257, 13258};
    const uint32_t size = sizes[random() % std::size(sizes)];
    const Address at = memory.alloc(size);
    ASSERT_NE(at, 0u);
    auto bytes = slot.bytes(at, size);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0xA5) << "step " << step << ": " << size << " bytes";
    const auto tag = uint8_t(step);
    std::fill(bytes.begin(), bytes.end(), tag);
    ASSERT_TRUE(live.insert({at, {size, tag}}).second) << "a live block handed out twice";
    for (const auto& [a, block] : live)
      for (uint8_t b : slot.bytes(a, block.first))
        ASSERT_EQ(b, block.second) << "step " << step << ": a block was written through another";
  }
  EXPECT_EQ(memory.liveBlocks(), live.size());
}

// No block is larger than a program's whole memory, on any kind of image (here the host heap,
// which would lend one): suAllocMem answers 0, and says why once until the program is gone.
TEST(Memory, NoBlockIsLargerThanAProgramsMemory) {
  ImageSlot slot;
  DebugLog log;
  log.setEcho(false);
  Memory memory(slot, log);
  for (const uint32_t size : {kProgramMemoryBytes + 1, 0x80000000u, 0xFFFFFFF9u, 0xFFFFFFFFu})
    EXPECT_EQ(memory.alloc(size), 0u) << size;
  EXPECT_EQ(memory.liveBlocks(), 0u);
  const Address fits = memory.alloc(kProgramMemoryBytes);
  EXPECT_NE(fits, 0u);
  memory.free(fits);
  memory.releaseAll();  // the program is gone: the next is told again
  EXPECT_EQ(memory.alloc(kProgramMemoryBytes + 1), 0u);
  const std::string note =
      "platform: suAllocMem: no room for a block of 4194305 bytes (a program has 4 MB in all)";
  EXPECT_THAT(log.lines(), ::testing::ElementsAre(note, note));
}

// A block still held after a call names the call that took it and the one it outlived, in
// the words a reader of the violations knows.
TEST(Memory, ABlockStillHeldNamesItsCalls) {
  struct Case {
    CallName taken, after;
    const char* text;
  };
  const Case cases[] = {
      {{"event", CallName::Number::Hex, 0x2034}, {"event", CallName::Number::Hex, 0x2034},
       "a block of 16 bytes taken in event 0x2034 is still held after event 0x2034 returned"},
      {{"enter", CallName::Number::Decimal, 3}, {"enter", CallName::Number::Decimal, 3},
       "a block of 16 bytes taken in enter 3 is still held after enter 3 returned"},
      {{}, {"destroyApp"},
       "a block of 16 bytes taken in no call is still held after destroyApp returned"},
  };
  for (const Case& c : cases) {
    ImageSlot slot;
    DebugLog log;
    Memory memory(slot, log);
    memory.beginCall(c.taken);
    const Address block = memory.alloc(16);
    memory.checkAfter(c.after);
    memory.checkAfter(c.after);  // reported once
    EXPECT_THAT(memory.violations(), ::testing::ElementsAre(c.text));
    memory.free(block);
  }
}

// Each check reports the blocks taken since the one before and still held, not those it
// reported already; after a reset the numbering starts again and so does reporting.
TEST(Memory, EachBlockStillHeldIsReportedOnce) {
  ImageSlot slot;
  DebugLog log;
  Memory memory(slot, log);
  const CallName first{"event", CallName::Number::Hex, 1}, second{"event", CallName::Number::Hex, 2};
  memory.beginCall(first);
  const Address a = memory.alloc(4);
  memory.checkAfter(first);
  memory.beginCall(second);
  const Address b = memory.alloc(8);
  memory.free(a);
  memory.checkAfter(second);
  memory.checkAfter(second);
  EXPECT_THAT(memory.violations(),
              ::testing::ElementsAre(
                  "a block of 4 bytes taken in event 0x1 is still held after event 0x1 returned",
                  "a block of 8 bytes taken in event 0x2 is still held after event 0x2 returned"));
  memory.free(b);
  memory.reset();
  memory.beginCall(first);
  memory.free(memory.alloc(2));
  const Address c = memory.alloc(2);
  memory.checkAfter(first);
  EXPECT_EQ(memory.violations().size(), 1u) << "a block taken after a reset goes unreported";
  memory.free(c);
}

}  // namespace
}  // namespace phone::testing
