// The image the framework has loaded, if any, and the storage of program memory: the loaded
// image's, or the host's own heap for program code that runs without an image (program code
// linked into a test).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "image.h"
#include "native.h"

namespace phone {

// The program's blocks (suAllocMem) are lent: small blocks given back are kept for reuse, a
// chain per size class, until the image changes. The list editor takes and gives back a small
// block for every character it draws, and taking the first of a chain costs a fraction of the
// image's own allocator. Builds that check program memory (sanitizers, the fuzzer) take every
// block from the image instead, so that a use after free or past the end is still caught. The
// platform's own records (allocate, release) always come from the image.
class ImageSlot final : public Storage {
  static constexpr uint32_t kClassBytes = 16, kClasses = 16, kPooledBytes = kClasses * kClassBytes;

 public:
  enum class Reuse : uint8_t { Never, SmallBlocks };

  // The class of a block that is not pooled.
  static constexpr uint32_t kUnpooled = kClasses;
  // A block the slot lent: what it needs to take the block back, kept by the borrower with the
  // block, so that giving back searches nothing.
  struct Lease {
    Address at = 0;  // 0: there was no room
    uint32_t source = 0;  // the storage it came from (see source_)
    uint32_t sizeClass = kUnpooled;
  };

  // Reuses small blocks, but in the builds that check program memory.
  ImageSlot();
  explicit ImageSlot(Reuse reuse) : pooledBytes_(reuse == Reuse::Never ? 0 : kPooledBytes) {}
  ~ImageSlot() override { dropSpare(); }
  ImageSlot(const ImageSlot&) = delete;
  ImageSlot& operator=(const ImageSlot&) = delete;

  Image* image() const { return image_.get(); }
  void load(std::unique_ptr<Image> image);
  void unload() { load(nullptr); }

  // A program's block of `size` bytes; `at` is 0 when there is no room.
  Lease lend(uint32_t size);
  // The quick case of lend(), inline for the list editor's block a character: a spare block
  // of host memory (`at` is 0 when there is none). Its bytes are all its class's, from `at`.
  Lease lendSpareHostBlock(uint32_t size) {
    if (size - 1 >= spareHostBytes_) return {};  // size 0 wraps round
    const uint32_t sizeClass = (size - 1) / kClassBytes;
    const Address at = spare_[sizeClass];
    if (!at) return {};
    spare_[sizeClass] = hostLink(at);
    return {at, source_, sizeClass};
  }
  static uint32_t classBytes(const Lease& lease) { return (lease.sizeClass + 1) * kClassBytes; }

  // A block of an image that has gone since is not taken back: the image freed it.
  void takeBack(Lease lease) {
    if (lease.source == spareHostSource_ && lease.sizeClass != kUnpooled) [[likely]] {
      setHostLink(lease.at, spare_[lease.sizeClass]);
      spare_[lease.sizeClass] = lease.at;
      return;
    }
    takeBackOtherwise(lease);
  }

  Address allocate(uint32_t size) override { return storage().allocate(size); }
  void release(Address block) override { storage().release(block); }
  std::span<uint8_t> bytes(Address at, size_t size) override {
    // Native memory is the host's: its bytes are at the address itself.
    if (hostMemory_ && at) [[likely]] return {pointerTo<uint8_t>(at), size};
    return storage().bytes(at, size);
  }

 private:
  // source_ while there is no image: the slot's own heap, which outlives every image.
  static constexpr uint32_t kHostHeap = 0;
  // spareHostSource_ while blocks are not host memory: no lease's source.
  static constexpr uint32_t kNoSource = ~uint32_t(0);

  Storage& storage() { return image_ ? static_cast<Storage&>(*image_) : native_; }
  // Spare blocks are chained through their first word: spare_[c] is the first of class c,
  // each holds the address of the next, and the last 0. (The inline parts name the builtin
  // copy: the file of the platform's memory calls is built without the C library's builtins.)
  static Address hostLink(Address at) {
    Address next;
    __builtin_memcpy(&next, pointerTo<void>(at), sizeof next);
    return next;
  }
  static void setHostLink(Address at, Address next) {
    __builtin_memcpy(pointerTo<void>(at), &next, sizeof next);
  }
  Address link(Address at);
  void setLink(Address at, Address next);
  void takeBackOtherwise(Lease lease);
  void dropSpare();

  uint32_t pooledBytes_;  // 0 when nothing is pooled
  // For the quick cases: pooledBytes_ and source_ while blocks are host memory, else 0 and
  // kNoSource.
  uint32_t spareHostBytes_ = pooledBytes_;
  uint32_t spareHostSource_ = kHostHeap;
  std::unique_ptr<Image> image_;
  bool hostMemory_ = true;  // no image, or one whose addresses are host pointers
  // Where blocks come from now: kHostHeap, or the number of the image loaded (1 for the
  // first), so that a lease of an image that has gone is told from one of the image now.
  uint32_t source_ = kHostHeap;
  uint32_t loads_ = 0;
  NativeStorage native_;
  std::array<Address, kClasses> spare_{};  // the first spare block of each class, or 0
};

}  // namespace phone
