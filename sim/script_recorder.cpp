/*
 * Saves a live window session as a script that replays it headless. The constructor writes a
 * header, an APP line and a FILE line for each readable visible file of the folder, then
 * subscribes to what the session receives. Keys, confirmed editor texts and backs become lines
 * through write(), which inserts a WAIT for the time since the last line. shot() records
 * screenshots, stop() ends recording, and finish() or the destructor unsubscribes and closes the
 * file.
 */
#include "script_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "input.h"
#include "run.h"
#include "script.h"
#include "user_files.h"

namespace phone::sim {

namespace fs = std::filesystem;

namespace {

// The regular files of `folder` a FILE line can set up, by name (hidden ones are the
// platform's temporary files).
std::vector<fs::path> folderFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // An error ends the listing and keeps what was read so far. Sorting gives the FILE lines a fixed
  // order.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && !it->path().filename().string().starts_with("."))
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// A name as one word of a script: in double quotes when it holds a space, quote, # or
// backslash.
std::string word(const std::string& name) {
  // Quoted with typeText when needed, so the Lexer reads the name back as one word.
  return name.find_first_of(" \t\"#\\") == std::string::npos ? name : typeText(name);
}

std::string keyWord(uint8_t code) {
  // Keys in the key table are written by their word; any other code is written as KEY with two hex
  // digits, such as KEY 0x2A.
  if (const KeyRow* key = phoneKeyOfCode(code)) return key->word;
  char word[16];
  std::snprintf(word, sizeof word, "KEY 0x%02X", code);
  return word;
}

}  // namespace

ScriptRecorder::ScriptRecorder(const fs::path& file, Session& session, const std::string& app,
                               const fs::path& folder, const std::string& replay)
    : path_(file), session_(session), out_(file, OutputRules::named("script")) {
  const std::vector<fs::path> files = folderFiles(folder);
  // FILE lines write into the folder --dir names.
  out_ << "# A session of the phone window, saved by --save-script. It replays headless:\n"
       << "#   " << replay << (files.empty() ? "" : " --dir DIR") << " --script "
       << file.filename().string() << "\n"
       << "APP " << app << "\n";
  for (const fs::path& path : files) {
    std::string bytes;
    try {
      bytes = readInputFile(path, kMostFileBytes);
    } catch (const std::exception&) {
      std::error_code error;
      // Tells a file too large to save from one that cannot be read, only for the comment line.
      const bool large = fs::file_size(path, error) > kMostFileBytes && !error;
      out_ << "# not saved: " << printable(path.filename().string())
           << (large ? " (larger than 64 KiB)\n" : " (cannot be read)\n");
      continue;
    }
    out_ << "FILE " << word(path.filename().string()) << " \"" << fileText(bytes) << "\"\n";
  }
  out_.flush();
  if (!out_) throw std::runtime_error(out_.error());
  // Subscribes last, so every recorded line comes after the header and the FILE lines.
  session_.onReceived([this](const Session::Received& what) { received(what); });
}

// A run cut short by an error keeps the script up to that moment.
ScriptRecorder::~ScriptRecorder() {
  session_.onReceived(nullptr);
  if (!finished_) finish();
}

void ScriptRecorder::write(const std::string& command, uint64_t at) {
  if (stopped_ || failed_) return;
  // Adds a WAIT only when time has moved on. last_ never goes back, so a line with an earlier time
  // adds no WAIT.
  if (at > last_) out_ << "WAIT " << (at - last_) << "\n";
  last_ = std::max(last_, at);
  out_ << command << "\n";
  out_.flush();  // whole lines, as they happen
  if (!out_) {
    failed_ = true;
    report(out_.error());
  }
}

void ScriptRecorder::received(const Session::Received& what) {
  switch (what.kind) {
    case Session::Received::Kind::Key: return write(keyWord(what.code), what.at);
    case Session::Received::Kind::Confirm:
      // A confirmed editor text replays as TYPE followed by OK at the same moment.
      write("TYPE " + typeText(utf8(what.text)), what.at);
      return write("OK", what.at);
    case Session::Received::Kind::Back: return write("BACK", what.at);
  }
}

void ScriptRecorder::shot(const fs::path& picture) {
  const uint64_t at = session_.now();
  // With the editor open, its current text is typed first so the replay shows the same screen when
  // it takes the shot.
  if (session_.editorOpen()) write("TYPE " + typeText(utf8(session_.editor().text)), at);
  write("SHOT " + word(picture.filename().string()), at);
}

void ScriptRecorder::stop() { stopped_ = true; }

bool ScriptRecorder::finish() {
  session_.onReceived(nullptr);
  // A repeated call returns the earlier outcome without closing again.
  if (finished_) return !failed_;
  finished_ = true;
  if (failed_) return false;
  try {
    out_.close();
  } catch (const std::exception& e) {
    failed_ = true;
    report(e.what());
  }
  return !failed_;
}

}  // namespace phone::sim
