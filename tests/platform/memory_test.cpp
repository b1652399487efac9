// Program memory: the image slot's reuse of small blocks and the naming of blocks still held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "image/slot.h"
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
    if (at < base_ || at + size > base_ + memory_.size()) throw std::out_of_range("not mine");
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
        uint32_t size;
        uint8_t tag;
      };
      std::map<Address, Live> live;
      for (int step = 0; step < 3000; ++step) {
        if (!live.empty() && random() % 2) {
          auto it = std::next(live.begin(), long(random() % live.size()));
          slot.release(it->first);
          live.erase(it);
        } else {
          // Mostly the small sizes that are reused, across their classes' edges.
          const uint32_t size = random() % 5 ? random() % 260 + 1 : random() % 600 + 1;
          const Address at = slot.allocate(size);
          ASSERT_TRUE(im.holds(at, size)) << "step " << step << ": " << size << " bytes";
          const auto tag = uint8_t(step);
          for (auto& b : slot.bytes(at, size)) b = tag;
          live[at] = {size, tag};
        }
        for (const auto& [at, block] : live)
          for (uint8_t b : slot.bytes(at, block.size))
            ASSERT_EQ(b, block.tag) << "step " << step << ": a block was written through another";
      }
      for (const auto& [at, block] : live) slot.release(at);
      if (reuse == ImageSlot::Reuse::Never) EXPECT_EQ(im.taken(), 0u) << "every block went back";
    }
  }
}

TEST(ImageSlot, BlocksOfTheHostHeapAreReusedToo) {
  ImageSlot slot(ImageSlot::Reuse::SmallBlocks);  // no image: program code linked into a test
  std::set<Address> live;
  for (int i = 0; i < 200; ++i) {
    const Address a = slot.allocate(uint32_t(i % 40));
    EXPECT_TRUE(live.insert(a).second) << "a live block handed out twice";
    for (auto& b : slot.bytes(a, i % 40)) b = 0x5A;
    if (i % 3 == 0) {
      slot.release(a);
      live.erase(a);
    }
  }
  for (Address a : live) slot.release(a);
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
    Memory memory(slot);
    memory.beginCall(c.taken);
    const Address block = memory.alloc(16);
    memory.checkAfter(c.after);
    memory.checkAfter(c.after);  // reported once
    EXPECT_THAT(memory.violations(), ::testing::ElementsAre(c.text));
    memory.free(block);
  }
}

}  // namespace
}  // namespace phone::testing
