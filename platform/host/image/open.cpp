/*
 * Chooses the image type by file extension alone: ".elf" files become phone images wired to the
 * given call lookup, and all others become host images.
 */
#include "open.h"

#include "host_image.h"
#include "phone_image.h"

namespace phone {

// The match is case-sensitive and looks only at the last extension, so "app.ELF" or "app.elf.bak"
// opens as a host image.
bool isPhoneImage(const std::filesystem::path& path) { return path.extension() == ".elf"; }

std::unique_ptr<Image> openImage(const std::filesystem::path& path, PhoneCallLookup phoneCalls) {
  if (isPhoneImage(path)) return std::make_unique<PhoneImage>(path, phoneCalls);
  return std::make_unique<HostImage>(path);
}

}  // namespace phone
