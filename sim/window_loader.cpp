// The command's side of the window: it opens the window module (phone_window.so among the
// command's files) the first time a window is asked for, so that a headless run never loads SDL
// and the many libraries SDL brings.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "command_files.h"
#include "session.h"
#include "run.h"

namespace phone::sim {

namespace {

using RunWindow = int(Session&, const RunOptions&);
using WindowProblem = const char*();

// The module's entries, or the cause when it cannot be opened.
struct Module {
  RunWindow* run = nullptr;
  WindowProblem* problem = nullptr;
  std::string error;
};

const Module& windowModule() {
  static const Module module = [] {
    Module m;
    const std::filesystem::path file = commandFiles() / "phone_window.so";
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      m.run = reinterpret_cast<RunWindow*>(dlsym(handle, "phoneRunWindow"));
      m.problem = reinterpret_cast<WindowProblem*>(dlsym(handle, "phoneWindowProblem"));
    }
    if (!m.run || !m.problem) {
      const char* cause = dlerror();
      m.error = std::string("cannot load the window: ") + (cause ? cause : "no entry point");
    }
    return m;
  }();
  return module;
}

}  // namespace

std::string windowProblem() {
  const Module& module = windowModule();
  return module.error.empty() ? module.problem() : module.error;
}

int runWindow(Session& session, const RunOptions& options) {
  const Module& module = windowModule();
  return module.error.empty() ? module.run(session, options) : kExitFailure;
}

}  // namespace phone::sim
