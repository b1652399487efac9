// A phone image's variables as host values, for tests that read and set the program's state by
// name. Byte-sized variables (flags, byte texts) are the image's memory itself. A variable of
// wider units (16- or 32-bit numbers, addresses of byte texts, and arrays of them) is
// big-endian in the image with 32-bit addresses: the test gets a host copy, refreshed from the
// image whenever it is looked up and after every action of the session, and written back
// before the next action when the test changed it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "image/phone_image.h"

namespace phone::testing {

class PhoneSymbols {
  // The address of byte data (a text): a pointer to a one-byte type.
  template <class U>
  static constexpr bool isByteAddress() {
    if constexpr (std::is_pointer_v<U>)
      return !std::is_function_v<std::remove_pointer_t<U>> && sizeof(std::remove_pointer_t<U>) == 1;
    else
      return false;
  }

 public:
  // Throws std::runtime_error when the image has no such variable, or for a routine (its
  // arguments would be host pointers) or anything else without a phone form here: host images
  // only.
  template <class T>
  T& get(PhoneImage& image, const char* name) {
    using Unit = std::remove_cv_t<std::remove_all_extents_t<T>>;
    constexpr bool number = std::is_arithmetic_v<Unit>;
    constexpr bool text = isByteAddress<Unit>();
    if constexpr (!number && !text) {
      throw std::runtime_error(std::string(name) + " has no phone-image form here: host images only");
    } else {
      const Address at = image.find(name);
      if (!at) throw std::runtime_error(std::string("the phone image has no variable ") + name);
      if constexpr (number && sizeof(Unit) == 1) {
        return *reinterpret_cast<T*>(image.bytes(at, sizeof(T)).data());
      } else {
        const size_t count = std::max<size_t>(sizeof(T) / sizeof(Unit),
                                              image.sizeOf(name) / (number ? sizeof(Unit) : 4));
        Shadow& s = shadow(image, at, count, number ? sizeof(Unit) : 4, text);
        return *reinterpret_cast<T*>(s.host.get());
      }
    }
  }

  // Before an action: the copies the test changed go into the image.
  void flush(const Image* loaded);
  // After an action: every copy from the image.
  void refresh(const Image* loaded);

 private:
  struct Shadow {
    Address at;
    size_t count, unit;  // units and their size in the image
    bool address;        // units are addresses (host pointers in the copy)
    std::unique_ptr<uint8_t[]> host;  // in the host's form; its address stays put
    std::vector<uint8_t> synced;      // the image's bytes when last copied
  };
  Shadow& shadow(PhoneImage& image, Address at, size_t count, size_t unit, bool address);
  void forget(const Image* loaded);
  void read(Shadow& s);
  std::vector<uint8_t> imageForm(const Shadow& s);

  PhoneImage* image_ = nullptr;
  std::vector<std::unique_ptr<Shadow>> shadows_;
};

}  // namespace phone::testing
