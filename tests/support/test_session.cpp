/*
 * Implements the test Session on top of sim::Session. The constructor builds the simulator session
 * with tracing on and non-durable files, writes the option files into the directory, and loads the
 * image unless told not to. The destructor ends the run and fails the test when blocks are still
 * held. Loading goes through act(), so phone-image variables are flushed before it and read again
 * after it. The rest picks host or phone image files, reads and writes files in dir(), and passes
 * on debug lines and memory violations.
 */
#include "test_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "log.h"
#include "memory.h"

namespace phone::testing {

namespace {

sim::Session::Setup setupOf(const SessionOptions& options) {
  return {.phone = {.language = options.language,
                    .timeOfDay = options.clock,
                    .trace = true,
                    .echo = options.echo,
                    .durable = false}};  // thousands of throw-away files: atomic, not flushed
}

}  // namespace

// setupOf reads options_, which is already set because it is declared before session_; the
// parameter itself has been moved from.
Session::Session(SessionOptions options)
    : options_(std::move(options)),
      dir_("phone-test"),
      session_(phone::platform(), setupOf(options_)) {
  // Written before load so that the program finds them when it starts.
  for (const auto& [name, bytes] : options_.files) writeFile(name, bytes);
  if (options_.load) load();
}

Session::~Session() {
  // end() returns the blocks still held; the EXPECT marks the current test failed and lists each
  // block on its own line.
  const std::vector<std::string>& held = session_.end();
  EXPECT_TRUE(held.empty()) << "memory blocks held by the program:\n" << [&] {
    std::string all;
    for (const auto& v : held) all += "  " + v + "\n";
    return all;
  }();
}

bool phoneKind() {
  const char* kind = std::getenv("PHONE_IMAGE_KIND");
  // Only the exact value "phone" selects phone images.
  return kind && std::string_view(kind) == "phone";
}

std::filesystem::path imageFile(const std::string& name) {
  // Example: "menu" gives menu.elf with PHONE_IMAGE_KIND=phone and menu.so otherwise; "fixture"
  // always gives fixture.so.
  const bool phone = phoneKind() && name != "fixture";
  return std::filesystem::path(PHONE_IMAGE_DIR) / (name + (phone ? ".elf" : ".so"));
}

void Session::load() {
  // Run through act(), so phone-image variables are read once the image has loaded.
  act([&] { session_.load(imageFile(options_.image), dir()); });
}

PhoneImage* Session::phoneImage() { return dynamic_cast<PhoneImage*>(session_.image()); }

std::string Session::file(const std::string& name) const {
  std::ifstream in(dir() / name, std::ios::binary);
  // A missing file leaves the stream failed and the range empty, which gives "".
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Session::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir() / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Throws when the file could not be opened or written; trunc replaces any old content.
  if (!out) throw std::runtime_error("cannot write " + (dir() / name).string());
}

// Goes through session(), which first writes changed phone-image variables into the image.
const std::vector<std::string>& Session::debugLines() { return session().debugLines(); }

std::vector<std::string> Session::debugSince(size_t from) {
  const auto& all = debugLines();
  // from is clamped: with 3 lines, from 5 gives an empty vector.
  return {all.begin() + std::min(from, all.size()), all.end()};
}

const std::vector<std::string>& Session::memoryViolations() {
  return platform().memory().violations();
}

}  // namespace phone::testing
