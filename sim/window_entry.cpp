// The window module's entry point. The window and SDL live in this module (phone_window.so
// beside the command), which the command opens only when a window is asked for.
#include "harness.h"
#include "run.h"

extern "C" int phoneRunWindow(phone::Harness& harness, const phone::sim::RunOptions& options) {
  return phone::sim::runWindow(harness, options);
}
