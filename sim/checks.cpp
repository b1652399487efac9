/*
 * Runs a script's EXPECT SCREEN and EXPECT FILE checks and writes the files its FILE commands set
 * up. Checks::check picks screen or file by the command's kind. Every failure goes through
 * mismatch, which adds one to failed_ and hands one line, prefixed with the script's source and
 * line, to the report callback. A screen check reads the expected PNG and compares it pixel by
 * pixel with the session's screen through compareScreens; a file check reports the first differing
 * byte, with the text around it on both sides.
 */
#include "checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files.h"
#include "session.h"
#include "user_files.h"

namespace phone::sim {

namespace fs = std::filesystem;

namespace {

// Texts longer than this show only the part around their first difference.
constexpr size_t kShownBytes = 120;

// The prefix of every reported line, so that each report points at the script line that caused it.
std::string where(const Command& command) {
  return command.source + ", line " + std::to_string(command.line) + ": ";
}

// The bytes of a file of the program's folder, or nothing when there is no such file. Throws
// std::runtime_error naming the file and the cause when it cannot be read, is not a regular
// file or is larger than a program may write.
std::optional<std::string> readBytes(const fs::path& path) {
  bool missing = false;
  // readInputFile sets `missing` for an absent file instead of throwing, so file() can count it as
  // a mismatch and the run goes on.
  std::string bytes = readInputFile(path, Files::kMaxWrittenBytes, "", &missing);
  if (missing) return std::nullopt;
  return bytes;
}

// `bytes` as a script's text, whole or the part from a little before `from`.
std::string shown(const std::string& bytes, size_t from) {
  // Texts of at most 120 bytes are shown whole. With 300 bytes and from 150, start is 130 and end
  // is 250: "..." then 120 bytes then "...". With from 10, start is 0 and there are no leading
  // dots.
  if (bytes.size() <= kShownBytes) return "\"" + fileText(bytes) + "\"";
  const size_t start = from > 20 ? from - 20 : 0;
  const size_t end = std::min(bytes.size(), start + kShownBytes);
  return std::string(start > 0 ? "..." : "") + "\"" +
         fileText(std::string_view(bytes).substr(start, end - start)) + "\"" +
         (end < bytes.size() ? "..." : "");
}

}  // namespace

ScreenDifference compareScreens(const Picture& expected, const Picture& actual) {
  ScreenDifference d;
  // left and top start past the last pixel and right and bottom at 0, so the first differing
  // pixel's min and max set the box.
  d.left = Picture::kWidth;
  d.top = Picture::kHeight;
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) {
      const Rgb got = actual.pixel(x, y);
      if (got == expected.pixel(x, y)) {
        // Matching pixels are shown faint, so that the differences stand out in red.
        const auto grey = static_cast<uint8_t>((got.r + got.g + got.b) / 12);
        d.picture.set(x, y, Rgb{grey, grey, grey});
        continue;
      }
      d.picture.set(x, y, Rgb{255, 0, 0});
      ++d.pixels;
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
    }
  return d;
}

void writeSetupFiles(const std::vector<Command>& commands, const fs::path& folder) {
  for (const Command& command : commands)
    if (command.kind == Command::Kind::File) {
      std::error_code error;
      // The error code keeps create_directories from throwing. The folder is made for each FILE
      // command, which does no harm when it already exists.
      fs::create_directories(folder, error);
      // A link there is followed only to a file of the same folder.
      OutputFile::writeWhole(folder / command.text, command.bytes, OutputRules::inside(folder));
    }
}

std::string scriptApp(const std::vector<Command>& commands) {
  for (const Command& command : commands)
    if (command.kind == Command::Kind::App) return command.text;
  return "";
}

Checks::Checks(Session& session, CheckOptions options, std::function<void(const std::string&)> report)
    : session_(session), options_(std::move(options)), report_(std::move(report)) {}

void Checks::check(const Command& command) {
  // Commands of any other kind are ignored here.
  if (command.kind == Command::Kind::ExpectScreen) screen(command);
  if (command.kind == Command::Kind::ExpectFile) file(command);
}

void Checks::mismatch(const Command& command, const std::string& what) {
  ++failed_;
  report_(where(command) + what);
}

fs::path Checks::output(const fs::path& expected, const char* suffix) const {
  // Only the stem is kept, so "shots/menu.png" with ".actual.png" becomes "menu.actual.png" in
  // outputDir. lexically_normal drops the leading "./" that the default "." would give.
  return (options_.outputDir / (expected.stem().string() + suffix)).lexically_normal();
}

void Checks::screen(const Command& command) {
  const fs::path expected = command.text;
  const std::string check = "EXPECT SCREEN " + expected.string() + ": ";
  const Picture& actual = session_.screen();
  std::error_code error;
  // With an error code, exists returns false when the path cannot be checked, so that case is
  // handled as a missing picture.
  if (!fs::exists(expected, error)) {
    if (options_.update) {
      // With update, the picture is written and reported but not counted, so the run does not
      // fail.
      writePng(expected, actual);
      return report_(where(command) + "wrote " + expected.string() + " (--update)");
    }
    const fs::path written = output(expected, ".actual.png");
    writePng(written, actual);
    return mismatch(command, check + "no such picture; the screen is in " + written.string() +
                                 " (--update writes the picture from the screen)");
  }
  Picture want;
  try {
    want = readPng(expected);
  } catch (const std::exception& e) {
    // A picture that cannot be read stops the run, with the check's prefix added, rather than
    // counting as a mismatch.
    throw std::runtime_error(check + e.what());
  }
  const ScreenDifference d = compareScreens(want, actual);
  if (d.pixels == 0) return;
  // For example, a single pixel at (3, 5) gives "1 pixel differs, within (3, 5)-(3, 5)".
  const std::string box = std::to_string(d.pixels) + (d.pixels == 1 ? " pixel differs" : " pixels differ") +
                          ", within (" + std::to_string(d.left) + ", " + std::to_string(d.top) +
                          ")-(" + std::to_string(d.right) + ", " + std::to_string(d.bottom) + ")";
  if (options_.update) {
    writePng(expected, actual);
    return report_(where(command) + "rewrote " + expected.string() + ": " + box + " (--update)");
  }
  // Both pictures are named from the expected picture's stem and go into the output folder.
  const fs::path actualPath = output(expected, ".actual.png"), diffPath = output(expected, ".diff.png");
  writePng(actualPath, actual);
  writePng(diffPath, d.picture);
  mismatch(command, check + box + "; the screen is in " + actualPath.string() +
                        ", the differences in " + diffPath.string());
}

void Checks::file(const Command& command) {
  // The command's name is taken relative to the session's folder.
  const fs::path path = session_.folder() / command.text;
  const std::string check = "EXPECT FILE " + command.text + ": ";
  const std::optional<std::string> bytes = readBytes(path);
  if (!bytes) return mismatch(command, check + "no such file in " + session_.folder().string());
  if (*bytes == command.bytes) return;
  // at ends at the first differing byte, or at the shorter length when one text begins the other.
  // "abc" against "abd" gives 2, and so does "ab" against "abc".
  size_t at = 0;
  while (at < bytes->size() && at < command.bytes.size() && (*bytes)[at] == command.bytes[at]) ++at;
  mismatch(command, check + "differs from byte " + std::to_string(at) + ": the file holds " +
                        shown(*bytes, at) + ", expected " + shown(command.bytes, at));
}

}  // namespace phone::sim
