// The image the framework has loaded, if any, and the storage of program memory: the loaded
// image's, or the host's own heap for program code that runs without an image (program code
// linked into a test).
#pragma once

#include <memory>

#include "image.h"
#include "native.h"

namespace phone {

class ImageSlot final : public Storage {
 public:
  Image* image() const { return image_.get(); }
  void load(std::unique_ptr<Image> image) { image_ = std::move(image); }
  void unload() { image_.reset(); }

  Address allocate(uint32_t size) override { return storage().allocate(size); }
  void release(Address block) override { storage().release(block); }
  std::span<uint8_t> bytes(Address at, size_t size) override { return storage().bytes(at, size); }

 private:
  Storage& storage() { return image_ ? static_cast<Storage&>(*image_) : native_; }

  std::unique_ptr<Image> image_;
  NativeStorage native_;
};

}  // namespace phone
