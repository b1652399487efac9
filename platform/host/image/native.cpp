#include "native.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

#include <phone/app.h>

namespace phone {

#ifdef PHONE_CHECKED_PROGRAM_MEMORY
NativeStorage::NativeStorage() : NativeStorage(Reuse::Never) {}
#else
NativeStorage::NativeStorage() : NativeStorage(Reuse::SmallBlocks) {}
#endif

NativeStorage::~NativeStorage() {
  for (const Block& block : blocks_) std::free(pointerTo<void>(block.at));
  for (auto& spare : spare_)
    for (void* block : spare) std::free(block);
}

Address NativeStorage::allocate(uint32_t size) {
  const uint32_t bytes = size ? size : 1;
  if (reuse_ == Reuse::Never || bytes > kClasses * kClassBytes) {
    void* block = std::malloc(bytes);
    if (!block) return 0;
    blocks_.push_back({addressOf(block), kUnpooled});
    return addressOf(block);
  }
  const auto sizeClass = uint8_t((bytes - 1) / kClassBytes);
  auto& spare = spare_[sizeClass];
  void* block = nullptr;
  if (spare.empty()) {
    block = std::malloc((sizeClass + 1) * kClassBytes);
    if (!block) return 0;
  } else {
    block = spare.back();
    spare.pop_back();
  }
  blocks_.push_back({addressOf(block), sizeClass});
  return addressOf(block);
}

void NativeStorage::release(Address block) {
  const auto it = std::find_if(blocks_.rbegin(), blocks_.rend(),
                               [&](const Block& b) { return b.at == block; });
  if (it == blocks_.rend()) return;
  const uint8_t sizeClass = it->sizeClass;
  blocks_.erase(std::next(it).base());
  if (sizeClass == kUnpooled)
    std::free(pointerTo<void>(block));
  else
    spare_[sizeClass].push_back(pointerTo<void>(block));
}

// Native program code reaches all of the process's memory; only no address is refused.
std::span<uint8_t> NativeStorage::bytes(Address at, size_t size) {
  if (at == 0) throw std::out_of_range("no address");
  return {pointerTo<uint8_t>(at), size};
}

bool NativeImage::bigEndian() const { return std::endian::native == std::endian::big; }

uint32_t NativeImage::callEntry(Address routine, Address programPath, uint32_t reserved,
                                uint32_t eventCode) {
  return pointerTo<UINT32(const char*, UINT32, UINT32)>(routine)(
      pointerTo<const char>(programPath), reserved, eventCode);
}

uint32_t NativeImage::callStart(Address routine, Address eventStack, uint32_t regId) {
  return pointerTo<UINT32(EVENT_STACK_T*, REG_ID_T)>(routine)(
      pointerTo<EVENT_STACK_T>(eventStack), regId);
}

uint32_t NativeImage::callHandler(Address routine, Address eventStack, Address app) {
  return pointerTo<UINT32(EVENT_STACK_T*, APPLICATION_T*)>(routine)(
      pointerTo<EVENT_STACK_T>(eventStack), pointerTo<APPLICATION_T>(app));
}

uint32_t NativeImage::callStateRoutine(Address routine, Address eventStack, Address app,
                                       uint32_t kind) {
  return pointerTo<UINT32(EVENT_STACK_T*, APPLICATION_T*, UINT32)>(routine)(
      pointerTo<EVENT_STACK_T>(eventStack), pointerTo<APPLICATION_T>(app), kind);
}

// The platform's records as native program code sees them, so that the framework's layout
// reads and writes the same fields as the programs' structs.
static_assert(sizeof(APPLICATION_T) == 80);
static_assert(offsetof(EVENT_T, key) == 32 && offsetof(EVENT_T, text) == 288);
static_assert(offsetof(STATE_HANDLERS_ENTRY_T, enter) == sizeof(void*) &&
              offsetof(STATE_HANDLERS_ENTRY_T, exit) == 2 * sizeof(void*) &&
              offsetof(STATE_HANDLERS_ENTRY_T, handlers) == 3 * sizeof(void*) &&
              sizeof(STATE_HANDLERS_ENTRY_T) == 4 * sizeof(void*));
static_assert(offsetof(EVENT_HANDLER_ENTRY_T, handler) == sizeof(void*) &&
              sizeof(EVENT_HANDLER_ENTRY_T) == 2 * sizeof(void*));

}  // namespace phone
