// The command's side of the window: it opens the window module (phone_window.so beside the
// command) the first time a window is asked for, so that a headless run never loads SDL and
// the many libraries SDL brings.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "harness.h"
#include "run.h"

namespace phone::sim {

namespace {

using RunWindow = int(Harness&, const RunOptions&);

// The module's entry, or nullptr after one line on standard error naming the cause.
RunWindow* windowEntry() {
  static RunWindow* const entry = []() -> RunWindow* {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path module =
        (error ? std::filesystem::current_path() : self.parent_path()) / "phone_window.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::cerr << "phone: cannot load the window: " << dlerror() << "\n";
      return nullptr;
    }
    auto* run = reinterpret_cast<RunWindow*>(dlsym(handle, "phoneRunWindow"));
    if (!run) std::cerr << "phone: cannot load the window: " << dlerror() << "\n";
    return run;
  }();
  return entry;
}

}  // namespace

bool windowAvailable() { return windowEntry() != nullptr; }

int runWindow(Harness& harness, const RunOptions& options) {
  RunWindow* run = windowEntry();
  return run ? run(harness, options) : kExitFailure;
}

}  // namespace phone::sim
