// Built without SDL2: only the headless runner.
#include "run.h"

namespace phone::sim {

std::string windowProblem() {
  return "this build has no window (SDL2 was not found when it was built); use --headless";
}
int runWindow(Session&, const RunOptions&) { return kExitFailure; }

}  // namespace phone::sim
