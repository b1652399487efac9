// Where the `phone` command finds its own files: the images of the programs it knows by name
// and the window module. They sit beside the command in a build folder (images/,
// phone_window.so) and in <prefix>/lib/phone once installed, found from the command's own
// place so that an installed tree works from any folder and under any prefix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace phone::sim {

// The programs the command runs by name; any other APP is the path of an image.
inline constexpr std::string_view kPrograms[] = {"kav", "pemblo"};

// The folder that holds images/ and phone_window.so.
std::filesystem::path commandFiles();

// The image of a program the command knows by name (`kav` is images/kav.so there).
std::filesystem::path programImage(std::string_view program);

}  // namespace phone::sim
