#include "host_image.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace phone {

namespace {
std::string lastError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}
}  // namespace

HostImage::HostImage(const std::filesystem::path& path) : NativeImage(path) {
  dlerror();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("cannot load image " + path.string() + ": " + lastError());
}

HostImage::~HostImage() { dlclose(handle_); }

// dlsym searches the image and then the libraries it depends on, the platform's among them:
// a platform call comes back at the address the image calls it by.
Address HostImage::find(std::string_view name) const {
  dlerror();
  return addressOf(dlsym(handle_, std::string(name).c_str()));
}

std::string HostImage::routineAt(Address routine) const {
  Dl_info info{};
  if (dladdr(pointerTo<void>(routine), &info) && info.dli_sname &&
      info.dli_saddr == pointerTo<void>(routine))
    return info.dli_sname;
  return NativeImage::routineAt(routine);
}

std::string HostImage::missing(std::string_view name) const {
  return "image " + path().string() + " has no symbol " + std::string(name) + ": " + lastError();
}

}  // namespace phone
