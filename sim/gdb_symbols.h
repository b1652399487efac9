// The file a debugger reads a phone image's symbols from: a copy of the image's file whose
// allocated sections stand at the addresses where the loader put them (the debug information is
// relocated with them), and whose platform side has names and frames: each platform call's stub
// is a routine of that call's name, the slot every call into the program returns to is
// `platform_callback`, the platform itself `platform`, and call-frame information added to
// .debug_frame unwinds through them using the frame records the calls leave (debug_hooks.h), so
// that a backtrace goes from a routine the platform called back into the program's routine
// that made the platform call, down to the platform.
#pragma once

#include <filesystem>

namespace phone {
class PhoneImage;
}

namespace phone::sim {

// Writes the copy of `image`'s file to `to`. Throws std::runtime_error naming the file and the
// cause.
void writeDebuggerImage(const PhoneImage& image, const std::filesystem::path& to);

}  // namespace phone::sim
