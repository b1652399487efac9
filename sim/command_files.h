// Where the `phone` command finds its own files and the programs it runs by name. Its own
// files (the images of its programs, the window module) sit beside the command in a build
// folder (images/, phone_window.so) and in <prefix>/lib/phone once installed, found from the
// command's own place so that an installed tree works from any folder and under any prefix.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phone::sim {

// The folder that holds images/ and phone_window.so.
std::filesystem::path commandFiles();

// Whether `name` can name a program: letters, digits, '_' and '-', a letter first, at most 12
// characters (what the phone keeps of a program's name).
bool isProgramName(std::string_view name);

// The host image (NAME.so) of the program `name`, looked for in this order: each folder of
// PHONE_PATH (folders separated by ':'), the current folder's build/ and NAME/build/ (where a
// project made by `phone new` builds it), and the command's own programs. Nothing when `name`
// is not a program's name or no folder has it.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// Whether the command runs `app` by name.
bool knownProgram(std::string_view app);

// The image of a program the command runs by name (its host image).
std::filesystem::path programImage(std::string_view program);

// The programs the command can name, sorted: its own, those in the folders of PHONE_PATH and
// those findProgram finds from the current folder.
std::vector<std::string> programNames();

}  // namespace phone::sim
