// The file layer on its own: what a replace keeps (mode, owner, links), what it never does
// (write through a planted link, replace a file it cannot size), the folder lock between runs,
// leftovers of killed runs, the calls that make a replace last and their order, and the line it
// reports for every refused or failed write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <phone/fs.h>

#include "files.h"
#include "harness.h"
#include "log.h"
#include "test_text.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The calls of a replace, passed on to the host's and noted in order; one named in `failing`
// fails with `cause` instead.
struct ReplaceCallLog {
  std::vector<std::string> made;
  std::string failing;
  int cause = 0;
  // What each call saw: the content it flushed, the list's content at the rename, the folder
  // it flushed.
  std::string synced, listAtRename;
  ino_t syncedFile = 0, syncedFolder = 0;
  ReplaceCalls host = hostReplaceCalls();

  bool fails(const char* call) {
    made.push_back(call);
    return failing == call;
  }
  ReplaceCalls calls(const fs::path& list) {
    return {
        [this](int fd) {
          synced = contentOf(fd);
          syncedFile = inodeOf(fd);
          return fails("sync file") ? cause : host.syncFile(fd);
        },
        [this, list](const std::string& from, const std::string& to) {
          listAtRename = slurp(list);
          return fails("rename") ? cause : host.rename(from, to);
        },
        [this](int fd) {
          syncedFolder = inodeOf(fd);
          return fails("sync folder") ? cause : host.syncFolder(fd);
        },
    };
  }
  static ino_t inodeOf(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
  }
  static std::string contentOf(int fd) {
    std::string out(4096, '\0');
    const ssize_t n = ::pread(fd, out.data(), out.size(), 0);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
  }
};

ino_t inodeOf(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A folder with a list file, and the file layer of one run on it.
struct Folder {
  ScratchDir dir{"files-test"};
  fs::path list = dir.path() / "BlackList.txt";
  DebugLog log;
  ReplaceCallLog disk;
  Files files{log, disk.calls(list)};

  Folder() { log.setEcho(false); }

  // One change: the whole new content written and closed. True when it is in place.
  bool write(const std::string& bytes, Files& through) {
    FILE_HANDLE_T f = through.open(list, FILE_WRITE_MODE);
    uint32_t done = 0;
    if (f != FILE_HANDLE_INVALID) through.write(bytes.data(), bytes.size(), f, done);
    bool ok = f != FILE_HANDLE_INVALID && through.close(f) == 0;
    through.endChange();
    return ok;
  }
  bool write(const std::string& bytes) { return write(bytes, files); }
  std::string lastLine() const { return log.lines().empty() ? "" : log.lines().back(); }
};

TEST(Files, AReplaceKeepsModeAndOwner) {
  Folder f;
  put(f.list, "old");
  ASSERT_EQ(::chmod(f.list.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(f.list.c_str(), 4321, 4321), 0);
  ASSERT_TRUE(f.write("new"));
  struct stat st{};
  ASSERT_EQ(::stat(f.list.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }
  EXPECT_EQ(slurp(f.list), "new");
}

// Its size asked first locks the folder; the open that follows in the same change still sees the
// link and reads the file it names.
TEST(Files, AListThatIsALinkIsReadAndReplacedAtItsTarget) {
  Folder f;
  ScratchDir elsewhere("files-target");
  const fs::path target = elsewhere.path() / "real.txt";
  put(target, "old");
  fs::create_symlink(target, f.list);
  EXPECT_EQ(f.files.size(f.list), 3u);
  FILE_HANDLE_T h = f.files.open(f.list, 0);
  ASSERT_NE(h, FILE_HANDLE_INVALID);
  char bytes[8] = {};
  uint32_t done = 0;
  EXPECT_EQ(f.files.read(bytes, 3, h, done), 0u);
  EXPECT_EQ(std::string(bytes, done), "old");
  EXPECT_EQ(f.files.close(h), 0u);
  f.files.endChange();
  ASSERT_TRUE(f.write("new"));
  EXPECT_TRUE(fs::is_symlink(f.list));
  EXPECT_EQ(slurp(target), "new");
  // A link that names no file is never written through.
  fs::remove(target);
  EXPECT_EQ(f.files.size(f.list), 0u);
  f.files.endChange();
  EXPECT_FALSE(f.write("again"));
  EXPECT_FALSE(fs::exists(target));
  // A link to a pipe is refused as the pipe is, at once.
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
  EXPECT_EQ(f.files.open(f.list, 0), FILE_HANDLE_INVALID);
  EXPECT_THAT(f.lastLine(), HasSubstr("not read: not a regular file (open)"));
  f.files.endChange();
}

TEST(Files, AWriteNeverFollowsALinkPlantedBesideTheFile) {
  Folder f;
  put(f.list, "old");
  ScratchDir elsewhere("files-victim");
  const fs::path victim = elsewhere.path() / "victim.txt";
  put(victim, "precious");
  // Links at every name a temporary file of this run could have had by pid and handle.
  for (int handle = 1; handle <= 8; ++handle)
    fs::create_symlink(victim, f.dir.path() / (".BlackList.txt." + std::to_string(::getpid()) +
                                               "." + std::to_string(handle) + ".tmp"));
  ASSERT_TRUE(f.write("new"));
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_EQ(slurp(f.list), "new");
}

TEST(Files, AFileTheSizeCannotHoldIsNeitherSizedNorReplaced) {
  Folder f;
  {
    std::ofstream(f.list) << "";
  }
  fs::resize_file(f.list, (uint64_t(1) << 32) + 10);  // sparse: takes no room
  EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
  f.files.endChange();
  EXPECT_FALSE(f.write("short"));
  EXPECT_EQ(fs::file_size(f.list), (uint64_t(1) << 32) + 10);
  EXPECT_THAT(f.lastLine(), HasSubstr("too large"));
}

TEST(Files, AFailedStatusQueryIsNeverAMissingFile) {
  Folder f;
  put(f.list, "old");
  for (uint64_t n = 1; n <= 2; ++n) {  // the link check and the status itself
    f.files.fault(FileOp::Size).failAt(n);
    EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN) << n;
    f.files.endChange();
    f.files.fault(FileOp::Size).failAt(0);
  }
  // Asked again in one change, the answer of the link check stands for the status, and a fault
  // of the status step still fails the query.
  EXPECT_EQ(f.files.size(f.list), 3u);
  f.files.fault(FileOp::Size).failAt(2);
  EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
  f.files.fault(FileOp::Size).failAt(0);
  f.files.endChange();
  put(f.list, "");
  EXPECT_EQ(f.files.size(f.list), 0u);  // empty
  f.files.endChange();
  fs::remove(f.list);
  EXPECT_EQ(f.files.size(f.list), 0u);  // missing
}

TEST(Files, AChangeWaitsForTheFolderABoundedTimeAndIsRefused) {
  Folder f;
  put(f.list, "old");
  DebugLog otherLog;
  otherLog.setEcho(false);
  Files other(otherLog, hostReplaceCalls());  // a second run on the same folder
  other.setLockWait(std::chrono::milliseconds(50));
  EXPECT_EQ(f.files.size(f.list), 3u);  // this run's change holds the folder
  EXPECT_EQ(other.size(f.list), FILE_SIZE_UNKNOWN);
  EXPECT_FALSE(f.write("new", other));
  EXPECT_EQ(slurp(f.list), "old");
  ASSERT_EQ(otherLog.lines().size(), 1u);  // one refused change, one line
  EXPECT_THAT(otherLog.lines()[0], HasSubstr("locked"));
  f.files.endChange();
  EXPECT_TRUE(f.write("new", other));
}

// Two runs append to one list at the same time, each a read-modify-write as the list editor
// makes it: with the folder lock, no append is lost.
TEST(Files, TwoRunsOnOneFolderLoseNoAppend) {
  Folder f;
  put(f.list, "start");
  constexpr int kAppends = 40;
  auto appendAll = [&](Files& files, char mark) {
    for (int i = 0; i < kAppends; ++i) {
      uint32_t size = files.size(f.list), done = 0;
      std::string bytes(size, '\0');
      FILE_HANDLE_T r = files.open(f.list, FILE_READ_MODE);
      files.read(bytes.data(), size, r, done);
      files.close(r);
      bytes += std::string("\r\n") + mark;
      FILE_HANDLE_T w = files.open(f.list, FILE_WRITE_MODE);
      files.write(bytes.data(), bytes.size(), w, done);
      files.close(w);
      files.endChange();
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DebugLog log;
    log.setEcho(false);
    Files files(log, hostReplaceCalls());
    files.setDurable(false);
    appendAll(files, 'c');
    ::_exit(0);
  }
  f.files.setDurable(false);
  appendAll(f.files, 'p');
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string list = slurp(f.list);
  EXPECT_EQ(std::count(list.begin(), list.end(), 'p'), kAppends);
  EXPECT_EQ(std::count(list.begin(), list.end(), 'c'), kAppends);
}

TEST(Files, LeftoversOfAKilledRunAreRemovedAndNothingElse) {
  Folder f;
  put(f.list, "old");
  // Today's names, and the names of earlier versions (process and file number).
  const std::vector<std::string> leftovers = {".BlackList.txt.a1B2c3.tmp", ".BlackList.txt.zzzzzz.tmp",
                                              ".BlackList.txt.4242.1.tmp"};
  const std::vector<std::string> others = {".BlackList.txt.tmp", ".Other.txt.a1B2c3.tmp",
                                           ".BlackList.txt.a1B2c3.tmp.keep", "notes.tmp",
                                           ".BlackList.txt.toolong7.tmp", ".BlackList.txt.42x.1.tmp",
                                           ".BlackList.txt..1.tmp", ".BlackList.txt.42.1.2.tmp"};
  for (const auto& name : leftovers) put(f.dir.path() / name, "copy");
  for (const auto& name : others) put(f.dir.path() / name, "mine");
  EXPECT_EQ(f.files.size(f.list), 3u);
  f.files.endChange();
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(f.dir.path() / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(f.dir.path() / name)) << name;
}

// Only a regular file is read: a pipe under the list's name is refused at once instead of waiting
// for a writer that never comes.
TEST(Files, APipeIsNotReadAndNothingWaits) {
  Folder f;
  ASSERT_EQ(::mkfifo(f.list.c_str(), 0600), 0);
  EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
  EXPECT_EQ(f.files.open(f.list, 0), FILE_HANDLE_INVALID);
  EXPECT_THAT(f.lastLine(), HasSubstr("not read: not a regular file (open)"));
  EXPECT_EQ(f.files.open(f.list, FILE_WRITE_MODE), FILE_HANDLE_INVALID);
  f.files.endChange();
}

// A list that cannot be read is read again on every paint: its problem is said once, and again
// once it came back after a good read.
TEST(Files, AReadProblemIsSaidOnceWhileItLasts) {
  Folder f;
  fs::create_directory(f.list);  // not a regular file
  for (int paint = 0; paint < 3; ++paint) {
    EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
    EXPECT_EQ(f.files.open(f.list, 0), FILE_HANDLE_INVALID);
    f.files.endChange();
  }
  ASSERT_EQ(f.log.lines().size(), 2u);
  EXPECT_THAT(f.log.lines()[0], HasSubstr("size unknown: not a regular file (status)"));
  EXPECT_THAT(f.log.lines()[1], HasSubstr("not read: not a regular file (open)"));
  fs::remove(f.list);
  put(f.list, "+1");
  EXPECT_EQ(f.files.size(f.list), 2u);
  f.files.endChange();
  fs::remove(f.list);
  fs::create_directory(f.list);
  EXPECT_EQ(f.files.size(f.list), FILE_SIZE_UNKNOWN);
  EXPECT_EQ(f.log.lines().size(), 3u);
}

// Every refused or failed write says so, once, with its cause; a failed flush of the folder
// after the new content is in place too.
TEST(Files, EveryFailedWriteIsReportedWithItsCause) {
  struct Case {
    FileOp op;
    bool written;
    const char* says;
  };
  const Case cases[] = {
      {FileOp::Size, false, "not written"},  {FileOp::Lock, false, "locked"},
      {FileOp::Open, false, "(open)"},       {FileOp::Attr, false, "(mode and owner)"},
      {FileOp::Write, false, "(write)"},     {FileOp::Sync, false, "(sync)"},
      {FileOp::Close, false, "(close)"},     {FileOp::Rename, false, "(rename)"},
      {FileOp::SyncDir, true, "(sync folder)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fileOpName(c.op));
    Folder f;
    put(f.list, "old");
    f.files.fault(c.op).failAt(1);
    EXPECT_EQ(f.write("new"), c.written);
    EXPECT_EQ(slurp(f.list), c.written ? "new" : "old");
    ASSERT_EQ(f.log.lines().size(), 1u);
    EXPECT_THAT(f.lastLine(), HasSubstr(c.says));
    EXPECT_THAT(f.lastLine(), HasSubstr("BlackList.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
  }
}

// A program cannot fill the disk: a write session holds at most kMaxWrittenBytes, and one
// that would hold more fails as on a full disk, keeping the old file and leaving nothing.
TEST(Files, AWriteSessionHoldsAtMostTheLargestFile) {
  Folder f;
  put(f.list, "old");
  const std::string chunk(Files::kMaxWrittenBytes / 4, 'x');
  FILE_HANDLE_T file = f.files.open(f.list, FILE_WRITE_MODE);
  ASSERT_NE(file, FILE_HANDLE_INVALID);
  uint32_t done = 0;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.files.write(chunk.data(), chunk.size(), file, done), 0u);
  EXPECT_EQ(f.files.write("y", 1, file, done), 1u) << "one byte past the most a file holds";
  EXPECT_EQ(done, 0u);
  EXPECT_NE(f.files.close(file), 0u);
  f.files.endChange();
  EXPECT_EQ(slurp(f.list), "old");
  EXPECT_THAT(f.lastLine(), HasSubstr("not written: too large for the platform (write)"));
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
}

// A replace lasts across a power loss only when the new content is on the disk before the
// rename puts it in place, and the folder holding the rename is flushed after it.
TEST(Files, AReplaceFlushesTheContentBeforeTheRenameAndTheFolderAfter) {
  Folder f;
  put(f.list, "old");
  ASSERT_TRUE(f.write("new"));
  EXPECT_THAT(f.disk.made, ElementsAre("sync file", "rename", "sync folder"));
  EXPECT_EQ(f.disk.synced, "new");        // all of it written when flushed
  EXPECT_EQ(f.disk.listAtRename, "old");  // flushed while the old file was still in place
  EXPECT_EQ(f.disk.syncedFile, inodeOf(f.list));  // the very file that is now the list
  EXPECT_EQ(f.disk.syncedFolder, inodeOf(f.dir.path()));
  EXPECT_TRUE(f.log.lines().empty());
}

// Without durability (tests and the fuzzer) nothing is flushed, and the rename keeps the
// replace atomic.
TEST(Files, ANonDurableReplaceOnlyRenames) {
  Folder f;
  f.files.setDurable(false);
  put(f.list, "old");
  ASSERT_TRUE(f.write("new"));
  EXPECT_THAT(f.disk.made, ElementsAre("rename"));
  EXPECT_EQ(slurp(f.list), "new");
}

// A flush or rename that fails keeps the old file; a folder that cannot be flushed after the
// rename leaves the new content whole in place, in doubt only across a power loss. Each says
// its cause, and no temporary file stays.
TEST(Files, AFailedReplaceCallIsReportedWithItsCause) {
  struct Case {
    const char* call;
    int cause;
    bool written;
    const char* says;
  };
  const Case cases[] = {
      {"sync file", ENOSPC, false, "BlackList.txt: not written: disk full (sync)"},
      {"rename", EACCES, false, "BlackList.txt: not written: no permission (rename)"},
      {"sync folder", EIO, true,
       "BlackList.txt: written, but may not survive a power loss: Input/output error "
       "(sync folder)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    Folder f;
    put(f.list, "old");
    f.disk.failing = c.call;
    f.disk.cause = c.cause;
    EXPECT_EQ(f.write("new"), c.written);
    EXPECT_EQ(f.disk.made.back(), c.call);  // nothing after a failed step
    EXPECT_EQ(slurp(f.list), c.written ? "new" : "old");
    ASSERT_EQ(f.log.lines().size(), 1u);
    EXPECT_THAT(f.lastLine(), HasSubstr(c.says));
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
  }
}

// The host's calls reach the system: a pipe cannot be flushed, and says so.
TEST(Files, TheHostReplaceCallsAreTheSystemsOwn) {
  const ReplaceCalls host = hostReplaceCalls();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(host.syncFile(ends[0]), EINVAL);
  EXPECT_EQ(host.syncFolder(ends[0]), EINVAL);
  ::close(ends[0]);
  ::close(ends[1]);
  ScratchDir dir("files-host");
  put(dir.path() / "a", "moved");
  EXPECT_EQ(host.rename(dir.path() / "a", dir.path() / "b"), 0);
  EXPECT_EQ(slurp(dir.path() / "b"), "moved");
  EXPECT_EQ(host.rename(dir.path() / "a", dir.path() / "b"), ENOENT);
}

TEST(Files, ARealCauseIsNamed) {
  Folder f;
  const fs::path deep = f.dir.path() / std::string(300, 'n') / "BlackList.txt";
  EXPECT_EQ(f.files.open(deep, FILE_WRITE_MODE), FILE_HANDLE_INVALID);
  EXPECT_THAT(f.lastLine(), HasSubstr("path too long"));
  f.files.endChange();
  fs::create_directory(f.list);  // not a file
  EXPECT_FALSE(f.write("new"));
  EXPECT_THAT(f.lastLine(), HasSubstr("not a regular file"));
}

}  // namespace
}  // namespace phone::testing
