// What a phone image needs of the bridge (calls/phone_calls.*): for each platform call it
// imports, a routine that answers the call from its arguments, and how many argument words
// that routine reads, so that the image reads the registers it needs at once when the call
// traps. The bridge implements this; the platform's wiring hands it to the image.
#pragma once

#include <cassert>
#include <cstdint>
#include <string_view>

namespace phone {

class PhoneImage;

// The arguments of one platform call: r0-r3 as the call left them, then the words on the stack.
class PhoneCallArgs {
 public:
  static constexpr unsigned kInRegisters = 4;

  // `registers`: r0-r3, of which the first `words` were read when the call trapped; `stack`:
  // the stack pointer then (read with them when the call takes more than four words).
  PhoneCallArgs(PhoneImage& image, const uint32_t (&registers)[kInRegisters], unsigned words,
                uint32_t stack)
      : image_(image), stack_(stack), words_(words) {
    for (unsigned i = 0; i < kInRegisters; ++i) registers_[i] = registers[i];
  }

  // The i-th 32-bit argument. A word on the stack is read from the image's memory: throws
  // OutsideImageMemory when the stack pointer is not in it.
  uint32_t operator[](unsigned i) const {
    assert(i < words_);  // the call takes fewer words than it reads
    return i < kInRegisters ? registers_[i] : onStack(i);
  }
  PhoneImage& image() const { return image_; }

 private:
  uint32_t onStack(unsigned i) const;

  PhoneImage& image_;
  uint32_t registers_[kInRegisters];
  uint32_t stack_;
  unsigned words_;
};

// A platform call as the bridge answers it: `answer` reads the call's arguments and gives its
// result (for r0); it reads arguments 0 to words - 1 (any number beyond four: kAnyWords).
struct PhoneCall {
  static constexpr unsigned kAnyWords = ~0u;
  uint32_t (*answer)(PhoneCallArgs& args) = nullptr;
  unsigned words = 0;
};

// The bridge's call of that name, or null when the platform has none.
using PhoneCallLookup = const PhoneCall* (*)(std::string_view name);

}  // namespace phone
