#include "command_files.h"

#include <algorithm>
#include <cstdlib>

namespace phone::sim {

namespace {

namespace fs = std::filesystem;

fs::path commandDir() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

// The non-empty pieces of a list separated by ':', in order.
std::vector<std::string> colonList(std::string_view all) {
  std::vector<std::string> pieces;
  while (!all.empty()) {
    const size_t end = std::min(all.find(':'), all.size());
    if (end > 0) pieces.emplace_back(all.substr(0, end));
    all.remove_prefix(std::min(end + 1, all.size()));
  }
  return pieces;
}

// The programs the build put among the command's files (PHONE_PROGRAMS).
std::vector<std::string> ownPrograms() { return colonList(PHONE_PROGRAMS); }

// The folders of PHONE_PATH, in order; empty entries are passed over.
std::vector<fs::path> searchPath() {
  const char* value = std::getenv("PHONE_PATH");
  const std::vector<std::string> pieces = colonList(value ? value : "");
  return {pieces.begin(), pieces.end()};
}

bool isImage(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

}  // namespace

fs::path commandFiles() {
  const fs::path dir = commandDir();
  std::error_code error;
  // A build folder: the command and its files side by side.
  if (fs::is_directory(dir / "images", error)) return dir;
  // Installed: PHONE_FILES_FROM_COMMAND leads from the command's folder (bin) to its files.
  return (dir / PHONE_FILES_FROM_COMMAND).lexically_normal();
}

bool isProgramName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return letter(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
           return letter(c) || digit(c) || c == '_' || c == '-';
         });
}

std::optional<fs::path> findProgram(std::string_view name) {
  if (!isProgramName(name)) return std::nullopt;
  const std::string file = std::string(name) + ".so";
  for (const fs::path& folder : searchPath())
    if (isImage(folder / file)) return fs::absolute(folder / file);
  for (const fs::path& folder : {fs::path("build"), fs::path(name) / "build"})
    if (isImage(folder / file)) return fs::absolute(folder / file);
  const std::vector<std::string> own = ownPrograms();
  if (std::find(own.begin(), own.end(), name) != own.end()) return commandFiles() / "images" / file;
  return std::nullopt;
}

bool knownProgram(std::string_view app) { return findProgram(app).has_value(); }

fs::path programImage(std::string_view program) {
  return findProgram(program).value_or(commandFiles() / "images" / (std::string(program) + ".so"));
}

std::vector<std::string> programNames() {
  std::vector<std::string> names = ownPrograms();
  // Each folder's entries, up to a bound: a folder of thousands of files is not read to its end.
  const auto eachEntry = [](const fs::path& folder, const auto& visit) {
    std::error_code error;
    int left = 4096;
    for (fs::directory_iterator it(folder, error), end; !error && it != end && left-- > 0;
         it.increment(error))
      visit(it->path());
  };
  const auto addImage = [&](const fs::path& file) {
    if (file.extension() == ".so" && isProgramName(file.stem().string()) && isImage(file))
      names.push_back(file.stem().string());
  };
  for (const fs::path& folder : searchPath()) eachEntry(folder, addImage);
  eachEntry("build", addImage);
  eachEntry(".", [&](const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (isProgramName(name)) addImage(folder / "build" / (name + ".so"));
  });
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace phone::sim
