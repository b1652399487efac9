// A host image: the program built as a shared object, opened with dlopen and closed on
// destruction (built with -fno-gnu-unique, so that the next load starts from load-time state).
#pragma once

#include "native.h"

namespace phone {

class HostImage final : public NativeImage {
 public:
  // Opens the image (RTLD_NOW | RTLD_LOCAL). Throws std::runtime_error naming the image and
  // dlerror()'s text when it cannot be opened or has no Lib.
  explicit HostImage(const std::filesystem::path& path);
  ~HostImage() override;
  HostImage(const HostImage&) = delete;
  HostImage& operator=(const HostImage&) = delete;

  Address entry() const override { return entry_; }
  Address find(std::string_view name) const override;

 private:
  void* handle_ = nullptr;
  Address entry_ = 0;
};

}  // namespace phone
