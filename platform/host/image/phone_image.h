// A phone image: the program's relocatable big-endian ARM ELF, laid out by the ELF loader and
// run on an emulated ARM926 (libunicorn). Every platform call the image makes reaches a stub
// (`svc #n; bx lr`) that traps into the host: the registers the call takes are read at once and
// handed to the bridge's routine for it (phone_call.h), which reads the rest from the image's
// memory. Calls back into the program from inside a platform call run as nested emulator runs.
//
// Memory (all of it one host block, so that the platform reads and writes it in place):
//   0x8000   the stubs and the address every call into the program returns to
//   0x10000  the image: code and constants (read-only), then its variables
//   then     the heap for the platform's records and suAllocMem's blocks, an unmapped page,
//            and the stack
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "image.h"
#include "phone_call.h"

namespace phone {

// A fault in the image: a read or write of memory it does not have, a write into its code, an
// instruction the CPU does not know. The message is one line naming the routine and address.
class ImageFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PhoneImage final : public Image {
 public:
  static constexpr uint32_t kStubBase = 0x8000;
  static constexpr uint32_t kImageBase = 0x10000;
  static constexpr uint32_t kHeapSize = 8u << 20;
  static constexpr uint32_t kStackSize = 1u << 20;

  // Loads and relocates the image and binds each undefined symbol to the bridge's call. Throws
  // std::runtime_error naming the file and the cause when it cannot be loaded (a malformed
  // file, a relocation the loader does not apply, a call the platform does not have, a build
  // without the emulator).
  PhoneImage(const std::filesystem::path& path, PhoneCallLookup calls);
  ~PhoneImage() override;
  PhoneImage(const PhoneImage&) = delete;
  PhoneImage& operator=(const PhoneImage&) = delete;

  Address allocate(uint32_t size) override;
  void release(Address block) override;
  std::span<uint8_t> bytes(Address at, size_t size) override;

  Address entry() const override;
  Address find(std::string_view name) const override;
  bool bigEndian() const override { return true; }
  unsigned addressSize() const override { return 4; }

  uint32_t callEntry(Address routine, Address programPath, uint32_t reserved,
                     uint32_t eventCode) override;
  uint32_t callStart(Address routine, Address eventStack, uint32_t regId) override;
  uint32_t callHandler(Address routine, Address eventStack, Address app) override;
  uint32_t callStateRoutine(Address routine, Address eventStack, Address app,
                            uint32_t kind) override;

  // The image's memory from `at` to its end, in place; empty when `at` is not in it. The
  // bridge checks a whole record list at once with it; bytes() still refuses what it cannot
  // give, naming the first bytes that run out.
  std::span<uint8_t> bytesFrom(Address at);
  // The 0-terminated byte text at `at`, at most `max` bytes (without the 0). Throws
  // std::out_of_range when it runs out of the image's memory first (naming its first byte
  // outside).
  std::string_view text(Address at, size_t max = SIZE_MAX);

  // The size in bytes of a routine or variable of the image (0 when none).
  uint32_t sizeOf(std::string_view name) const;
  // Calls a routine of the image with 32-bit arguments (tests call the program's own routines).
  uint32_t call(Address routine, std::initializer_list<uint32_t> args) { return run(routine, args); }

  // "name+0x1c" for an address in the image's code, else the address.
  std::string routineAt(uint32_t address) const;

 private:
  struct Cpu;
  struct Heap;
  uint32_t run(Address routine, std::initializer_list<uint32_t> args);

  std::unique_ptr<Cpu> cpu_;
  std::unique_ptr<Heap> heap_;
  std::map<std::string, uint32_t, std::less<>> symbols_, sizes_;
  std::map<uint32_t, std::string> routines_;
  uint32_t codeEnd_ = 0;
};

}  // namespace phone
