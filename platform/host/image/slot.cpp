#include "slot.h"

#include <algorithm>

namespace phone {

#ifdef PHONE_CHECKED_PROGRAM_MEMORY
ImageSlot::ImageSlot() : ImageSlot(Reuse::Never) {}
#else
ImageSlot::ImageSlot() : ImageSlot(Reuse::SmallBlocks) {}
#endif

void ImageSlot::load(std::unique_ptr<Image> image) {
  dropSpare();
  lent_.clear();  // blocks of the image that goes: it frees them
  image_ = std::move(image);
  hostMemory_ = !image_ || dynamic_cast<NativeImage*>(image_.get());
}

Address ImageSlot::allocate(uint32_t size) {
  if (reuse_ == Reuse::Never || size > kClasses * kClassBytes) return storage().allocate(size);
  const auto sizeClass = uint8_t(size ? (size - 1) / kClassBytes : 0);
  auto& spare = spare_[sizeClass];
  Address block = 0;
  if (spare.empty()) {
    block = storage().allocate((sizeClass + 1) * kClassBytes);
    if (!block) return 0;
  } else {
    block = spare.back();
    spare.pop_back();
  }
  lent_.push_back({block, sizeClass});
  return block;
}

void ImageSlot::release(Address block) {
  const auto it = std::find_if(lent_.rbegin(), lent_.rend(),
                               [&](const Lent& l) { return l.at == block; });
  if (it == lent_.rend()) {
    storage().release(block);
    return;
  }
  spare_[it->sizeClass].push_back(block);
  lent_.erase(std::next(it).base());
}

void ImageSlot::dropSpare() {
  for (auto& spare : spare_) {
    for (Address block : spare) storage().release(block);
    spare.clear();
  }
}

}  // namespace phone
