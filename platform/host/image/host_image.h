// A host image: the program built as a shared object, opened with dlopen and closed on
// destruction (built with -fno-gnu-unique, so that the next load starts from load-time state).
#pragma once

#include <stdexcept>
#include <string>

#include "native.h"

namespace phone {

class HostImage final : public NativeImage {
 public:
  // Opens the image (RTLD_NOW | RTLD_LOCAL). Throws std::runtime_error naming the image and
  // dlerror()'s text when it cannot be opened.
  explicit HostImage(const std::filesystem::path& path);
  ~HostImage() override;
  HostImage(const HostImage&) = delete;
  HostImage& operator=(const HostImage&) = delete;

  Address entry() const override { return find("Lib"); }
  Address find(std::string_view name) const override;
  std::string routineAt(Address routine) const override;

  // A variable or routine of the image as a T (tests reach into host images by name). Throws
  // std::runtime_error naming the symbol and the image when it is missing.
  template <class T>
  T* symbol(std::string_view name) const {
    const Address address = find(name);
    if (!address) throw std::runtime_error(missing(name));
    return pointerTo<T>(address);
  }

 private:
  std::string missing(std::string_view name) const;

  void* handle_ = nullptr;
};

}  // namespace phone
