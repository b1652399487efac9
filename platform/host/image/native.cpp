/*
 * Native images take program memory from the host heap and call program routines by casting their
 * addresses back to function pointers with the programs' own signatures. NativeStorage records
 * every block it hands out, so blocks a program never gives back are freed when the storage is
 * destroyed. The static_asserts tie the programs' struct layouts to the offsets and slot counts
 * that Layout uses, so a layout change fails the build instead of misreading fields.
 */
#include "native.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

#include <phone/app.h>

namespace phone {

NativeStorage::~NativeStorage() {
  for (Address block : blocks_) std::free(pointerTo<void>(block));
}

Address NativeStorage::allocate(uint32_t size) {
  // A size of 0 is requested as 1 byte, so malloc never returns null for a successful zero-byte
  // request and 0 stays the only "no room" answer.
  void* block = std::malloc(size ? size : 1);
  if (!block) return 0;
  blocks_.push_back(addressOf(block));
  return addressOf(block);
}

void NativeStorage::release(Address block) {
  // The search starts from the newest block, since programs mostly release their latest first; an
  // address not in the list, or one already released, is ignored and never freed twice.
  const auto it = std::find(blocks_.rbegin(), blocks_.rend(), block);
  if (it == blocks_.rend()) return;
  // `std::next(it).base()` is the forward iterator to the element `it` points at.
  blocks_.erase(std::next(it).base());
  std::free(pointerTo<void>(block));
}

// Native program code reaches all of the process's memory; only no address is refused.
std::span<uint8_t> NativeStorage::bytes(Address at, size_t size) {
  // Only address 0 is refused; any other address is taken as host memory without a range check.
  if (at == 0) throw OutsideImageMemory("no address");
  return {pointerTo<uint8_t>(at), size};
}

bool NativeImage::bigEndian() const { return std::endian::native == std::endian::big; }

uint32_t NativeImage::callEntry(Address routine, Address programPath, uint32_t reserved,
                                uint32_t eventCode) {
  // The address arguments go back to host pointers, so the routine receives them exactly as a
  // native caller would pass them.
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
// A state entry is four address-wide slots with the state in the first, which matches the
// arithmetic in Layout::stateEntry.
static_assert(offsetof(STATE_HANDLERS_ENTRY_T, enter) == sizeof(void*) &&
              offsetof(STATE_HANDLERS_ENTRY_T, exit) == 2 * sizeof(void*) &&
              offsetof(STATE_HANDLERS_ENTRY_T, handlers) == 3 * sizeof(void*) &&
              sizeof(STATE_HANDLERS_ENTRY_T) == 4 * sizeof(void*));
// A handler entry is two address-wide slots with the code in the first, which matches
// Layout::handlerEntry.
static_assert(offsetof(EVENT_HANDLER_ENTRY_T, handler) == sizeof(void*) &&
              sizeof(EVENT_HANDLER_ENTRY_T) == 2 * sizeof(void*));

}  // namespace phone
