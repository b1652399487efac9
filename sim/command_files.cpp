#include "command_files.h"

namespace phone::sim {

namespace {

namespace fs = std::filesystem;

fs::path commandDir() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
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

fs::path programImage(std::string_view program) {
  return commandFiles() / "images" / (std::string(program) + ".so");
}

}  // namespace phone::sim
