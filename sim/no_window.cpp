// Built without SDL2: only the headless runner.
#include "run.h"

namespace phone::sim {

bool windowAvailable() { return false; }
int runWindow(Harness&, const RunOptions&, const std::function<void()>&) { return kExitFailure; }

}  // namespace phone::sim
