#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <thread>

#include <phone/fs.h>

#include "log.h"

namespace phone {

namespace {

constexpr size_t kMaxPathUnits = 4096;
// An injected fault stands for an input/output error (a lock fault: the folder is locked).
constexpr int kInjected = EIO;
// A write session's temporary file: ".<name>.XXXXXX.tmp", XXXXXX chosen by mkostemps.
constexpr size_t kTempRandom = 6;
constexpr std::string_view kTempTail = ".tmp";
// Problems with reading said once each until a read goes well; more than this and each is said.
constexpr size_t kReadProblemsKept = 16;

// Writes a unit's UTF-8 form at `out`; returns the byte after it.
char* putUtf8(char* out, uint32_t unit) {
  if (unit < 0x800) {
    *out++ = char(0xC0 | (unit >> 6));
  } else {
    *out++ = char(0xE0 | (unit >> 12));
    *out++ = char(0x80 | ((unit >> 6) & 0x3F));
  }
  *out++ = char(0x80 | (unit & 0x3F));
  return out;
}

// The cause of a failure, in the words a user acts on.
std::string cause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "disk full";
    case EROFS: return "read-only";
    case EACCES:
    case EPERM: return "no permission";
    case EWOULDBLOCK: return "locked by another run";
    case ENAMETOOLONG: return "path too long";
    case EFBIG:
    case EOVERFLOW: return "too large for the platform";
    case ENOENT: return "no such file or folder";
    case EISDIR:
    case EINVAL: return "not a regular file";
    default: return std::strerror(error);
  }
}

// Paths are kept as the host's bytes: building path objects on every call would cost more
// than the file operations themselves.
std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string_view nameOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string_view(file)
                                    : std::string_view(file).substr(slash + 1);
}

std::string tempPrefix(const std::string& target) {
  std::string prefix = ".";
  prefix += nameOf(target);
  prefix += '.';
  return prefix;
}

// Ours: ".<name>.XXXXXX.tmp" (six letters or digits), or ".<name>.<process>.<number>.tmp" as
// earlier versions named them.
bool isTempOf(std::string_view entry, const std::string& prefix) {
  if (!entry.starts_with(prefix) || !entry.ends_with(kTempTail)) return false;
  const std::string_view middle =
      entry.substr(prefix.size(), entry.size() - prefix.size() - kTempTail.size());
  auto all = [](std::string_view s, auto is) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return is(c) != 0; });
  };
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)); };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)); };
  if (middle.size() == kTempRandom && all(middle, alnum)) return true;
  const size_t dot = middle.find('.');
  return dot != std::string_view::npos && all(middle.substr(0, dot), digit) &&
         all(middle.substr(dot + 1), digit);
}

// The mode a new file gets: what the process's umask leaves of 0666.
mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  // The owner always reads and writes its own list, whatever the umask (the web build's C
  // library starts with a umask of 0777).
  return (0666 & ~mask) | 0600;
}

}  // namespace

const char* fileOpName(FileOp op) {
  static const char* const names[kFileOps] = {"open",  "read", "write", "close", "status",
                                              "lock",  "mode and owner", "sync", "rename",
                                              "sync folder"};
  return names[static_cast<size_t>(op)];
}

struct Files::Status {
  bool exists = false;
  bool regular = false;
  uint64_t size = 0;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// A directory's descriptor is flushed as a file's is.
ReplaceCalls hostReplaceCalls() {
  auto sync = [](int fd) { return ::fsync(fd) == 0 ? 0 : errno; };
  auto rename = [](const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  };
  return {sync, rename, sync};
}

Files::Files(DebugLog& log, ReplaceCalls calls) : log_(log), calls_(std::move(calls)) {}

Files::~Files() { abandonAll(); }

// The conversion runs for every file call, on the same few paths: the fuzzer's tracing of its
// comparisons costs a twentieth of each run and can steer nothing.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
std::string Files::hostPath(const WCHAR* path) {
  if (!path) return {};
  // Sized first and built in place: this runs for every file call.
  size_t units = 0, bytes = 0;
  for (; units < kMaxPathUnits && path[units]; ++units)
    bytes += path[units] <= 0xFF ? 1 : path[units] < 0x800 ? 2 : 3;
  std::string out(bytes, '\0');
  char* end = out.data();
  for (size_t i = 0; i < units; ++i)
    end = path[i] <= 0xFF ? (*end = char(path[i]), end + 1) : putUtf8(end, path[i]);
  return out;
}

FILE_HANDLE_T Files::keep(int fd, const std::string& path, const std::string& target,
                          const std::string& temp) {
  OpenFile file;
  file.fd = fd;
  file.writing = !temp.empty();
  file.path = path;
  file.target = target;
  file.temp = temp;
  const FILE_HANDLE_T id = next_++;
  open_.emplace(id, std::move(file));
  return id;
}

Files::OpenFile* Files::find(FILE_HANDLE_T file) {
  auto it = open_.find(file);
  return it == open_.end() ? nullptr : &it->second;
}

namespace {

std::string problem(const std::string& path, std::string_view what, std::string_view step,
                    int error) {
  return path + ": " + std::string(what) + ": " + cause(error) + " (" + std::string(step) + ")";
}

}  // namespace

void Files::report(const std::string& path, std::string_view what, std::string_view step,
                   int error) {
  log_.platform(problem(path, what, step, error));
}

// A file that cannot be read stays so for every paint that reads it: each of its problems is
// said once, and again only after a read went well.
void Files::reportRead(const std::string& path, std::string_view what, std::string_view step,
                       int error) {
  std::string line = problem(path, what, step, error);
  if (readProblems_.size() < kReadProblemsKept && !readProblems_.insert(line).second) return;
  log_.platform(line);
}

Files::Status Files::statusOf(const struct ::stat& st) {
  return {.exists = true,
          .regular = S_ISREG(st.st_mode),
          .size = uint64_t(st.st_size),
          .mode = st.st_mode & 07777,
          .uid = st.st_uid,
          .gid = st.st_gid};
}

// A list file that is a link is read and replaced at the file it names; the link stays.
// When the path is no link, lstat has said all that stat would: under the folder's lock (taken
// earlier in this change) that answer is kept, so each size query costs one system call. A
// first query still asks again once the lock is held.
int Files::target(const std::string& path, std::string& out, std::optional<Status>& seen) {
  out = path;
  seen.reset();
  struct stat st{};
  if (failing(FileOp::Size)) return kInjected;
  const bool locked = locks_.contains(folderOf(path));
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    if (locked) seen = Status{};
    return 0;
  }
  if (!S_ISLNK(st.st_mode)) {
    if (locked) seen = statusOf(st);
    return 0;
  }
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return errno;  // ENOENT: it names no file
  out = resolved;
  return 0;
}

int Files::status(const std::string& path, Status& out, const std::optional<Status>& seen) {
  out = Status{};
  struct stat st{};
  if (failing(FileOp::Size)) return kInjected;  // counted as if asked: faults keep their place
  if (seen) {
    out = *seen;
    return 0;
  }
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  out = statusOf(st);
  return 0;
}

int Files::lock(const std::string& file) {
  if (lockError_) return lockError_;
  const auto dir = folderOf(file);
  if (locks_.contains(dir)) return 0;
  if (failing(FileOp::Lock)) {
    lockError_ = EWOULDBLOCK;
  } else {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;  // a missing folder: nothing to lock, nothing to find
    // Waiting is bounded: a run that holds the folder longer has hung, and this change is
    // refused rather than the user's key left without an answer.
    const auto deadline = std::chrono::steady_clock::now() + lockWait_;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(fd);
        lockError_ = error;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!lockError_) {
      locks_.emplace(dir, fd);
      if (swept_.insert(file).second) removeLeftovers(fd, tempPrefix(file));
      return 0;
    }
  }
  // Reported once: the rest of the change fails quietly with it.
  report(file, "change refused", fileOpName(FileOp::Lock), lockError_);
  return lockError_;
}

// Under the folder's lock no write session of any run is open, so every temporary file of
// ours for this file is a leftover of a run that was killed. Nothing else is touched.
void Files::removeLeftovers(int dirFd, const std::string& prefix) {
  int fd = ::dup(dirFd);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    struct stat st{};
    if (isTempOf(e->d_name, prefix) &&
        ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(dir);
}

uint32_t Files::size(const std::string& path) {
  if (path.empty()) return 0;
  std::string file;
  std::optional<Status> seen;
  if (int error = target(path, file, seen)) {
    // A link that names no file stands for a missing file; it is never written through.
    if (error == ENOENT) return 0;
    reportRead(path, "size unknown", fileOpName(FileOp::Size), error);
    return FILE_SIZE_UNKNOWN;
  }
  if (int error = lock(file)) return error == ENOENT ? 0 : FILE_SIZE_UNKNOWN;
  Status st;
  if (int error = status(file, st, seen)) {
    reportRead(path, "size unknown", fileOpName(FileOp::Size), error);
    return FILE_SIZE_UNKNOWN;
  }
  if (!st.exists) return 0;
  if (!st.regular || st.size >= FILE_SIZE_UNKNOWN) {
    reportRead(path, "size unknown", fileOpName(FileOp::Size), st.regular ? EFBIG : EINVAL);
    return FILE_SIZE_UNKNOWN;
  }
  readProblems_.clear();
  return uint32_t(st.size);
}

FILE_HANDLE_T Files::open(const std::string& path, uint8_t mode) {
  if (path.empty() || mode > FILE_WRITE_MODE) return FILE_HANDLE_INVALID;
  if (mode == FILE_WRITE_MODE) return openForWriting(path);
  std::string file;
  std::optional<Status> seen;  // the descriptor's own status is what counts here
  if (target(path, file, seen) != 0 || lock(file) != 0) return FILE_HANDLE_INVALID;
  // Never blocking: a pipe or device under the list's name would otherwise hang the phone; only
  // a regular file is read.
  int fd = failing(FileOp::Open) ? (errno = kInjected, -1)
                                 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st{};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    fd = -1;
    errno = error;
  }
  if (fd < 0) {
    if (errno != ENOENT) reportRead(path, "not read", fileOpName(FileOp::Open), errno);
    return FILE_HANDLE_INVALID;
  }
  readProblems_.clear();
  return keep(fd, path, file);
}

// The new content goes to a temporary file beside the file it replaces: created exclusively
// under a name nobody can guess (so a planted link or file is never written through), with the
// old file's mode and owner.
FILE_HANDLE_T Files::openForWriting(const std::string& path) {
  auto refuse = [&](FileOp step, int error) {
    report(path, "not written", fileOpName(step), error);
    return FILE_HANDLE_INVALID;
  };
  std::string file;
  std::optional<Status> seen;
  if (int error = target(path, file, seen)) return refuse(FileOp::Size, error);
  if (int error = lock(file)) return error == lockError_ ? FILE_HANDLE_INVALID
                                                         : refuse(FileOp::Lock, error);
  Status old;
  if (int error = status(file, old, seen)) return refuse(FileOp::Size, error);
  if (old.exists && !old.regular) return refuse(FileOp::Size, EINVAL);
  // A file the size query cannot represent is never replaced: the program could not have read
  // it whole.
  if (old.size >= FILE_SIZE_UNKNOWN) return refuse(FileOp::Size, EFBIG);

  std::string temp = folderOf(file) + '/' + tempPrefix(file) + std::string(kTempRandom, 'X') +
                     std::string(kTempTail);
  int fd = failing(FileOp::Open) ? (errno = kInjected, -1)
                                 : ::mkostemps(temp.data(), int(kTempTail.size()), O_CLOEXEC);
  if (fd < 0) return refuse(FileOp::Open, errno);
  int error = 0;
  if (failing(FileOp::Attr)) {
    error = kInjected;
  } else if (old.exists) {
    // Owner first: changing it may clear the set-id bits that the mode then puts back.
    if ((old.uid != ::geteuid() || old.gid != ::getegid()) && ::fchown(fd, old.uid, old.gid))
      error = errno;
    else if (::fchmod(fd, old.mode) != 0)
      error = errno;
  } else if (::fchmod(fd, newFileMode()) != 0) {
    error = errno;
  }
  if (error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return refuse(FileOp::Attr, error);
  }
  return keep(fd, path, file, temp);
}

namespace {

// Moves `bytes` with `step(at)` (one read or write from offset `at`), again after an
// interruption. The bytes moved, and the cause when an error stopped it (0 at the end of a file).
template <class Step>
std::pair<uint64_t, int> moveAll(uint64_t bytes, Step step) {
  uint64_t moved = 0;
  while (moved < bytes) {
    const ssize_t n = step(moved);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {moved, n < 0 ? errno : 0};
    moved += uint64_t(n);
  }
  return {moved, 0};
}

}  // namespace

uint32_t Files::read(void* buffer, uint64_t bytes, FILE_HANDLE_T handle, uint32_t& done) {
  done = 0;
  OpenFile* file = find(handle);
  if (failing(FileOp::Read)) {
    if (file) reportRead(file->path, "not read", fileOpName(FileOp::Read), kInjected);
    return 1;
  }
  if (!file || file->writing || (!buffer && bytes)) return 1;
  auto* out = static_cast<uint8_t*>(buffer);
  const auto [moved, error] =
      moveAll(bytes, [&](uint64_t at) { return ::read(file->fd, out + at, bytes - at); });
  if (error) reportRead(file->path, "not read", fileOpName(FileOp::Read), error);
  done = uint32_t(moved);
  return moved == bytes ? 0 : 1;
}

// A failed step spoils the new content: the old file must stay as it is.
void Files::failWrite(OpenFile& file, std::string_view step, int error) {
  if (file.error) return;  // the first cause is the one reported
  file.error = error;
  file.failedStep = step;
}

uint32_t Files::write(const void* data, uint64_t bytes, FILE_HANDLE_T handle, uint32_t& done) {
  done = 0;
  OpenFile* file = find(handle);
  const bool injected = failing(FileOp::Write);  // counted as every write is
  if (!file) return 1;
  if (injected) failWrite(*file, fileOpName(FileOp::Write), kInjected);
  if (!file->writing || (!data && bytes)) failWrite(*file, fileOpName(FileOp::Write), EBADF);
  if (bytes > kMaxWrittenBytes - std::min(file->written, kMaxWrittenBytes))
    failWrite(*file, fileOpName(FileOp::Write), EFBIG);
  if (file->error) return 1;
  auto* in = static_cast<const uint8_t*>(data);
  const auto [moved, error] =
      moveAll(bytes, [&](uint64_t at) { return ::write(file->fd, in + at, bytes - at); });
  // A write that moves nothing without an error has found the disk full.
  if (moved != bytes) failWrite(*file, fileOpName(FileOp::Write), error ? error : ENOSPC);
  file->written += moved;
  done = uint32_t(moved);
  return moved == bytes ? 0 : 1;
}

uint32_t Files::close(FILE_HANDLE_T handle) {
  const bool injected = failing(FileOp::Close);
  auto it = open_.find(handle);
  if (it == open_.end()) return 1;
  OpenFile file = std::move(it->second);
  open_.erase(it);
  if (!file.writing) {
    ::close(file.fd);
    return injected ? 1 : 0;
  }
  // Replace the old file only with a complete, durable new content.
  if (injected) failWrite(file, fileOpName(FileOp::Close), kInjected);
  if (!file.error && durable_) {
    if (failing(FileOp::Sync))
      failWrite(file, fileOpName(FileOp::Sync), kInjected);
    else if (int error = calls_.syncFile(file.fd))
      failWrite(file, fileOpName(FileOp::Sync), error);
  }
  if (::close(file.fd) != 0) failWrite(file, fileOpName(FileOp::Close), errno);
  if (!file.error) {
    if (failing(FileOp::Rename))
      failWrite(file, fileOpName(FileOp::Rename), kInjected);
    else if (int error = calls_.rename(file.temp, file.target))
      failWrite(file, fileOpName(FileOp::Rename), error);
  }
  if (file.error) {
    ::unlink(file.temp.c_str());
    report(file.path, "not written", file.failedStep, file.error);
    return 1;
  }
  if (durable_) syncFolder(file);
  return 0;
}

// The new content is in place; only its durability across a power loss is in doubt when the
// folder cannot be flushed, and that is said.
void Files::syncFolder(const OpenFile& file) {
  int error = 0;
  if (failing(FileOp::SyncDir)) {
    error = kInjected;
  } else {
    int fd = ::open(folderOf(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error = fd < 0 ? errno : calls_.syncFolder(fd);
    if (fd >= 0) ::close(fd);
  }
  if (error)
    report(file.path, "written, but may not survive a power loss",
           fileOpName(FileOp::SyncDir), error);
}

void Files::endChange() {
  for (auto& [dir, fd] : locks_) ::close(fd);  // closing lets go of the lock
  locks_.clear();
  lockError_ = 0;
}

void Files::abandonAll() {
  for (auto& [id, file] : open_) {
    ::close(file.fd);
    if (file.writing) ::unlink(file.temp.c_str());
  }
  open_.clear();
  endChange();
}

void Files::reset() {
  abandonAll();
  swept_.clear();
  readProblems_.clear();
  next_ = 1;
  for (auto& f : faults_) f.reset();
}

}  // namespace phone
