/*
 * Lends program blocks, rounding sizes up to 256 bytes to a 16-byte class and keeping given-back
 * ones in a chain per class for reuse. Loading an image frees every chained block first and
 * numbers the new source, so a lease from an image gone since is dropped when given back.
 */
#include "slot.h"

#include <cstring>

namespace phone {

#ifdef PHONE_CHECKED_PROGRAM_MEMORY
ImageSlot::ImageSlot() : ImageSlot(Reuse::Never) {}
#else
ImageSlot::ImageSlot() : ImageSlot(Reuse::SmallBlocks) {}
#endif

void ImageSlot::load(std::unique_ptr<Image> image) {
  // This must run while image_ is still the old image, because the chained blocks belong to its
  // storage.
  dropSpare();
  image_ = std::move(image);
  hostMemory_ = !image_ || dynamic_cast<NativeImage*>(image_.get());
  source_ = image_ ? ++loads_ : kHostHeap;
  spareHostBytes_ = hostMemory_ ? pooledBytes_ : 0;
  spareHostSource_ = hostMemory_ ? source_ : kNoSource;
}

ImageSlot::Lease ImageSlot::lend(uint32_t size) {
  // Size 0 wraps round to the maximum and is not pooled, and neither is any size above
  // pooledBytes_; size 17 gives class 1, a 32-byte block.
  if (size - 1 >= pooledBytes_) return {storage().allocate(size), source_, kUnpooled};
  const uint32_t sizeClass = (size - 1) / kClassBytes;
  if (const Address at = spare_[sizeClass]) {
    spare_[sizeClass] = link(at);
    return {at, source_, sizeClass};
  }
  // A pooled block has the whole of its class's size, so that any size of the class fits.
  return {storage().allocate((sizeClass + 1) * kClassBytes), source_, sizeClass};
}

void ImageSlot::takeBackOtherwise(Lease lease) {
  if (lease.source == source_) {
    if (lease.sizeClass == kUnpooled) {
      storage().release(lease.at);
    } else {
      setLink(lease.at, spare_[lease.sizeClass]);
      spare_[lease.sizeClass] = lease.at;
    }
  } else if (lease.source == kHostHeap) {
    native_.release(lease.at);  // the slot's own heap is still there
  }
}

Address ImageSlot::link(Address at) {
  Address next;
  // The read goes through bytes(), so it works whether or not the image's addresses are host
  // pointers.
  std::memcpy(&next, bytes(at, sizeof next).data(), sizeof next);
  return next;
}

void ImageSlot::setLink(Address at, Address next) {
  std::memcpy(bytes(at, sizeof next).data(), &next, sizeof next);
}

void ImageSlot::dropSpare() {
  for (Address& first : spare_) {
    for (Address at = first; at;) {
      const Address next = link(at);
      storage().release(at);
      at = next;
    }
    first = 0;
  }
}

}  // namespace phone
