// Files named by 16-bit paths. A file opened for writing is written to a temporary file beside
// it (created exclusively, never through a link, with the old file's mode and owner), which
// replaces the old file atomically when it is closed. Everything a program does with files in
// one call into it (one event) is one change under an exclusive lock on the file's folder, so
// that two runs on one folder never interleave a read-modify-write. Every refused or failed
// operation is reported on the debug log with its cause.
#pragma once

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <phone/types.h>

#include "fail_switch.h"

namespace phone {

class DebugLog;

// Every step of the file layer that can fail, each with its own switch.
enum class FileOp {
  Open,     // opening for reading, or creating the temporary file for writing
  Read,
  Write,
  Close,    // closing a handle
  Size,     // the status query (size, kind, mode and owner of a file)
  Lock,     // taking the folder's lock
  Attr,     // giving the new content the old file's mode and owner
  Sync,     // flushing the new content to the disk
  Rename,   // putting the new content in place
  SyncDir,  // flushing the folder after the rename
};
inline constexpr size_t kFileOps = 10;
const char* fileOpName(FileOp op);

// The calls that put a replace's new content in place and make it last, apart from the file
// layer so that tests can see which are made, in what order, and make each fail. Each returns
// 0, or the cause (errno) of its failure.
struct ReplaceCalls {
  std::function<int(int file)> syncFile;  // the new content to the disk, before the rename
  std::function<int(const std::string& from, const std::string& to)> rename;  // atomic
  std::function<int(int folder)> syncFolder;  // the rename to the disk, after it
};
// The host system's own: fsync, rename, fsync.
ReplaceCalls hostReplaceCalls();

class Files {
 public:
  // The most a file written by a program may hold: a phone's file system is small, and no
  // program reads back more than its memory (kProgramMemoryBytes). A write past it fails as
  // one to a full disk would.
  static constexpr uint64_t kMaxWrittenBytes = 16u << 20;

  Files(DebugLog& log, ReplaceCalls calls);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Units up to 0xFF become that byte, larger units their UTF-8 form.
  static std::string hostPath(const WCHAR* path);

  // 0 for a missing file; FILE_SIZE_UNKNOWN when its state cannot be read, the folder's lock
  // cannot be had, or the size does not fit 32 bits. Never 0 for a file that may exist.
  uint32_t size(const std::string& path);
  // Mode 0 reads from the start; mode 1 writes a new content. FILE_HANDLE_INVALID on failure.
  FILE_HANDLE_T open(const std::string& path, uint8_t mode);
  // Both return 0 when every byte was moved; `done` gets the number of bytes moved.
  uint32_t read(void* buffer, uint64_t bytes, FILE_HANDLE_T file, uint32_t& done);
  uint32_t write(const void* data, uint64_t bytes, FILE_HANDLE_T file, uint32_t& done);
  // 0 when closed and, for a written file, its new content is in place. A file whose write
  // failed is closed without replacing the old content, and the result is non-zero.
  uint32_t close(FILE_HANDLE_T file);

  // Ends the change: lets go of the folder locks it took. The framework calls this when the
  // program's outermost routine returns.
  void endChange();
  // How long a change waits for a folder that another run holds before it is refused.
  void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

  // Makes operations of a kind fail; counts them since reset.
  FailSwitch& fault(FileOp op) { return faults_[index(op)]; }
  uint64_t count(FileOp op) const { return faults_[index(op)].count(); }
  size_t openFiles() const { return open_.size(); }

  // Durable replace (fsync of the new content and its directory) is the phone's behaviour;
  // tests and the fuzzer, which write thousands of throw-away files, may do without it. The
  // replace stays atomic either way: without it, of the replace calls only the rename is made.
  void setDurable(bool on) { durable_ = on; }

  // Closes every open file without replacing anything, as a crash would.
  void abandonAll();
  void reset();

 private:
  struct OpenFile {
    int fd = -1;
    bool writing = false;
    int error = 0;            // the first failure of a write session (errno), 0 while sound
    uint64_t written = 0;     // bytes written so far
    std::string failedStep;   // and the step that failed
    std::string path, target, temp;
  };
  // Registers an open file under a new handle: a write session when it has a temporary file.
  FILE_HANDLE_T keep(int fd, const std::string& path, const std::string& target,
                     const std::string& temp = {});
  struct Status;
  static Status statusOf(const struct ::stat& st);
  static size_t index(FileOp op) { return static_cast<size_t>(op); }
  bool failing(FileOp op) { return faults_[index(op)].fails(); }
  OpenFile* find(FILE_HANDLE_T file);

  // The file a path stands for: itself, or the file a link names. errno-style result. `seen`
  // gets the file's status when the path is the file itself and its folder was already locked.
  int target(const std::string& path, std::string& out, std::optional<Status>& seen);
  // The file's status: `seen` when target() gave it (no second query for the same answer).
  int status(const std::string& path, Status& out, const std::optional<Status>& seen);
  // Takes the lock of the file's folder for this change (once); the first time in a run, also
  // removes the temporary files that a killed run left for this file. errno-style result.
  int lock(const std::string& file);
  void removeLeftovers(int dirFd, const std::string& name);
  FILE_HANDLE_T openForWriting(const std::string& path);
  void failWrite(OpenFile& file, std::string_view step, int error);
  void syncFolder(const OpenFile& file);
  void report(const std::string& path, std::string_view what, std::string_view step,
              int error);
  void reportRead(const std::string& path, std::string_view what, std::string_view step,
                  int error);

  DebugLog& log_;
  ReplaceCalls calls_;
  std::map<FILE_HANDLE_T, OpenFile> open_;
  std::map<std::string, int> locks_;  // folder -> its locked descriptor
  std::set<std::string> swept_;       // folders whose leftovers are gone
  std::set<std::string> readProblems_;  // reported since the last read that went well
  int lockError_ = 0;  // a lock this change could not get: the rest of the change is refused
  FILE_HANDLE_T next_ = 1;
  std::array<FailSwitch, kFileOps> faults_{};
  bool durable_ = true;
  std::chrono::milliseconds lockWait_{2000};
};

}  // namespace phone
