// A window session saved as a script that replays it headless (--save-script): the program
// (APP) and the files of its folder at the start (FILE), then each key the program receives by
// its script word (a held key's repeats each), the character editor's text and answer (TYPE
// then OK, or BACK), a SHOT for each screenshot, and WAIT for the platform time between them.
// Each line is written whole as it happens into a fresh file that takes the named file's place
// when the recording ends (as every output is written: OutputFile); a run cut short by an error
// leaves the script up to that moment.
#pragma once

#include <filesystem>
#include <string>

#include "session.h"
#include "user_files.h"

namespace phone::sim {

class ScriptRecorder {
 public:
  // Files of the folder larger than this are not saved (a comment says so).
  static constexpr uintmax_t kMostFileBytes = 64 * 1024;

  // Opens `file` and writes the header: `replay` (the start of the command that replays it,
  // "phone kav --headless") completed as a comment,
  // APP `app` and a FILE line for each file in `folder` (call before the program starts). Then
  // writes what `session` receives. Throws std::runtime_error naming the file and the cause.
  ScriptRecorder(const std::filesystem::path& file, Session& session, const std::string& app,
                 const std::filesystem::path& folder, const std::string& replay);
  ~ScriptRecorder();
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  // A screenshot was written to `picture`: a SHOT of its name (after the editor's text so far,
  // while the editor is open).
  void shot(const std::filesystem::path& picture);
  // The program ended or another one started: the script ends here.
  void stop();
  // Closes the file. Returns false after one line on standard error when it could not be
  // written.
  bool finish();

  const std::filesystem::path& path() const { return path_; }

 private:
  void received(const Session::Received& what);
  // Writes `command` on its own line, after a WAIT for the platform time since the last line.
  void write(const std::string& command, uint64_t at);

  std::filesystem::path path_;
  Session& session_;
  OutputStream out_;
  uint64_t last_ = 0;  // platform time of the last line
  bool stopped_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace phone::sim
