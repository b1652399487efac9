#include "open.h"

#include "../calls/phone_calls.h"
#include "host_image.h"
#include "phone_image.h"

namespace phone {

bool isPhoneImage(const std::filesystem::path& path) { return path.extension() == ".elf"; }

std::unique_ptr<Image> openImage(const std::filesystem::path& path) {
  if (isPhoneImage(path)) return std::make_unique<PhoneImage>(path, &calls::phoneCall);
  return std::make_unique<HostImage>(path);
}

}  // namespace phone
