// `phone new NAME`: a new program's project, made from the kit's template: a folder NAME with
// its CMakeLists.txt, the program, a README with the commands and test scripts wired into CTest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace phone::sim {

// The files of the template (relative paths), in the order they are listed.
struct Made {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> files;
};

// Makes the project `name` in `where` from the template folder `from`, every "@NAME@" in its
// text files replaced by `name`. Throws std::runtime_error with the cause on a refusal (a name
// that is not a program's name, a folder that exists) or a failure; then nothing is left.
Made makeProgram(const std::string& name, const std::filesystem::path& where,
                 const std::filesystem::path& from);

// The template installed with the command (or this build's source tree's).
std::filesystem::path templateFolder();

// Runs `phone new ARGS` (argv[0] is "new"); returns the exit status.
int newProgram(int argc, char** argv);

}  // namespace phone::sim
