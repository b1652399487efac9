// The checks of a script and the files it sets up. EXPECT SCREEN compares the screen, exactly as
// SHOT writes it, with a PNG; EXPECT FILE compares a file of the program's folder with a text.
// A mismatch is one line naming the script's line and what differs (for a screen, the picture
// as it was and the differences, written beside the run's other output), and is counted: the
// run goes on and ends with exit status 3. A picture that cannot be read or written stops the
// run. FILE lines write the program's files before it starts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"
#include "script.h"

namespace phone::sim {

class Session;

struct CheckOptions {
  // Where a mismatched screen's NAME.actual.png and NAME.diff.png go (NAME: the expected
  // picture's name without .png): the run's current folder, where SHOT writes too.
  std::filesystem::path outputDir = ".";
  // A missing or differing expected picture is written from the screen instead of failing.
  bool update = false;
};

class Checks {
 public:
  // `report` receives one line for each mismatch and each picture written by `update`.
  Checks(Session& session, CheckOptions options, std::function<void(const std::string&)> report);

  // Runs an EXPECT SCREEN or EXPECT FILE command. Throws std::runtime_error naming the file
  // and the cause when an expected picture or the program's file cannot be read, or a picture
  // cannot be written.
  void check(const Command& command);

  // Counts a failure of the script's own that is not a check (a step that could not act):
  // one line naming the command's line, and exit status 3 as for a mismatch.
  void fail(const Command& command, const std::string& what) { mismatch(command, what); }

  int failed() const { return failed_; }

 private:
  void screen(const Command& command);
  void file(const Command& command);
  void mismatch(const Command& command, const std::string& what);
  // `name` in the output folder; `suffix` replaces ".png".
  std::filesystem::path output(const std::filesystem::path& expected, const char* suffix) const;

  Session& session_;
  CheckOptions options_;
  std::function<void(const std::string&)> report_;
  int failed_ = 0;
};

// The differences of two screens: how many pixels differ and the box that holds them, and a
// picture of them (the differing pixels red, the others a faint grey of `actual`).
struct ScreenDifference {
  long pixels = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive; meaningful when pixels > 0
  Picture picture;
};
ScreenDifference compareScreens(const Picture& expected, const Picture& actual);

// Writes the files of the FILE commands into `folder` (made when missing), each as every output
// is written (OutputFile); a link there is followed only to a file within `folder`. Throws
// std::runtime_error naming the file and the cause.
void writeSetupFiles(const std::vector<Command>& commands, const std::filesystem::path& folder);

// The program an APP command names, or "" when the commands have none.
std::string scriptApp(const std::vector<Command>& commands);

}  // namespace phone::sim
