// A variable or routine of the loaded program by name (tests, benchmarks, the fuzzer):
// symbol<UINT8>(framework, "len"), symbol<UINT16[6]>(framework, "sett"),
// symbol<UINT32()>(framework, "paint"). The one place that reaches into the loaded image, as
// host memory: a host image's.
#pragma once

#include <stdexcept>
#include <string>

#include "framework.h"
#include "image/host_image.h"

namespace phone::testing {

// Throws std::runtime_error when no host image is loaded or the image has no such name.
template <class T>
T& symbol(Framework& framework, const char* name) {
  auto* image = dynamic_cast<HostImage*>(framework.image());
  if (!image) throw std::runtime_error(std::string("no host image loaded to look up ") + name);
  return *image->symbol<T>(name);
}

}  // namespace phone::testing
