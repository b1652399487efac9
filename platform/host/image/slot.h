// The image the framework has loaded, if any, and the storage of program memory: the loaded
// image's, or the host's own heap for program code that runs without an image (program code
// linked into a test).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "image.h"
#include "native.h"

namespace phone {

// Small blocks given back are kept for reuse, a list per size class, until the image changes:
// the list editor takes and gives back a small block for every character it draws, and a pop
// from a list costs a fraction of the image's own allocator. Builds that check program memory
// (sanitizers, the fuzzer) take every block from the image instead, so that a use after free
// or past the end is still caught.
class ImageSlot final : public Storage {
 public:
  enum class Reuse : uint8_t { Never, SmallBlocks };

  // Reuses small blocks, but in the builds that check program memory.
  ImageSlot();
  explicit ImageSlot(Reuse reuse) : reuse_(reuse) {}
  ~ImageSlot() override { dropSpare(); }
  ImageSlot(const ImageSlot&) = delete;
  ImageSlot& operator=(const ImageSlot&) = delete;

  Image* image() const { return image_.get(); }
  void load(std::unique_ptr<Image> image);
  void unload() { load(nullptr); }

  Address allocate(uint32_t size) override;
  void release(Address block) override;
  std::span<uint8_t> bytes(Address at, size_t size) override {
    // Native memory is the host's: its bytes are at the address itself.
    return hostMemory_ ? native_.bytes(at, size) : storage().bytes(at, size);
  }

 private:
  // Size classes of kClassBytes steps up to kClasses * kClassBytes bytes; larger blocks always
  // go back to the image.
  static constexpr uint32_t kClassBytes = 16, kClasses = 16;
  struct Lent {
    Address at;
    uint8_t sizeClass;
  };

  Storage& storage() { return image_ ? static_cast<Storage&>(*image_) : native_; }
  void dropSpare();

  Reuse reuse_;
  std::unique_ptr<Image> image_;
  bool hostMemory_ = true;  // no image, or one whose addresses are host pointers
  NativeStorage native_;
  // Pooled blocks in use, in the order they were taken (programs mostly give back the latest
  // first), and blocks given back, by size class.
  std::vector<Lent> lent_;
  std::array<std::vector<Address>, kClasses> spare_;
};

}  // namespace phone
