// A phone image: the program's relocatable big-endian ARM ELF, laid out by the ELF loader and
// run on an emulated ARM926 (libunicorn). Every platform call the image makes reaches a stub
// (`bx lr`) that the emulator's code hook watches: the hook reads the registers the call takes
// at once and hands them to the bridge's routine for it (phone_call.h), which reads the rest from
// the image's memory; the answer goes to r0 before the stub returns. Calls back into the program
// from inside a platform call run as nested emulator runs.
//
// Memory (all of it one host block, so that the platform reads and writes it in place):
//   0x8000   the stubs; 0x9000 the address every call into the program returns to
//   0x10000  the program's memory, kProgramMemoryBytes (4 MB) in all: the image's code and
//            constants (read-only), then its variables; the heap for the platform's records
//            and suAllocMem's blocks (what the sections leave, at least 1 MB); 64 KB left
//            unmapped; the stack (256 KB) at the top
//
// A call into the program may run kInstructionBudget instructions, nested runs included; a
// platform call counts as kCallCost of them, and what it works through as more (each byte or
// 16-bit unit it reads or writes in place one, each record it draws kCallCost, each byte it
// prints 500). A routine that does not return within the budget is stopped, as a CPU fault
// stops it. Counted, not timed, so that every run of a script stops at the same place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "debug_hooks.h"
#include "image.h"
#include "phone_call.h"

namespace phone {

// A fault in the image: a read or write of memory it does not have, a write into its code (by
// the CPU or by a platform call), an instruction the CPU does not know, a stack overflow, a
// call that does not return within its budget. The message is one line naming the routine.
class ImageFault : public ProgramFault {
 public:
  using ProgramFault::ProgramFault;
};

class PhoneImage final : public Image {
 public:
  static constexpr uint32_t kStubBase = 0x8000;
  static constexpr uint32_t kImageBase = 0x10000;
  static constexpr uint32_t kStackSize = 256u << 10;
  // Unmapped below the stack: a program that runs out of stack faults there.
  static constexpr uint32_t kStackGuard = 64u << 10;
  static constexpr uint32_t kMinHeapSize = 1u << 20;
  // What the image's sections may take of the program's memory.
  static constexpr uint32_t kSectionRoom =
      kProgramMemoryBytes - kStackSize - kStackGuard - kMinHeapSize;
  // An image file may be larger than what it loads (names, symbols, relocations), but not
  // beyond this.
  static constexpr uint32_t kMaxFileBytes = 16u << 20;
  static constexpr uint64_t kInstructionBudget = 500'000'000;
  static constexpr uint64_t kCallCost = 1000;

  // Loads and relocates the image and binds each undefined symbol to the bridge's call. Throws
  // std::runtime_error naming the file and the cause when it cannot be loaded (a malformed
  // file, a relocation the loader does not apply, a call the platform does not have, a build
  // without the emulator).
  PhoneImage(const std::filesystem::path& path, PhoneCallLookup calls);
  // The same for an image file already read (the fuzzer's); `name` names it in messages.
  PhoneImage(const std::filesystem::path& name, std::span<const uint8_t> file,
             PhoneCallLookup calls);
  ~PhoneImage() override;
  PhoneImage(const PhoneImage&) = delete;
  PhoneImage& operator=(const PhoneImage&) = delete;

  Address allocate(uint32_t size) override;
  void release(Address block) override;
  std::span<uint8_t> bytes(Address at, size_t size) override;
  // The bytes a platform call writes: as bytes(), and throws CodeWrite when they are in the
  // image's code, which the CPU would not write either.
  std::span<uint8_t> writable(Address at, size_t size);
  struct CodeWrite {
    Address at;
    size_t size;
  };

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

  // The image's memory from `at` to the end of its part (the heap's end, the stack's top), in
  // place; empty when `at` is not in it. The bridge checks a whole record list at once with
  // it; bytes() still refuses what it cannot give, naming the first bytes that run out.
  std::span<uint8_t> bytesFrom(Address at);
  // The 0-terminated byte text at `at`, at most `max` bytes (without the 0), charged a byte an
  // instruction. Throws OutsideImageMemory when it runs out of the image's memory first (naming
  // its first byte outside).
  std::string_view text(Address at, size_t max = SIZE_MAX);

  // Where the image's code and constants end (its variables begin there).
  uint32_t codeEnd() const { return codeEnd_; }
  // The size in bytes of a routine or variable of the image (0 when none).
  uint32_t sizeOf(std::string_view name) const;
  // Calls a routine of the image with 32-bit arguments (tests call the program's own routines).
  uint32_t call(Address routine, std::initializer_list<uint32_t> args) { return run(routine, args); }

  // How many instructions a call into the program may run (kInstructionBudget; the fuzzer
  // takes fewer).
  void setInstructionBudget(uint64_t budget);
  // A platform call's work through the program's memory, counted against the budget as
  // `instructions`. Throws ImageFault when the budget runs out.
  void charge(uint64_t instructions);

  // "name+0x1c" for an address in the image's code, a platform call's name for its stub,
  // else the address.
  std::string routineAt(Address address) const override;

  // ---- for tools that watch the program from inside (debug_hooks.h) ----
  // Attaches a watcher, adding the emulator hooks it wants; unwatch() removes them (also from
  // inside the watcher's own call). Each watcher is told when the image goes away.
  void watch(ImageWatcher& watcher);
  void unwatch(ImageWatcher& watcher);
  // While a watcher is called from a run: r0-r15 (15: the program counter), then the CPSR.
  static constexpr unsigned kCpsr = 16;
  uint32_t reg(unsigned n) const;
  void setReg(unsigned n, uint32_t value);
  // Copies memory the program can reach (the stubs included) out or in; false, copying
  // nothing, when some of it is not there. A write into code drops what the emulator made of it.
  bool peek(uint32_t at, std::span<uint8_t> into) const;
  bool poke(uint32_t at, std::span<const uint8_t> from);
  // The routines by address.
  const std::map<uint32_t, std::string>& routines() const { return routines_; }
  // The platform call whose stub holds `address`, or "" when it holds none.
  std::string_view platformCallAt(uint32_t address) const;
  // Where every call into the program returns to (in the slot after the stubs), and the pc a
  // frame record gives for a call from the platform itself (in the slot after that).
  uint32_t returnAddress() const;
  uint32_t platformMarker() const;
  // Where the loader put the file's allocated sections.
  const std::vector<PlacedSection>& placedSections() const { return placed_; }

 private:
  struct Cpu;
  struct Heap;
  uint32_t run(Address routine, std::initializer_list<uint32_t> args);
  void load(std::span<const uint8_t> file, PhoneCallLookup calls);

  std::unique_ptr<Cpu> cpu_;
  std::unique_ptr<Heap> heap_;
  std::map<std::string, uint32_t, std::less<>> symbols_, sizes_;
  std::map<uint32_t, std::string> routines_;
  std::vector<std::string> imports_;  // the platform calls, by stub
  uint32_t codeEnd_ = 0;
  std::vector<PlacedSection> placed_;
};

}  // namespace phone
