// A program image as the framework sees it: routines and data at addresses in the image's
// memory, storage the platform takes for the program (its application record, events, memory
// blocks), and the image's byte order and pointer size. Kinds: host (a shared object opened
// with dlopen), phone (the ARM image on an emulated CPU), linked (program code linked into the
// front-end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace phone {

// An address in an image's memory; 0 is no address. A host pointer for native images, a
// 32-bit address for the phone's.
using Address = std::uint64_t;

// What a phone of this class gives one program: its image (code, constants, variables), its
// heap and its stack together take at most this much memory. A phone image larger than that is
// refused at load, and no block larger than that is lent on any kind of image.
inline constexpr uint32_t kProgramMemoryBytes = 4u << 20;
// The platform calls back into the program from inside platform calls (an enter routine run by
// a change of state, a handler by a dialog): nested deeper than this, the program is stopped.
// The programs nest two deep; the emulator's own limit is about 60.
inline constexpr int kMaxNestedCalls = 16;

// The program did what the platform stops a program for (a CPU fault, a call that does not
// return, calls nested too deep, events that never stop): the run ends. One line naming the
// image and the cause.
class ProgramFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes a platform call was handed that are not all the image's memory (`Storage::bytes`
// refuses them): the call's fault, which ends the program's run naming the call. A type of its
// own, so that no other error (a std::out_of_range of the platform's own) passes for it.
class OutsideImageMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the platform takes memory for a program: suAllocMem's blocks, the application record,
// the event in flight, the character editor's answer.
class Storage {
 public:
  virtual ~Storage() = default;
  // A block of `size` bytes (at least one), or 0 when there is no room.
  virtual Address allocate(uint32_t size) = 0;
  virtual void release(Address block) = 0;
  // The bytes at [at, at + size) as host memory. Throws OutsideImageMemory when they are not
  // all the image's memory.
  virtual std::span<uint8_t> bytes(Address at, size_t size) = 0;
};

class Image : public Storage {
 public:
  const std::filesystem::path& path() const { return path_; }

  // The image's entry point, Lib: the image's first routine.
  virtual Address entry() const = 0;
  // A routine or variable of the image by name, or a platform call by its name as the image
  // reaches it (the firmware's own routines come back in state tables); 0 when none.
  virtual Address find(std::string_view name) const = 0;

  // How the image lays out data: byte order and the size of an address.
  virtual bool bigEndian() const = 0;
  virtual unsigned addressSize() const = 0;

  // A routine's name for a message, or its address when the image cannot name it.
  virtual std::string routineAt(Address routine) const {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(routine));
    return text;
  }

  // Calls into the program, by the routine kinds the framework calls.
  virtual uint32_t callEntry(Address routine, Address programPath, uint32_t reserved,
                             uint32_t eventCode) = 0;
  virtual uint32_t callStart(Address routine, Address eventStack, uint32_t regId) = 0;
  virtual uint32_t callHandler(Address routine, Address eventStack, Address app) = 0;
  virtual uint32_t callStateRoutine(Address routine, Address eventStack, Address app,
                                    uint32_t kind) = 0;

 protected:
  explicit Image(std::filesystem::path path) : path_(std::move(path)) {}

 private:
  std::filesystem::path path_;
};

}  // namespace phone
