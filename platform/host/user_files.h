// Files the user names to the simulator's tools (a screenshot, a recording, a trace, a profile,
// a saved script, test results, a script's pictures): every output is written by one rule and
// every input read within bounds, whatever the path turns out to name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

namespace phone {

// How an output file is written (OutputFile).
struct OutputRules {
  std::string noun;              // "trace", "profile": named in the messages
  std::filesystem::path within;  // not empty: the file written must lie in this folder
  int readerWaitMs = 1000;       // a reader appears at once when the user started one
  int stallMs = 5000;            // a reader that takes nothing this long has stopped

  static OutputRules named(std::string noun) {
    OutputRules rules;
    rules.noun = std::move(noun);
    return rules;
  }
  static OutputRules inside(std::filesystem::path folder) {
    OutputRules rules;
    rules.within = std::move(folder);
    return rules;
  }
};

// One output file. What the path names decides how it is written:
// - a regular file, or nothing yet: a fresh file beside it (made exclusively, with the old
//   file's mode, or 0666 less the umask for a new one) takes the bytes, goes to the disk and is
//   renamed over it by commit(): until then, and after a failure, the old file is as it was;
// - a symbolic link: followed (40 links at most) to the file it names, which is then the file
//   written by these rules; the link itself stays;
// - a character device or a FIFO (/dev/null, a pipe to a viewer): written through, never
//   replaced, and never waited on past a bound: a FIFO with no reader within `readerWaitMs`, or
//   a reader that takes nothing for `stallMs`, fails with its line;
// - anything else (a folder, a socket, a block device): refused.
// Every failure is std::runtime_error "cannot write [NOUN ]PATH: CAUSE".
class OutputFile {
 public:
  using Rules = OutputRules;

  explicit OutputFile(const std::filesystem::path& path, Rules rules = {});
  // Uncommitted: the fresh file goes and the old one stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // The bytes written take the file's place (a device or FIFO: closed). Once.
  void commit();

  // As the user named it.
  const std::filesystem::path& path() const { return path_; }
  // The file written: the link's target for a link.
  const std::filesystem::path& target() const { return target_; }
  // Whether it replaces a regular file (or makes one), rather than writing through.
  bool replaces() const { return !temporary_.empty(); }

  // The whole of `bytes` as `path`, by the rules above.
  static void writeWhole(const std::filesystem::path& path, std::string_view bytes, Rules rules = {});

 private:
  [[noreturn]] void fail(const std::string& cause);
  void openThrough(mode_t type);
  void openBeside(bool exists, mode_t mode, uid_t uid, gid_t gid);
  void close();

  std::filesystem::path path_, target_, temporary_;
  Rules rules_;
  int fd_ = -1;
  bool committed_ = false;
};

// An output stream over an OutputFile, buffered (a trace, a saved script written as it goes).
// close() commits and throws the first failure with its cause.
class OutputStream : private std::streambuf, public std::ostream {
 public:
  OutputStream(const std::filesystem::path& path, OutputFile::Rules rules);
  ~OutputStream() override = default;
  void close();
  const OutputFile& file() const { return file_; }
  // The first failure ("cannot write PATH: CAUSE"), or "".
  const std::string& error() const { return error_; }

 private:
  int overflow(int c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize size) override;
  int sync() override;
  bool drain();

  OutputFile file_;
  std::string buffer_, error_;
};

// The file `path` names once its links are followed (40 at most; it may not exist). Throws
// std::runtime_error with the cause when they cannot be followed (a loop).
std::filesystem::path followLinks(const std::filesystem::path& path);
// Whether `path` lies in `folder` (after the links of both, `..` and `.` are resolved).
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

// The bytes of a regular file (a link is followed), read only when it holds at most `maxBytes`:
// anything else (a device, a FIFO, a folder, a larger file) is refused before any of it is
// read, so that no input can grow memory or stall the run. Throws std::runtime_error
// "cannot read [NOUN ]PATH: CAUSE"; `missing` is set instead when there is no such file and it
// is not null.
std::string readInputFile(const std::filesystem::path& path, size_t maxBytes,
                          const std::string& noun = "", bool* missing = nullptr);

}  // namespace phone
