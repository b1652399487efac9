/*
 * Compares a screen with a reference PNG kept under the golden directory and returns a gtest
 * assertion result. When PHONE_UPDATE_GOLDEN is 1, the reference is rewritten from the screen
 * instead of being compared. When the reference is missing or differs, the actual screen, and for
 * a difference also a diff picture, are written under the test output directory, and their paths
 * go into the message. The overloads without a picture use the platform display's current frame,
 * and expectGolden reports a failure at the caller's source location.
 */
#include "golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "display.h"
#include "platform.h"

namespace phone::testing {

namespace fs = std::filesystem;

namespace {

bool updateRequested() {
  const char* value = std::getenv("PHONE_UPDATE_GOLDEN");
  // Only exactly "1" asks for an update. Any other value, or none, compares as usual.
  return value && std::string(value) == "1";
}

std::string hex(Rgb c) {
  char text[8];
  // Eight characters: '#', six hex digits and the terminator.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Writes `picture` to `path`, making its directory first; returns a note for the failure text.
std::string save(const fs::path& path, const Picture& picture) {
  try {
    fs::create_directories(path.parent_path());
    writePng(path, picture);
    return path.string();
  } catch (const std::exception& e) {
    // A failed write becomes part of the failure text instead of hiding the comparison's result.
    return std::string("(not written: ") + e.what() + ")";
  }
}

}  // namespace

::testing::AssertionResult matchesGolden(const std::string& name, const Picture& screen,
                                         bool rgb565) {
  const fs::path reference = fs::path(PHONE_GOLDEN_DIR) / (name + ".png");
  const fs::path outputs = fs::path(PHONE_TEST_OUTPUT_DIR) / "golden";

  if (updateRequested()) {
    try {
      fs::create_directories(reference.parent_path());
      writePng(reference, screen);
    } catch (const std::exception& e) {
      return ::testing::AssertionFailure() << "cannot update golden screen: " << e.what();
    }
    // In update mode a successful write always passes, so a run with the variable set checks
    // nothing.
    return ::testing::AssertionSuccess() << "golden screen " << reference << " rewritten";
  }

  if (!fs::exists(reference)) {
    const std::string actual = save(outputs / (name + ".actual.png"), screen);
    return ::testing::AssertionFailure()
           << "no golden screen " << reference.string() << "; the screen is in " << actual
           << ". To create the reference from the current screen, run the test again with "
              "PHONE_UPDATE_GOLDEN=1 in the environment and look at the picture before "
              "committing it.";
  }

  Picture expected;
  try {
    expected = readPng(reference);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "golden screen: " << e.what();
  }

  Picture diff;
  long count = 0;
  std::ostringstream first;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      const Rgb want = expected.pixel(x, y);
      const Rgb got = screen.pixel(x, y);
      // With rgb565 set, two pixels match when narrow565 maps them to the same value, so only
      // differences it keeps are counted.
      const bool same = rgb565 ? narrow565(want) == narrow565(got) : want == got;
      if (same) {
        // Matching pixels are shown faint, so the differences stand out in red.
        const uint8_t grey = static_cast<uint8_t>((got.r + got.g + got.b) / 12);
        diff.set(x, y, Rgb{grey, grey, grey});
        continue;
      }
      diff.set(x, y, Rgb{255, 0, 0});
      // Only the first differing pixel in row order is described. count goes on to the total.
      if (count++ == 0)
        first << "(" << x << ", " << y << ") is " << hex(got) << ", expected " << hex(want);
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();

  const std::string actual = save(outputs / (name + ".actual.png"), screen);
  const std::string diffPath = save(outputs / (name + ".diff.png"), diff);
  return ::testing::AssertionFailure()
         << "screen differs from golden screen " << reference.string()
         << (rgb565 ? " (compared in 5-6-5)" : "") << " in " << count
         << " pixels; first pixel " << first.str() << ". Actual: " << actual
         << ", differences: " << diffPath;
}

::testing::AssertionResult matchesGolden(const std::string& name, bool rgb565) {
  return matchesGolden(name, platform().display().frame(), rgb565);
}

void expectGolden(const std::string& name, const Picture& screen, bool rgb565,
                  std::source_location where) {
  const ::testing::AssertionResult result = matchesGolden(name, screen, rgb565);
  // ADD_FAILURE_AT puts the failure at the caller's file and line, and the test goes on.
  if (!result) ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
}

void expectGolden(const std::string& name, bool rgb565, std::source_location where) {
  expectGolden(name, platform().display().frame(), rgb565, where);
}

}  // namespace phone::testing
