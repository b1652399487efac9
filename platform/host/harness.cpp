/*
 * Sets up a program run on a Platform and passes the run's keys, events and time to its Framework.
 * The constructor resets the platform before it applies the Setup, and the destructor resets it
 * again. A program still loaded when the harness goes is therefore unloaded without its exit
 * routine; end() is the step that runs that routine first and then reports the memory violations.
 * ScratchDir makes a uniquely named directory with mkdtemp and removes it, with everything in it,
 * when it is destroyed.
 */
#include "harness.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files.h"
#include "framework.h"
#include "language.h"
#include "log.h"
#include "memory.h"
#include "platform.h"

namespace phone {

Harness::Harness(Platform& platform, const Setup& setup) : platform_(platform) {
  // The reset comes before any setting, so nothing of an earlier run is still loaded when this
  // run's settings are applied.
  platform_.reset();
  // Echo and durability outlive a reset: every run sets them.
  platform_.log().setEcho(setup.echo);
  platform_.log().setQuiet(setup.quiet);
  platform_.files().setDurable(setup.durable);
  platform_.trace().enable(setup.trace);
  platform_.language().set(setup.language);
  if (setup.timeOfDay) platform_.clock().setTimeOfDay(*setup.timeOfDay);
  platform_.clock().setMode(setup.clock);
}

Harness::Harness(Platform& platform) : Harness(platform, Setup{}) {}

Harness::~Harness() { platform_.reset(); }

Framework& Harness::framework() const { return platform_.framework(); }

std::filesystem::path Harness::programPath(const std::filesystem::path& image,
                                           const std::filesystem::path& dir) {
  // Only the stem of the image is kept, whatever its extension: image "build/hello.so" with dir
  // "run" gives "<current dir>/run/hello.elf".
  return std::filesystem::absolute(dir) / (image.stem().string() + ".elf");
}

void Harness::load(const std::filesystem::path& image, const std::filesystem::path& dir) {
  // The log names the program by the image's stem, for example "hello" for "hello.so".
  platform_.log().setProgram(image.stem().string());
  framework().load(image, programPath(image, dir).string());
}

void Harness::load(std::unique_ptr<Image> image, const std::filesystem::path& dir) {
  platform_.log().setProgram(image->path().stem().string());
  // The path is computed before the call because `image` is moved into its parameter, and the
  // order in which the arguments are evaluated is unspecified; image->path() inside the call could
  // read an emptied pointer.
  const std::string path = programPath(image->path(), dir).string();
  framework().load(std::move(image), path);
}

bool Harness::running() const { return framework().running(); }

void Harness::press(uint8_t key) { framework().pressKey(key); }

void Harness::press(std::initializer_list<uint8_t> keys) {
  for (uint8_t key : keys) press(key);
}

void Harness::send(uint32_t event) { framework().sendEvent(event); }

void Harness::advance(uint32_t ms) { framework().advance(ms); }

const std::vector<std::string>& Harness::end() {
  // A program that is not running is not called; the violations are still returned.
  if (running()) framework().destroy();
  return platform_.memory().violations();
}

ScratchDir::ScratchDir(std::string_view prefix)
    : ScratchDir(prefix, std::filesystem::temp_directory_path()) {}

ScratchDir::ScratchDir(std::string_view prefix, const std::filesystem::path& parent) {
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the trailing "XXXXXX" in place, which is why `pattern` holds the made
  // directory's path afterwards; on failure errno gives the cause.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a directory from " + pattern + ": " +
                             std::strerror(errno));
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;  // a run may have removed it already
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace phone
