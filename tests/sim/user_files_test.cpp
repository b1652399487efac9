// The one rule for every file the tools write where the user points them, and the bounds on
// every file they read: what each kind of path gets.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include <gtest/gtest.h>

#include "user_files.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads the whole file as bytes. A path that cannot be opened gives "".
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// stat follows links, so a link reports its target's mode. 07777 keeps the permission, setuid,
// setgid and sticky bits. If stat fails, st stays zeroed and 0 is returned.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

bool isDevice(const fs::path& path) {
  struct stat st {};
  // lstat does not follow links, so this is true only when the path itself is a character device,
  // such as /dev/null.
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, named after the test and emptied first, so files from an
    // earlier run cannot change results.
    dir = fs::path(PHONE_TEST_OUTPUT_DIR) / "user_files" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A fixed umask makes the modes of new files predictable, and the 0644 expected below depends
    // on it. TearDown restores the mask the process had.
    mask = ::umask(022);
  }
  void TearDown() override { ::umask(mask); }
  // The files of the folder: a replace leaves no temporary file behind.
  static std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    // Sorted, so comparing with an expected list does not depend on the directory's order.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
  mode_t mask = 0;
};

TEST_F(UserFilesTest, EachKindOfPathIsReplacedWrittenThroughOrRefused) {
  // Each case makes one kind of path in a fresh numbered folder, writes "new" to it with
  // writeWhole, checks the error, then runs its own after-checks.
  const struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // the path to write, made in the folder
    const char* refused;                            // "": written; else a part of the line
    std::function<void(const fs::path&)> after;     // what holds afterwards
  } cases[] = {
      {"a regular file keeps its mode",
       [](const fs::path& d) {
         std::ofstream(d / "old.png") << "old";
         // 0640 is not what umask 022 gives a new file, so finding it afterwards shows the
         // replacement kept the old mode.
         fs::permissions(d / "old.png", fs::perms(0640));
         return d / "old.png";
       },
       "",
       [](const fs::path& d) {
         EXPECT_EQ(contents(d / "old.png"), "new");
         EXPECT_EQ(modeOf(d / "old.png"), 0640u);
       }},
      {"a missing file is made as the programs make theirs",
       [](const fs::path& d) { return d / "new.png"; }, "",
       [](const fs::path& d) {
         EXPECT_EQ(contents(d / "new.png"), "new");
         EXPECT_EQ(modeOf(d / "new.png"), 0644u);
       }},
      {"a link to a regular file replaces the file, the link stays",
       [](const fs::path& d) {
         std::ofstream(d / "target.png") << "old";
         // A relative link target resolves against the link's folder, so the write must reach
         // d/target.png.
         fs::create_symlink("target.png", d / "link.png");
         return d / "link.png";
       },
       "",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.png"));
         EXPECT_EQ(contents(d / "target.png"), "new");
       }},
      {"a dangling link makes the file it names",
       [](const fs::path& d) {
         fs::create_symlink("made.png", d / "dangling.png");
         return d / "dangling.png";
       },
       "",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "dangling.png"));
         EXPECT_EQ(contents(d / "made.png"), "new");
       }},
      {"a link to /dev/null writes through",
       [](const fs::path& d) {
         fs::create_symlink("/dev/null", d / "null.png");
         return d / "null.png";
       },
       "", [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "null.png")); }},
      {"/dev/null is written through, never replaced", [](const fs::path&) { return fs::path("/dev/null"); },
       "", [](const fs::path&) {}},
      {"a FIFO without a reader is refused within the bound",
       [](const fs::path& d) {
         ::mkfifo((d / "fifo.png").c_str(), 0644);
         // Opening a FIFO for writing with no reader would block, so the refusal must come within
         // the time bound checked below.
         return d / "fifo.png";
       },
       "a FIFO with no reader",
       [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "fifo.png")); }},
      {"a folder is refused", [](const fs::path& d) {
         fs::create_directory(d / "folder.png");
         return d / "folder.png";
       },
       "it is a folder", [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "folder.png")); }},
      {"a socket is refused",
       [](const fs::path& d) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // A Unix socket path must fit in sun_path (108 bytes on Linux). The socket is therefore
         // bound by its short relative name from inside the folder, and the working directory is
         // then put back.
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "socket.png");
         const fs::path here = fs::current_path();  // a socket's path is short
         fs::current_path(d);
         ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
         fs::current_path(here);
         ::close(fd);
         return d / "socket.png";
       },
       "it is a socket", [](const fs::path& d) { EXPECT_TRUE(fs::is_socket(d / "socket.png")); }},
      {"a folder that cannot be written (even by root)", [](const fs::path&) { return fs::path("/proc/x.png"); },
       "cannot write /proc/x.png: ", [](const fs::path&) {}},
      {"links in a loop", [](const fs::path& d) {
         // Two links naming each other. Following them fails with the system's error for a
         // symbolic-link loop.
         fs::create_symlink("b.png", d / "a.png");
         fs::create_symlink("a.png", d / "b.png");
         return d / "a.png";
       },
       "Too many levels of symbolic links", [](const fs::path&) {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbered folders keep each case from seeing another case's files.
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    const fs::path path = c.make(folder);
    const auto started = Clock::now();
    std::string error;
    try {
      OutputFile::writeWhole(path, "new");
    } catch (const std::exception& e) {
      error = e.what();
    }
    // This bound covers every case, the FIFO and the link loop included.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3)) << "nothing waits without a bound";
    if (*c.refused) {
      // Every refusal names the path as "cannot write <path>: " and then gives the reason.
      EXPECT_NE(error.find("cannot write " + path.string() + ": "), std::string::npos) << error;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
    c.after(folder);
    // No entry starting with a dot may remain after any case, refused or written.
    for (const std::string& name : names(folder)) EXPECT_FALSE(name.starts_with(".")) << name << ": left behind";
    // Writing through /dev/null, directly or by a link, must leave it a character device rather
    // than replace it with a regular file.
    EXPECT_TRUE(isDevice("/dev/null")) << "/dev/null is a device still";
  }
}

TEST_F(UserFilesTest, AFifoWithAReaderGetsTheBytes) {
  ::mkfifo((dir / "fifo").c_str(), 0644);
  // The reader needs its own thread: opening a FIFO for reading waits for a writer, and the write
  // waits for the data to be read.
  auto read = std::async(std::launch::async, [&] { return contents(dir / "fifo"); });
  OutputFile::writeWhole(dir / "fifo", std::string(200'000, 'x'));  // more than a pipe holds
  EXPECT_EQ(read.get().size(), 200'000u);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

TEST_F(UserFilesTest, AReaderThatStopsReadingEndsTheWriteWithinTheBound) {
  ::mkfifo((dir / "fifo").c_str(), 0644);
  // A non-blocking open gives the FIFO a reader without a thread. Nothing ever reads, so the pipe
  // fills and the write stalls.
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  OutputRules rules;
  // stallMs bounds how long the write may go without progress. At 200 ms, the failure comes well
  // inside the two seconds checked below.
  rules.stallMs = 200;
  OutputFile out(dir / "fifo", rules);
  const auto started = Clock::now();
  // 1 MiB is more than the pipe holds, so the write must stall.
  EXPECT_THROW(out.write(std::string(1 << 20, 'x')), std::runtime_error);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
  ::close(reader);
}

TEST_F(UserFilesTest, AnUnfinishedOrFailedWriteLeavesTheOldFile) {
  std::ofstream(dir / "kept.txt") << "old";
  {
    OutputFile out(dir / "kept.txt");
    // out is destroyed after this write with no other call, and that abandons it: the old contents
    // stay, and no temporary file remains.
    out.write("half");
  }
  EXPECT_EQ(contents(dir / "kept.txt"), "old");
  EXPECT_EQ(names(dir), std::vector<std::string>{"kept.txt"});
}

TEST_F(UserFilesTest, AFileKeptWithinAFolderRefusesALinkOutOfIt) {
  fs::create_directories(dir / "in");
  std::ofstream(dir / "outside.txt") << "theirs";
  std::ofstream(dir / "in" / "mine.txt") << "old";
  fs::create_symlink("../outside.txt", dir / "in" / "out.txt");
  fs::create_symlink("mine.txt", dir / "in" / "in.txt");
  // inside() confines writes to the in folder: the link leading out to outside.txt is refused, and
  // that file is left untouched.
  EXPECT_THROW(OutputFile::writeWhole(dir / "in" / "out.txt", "new", OutputRules::inside(dir / "in")),
               std::runtime_error);
  EXPECT_EQ(contents(dir / "outside.txt"), "theirs");
  // A link whose target stays inside the folder still writes through to mine.txt.
  OutputFile::writeWhole(dir / "in" / "in.txt", "new", OutputRules::inside(dir / "in"));
  EXPECT_EQ(contents(dir / "in" / "mine.txt"), "new");
}

TEST_F(UserFilesTest, InputsAreRegularFilesWithinTheirBound) {
  std::ofstream(dir / "small") << "12345";
  std::ofstream(dir / "large") << std::string(1000, 'x');
  ::mkfifo((dir / "fifo").c_str(), 0644);
  // A link to a character device. The refusal names the device, so links are followed before the
  // type is checked.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("small", dir / "link");
  // Each case reads under a limit of 100 bytes. Only regular files, reached directly or through a
  // link, within that limit give their contents.
  const struct {
    const char* name;
    const char* refused;  // "": read
  } cases[] = {
      {"small", ""},
      {"link", ""},
      {"large", "larger than 100 bytes"},
      {"fifo", "it is a FIFO, not a regular file"},
      {"zero", "it is a character device, not a regular file"},
      {".", "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = Clock::now();
    try {
      EXPECT_EQ(readInputFile(dir / c.name, 100), "12345");
      // Each case either reads "12345" with refused empty, or throws with refused non-empty and
      // contained in the message.
      EXPECT_EQ(*c.refused, '\0');
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
      EXPECT_NE(*c.refused, '\0') << e.what();
    }
    // Reading /dev/zero would never end, so finishing within a second shows it is refused without
    // reading.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
  }
  bool missing = false;
  // Given the missing flag, a path that does not exist returns "" and sets the flag instead of
  // failing.
  EXPECT_EQ(readInputFile(dir / "none", 100, "", &missing), "");
  EXPECT_TRUE(missing);
}

}  // namespace
}  // namespace phone::testing
