#include "user_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace phone {

namespace fs = std::filesystem;

namespace {

// As the system counts them (ELOOP beyond).
constexpr int kMostLinks = 40;

std::string cause(int error) { return std::strerror(error); }

// What a file that is not a regular one is, for a refusal.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// Follows the links from `path` to the file they end at, which may not exist yet. 0 or errno.
int followLinksIn(fs::path& path) {
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (links == kMostLinks) return ELOOP;
    char to[PATH_MAX];
    const ssize_t size = ::readlink(path.c_str(), to, sizeof to);
    if (size < 0) return errno;
    if (size_t(size) == sizeof to) return ENAMETOOLONG;
    const fs::path next(std::string(to, size_t(size)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

}  // namespace

fs::path followLinks(const fs::path& path) {
  fs::path target = path;
  if (const int error = followLinksIn(target)) throw std::runtime_error(path.string() + ": " + cause(error));
  return target;
}

bool liesWithin(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path base = fs::weakly_canonical(folder, error);
  if (error) return false;
  const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return false;
  const fs::path relative = file.lexically_relative(base);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

namespace {

// What the umask leaves of 0666 for a new file; the owner always reads and writes it (as the
// programs' own files).
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return (0666 & ~mask) | 0600;
}

// A write that cannot raise SIGPIPE: a reader that went away is an error with its cause.
ssize_t writeQuietly(int fd, const char* bytes, size_t size) {
#ifdef __EMSCRIPTEN__
  return ::write(fd, bytes, size);
#else
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
  const ssize_t n = ::write(fd, bytes, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !sigismember(&before, SIGPIPE)) {
    const timespec now{};
    ::sigtimedwait(&pipe, nullptr, &now);  // the pending SIGPIPE is taken, not delivered
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
#endif
}

}  // namespace

OutputFile::OutputFile(const fs::path& path, Rules rules) : path_(path), target_(path), rules_(std::move(rules)) {
  if (path.empty()) fail("no file named");
  if (const int error = followLinksIn(target_)) fail(cause(error));
  if (!rules_.within.empty() && !liesWithin(target_, rules_.within))
    fail(target_ == path_ ? "outside " + rules_.within.string()
                          : "it is a link to " + target_.string() + ", outside " + rules_.within.string());
  struct stat st {};
  if (::lstat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) fail(cause(errno));
    openBeside(false, 0, 0, 0);
  } else if (S_ISREG(st.st_mode)) {
    openBeside(true, st.st_mode & 07777, st.st_uid, st.st_gid);
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    openThrough(st.st_mode & S_IFMT);
  } else {
    fail(std::string("it is ") + kindOf(st.st_mode));
  }
}

OutputFile::~OutputFile() {
  close();
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

void OutputFile::fail(const std::string& why) {
  close();
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
  temporary_.clear();
  throw std::runtime_error("cannot write " + (rules_.noun.empty() ? "" : rules_.noun + " ") +
                           path_.string() + ": " + why);
}

void OutputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void OutputFile::openBeside(bool exists, mode_t mode, uid_t uid, gid_t gid) {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) fail(cause(errno));
  temporary_ = pattern;
  // The file keeps what it was (mode, and owner where the system lets us); a new one is
  // readable as the user's other files are (mkstemp makes it private).
  // A copy that could not be given its owner keeps no set-user or set-group bit: those would
  // now run as us.
  if (exists && (uid != ::geteuid() || gid != ::getegid()) && ::fchown(fd_, uid, gid) != 0)
    mode &= 0777;
  if (::fchmod(fd_, exists ? mode : newFileMode()) != 0) fail(cause(errno));
}

void OutputFile::openThrough(mode_t type) {
  // No reader yet: a FIFO refuses a writer that will not wait; one that appears within the
  // bound is taken.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rules_.readerWaitMs);
  for (;;) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0) break;
    if (errno == EINTR) continue;
    if (errno != ENXIO || type != S_IFIFO) fail(cause(errno));
    if (std::chrono::steady_clock::now() >= deadline)
      fail("a FIFO with no reader (waited " + std::to_string(rules_.readerWaitMs) + " ms)");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(cause(errno));
  if ((st.st_mode & S_IFMT) != type) fail("it changed while it was opened");
}

void OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) fail(committed_ ? "written after it was finished" : "not open");
  while (!bytes.empty()) {
    const ssize_t n = writeQuietly(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd_, POLLOUT, 0};
      const int ready = ::poll(&out, 1, rules_.stallMs);
      if (ready == 0)
        fail("the reader took nothing for " + std::to_string(rules_.stallMs) + " ms");
      if (ready < 0 && errno != EINTR) fail(cause(errno));
      continue;
    }
    fail(n < 0 ? cause(errno) : "nothing could be written");
  }
}

void OutputFile::commit() {
  if (committed_) return;
  if (fd_ < 0) fail("not open");
  if (temporary_.empty()) {
    committed_ = true;
    close();
    return;
  }
  if (::fsync(fd_) != 0) fail(cause(errno));
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail(cause(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(cause(errno));
  committed_ = true;
  // The rename itself to the disk.
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void OutputFile::writeWhole(const fs::path& path, std::string_view bytes, Rules rules) {
  OutputFile file(path, std::move(rules));
  file.write(bytes);
  file.commit();
}

// ---- OutputStream ----

namespace {
constexpr size_t kStreamBuffer = 1 << 16;
}

OutputStream::OutputStream(const fs::path& path, OutputFile::Rules rules)
    : std::ostream(static_cast<std::streambuf*>(this)), file_(path, std::move(rules)) {
  buffer_.reserve(kStreamBuffer);
}

bool OutputStream::drain() {
  if (!error_.empty()) return false;
  if (buffer_.empty()) return true;  // nothing to write, also after the file is finished
  try {
    file_.write(buffer_);
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  buffer_.clear();
  return error_.empty();
}

int OutputStream::overflow(int c) {
  if (c != std::char_traits<char>::eof()) buffer_ += char(c);
  if (buffer_.size() >= kStreamBuffer && !drain()) return std::char_traits<char>::eof();
  return error_.empty() ? std::char_traits<char>::not_eof(c) : std::char_traits<char>::eof();
}

std::streamsize OutputStream::xsputn(const char* bytes, std::streamsize size) {
  if (!error_.empty()) return 0;
  buffer_.append(bytes, size_t(size));
  if (buffer_.size() >= kStreamBuffer && !drain()) return 0;
  return size;
}

int OutputStream::sync() { return drain() ? 0 : -1; }

void OutputStream::close() {
  drain();
  if (!error_.empty()) throw std::runtime_error(error_);
  file_.commit();
}

// ---- inputs ----

std::string readInputFile(const fs::path& path, size_t maxBytes, const std::string& noun, bool* missing) {
  auto refuse = [&](const std::string& why) {
    return std::runtime_error("cannot read " + (noun.empty() ? "" : noun + " ") + path.string() + ": " + why);
  };
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes, the most read";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT && missing) {
      *missing = true;
      return {};
    }
    throw refuse(cause(errno));
  }
  if (!S_ISREG(st.st_mode)) throw refuse(std::string("it is ") + kindOf(st.st_mode) + ", not a regular file");
  if (uint64_t(st.st_size) > maxBytes) throw refuse(tooLarge);
  // Not blocking: a FIFO put in its place meanwhile does not hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw refuse(cause(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) throw refuse(cause(errno));
  if (!S_ISREG(st.st_mode)) throw refuse(std::string("it is ") + kindOf(st.st_mode) + ", not a regular file");
  std::string bytes(std::min<uint64_t>(uint64_t(st.st_size), maxBytes) + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw refuse(cause(errno));
    if (n == 0) break;
    got += size_t(n);
    if (got > maxBytes) throw refuse(tooLarge);  // it grew while read
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
  }
  bytes.resize(got);
  if (missing) *missing = false;
  return bytes;
}

}  // namespace phone
