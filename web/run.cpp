// The node runner: the web build of one program run headless, with the options and the script
// of `phone --headless` (the same option definition). Built with node's file system, so that
// --dir, --script and the screenshots are the host's files.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "options.h"
#include "platform.h"
#include "program.h"
#include "run.h"
#include "session.h"
#include "trace.h"
#include "unifont.h"

namespace fs = std::filesystem;
using namespace phone;
using namespace phone::sim;

namespace {

int fail(const std::string& message, int status = kExitFailure) {
  std::cerr << "web-run: " << message << "\n";
  return status;
}

// Why the character editor's font (read from `path`) cannot serve, or "": without its glyphs
// every character would be drawn as a box.
std::string fontProblem(const fs::path& path, const Unifont& font) {
  if (font.loaded()) return "";
  if (!std::ifstream(path))
    return "cannot read the editor's font " + path.string() + ": " + std::strerror(errno);
  return "the editor's font " + path.string() + " holds no glyph (unifont.hex lines)";
}

int run(int argc, char** argv) {
  CLI::App app{"web-run: the web build of one program run under node, headless, as `phone APP "
               "--headless` does: the same options and script (phone --help lists its words), "
               "the same screenshots."};
  app.name("web-run");
  CommandLine line;
  defineOptions(app, line, Front::NodeRunner);
  RunRequest request;
  try {
    app.parse(argc, argv);
    if (line.app != web::programName())
      return fail("this module runs " + std::string(web::programName()) + ", not \"" + line.app +
                      "\"",
                  kExitUsage);
    line.headless = true;
    request = checkRequest(app, line);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (web-run --help lists the options)", kExitUsage);
  } catch (const UsageError& e) {
    return fail(e.what(), kExitUsage);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  if (const char* font = std::getenv("PHONE_WEB_FONT")) request.setup.font = font;
  request.setup.phone.trace = !request.trace.empty();
  Session session(phone::platform(), request.setup);
  if (const std::string problem = fontProblem(request.setup.font, session.font());
      !problem.empty())
    return fail(problem);
  try {
    makeDataDir(request.dataDir);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  try {
    session.load(web::linkedProgram, request.dataDir);
  } catch (const std::exception& e) {
    return fail(std::string("cannot load ") + web::programName() + ": " + e.what());
  }
  const int status = runHeadless(session, request.options);
  try {
    if (!request.trace.empty()) writeTrace(request.trace, session.trace());
  } catch (const std::runtime_error& e) {
    return fail(e.what(), status == kExitOk ? kExitFailure : status);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
