// The `phone` command's manual page and bash completion, made from what `--help` shows: the
// options as the command line defines them, and the help's footer (the key table's lists, the
// script's words, the window's keys, the exit statuses), so that the three never disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace phone::sim {

// The manual page (man(7) macros) of the command `app` describes.
std::string manPage(const CLI::App& app, std::string_view version);

// A bash completion script for the command: its options, the values of those that take a
// choice, file and folder names where a path goes, the script words after --keys, and for APP
// the `programs` or an image file (.so, .elf).
std::string bashCompletion(const CLI::App& app, const std::vector<std::string>& programs,
                           const std::vector<std::string>& scriptWords);

}  // namespace phone::sim
