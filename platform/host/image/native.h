// Program code that runs natively in this process: its addresses are host pointers, its
// memory is the host's, its routines are called directly.
#pragma once

#include <vector>

#include "image.h"

namespace phone {

// The host's heap as program memory; blocks still held are freed on destruction.
class NativeStorage final : public Storage {
 public:
  NativeStorage() = default;
  ~NativeStorage() override;
  NativeStorage(const NativeStorage&) = delete;
  NativeStorage& operator=(const NativeStorage&) = delete;

  Address allocate(uint32_t size) override;
  void release(Address block) override;
  std::span<uint8_t> bytes(Address at, size_t size) override;

 private:
  // Blocks in the order they were taken; programs mostly give back the latest first.
  std::vector<Address> blocks_;
};

// An image whose code runs natively: a host image (dlopen) or program code linked into the
// front-end.
class NativeImage : public Image {
 public:
  Address allocate(uint32_t size) override { return storage_.allocate(size); }
  void release(Address block) override { storage_.release(block); }
  std::span<uint8_t> bytes(Address at, size_t size) override { return storage_.bytes(at, size); }

  bool bigEndian() const override;
  unsigned addressSize() const override { return sizeof(void*); }

  uint32_t callEntry(Address routine, Address programPath, uint32_t reserved,
                     uint32_t eventCode) override;
  uint32_t callStart(Address routine, Address eventStack, uint32_t regId) override;
  uint32_t callHandler(Address routine, Address eventStack, Address app) override;
  uint32_t callStateRoutine(Address routine, Address eventStack, Address app,
                            uint32_t kind) override;

 protected:
  using Image::Image;

 private:
  NativeStorage storage_;
};

// The address of a host object or routine, and back.
template <class T>
Address addressOf(T* p) {
  return reinterpret_cast<uintptr_t>(p);
}
template <class T>
T* pointerTo(Address a) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(a));
}

}  // namespace phone
