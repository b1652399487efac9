#include <iostream>

#include "harness.h"
#include "run.h"

namespace phone::sim {

bool writeScreenshot(const std::filesystem::path& path, ScreenView& view, Platform& platform) {
  try {
    view.writePng(path, platform);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "phone: " << e.what() << "\n";
    return false;
  }
}

int runHeadless(Harness& harness, const RunOptions& options) {
  ScreenView view(options.font);
  ScriptRunner runner(
      harness.platform(), [&](uint32_t ms) { harness.advance(ms); },
      [](const std::string& note) { std::cerr << "phone: " << note << "\n"; }, &view);
  for (const Command& command : options.commands) {
    try {
      if (!runner.run(command)) break;  // the program exited: the run ends
    } catch (const std::exception& e) {
      std::cerr << "phone: " << command.source << ", line " << command.line << ": " << e.what()
                << "\n";
      return kExitFailure;
    }
  }
  if (options.screenshot && !writeScreenshot(*options.screenshot, view, harness.platform())) return kExitFailure;
  harness.end();  // the end of the run closes the program as the phone would
  return kExitOk;
}

}  // namespace phone::sim
