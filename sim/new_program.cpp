/*
 * Makes a new program's project folder by copying a template folder file by file, with the
 * program's name put in place of every "@NAME@" in its text files. templateFiles walks the
 * template first and refuses anything but small regular files, up to a fixed count. makeProgram
 * then copies into a hidden folder beside the target and renames it into place in one step,
 * removing the hidden folder on any failure. templateFolder chooses the installed template or the
 * source tree's, and newProgram turns `phone new NAME` into that call, an exit status and a
 * printed listing with build commands.
 */
#include "new_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "command_files.h"
#include "run.h"

namespace phone::sim {

namespace fs = std::filesystem;

namespace {

// A template is a few small files: anything larger is not one.
constexpr size_t kMaxFiles = 64;
// 1 << 20 is 1,048,576 bytes; a template file larger than that stops the whole copy.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// Only these files get the name put in; every other file is copied byte for byte.
bool isText(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".txt" || ext == ".cpp" || ext == ".h" || ext == ".md" || ext == ".cmake" ||
         file.filename() == "CMakeLists.txt";
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened leaves `in` failed, so the throw names it.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return text.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  // Closing before the check flushes the bytes, so a failure to write them shows in the stream's
  // state.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string replaced(std::string text, const std::string& name) {
  const std::string mark = "@NAME@";
  // The next search starts after the inserted name, so the name is never searched again:
  // "x@NAME@y" with "kav" becomes "xkavy", and the search resumes at index 4.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
    text.replace(at, mark.size(), name);
  return text;
}

// The template's regular files, sorted; links and other kinds of file are refused.
std::vector<fs::path> templateFiles(const fs::path& from) {
  // The error_code forms report a missing or unreadable template through `error` instead of
  // throwing filesystem_error.
  std::error_code error;
  if (!fs::is_directory(from, error))
    throw std::runtime_error("the template " + from.string() + " is missing (install the kit: "
                             "the phone-sim-dev package, or `cmake --install` of the build)");
  std::vector<fs::path> files;
  // The loop stops at the first iteration error, and that error is reported after the loop.
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
       it.increment(error)) {
    // symlink_status does not follow links, so a link, even one to a folder, is neither a
    // directory nor a regular file and is refused.
    const fs::file_status status = it->symlink_status(error);
    if (fs::is_directory(status)) continue;
    // On error, file_size returns the largest uintmax_t, so a file whose size cannot be read is
    // refused as too large.
    if (!fs::is_regular_file(status) || fs::file_size(it->path(), error) > kMaxFileSize)
      throw std::runtime_error("the template has " + it->path().string() +
                               ", which is not a small regular file");
    // Paths are kept relative so they can be joined both to the template and to the folder being
    // built.
    files.push_back(fs::relative(it->path(), from));
    // The check runs after each push, so the 65th file throws and at most 64 are accepted.
    if (files.size() > kMaxFiles) throw std::runtime_error("the template has too many files");
  }
  if (error) throw std::runtime_error("cannot read the template " + from.string() + ": " + error.message());
  // Sorting fixes the order of the copy, of Made::files and of the printed listing.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

Made makeProgram(const std::string& name, const fs::path& where, const fs::path& from) {
  if (!isProgramName(name))
    throw std::runtime_error("\"" + name + "\" is not a program's name: letters, digits, '_' and "
                             "'-', a letter first, at most 12 characters");
  const fs::path folder = where / name;
  std::error_code error;
  // symlink_status makes a dangling link with that name count as existing too.
  if (fs::exists(fs::symlink_status(folder, error)))
    throw std::runtime_error(folder.string() + " already exists: phone new makes a new folder "
                             "and replaces nothing");
  // The whole template is checked before anything is created, so a bad template leaves no folder
  // behind.
  const std::vector<fs::path> files = templateFiles(from);

  // Made beside its place and moved there whole: a failure leaves nothing half made, and a
  // folder of that name made meanwhile is not replaced.
  const fs::path building = where / ("." + name + ".new-" + std::to_string(::getpid()));
  try {
    fs::create_directory(building);
    for (const fs::path& file : files) {
      // Template files in subfolders, such as src/, need their parent folders made first.
      fs::create_directories((building / file).parent_path());
      const std::string bytes = readFile(from / file);
      writeFile(building / file, isText(file) ? replaced(bytes, name) : bytes);
    }
    // RENAME_NOREPLACE makes the rename fail instead of replacing a folder that appeared after the
    // check above; relative paths are resolved from the current directory.
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0)
      throw std::runtime_error("cannot make " + folder.string() + ": " + std::strerror(errno));
  } catch (...) {
    // The removal's own error is ignored, so the original exception is the one passed on.
    fs::remove_all(building, error);
    throw;
  }
  return {folder, files};
}

fs::path templateFolder() {
  // Installed: PHONE_TEMPLATE_FROM_FILES leads from the command's files to the kit's template.
  // A build folder has none there: the source tree's serves.
  const fs::path installed = (commandFiles() / PHONE_TEMPLATE_FROM_FILES).lexically_normal();
  std::error_code error;
  // The source tree's template is used only when nothing exists at the installed path; otherwise
  // the installed path is returned even when it is not a folder, and templateFiles reports it.
  if (!fs::exists(installed, error) && fs::is_directory(PHONE_SOURCE_TEMPLATE, error))
    return PHONE_SOURCE_TEMPLATE;
  return installed;
}

int newProgram(int argc, char** argv) {
  const std::string usage = "usage: phone new NAME (makes the folder NAME with a program for the "
                            "phone: CMakeLists.txt, src/, tests/, README.md)";
  // Help is given only when it is the sole argument; "new" is argv[0].
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << usage << "\n";
    return kExitOk;
  }
  // Any other count of arguments, or a NAME starting with '-', is a usage error.
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "phone new: " << usage << "\n";
    return kExitUsage;
  }
  const std::string name = argv[1];
  Made made;
  try {
    // An empty `where` makes the folder simply NAME, relative to the current directory.
    made = makeProgram(name, fs::path(), templateFolder());
  } catch (const std::exception& e) {
    std::cerr << "phone new: " << e.what() << "\n";
    // A name that passes isProgramName failed for another reason (exit failure); otherwise the
    // name itself was refused (usage).
    return isProgramName(name) ? kExitFailure : kExitUsage;
  }
  std::cout << "phone new: made " << name << "/, a program for the phone:\n";
  // Files are listed under the new folder in the template's sorted order.
  for (const fs::path& file : made.files) std::cout << "  " << (fs::path(name) / file).string() << "\n";
  std::cout << "Build it, test it on both kinds of image and run it (" << name
            << "/README.md says more):\n"
            << "  cmake -S " << name << " -B " << name << "/build\n"
            << "  cmake --build " << name << "/build\n"
            << "  ctest --test-dir " << name << "/build\n"
            << "  phone " << name << "/build/" << name << ".elf\n";
  return kExitOk;
}

}  // namespace phone::sim
