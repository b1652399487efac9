// Opens a program image by its file: a phone image (".elf", run on the emulated ARM CPU) or a
// host image (a shared object).
#pragma once

#include <filesystem>
#include <memory>

#include "image.h"
#include "phone_call.h"

namespace phone {

// A phone image's platform calls reach `phoneCalls` (the bridge). Throws std::runtime_error
// naming the file and the cause when it cannot be opened.
std::unique_ptr<Image> openImage(const std::filesystem::path& path, PhoneCallLookup phoneCalls);

bool isPhoneImage(const std::filesystem::path& path);

}  // namespace phone
