// The window module's entry points. The window and SDL live in this module (phone_window.so
// beside the command), which the command opens only when a window is asked for.
#include <string>

#include "session.h"
#include "run.h"

extern "C" int phoneRunWindow(phone::sim::Session& session,
                              const phone::sim::RunOptions& options) {
  return phone::sim::runWindow(session, options);
}

// Why no window can open (no display), or "" when one can; valid until the next call.
extern "C" const char* phoneWindowProblem() {
  static std::string problem;
  problem = phone::sim::windowProblem();
  return problem.c_str();
}
