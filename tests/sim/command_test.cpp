// The `phone` command as a user runs it: options, scripts, screenshots, exit statuses.
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include "picture.h"
#include "recording.h"
#include "test_text.h"

extern char** environ;

namespace phone::testing {
namespace {

namespace fs = std::filesystem;

// How much slower the command's own code runs in this build: time bounds are the optimised
// build's, times this.
#ifdef PHONE_SANITIZE
constexpr double kHostSlowdown = 8;
#else
constexpr double kHostSlowdown = 1;
#endif

struct Result {
  int status = -1;  // exit status; -1 when the command did not exit normally (a crash)
  std::string out, err;
  double cpuSeconds = 0;  // the time it ran on a processor (user and system)
};

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PHONE_TEST_OUTPUT_DIR) / "sim" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }

  static std::string image(const std::string& name) {
    return (fs::path(PHONE_IMAGE_DIR) / (name + ".so")).string();
  }

  // Runs `phone ARGS` with `input` on standard input, the user's data and settings
  // directories under the test's directory, in `cwd` (default: here) and without the
  // environment variables in `drop`.
  Result phone(std::vector<std::string> args, const std::string& input = "",
               const fs::path& cwd = {}, const std::vector<std::string>& drop = {}) {
    std::ofstream(dir / "stdin") << input;
    std::vector<std::string> argStore{PHONE_COMMAND};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore{"XDG_DATA_HOME=" + (dir / "xdg").string(),
                                      "XDG_CONFIG_HOME=" + (dir / "config").string()};
    auto dropped = [&](const std::string& e) {
      for (const std::string& name : {std::string("XDG_DATA_HOME"), std::string("XDG_CONFIG_HOME")})
        if (e.starts_with(name + "=")) return true;
      for (const std::string& name : drop)
        if (e.starts_with(name + "=")) return true;
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (!dropped(*e)) envStore.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    Result result;
    if (posix_spawn(&pid, PHONE_COMMAND, &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      rusage usage{};
      wait4(pid, &status, 0, &usage);
      if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
      auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
      result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = slurp(dir / "stdout");
    result.err = slurp(dir / "stderr");
    return result;
  }

  fs::path dir;
};

// One clear line on standard error, naming what is wrong.
void expectOneLine(const Result& r, const std::string& mentions) {
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("phone: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(mentions), std::string::npos) << r.err;
}

TEST_F(CommandTest, UnknownScriptWordStopsWithStatusTwoNamingWordAndLine) {
  std::ofstream(dir / "script.txt") << "# keys\nKEY 0x0B\nKEY 0x0B frob\n";
  const Result r = phone({image("fixture"), "--headless", "--script", (dir / "script.txt").string()});
  EXPECT_EQ(r.status, 2);
  expectOneLine(r, "line 3: unknown word \"frob\"");
  // Nothing ran: the program was never loaded.
  EXPECT_EQ(r.err.find("register"), std::string::npos) << r.err;

  const Result keys = phone({image("fixture"), "--headless", "--keys", "UP JUMP"});
  EXPECT_EQ(keys.status, 2);
  expectOneLine(keys, "--keys, line 1: unknown word \"JUMP\"");
}

TEST_F(CommandTest, WrongOptionsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {image("fixture"), "--bogus"},
      {image("fixture"), "--lang", "fr"},
      {image("fixture"), "--scale", "0"},
      {image("fixture"), "--scale", "big"},
      {image("fixture"), "--clock", "25:00:00"},
      {image("fixture"), "--clock", "12:00"},
      {image("fixture"), "--gdb", "65536"},
      {image("fixture"), "--gdb", "any"},
      {image("fixture"), "--profile", ""},
      {"--headless"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = phone(args);
    EXPECT_EQ(r.status, 2);
    expectOneLine(r, args.size() > 1 ? args[1] : "APP");
  }
}

// A host image runs inside the command: the host's own debugger and profiler see it.
TEST_F(CommandTest, AHostImageIsDebuggedAndProfiledWithTheHostsTools) {
  const Result gdb = phone({image("fixture"), "--headless", "--gdb", "0"});
  EXPECT_EQ(gdb.status, 2);
  expectOneLine(gdb, "; a host image runs inside the command: gdb --args phone " + image("fixture") + " ...");
  const Result profile = phone({image("fixture"), "--headless", "--profile", (dir / "p.out").string()});
  EXPECT_EQ(profile.status, 2);
  expectOneLine(profile, "; for a host image: valgrind --tool=callgrind phone " + image("fixture") + " ...");
  EXPECT_FALSE(fs::exists(dir / "p.out"));
}

TEST_F(CommandTest, TheProgramsDebugLinesAreMarkedAndQuietHidesThemButNotTheNotes) {
  if (!fs::exists(image("kav"))) GTEST_SKIP() << "kav is not built";
  // TYPE without an editor open makes a note of the simulator's own.
  const std::vector<std::string> run = {"kav", "--headless", "--dir", (dir / "data").string(),
                                        "--keys", "RIGHT TYPE \"x\""};
  const Result loud = phone(run);
  EXPECT_EQ(loud.status, 3) << loud.err;
  EXPECT_EQ(loud.err.rfind("kav: TARVIK - KeyPress = 0x2f\n", 0), 0u) << loud.err;
  EXPECT_NE(loud.err.find("\nphone: --keys, line 1: TYPE"), std::string::npos) << loud.err;

  std::vector<std::string> quietRun = run;
  quietRun.push_back("--quiet");
  const Result quiet = phone(quietRun);
  EXPECT_EQ(quiet.status, 3) << quiet.err;
  EXPECT_EQ(quiet.err.find("TARVIK"), std::string::npos) << quiet.err;
  expectOneLine(quiet, "--keys, line 1: TYPE: the character editor is not open");
}

// A list file from another system: the program takes it as it stands, and the simulator says
// once, on standard error (--quiet too), what the phone makes of it.
TEST_F(CommandTest, AListFileFromAnotherSystemIsSaidOnce) {
  if (!fs::exists(image("pemblo"))) GTEST_SKIP() << "pemblo is not built";
  fs::create_directories(dir / "data");
  const std::string unix = "\xD0\x9C\xD0\xB0\xD0\xBC\xD0\xB0\nDad";  // "Мама", Dad in UTF-8
  std::ofstream(dir / "data" / "BlackList.txt", std::ios::binary) << unix;
  const Result r = phone({"pemblo", "--headless", "--quiet", "--dir", (dir / "data").string(),
                          "--keys", "DOWN REPAINT UP"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "platform: BlackList.txt has LF line ends: the phone reads it as one record\n"
                   "platform: BlackList.txt looks like UTF-8: the phone reads Windows-1251\n");
  EXPECT_EQ(slurp(dir / "data" / "BlackList.txt"), unix) << "the program keeps its behaviour";
}

// A step that cannot act fails the run as a mismatched check does, and the script stops there:
// the same fill written twice opens the menu on the item chosen last the second time (Add line),
// goes down to Exit, and its TYPE finds no editor; its OK never runs.
TEST_F(CommandTest, AStepThatCannotActFailsTheRunAndStopsTheScript) {
  if (!fs::exists(image("pemblo"))) GTEST_SKIP() << "pemblo is not built";
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  std::ofstream(suite / "twice.txt") << "APP pemblo\nFILE BlackList.txt \"Mum\"\n"
                                        "MENU DOWN DOWN SELECT TYPE \"x\" OK\n"
                                        "MENU DOWN DOWN SELECT TYPE \"y\" OK\n";
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "BlackList.txt") << "Mum";
  const Result r = phone({"pemblo", "--headless", "--quiet", "--dir", (dir / "data").string(),
                          "--script", (suite / "twice.txt").string()});
  EXPECT_EQ(r.status, 3) << r.err;
  expectOneLine(r, "twice.txt, line 4: TYPE: the character editor is not open; the script stops here");
  EXPECT_EQ(slurp(dir / "data" / "BlackList.txt"), "Mum\r\nx");

  const Result test = phone({"test", "suite"}, "", dir);
  EXPECT_EQ(test.status, 3) << test.err;
  EXPECT_TRUE(test.out.starts_with("not ok  host  suite/twice.txt: line 4: TYPE: the character "
                                   "editor is not open; the script stops here"))
      << test.out;
}

TEST_F(CommandTest, AnImageThatCannotBeLoadedFails) {
  std::ofstream(dir / "text.so") << "not an image";
  for (const fs::path& bad : {dir / "missing.so", dir / "text.so", dir}) {
    const Result r = phone({bad.string(), "--headless"});
    EXPECT_EQ(r.status, 1);
    expectOneLine(r, "cannot load " + bad.string());
  }
}

TEST_F(CommandTest, AnUnwritableScreenshotFails) {
  const std::string bad = (dir / "no-such-dir" / "shot.png").string();
  Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(),
                    "--screenshot", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bad + ": No such file or directory"), std::string::npos) << r.err;

  r = phone({image("fixture"), "--headless", "--keys", "SHOT \"" + bad + "\"", "--dir",
             (dir / "data").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--keys, line 1: cannot write " + bad), std::string::npos) << r.err;
}

TEST_F(CommandTest, HeadlessRunsRepeatTheirScreenshotsByteForByte) {
  if (!fs::exists(image("kav"))) GTEST_SKIP() << "kav is not built";
  const std::string script = "WAIT 2500 RIGHT UP UP MENU\nSHOT " + (dir / "mid.png").string();
  std::vector<std::string> bytes;
  for (const char* name : {"a.png", "b.png"}) {
    const Result r = phone({"kav", "--headless", "--keys", script, "--clock", "09:15:30",
                            "--screenshot", (dir / name).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    bytes.push_back(slurp(dir / name));
    bytes.push_back(slurp(dir / "mid.png"));
  }
  EXPECT_GT(bytes[0].size(), 100u);
  EXPECT_EQ(bytes[0], bytes[2]);
  EXPECT_EQ(bytes[1], bytes[3]);
}

TEST_F(CommandTest, AProgramThatExitsEndsTheRun) {
  const Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(),
                          "--keys", "KEY 0x0B KEY 0x09 SHOT " + (dir / "after.png").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("destroy"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "after.png"));
}

TEST_F(CommandTest, ScriptFromStandardInputDrivesTheEditor) {
  const Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(),
                          "--script", "-", "--trace", (dir / "trace.txt").string()},
                         "key 0x06\ntype \"Ёлка\" ok\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("edit data 4"), std::string::npos) << r.err;
  // The end of a headless run closes the program; the trace has it all.
  EXPECT_NE(r.err.find("destroy"), std::string::npos) << r.err;
  const std::string trace = slurp(dir / "trace.txt");
  EXPECT_NE(trace.find("UIS_CreateCharacterEditor"), std::string::npos) << trace;
  EXPECT_NE(trace.find("APP_Exit"), std::string::npos) << trace;
}

TEST_F(CommandTest, ScreenshotsShowTheCharacterEditorWhileItIsOpen) {
  const fs::path open = dir / "open.png", closed = dir / "closed.png", end = dir / "end.png";
  const Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(),
                          "--keys", "KEY 0x06 TYPE \"Ёлка\" SHOT " + open.string() +
                                        " BACK SHOT " + closed.string() + " KEY 0x06",
                          "--screenshot", end.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture editor = readPng(open), program = readPng(closed);
  // The editor's title bar, not the program's picture.
  EXPECT_EQ(editor.pixel(0, 0), (Rgb{0x20, 0x40, 0x90}));
  EXPECT_FALSE(editor == program);
  // The screenshot at the end of the run too: the editor open again on the program's text.
  const Picture last = readPng(end);
  EXPECT_EQ(last.pixel(0, 0), (Rgb{0x20, 0x40, 0x90}));
  EXPECT_FALSE(last == editor);
}

TEST_F(CommandTest, DefaultDirectoryIsMadeInTheUsersDataDirectory) {
  const Result r = phone({image("fixture"), "--headless"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(dir / "xdg" / "phone-sim"));
}

// EXPECT SCREEN compares the screen exactly as SHOT writes it; a mismatch is one line (the
// script's line, how many pixels, their box), the screen and its differences are written into
// the current folder, the run goes on and ends with status 3. A missing picture is a mismatch
// unless --update asks for it to be written; a picture that is no screen stops the run.
TEST_F(CommandTest, ExpectScreenComparesTheScreenAsShotWritesIt) {
  const fs::path data = dir / "data";
  std::ofstream(dir / "make.txt") << "DOWN\nSHOT " << (dir / "down.png").string() << "\n";
  ASSERT_EQ(phone({"kav", "--headless", "--dir", data.string(), "--script", (dir / "make.txt").string()}).status, 0);
  // The script names its picture from its own folder; the run is elsewhere.
  std::ofstream(dir / "same.txt") << "DOWN\nEXPECT SCREEN down.png\n";
  fs::create_directories(dir / "run");
  Result r = phone({"kav", "--headless", "--quiet", "--dir", data.string(), "--script", (dir / "same.txt").string()},
                   "", dir / "run");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  std::ofstream(dir / "differ.txt") << "DOWN DOWN\nEXPECT SCREEN down.png\nSHOT after.png\n";
  r = phone({"kav", "--headless", "--quiet", "--dir", data.string(), "--script", (dir / "differ.txt").string()},
            "", dir / "run");
  EXPECT_EQ(r.status, 3) << r.err;
  const std::regex mismatch("phone: " + (dir / "differ.txt").string() +
                            ", line 2: EXPECT SCREEN " + (dir / "down.png").string() +
                            ": ([0-9]+) pixels differ, within \\(([0-9]+), ([0-9]+)\\)-\\(([0-9]+), "
                            "([0-9]+)\\); the screen is in down.actual.png, the differences in "
                            "down.diff.png\n");
  std::smatch said;
  ASSERT_TRUE(std::regex_match(r.err, said, mismatch)) << r.err;
  ASSERT_TRUE(fs::exists(dir / "run" / "after.png")) << "the run went on after the mismatch";
  const Picture expected = readPng(dir / "down.png"), actual = readPng(dir / "run" / "down.actual.png"),
                diff = readPng(dir / "run" / "down.diff.png");
  EXPECT_TRUE(actual == readPng(dir / "run" / "after.png"));
  long differing = 0;
  int left = Picture::kWidth, top = Picture::kHeight, right = 0, bottom = 0;
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) {
      const bool differs = !(expected.pixel(x, y) == actual.pixel(x, y));
      EXPECT_EQ(diff.pixel(x, y) == (Rgb{255, 0, 0}), differs) << x << "," << y;
      if (!differs) continue;
      ++differing;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_GT(differing, 0);
  EXPECT_EQ(said[1], std::to_string(differing));
  EXPECT_EQ(said[2].str() + " " + said[3].str() + " " + said[4].str() + " " + said[5].str(),
            std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
                std::to_string(bottom));

  // A missing picture: a mismatch, the screen beside the run, nothing written where it was
  // expected; with --update it is written, and the run passes.
  std::ofstream(dir / "missing.txt") << "EXPECT SCREEN new.png\n";
  const std::vector<std::string> missing{"kav", "--headless", "--quiet", "--dir", data.string(),
                                         "--script", (dir / "missing.txt").string()};
  r = phone(missing, "", dir / "run");
  EXPECT_EQ(r.status, 3);
  expectOneLine(r, "line 1: EXPECT SCREEN " + (dir / "new.png").string() +
                       ": no such picture; the screen is in new.actual.png (--update writes");
  EXPECT_FALSE(fs::exists(dir / "new.png"));
  EXPECT_TRUE(fs::exists(dir / "run" / "new.actual.png"));
  std::vector<std::string> update = missing;
  update.push_back("--update");
  r = phone(update, "", dir / "run");
  EXPECT_EQ(r.status, 0) << r.err;
  expectOneLine(r, "line 1: wrote " + (dir / "new.png").string() + " (--update)");
  EXPECT_EQ(phone(missing, "", dir / "run").status, 0);
  EXPECT_TRUE(readPng(dir / "new.png") == readPng(dir / "run" / "new.actual.png"));

  // A picture that is no screen stops the run: status 1, one line, nothing after it runs.
  std::ofstream(dir / "broken.png") << "not a picture";
  std::ofstream(dir / "broken.txt") << "EXPECT SCREEN broken.png\nSHOT late.png\n";
  r = phone({"kav", "--headless", "--quiet", "--dir", data.string(), "--script", (dir / "broken.txt").string()},
            "", dir / "run");
  EXPECT_EQ(r.status, 1);
  expectOneLine(r, "line 1: EXPECT SCREEN " + (dir / "broken.png").string() + ": cannot read");
  EXPECT_FALSE(fs::exists(dir / "run" / "late.png"));
}

// What a script reads and writes stays within bounds: an expected picture that is a device or a
// FIFO is refused at once (nothing read, nothing waited for), and FILE follows a link only to a
// file of the program's folder.
TEST_F(CommandTest, AScriptsPicturesAndFilesStayWithinBounds) {
  const fs::path data = dir / "data";
  fs::create_symlink("/dev/zero", dir / "zero.png");
  ::mkfifo((dir / "fifo.png").c_str(), 0644);
  for (const char* picture : {"zero.png", "fifo.png"}) {
    SCOPED_TRACE(picture);
    std::ofstream(dir / "s.txt") << "EXPECT SCREEN " << picture << "\n";
    const auto started = std::chrono::steady_clock::now();
    const Result r = phone({"kav", "--headless", "--quiet", "--dir", data.string(), "--script", (dir / "s.txt").string()});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(r.status, 1);
    expectOneLine(r, "not a regular file");
  }

  std::ofstream(dir / "theirs.txt") << "theirs";
  fs::create_symlink("../theirs.txt", data / "BlackList.txt");
  std::ofstream(dir / "file.txt") << "APP pemblo\nFILE BlackList.txt \"mine\"\n";
  Result r = phone({"pemblo", "--headless", "--dir", data.string(), "--script", (dir / "file.txt").string()});
  EXPECT_EQ(r.status, 1);
  expectOneLine(r, "BlackList.txt: it is a link to ");
  EXPECT_EQ(slurp(dir / "theirs.txt"), "theirs");
  EXPECT_TRUE(fs::is_symlink(data / "BlackList.txt"));
  // A link within the folder is followed; a new file is made as the programs make theirs.
  fs::remove(data / "BlackList.txt");
  std::ofstream(data / "List.txt") << "old";
  fs::create_symlink("List.txt", data / "BlackList.txt");
  const mode_t mask = ::umask(022);
  std::ofstream(dir / "file.txt") << "APP pemblo\nFILE BlackList.txt \"mine\"\nFILE New.txt \"new\"\n";
  r = phone({"pemblo", "--headless", "--quiet", "--dir", data.string(), "--script", (dir / "file.txt").string()});
  ::umask(mask);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(data / "List.txt"), "mine");
  EXPECT_TRUE(fs::is_symlink(data / "BlackList.txt"));
  EXPECT_EQ(fs::status(data / "New.txt").permissions(), fs::perms(0644));
}

// EXPECT FILE compares a file of the program's folder byte for byte with its text, written as
// the program stores it (Windows-1251); FILE lines write the folder's files before the program
// starts. The checks after the program's end still run: what it saved on the way out.
TEST_F(CommandTest, ExpectFileComparesTheProgramsFileAsStored) {
  const fs::path data = dir / "data";
  std::ofstream(dir / "edit.txt")
      << "APP pemblo\nFILE BlackList.txt \"Мама\\r\\nDad\"\n"
         "EXPECT FILE BlackList.txt \"\\xCC\\xE0\\xEC\\xE0\\r\\nDad\"\n"
         "MENU SELECT TYPE \"Папа\" OK\n"
         "EXPECT FILE BlackList.txt \"Dad\\r\\nМама\"   # wrong: the edited record goes to the end\n"
         "EXPECT FILE Other.txt \"\"\n"
         "MENU UP SELECT LEFT SELECT UP\n"  // Exit, Yes: the last key is never pressed
         "EXPECT FILE BlackList.txt \"Dad\"\n";
  const Result r = phone({"pemblo", "--headless", "--quiet", "--dir", data.string(), "--script",
                          (dir / "edit.txt").string()});
  EXPECT_EQ(r.status, 3);
  const std::string at = "phone: " + (dir / "edit.txt").string() + ", line ";
  EXPECT_EQ(r.err, at + "5: EXPECT FILE BlackList.txt: differs from byte 5: the file holds "
                        "\"Dad\\r\\nПапа\", expected \"Dad\\r\\nМама\"\n" +
                   at + "6: EXPECT FILE Other.txt: no such file in " + data.string() + "\n" +
                   at + "8: EXPECT FILE BlackList.txt: differs from byte 3: the file holds "
                        "\"Dad\\r\\nПапа\", expected \"Dad\"\n" +
                   "phone: the program ended; the command left from " + (dir / "edit.txt").string() +
                   ", line 7 was not run\n");
  EXPECT_EQ(slurp(data / "BlackList.txt"), "Dad\r\n\xCF\xE0\xEF\xE0");
}

// A script's set-up lines are for its program and for a folder named on purpose.
TEST_F(CommandTest, SetUpLinesNameTheProgramAndWriteOnlyIntoAFolderGiven) {
  std::ofstream(dir / "pemblo.txt") << "APP pemblo\nFILE BlackList.txt \"x\"\n";
  Result r = phone({"kav", "--headless", "--dir", (dir / "data").string(), "--script", (dir / "pemblo.txt").string()});
  EXPECT_EQ(r.status, 2);
  expectOneLine(r, "line 1: the script is for pemblo, not kav");
  r = phone({"pemblo", "--headless", "--script", (dir / "pemblo.txt").string()});
  EXPECT_EQ(r.status, 2);
  expectOneLine(r, "line 2: FILE writes the program's files: name their folder with --dir");
  EXPECT_FALSE(fs::exists(dir / "xdg" / "phone-sim" / "BlackList.txt"));
  fs::create_directories(dir / "data" / "BlackList.txt");  // a folder where the file goes
  r = phone({"pemblo", "--headless", "--dir", (dir / "data").string(), "--script", (dir / "pemblo.txt").string()});
  EXPECT_EQ(r.status, 1);
  expectOneLine(r, "cannot write " + (dir / "data" / "BlackList.txt").string());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

// `phone test`: each script in a fresh folder of its own, one line per script and kind, a
// summary, JUnit XML, and a status that says whether all passed; the lines do not depend on
// how many run at once or on the slices.
TEST_F(CommandTest, PhoneTestRunsEachScriptInAFreshFolderAndSaysWhichPassed) {
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  // Both change the list and expect it as they set it up: in a folder shared, one would fail.
  for (const char* name : {"add_a.txt", "add_b.txt"})
    std::ofstream(suite / name) << "APP pemblo\nFILE BlackList.txt \"Mum\"\n"
                                   "MENU DOWN DOWN SELECT TYPE \"" << name << "\" OK\n"
                                   "EXPECT FILE BlackList.txt \"Mum\\r\\n" << name << "\"\n";
  std::ofstream(suite / "check.txt") << "APP kav\nDOWN\nEXPECT FILE nothing.txt \"\"\nUP\n";
  std::ofstream(suite / "no_app.txt") << "DOWN\n";
  std::ofstream(suite / "notes.md") << "not a script\n";
  // An image of its own, named from the script's folder.
  fs::copy_file(image("fixture"), suite / "own.so");
  std::ofstream(suite / "own.txt") << "APP own.so\nKEY 0x0B\n";

  const std::vector<std::string> expected{
      "ok      host  suite/add_a.txt",
      "ok      host  suite/add_b.txt",
      "not ok  host  suite/check.txt: line 3: EXPECT FILE nothing.txt: no such file in " ,
      "not ok  host  suite/no_app.txt: suite/no_app.txt: no APP line: a test script names its "
      "program first (APP kav)",
      "ok      host  suite/own.txt",
  };
  auto outLines = [](const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  Result r = phone({"test", "-j", "3", "--junit", (dir / "results.xml").string(), "suite"}, "", dir);
  EXPECT_EQ(r.status, 1) << r.err;  // a script could not run: worse than a failed check
  std::vector<std::string> got = outLines(r.out);
  ASSERT_EQ(got.size(), 6u) << r.out;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(got[i].starts_with(expected[i])) << got[i];
  const std::string folder = got[2].substr(expected[2].size());
  EXPECT_TRUE(folder.ends_with("3-check-host")) << folder;
  EXPECT_TRUE(fs::is_directory(folder)) << "a failed run's folder is kept";
  EXPECT_TRUE(got[5].starts_with("3 of 5 passed; 1 failed a check; 1 could not run to the end; "
                                 "the failed runs' folders are in "))
      << got[5];
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "1-add_a-host")) << "a passed run's folder goes";
  const std::string xml = slurp(dir / "results.xml");
  for (const char* part :
       {"<testsuites name=\"phone test\" tests=\"5\" failures=\"1\" errors=\"1\"",
        "<testsuite name=\"host\" tests=\"5\" failures=\"1\" errors=\"1\"",
        "<testcase classname=\"host\" name=\"suite/add_a.txt\" time=\"",
        "<failure message=\"line 3: EXPECT FILE nothing.txt: no such file in ",
        "<error message=\"suite/no_app.txt: no APP line"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  fs::remove_all(fs::path(folder).parent_path());

  // One at a time, or in slices: the same lines.
  r = phone({"test", "-j", "1", "suite"}, "", dir);
  got = outLines(r.out);
  got.pop_back();
  std::vector<std::string> sliced;
  for (const char* shard : {"1/2", "2/2"}) {
    const Result part = phone({"test", "--shard", shard, "suite"}, "", dir);
    auto lines = outLines(part.out);
    EXPECT_LT(lines.size(), got.size() + 1) << "a slice ran every script";
    lines.pop_back();
    sliced.insert(sliced.end(), lines.begin(), lines.end());
  }
  std::sort(sliced.begin(), sliced.end());
  std::sort(got.begin(), got.end());
  auto withoutFolders = [](std::vector<std::string> lines) {
    for (std::string& line : lines) line = std::regex_replace(line, std::regex("in /.*"), "in FOLDER");
    return lines;
  };
  EXPECT_EQ(withoutFolders(sliced), withoutFolders(got));

  // Only checks failed: status 3; all passed: 0. A usage error: 2.
  fs::remove(suite / "no_app.txt");
  EXPECT_EQ(phone({"test", "suite"}, "", dir).status, 3);
  fs::remove(suite / "check.txt");
  r = phone({"test", "suite"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(outLines(r.out).back(), "3 of 3 passed");
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"test"}, {"test", "--shard", "3/2", "suite"},
        {"test", "--image", "arm", "suite"}, {"test", dir.string()}}) {
    r = phone(wrong, "", dir);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(wrong);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
#if PHONE_HAVE_PHONE_IMAGES
  r = phone({"test", "--image", "both", "suite/add_a.txt"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok      host  suite/add_a.txt\nok      phone suite/add_a.txt\n2 of 2 passed\n");
#endif
}

// A program that never starts is one line naming what it did not do, and a failure, on both
// kinds of image; a program that does start and has nothing more to say is not one.
TEST_F(CommandTest, AProgramThatNeverStartsSaysWhatItDidNotDo) {
  const struct {
    const char* program;
    const char* line;  // after "phone: NAME.KIND: "
    const char* note;  // a platform note before it, or ""
  } cases[] = {
      {"unregistered", "Lib returned without APP_Register: nothing to run", ""},
      {"unasked", "registered but never asked to start (LdrStartApp)", ""},
      {"misasked",
       "asked to start by 0x20000001, an event code it did not register with APP_Register "
       "(LdrStartApp refused it)",
       "platform: LdrStartApp: no program is registered for event code 0x20000001\n"},
      {"unstarted", "startApp returned without starting the program (APP_Start)", ""},
  };
  std::vector<std::string> kinds{".so"};
#if PHONE_HAVE_PHONE_IMAGES
  kinds.push_back(".elf");
#endif
  for (const std::string& kind : kinds) {
    for (const auto& c : cases) {
      const std::string name = c.program + kind;
      SCOPED_TRACE(name);
      const Result r = phone({(fs::path(PHONE_IMAGE_DIR) / "hostile" / name).string(), "--headless",
                              "--dir", (dir / "data").string(), "--keys", "DOWN",
                              "--screenshot", (dir / "shot.png").string()});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.note + ("phone: " + name + ": " + c.line + "\n"));
      EXPECT_FALSE(fs::exists(dir / "shot.png")) << "a run that never started took a screenshot";
    }
  }
  const Result started = phone({image("kav"), "--headless", "--dir", (dir / "data").string()});
  EXPECT_EQ(started.status, 0) << started.err;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `phone test` against hostile scripts: one that never ends meets the time limit; one that
// would write outside its folders (SHOT, EXPECT SCREEN with --update) is refused before it runs; names with markup,
// control bytes and characters XML does not allow give one line each and a well-formed JUnit
// file; --update says what it wrote, and what it writes is readable as the programs' files.
TEST_F(CommandTest, PhoneTestHoldsAgainstHostileScripts) {
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  std::ofstream(dir / "outside.png") << "not the suite's";
  fs::create_symlink("../outside.png", suite / "link.png");
  const std::string markup = "a&b<c>\"d\"\x1B[31m\xEF\xBF\xBE\xEF\xBF\xBF\x01", newline = "new\nline";
  for (const std::string& name : {markup, newline, std::string("update")})
    std::ofstream(suite / (name + ".txt")) << "APP kav\nEXPECT SCREEN " << (name == "update" ? "update" : "kav")
                                           << ".png\n";
  std::ofstream(suite / "forever.txt") << "APP kav\nWAIT 4294967295\n";
  std::ofstream(suite / "up.txt") << "APP kav\nSHOT ../../x.png\n";
  std::ofstream(suite / "absolute.txt") << "APP kav\nEXPECT SCREEN " << (dir / "abs.png").string() << "\n";
  std::ofstream(suite / "linked.txt") << "APP kav\nEXPECT SCREEN link.png\n";
  ASSERT_EQ(phone({"kav", "--headless", "--screenshot", (suite / "kav.png").string()}).status, 0);

  const mode_t mask = ::umask(022);
  const auto started = std::chrono::steady_clock::now();
  const Result r = phone({"test", "--timeout", "1", "--update", "--junit", (dir / "results.xml").string(), "suite"},
                         "", dir);
  ::umask(mask);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::vector<std::string> expected{
      "ok      host  suite/a&b<c>\"d\"\\x1B[31m\xEF\xBF\xBE\xEF\xBF\xBF\\x01.txt",
      "not ok  host  suite/absolute.txt: line 2: EXPECT SCREEN " + (dir / "abs.png").string() +
          ": --update writes a test script's pictures only in its folder (no absolute path, no .., no link out of it)",
      "not ok  host  suite/forever.txt: timed out after 1 s (--timeout)",
      "not ok  host  suite/linked.txt: line 2: EXPECT SCREEN link.png: --update writes a test script's pictures "
      "only in its folder (no absolute path, no .., no link out of it)",
      "ok      host  suite/new\\x0Aline.txt",
      "not ok  host  suite/up.txt: line 2: SHOT ../../x.png: a test script's SHOT writes into its run's "
      "folder (no absolute path, no ..)",
      "ok      host  suite/update.txt",
      "              line 2: wrote suite/update.png (--update)",
  };
  const std::vector<std::string> got = linesOf(r.out);
  ASSERT_EQ(got.size(), expected.size() + 1) << r.out;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]);
  EXPECT_TRUE(got.back().starts_with("3 of 7 passed; --update wrote 1 picture; 4 could not run to the end"))
      << got.back();
  if (const size_t kept = got.back().find("folders are in "); kept != std::string::npos)
    fs::remove_all(got.back().substr(kept + 15));
  EXPECT_EQ(slurp(dir / "outside.png"), "not the suite's");
  EXPECT_FALSE(fs::exists(dir / "abs.png"));
  EXPECT_FALSE(fs::exists(dir / "x.png"));
  for (const fs::path& written : {suite / "update.png", dir / "results.xml"})
    EXPECT_EQ(fs::status(written).permissions(), fs::perms(0644)) << written;

  // The JUnit file: markup escaped, and no character XML 1.0 forbids (U+FFFE, U+FFFF, C0).
  const std::string xml = slurp(dir / "results.xml");
  EXPECT_NE(xml.find("name=\"suite/a&amp;b&lt;c&gt;&quot;d&quot;\\x1B[31m\\xEF\\xBF\\xBE\\xEF\\xBF\\xBF\\x01.txt\""),
            std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"suite/new&#10;line.txt\""), std::string::npos) << xml;
  for (const char* forbidden : {"\xEF\xBF\xBE", "\xEF\xBF\xBF", "\x01", "\x1B"})
    EXPECT_EQ(xml.find(forbidden), std::string::npos) << xml;

  // A script named that is a FIFO is refused, not waited on.
  ::mkfifo((dir / "fifo.txt").c_str(), 0644);
  const Result fifo = phone({"test", "fifo.txt"}, "", dir);
  EXPECT_EQ(fifo.out, "not ok  host  fifo.txt: cannot read script fifo.txt: it is a FIFO, not a regular file\n"
                      "0 of 1 passed; 1 could not run to the end\n");

  // Slices are numbers within bounds.
  for (const char* shard : {"4294967297/4294967298", "1/0", "+1/2", "1/2x", "/2", "1/"}) {
    const Result wrong = phone({"test", "--shard", shard, "suite"}, "", dir);
    EXPECT_EQ(wrong.status, 2) << shard;
    expectOneLine(wrong, "--shard: \"" + std::string(shard) + "\" is not I/N");
  }
}

// A `phone test` stopped by SIGTERM or SIGINT ends its runs and removes its folder, then ends as
// the signal asks.
TEST_F(CommandTest, PhoneTestStoppedBySignalLeavesNoRunsAndNoFolder) {
  std::ofstream(dir / "forever.txt") << "APP kav\nWAIT 4294967295\n";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path scratch = dir / ("tmp-" + std::to_string(signal));
    fs::create_directories(scratch);
    std::vector<std::string> envStore{"TMPDIR=" + scratch.string()};
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("TMPDIR=")) envStore.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string args[] = {PHONE_COMMAND, "test", (dir / "forever.txt").string()};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PHONE_COMMAND, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Its run has started once its folder holds the run's folder.
    auto runFolders = [&] {
      std::vector<fs::path> found;
      std::error_code ignored;
      for (fs::recursive_directory_iterator it(scratch, ignored), end; it != end; it.increment(ignored))
        if (it->path().filename().string().ends_with("-forever-host")) found.push_back(it->path());
      return found;
    };
    for (int i = 0; i < 500 && runFolders().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(runFolders().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(fs::is_empty(scratch)) << "the scratch folder goes";
    EXPECT_NE(slurp(dir / "stderr").find("the runs were ended and their folder removed"), std::string::npos);
    // No run of the script is left.
    for (const auto& process : fs::directory_iterator("/proc")) {
      const std::string commandLine = slurp(process.path() / "cmdline");
      EXPECT_EQ(commandLine.find((dir / "forever.txt").string()), std::string::npos) << process.path();
    }
  }
}

#if PHONE_HAVE_PHONE_IMAGES
std::vector<std::string> lines(const fs::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The first difference between a phone image's trace and the host image's, or "": the same
// calls with the same arguments, but for the size of a block of per-character records (8 bytes
// a character on the phone, 16 on the host).
std::string traceDifference(const fs::path& phoneTrace, const fs::path& hostTrace) {
  const auto phone = lines(phoneTrace), host = lines(hostTrace);
  for (size_t i = 0; i < std::max(phone.size(), host.size()); ++i) {
    const std::string p = i < phone.size() ? phone[i] : "(end)", h = i < host.size() ? host[i] : "(end)";
    unsigned ps = 0, pok = 0, hs = 0, hok = 0;
    // Each line: the platform time, then the call; a block is named by its number.
    const bool records = std::sscanf(p.c_str(), "%*s suAllocMem(%u, #%u)", &ps, &pok) == 2 &&
                         std::sscanf(h.c_str(), "%*s suAllocMem(%u, #%u)", &hs, &hok) == 2 &&
                         ps % 8 == 0 && hs == 2 * ps && pok == hok;
    if (p != h && !records) return "line " + std::to_string(i + 1) + ": " + p + " on the phone, " + h + " on the host";
  }
  return "";
}

// `phone path/to/NAME.elf` runs the phone image on the emulated CPU exactly as `phone NAME`
// runs the host image: the same screenshots, list file, debug lines, exit status and trace.
TEST_F(CommandTest, APhoneImageRunsExactlyAsTheHostImage) {
  const struct {
    std::string name, lang, keys;
  } cases[] = {
      {"kav", "en", "DOWN RIGHT RIGHT SELECT MENU DOWN SELECT SHOT mid.png UP RIGHT SOFT2 LEFT"},
      {"kav", "ru", "MENU SELECT SHOT mid.png RIGHT RIGHT DOWN DOWN MENU DOWN DOWN SELECT"},
      {"pemblo", "en", "DOWN DOWN MENU DOWN DOWN SELECT TYPE \"+7 (495) new\" SHOT mid.png OK "
                       "MENU SELECT OK DOWN MENU DOWN SELECT SELECT MENU UP SELECT"},
      {"pemblo", "ru", "MENU SELECT TYPE \"Чёрный список\" OK REPAINT MENU DOWN DOWN SELECT "
                       "TYPE \"x\" SHOT mid.png BACK MENU DOWN DOWN DOWN SELECT SELECT END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.lang + ": " + c.keys);
    Result runs[2];
    for (int phoneKind = 0; phoneKind < 2; ++phoneKind) {
      const fs::path run = dir / (phoneKind ? "elf" : "so");
      fs::create_directories(run / "data");
      std::ofstream(run / "data" / "BlackList.txt") << "+1 one\r\n+2 two\r\n+3 three";
      const std::string keys = std::regex_replace(c.keys, std::regex("mid\\.png"), (run / "mid.png").string());
      runs[phoneKind] = phone({phoneKind ? (fs::path(PHONE_IMAGE_DIR) / (c.name + ".elf")).string() : c.name,
                               "--headless", "--lang", c.lang, "--dir", (run / "data").string(), "--keys",
                               keys, "--screenshot", (run / "end.png").string(), "--trace",
                               (run / "trace.txt").string()});
    }
    EXPECT_EQ(runs[0].status, 0) << runs[0].err;
    EXPECT_EQ(runs[1].status, runs[0].status) << runs[1].err;
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[1].err, runs[0].err);
    for (const char* file : {"mid.png", "end.png", "data/BlackList.txt"}) {
      EXPECT_FALSE(slurp(dir / "so" / file).empty()) << file;
      EXPECT_EQ(slurp(dir / "elf" / file), slurp(dir / "so" / file)) << file;
    }
    EXPECT_GT(lines(dir / "so" / "trace.txt").size(), 100u);
    EXPECT_EQ(traceDifference(dir / "elf" / "trace.txt", dir / "so" / "trace.txt"), "");
    fs::remove_all(dir / "so");
    fs::remove_all(dir / "elf");
  }
}

TEST_F(CommandTest, AFaultInAPhoneImageStopsTheRunWithOneLine) {
  const Result r =
      phone({(fs::path(PHONE_IMAGE_DIR) / "elf-fixtures" / "fault.elf").string(), "--headless"});
  EXPECT_EQ(r.status, 1);
  expectOneLine(r, "fault.elf: unmapped read of 4 bytes at 0x00000000 in Lib");
}

// The hostile programs (tests/hostile): each ends by itself, within seconds, with the line that
// says what it did and its exit status; platform notes and the program's own may come before.
TEST_F(CommandTest, HostileProgramsEndWithTheirLine) {
  const struct {
    const char* program;
    std::vector<std::string> options;
    int status;
    const char* line;  // the last line on standard error, in part
    std::vector<std::string> notes;  // the lines before it
  } cases[] = {
      {"loop", {}, 1, "phone: loop.elf: Lib did not return after 500000000 instructions (stopped in Lib"},
      {"spin", {"--keys", "DOWN"}, 1,
       "phone: spin.elf: OnKey did not return after 500000000 instructions (stopped in DL_ClkGetTime)"},
      {"recurse", {}, 1, "phone: recurse.elf: stack overflow: "},
      {"selfstate", {}, 1, "phone: selfstate.elf: calls into the program nest more than 16 deep (at Enter)"},
      {"flood", {}, 1,
       "phone: flood.elf: the program keeps adding events to itself: 1000 in a row with no key, "
       "tick or other input between them",
       {"platform: the event queue is full (32 events): events the program adds now are refused"}},
      {"codewrite", {}, 1,
       "phone: codewrite.elf: write into the image's code of 8 bytes at 0x00010000 by u_strcpy in Lib"},
      {"readcode", {}, 1,
       "phone: readcode.elf: write into the image's code of 16 bytes at 0x00010000 by DL_FsReadFile in Lib"},
      // It says what it was served, then that it registered nothing to run.
      {"bigalloc", {}, 1, "phone: bigalloc.elf: Lib returned without APP_Register: nothing to run",
       {"platform: suAllocMem: no room for a block of 4294967295 bytes (a program has 4 MB in all)",
        "bigalloc: 4 of 4 refused; 64 KB served"}},
      {"baddraw", {}, 1,
       "phone: baddraw.elf: a platform call was handed memory the image does not have (4 bytes at "
       "0x7FFFFFF0) by AhiDrawLines in Lib"},
      {"badtext", {}, 1,
       "phone: badtext.elf: a platform call was handed memory the image does not have (2 bytes at "
       "0xFFFFFFFF) by u_strlen in Lib"},
      {"badfile", {}, 1,
       "phone: badfile.elf: a platform call was handed memory the image does not have (4295032832 "
       "bytes at "},
      // Nested calls that translate much code: the engine of their level is replaced between runs.
      {"churn", {"--keys", "DOWN WAIT 10"}, 0, "churn: state entered 3 times, every sum right"},
      // Code translated anew without end: translating counts against the budget.
      {"retranslate", {}, 1, "phone: retranslate.elf: Lib did not return after 500000000 instructions"},
      // Calls that each draw the whole screen: the most host time a call takes of the calls.
      {"paint", {"--keys", "DOWN"}, 1,
       "phone: paint.elf: OnKey did not return after 500000000 instructions"},
      // Its own lines are many; --quiet keeps them off standard error.
      {"chatter", {"--quiet"}, 1,
       "phone: chatter.elf: Lib did not return after 500000000 instructions (stopped in PFprintf)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<std::string> args{(fs::path(PHONE_IMAGE_DIR) / "hostile" / (std::string(c.program) + ".elf")).string(),
                                  "--headless", "--dir", (dir / "data").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = phone(args);
    EXPECT_LT(r.cpuSeconds, 5.0 * kHostSlowdown) << "seconds of processor time";
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(r.err.substr(at, end - at));
    ASSERT_EQ(lines.size(), c.notes.size() + 1) << r.err;
    EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << lines.back();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), c.notes);
  }
}

#ifdef PHONE_HAS_WINDOW
// In the window a fault ends the program, not the command: its line goes out as it happens;
// a script that ends the program ends the run, and the fault makes it a failure.
TEST_F(CommandTest, AFaultInTheWindowEndsTheProgramWithItsLine) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent", 1);  // the software renderer does
  const Result r = phone({(fs::path(PHONE_IMAGE_DIR) / "hostile" / "spin.elf").string(), "--dir",
                          (dir / "data").string(), "--keys", "WAIT 50 DOWN WAIT 50 DOWN"});
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_VIDEO_EGL_DRIVER"}) ::unsetenv(name);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("phone: spin.elf: OnKey did not return after 500000000 instructions"),
            std::string::npos)
      << r.err;
}
#endif
#endif

TEST_F(CommandTest, HelpDocumentsOptionsScriptWindowKeysAndExitStatuses) {
  const Result r = phone({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* text :
       {"--headless", "--keys", "--script", "--screenshot", "--dir", "--lang", "--clock",
        "--scale", "--trace", "--version", "kav, pemblo", "MENU", "SOFT2", "SELECT", "LIGHT",
        "END", "KEY 0xNN", "WAIT MS", "TYPE \"TEXT\"", "replace the whole text", "OK", "BACK",
        "REPAINT", "SHOT FILE.png", "F12", "End", "F1", "\n  +  ", "\n  -  ", "F9", "--record",
        "--screenshot-dir", "Ctrl+V", "\n  R  ", "\n  Q  ", "Exit statuses", "  2  ",
        "at the cursor", "Backspace and Delete", "Home and End", "Enter or F2",
        "F1 does nothing", "--gdb", "--profile", "gdb --args phone kav ...",
        "valgrind --tool=callgrind phone kav ...", "the debugger disconnected",
        "EXPECT SCREEN FILE.png", "exactly as SHOT writes it",
        "EXPECT FILE NAME \"TEXT\"", "\n  APP NAME  ", "\n  FILE NAME \"TEXT\"  ", "--update",
        "--save-script", "\n  P  ", "P pauses the phone's", "\n  3  a check failed",
        "phone test [--image host|phone|both] [--junit FILE.xml] [-j N] [--shard I/N] SCRIPT..."})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  // The key lists come from the key table: a line for the joystick, one for each other key.
  for (const char* line :
       {"\n  UP DOWN LEFT RIGHT    the joystick (0x2C 0x2D 0x2E 0x2F)\n",
        "\n  SOFT2                 the right soft key (0x0F)\n",
        "\n  Up Down Left Right    the joystick (held: repeats like the phone's)\n",
        "\n  Enter / keypad Enter  the joystick's select\n",
        "\n  End                   the red end key\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  // The trace's time is as the trace writes it.
  EXPECT_NE(r.out.find("the platform time in seconds (three decimals)"), std::string::npos);
  const Result v = phone({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "phone 1.0\n");
}

// The manual page is made from what --help shows: every option, every list (script words,
// keys, exit statuses, examples) and its prose, as a page that groff reads without a warning.
TEST_F(CommandTest, TheManualPageSaysWhatHelpSays) {
  const Result help = phone({"--help"}), man = phone({"--man"});
  ASSERT_EQ(man.status, 0) << man.err;
  EXPECT_TRUE(man.out.starts_with(".TH PHONE 1 2026-12-13 \"phone 1.0\"")) << man.out;
  for (const char* text :
       {".SH NAME\nphone \\- the phone simulator\n", ".SH OPTIONS\n.TP\n\\fIAPP\\fR\n",
        "\\fB\\-\\-keys\\fR \\fI\"WORD ...\"\\fR\n", "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n",
        ".SH \"SCRIPT COMMANDS\"\n", "\\fBUP DOWN LEFT RIGHT\\fR\nthe joystick (0x2C",
        "\\fBTYPE \"TEXT\"\\fR\nreplace the whole text", "(UTF\\-8; \\e\" and \\e\\e inside",
        ".SH \"WINDOW KEYS\"\n", "\\fBEnter / keypad Enter\\fR\n", "\\fBF9\\fR\nstart / stop",
        "F1 does nothing", ".SH \"EXIT STATUSES\"\n.TP\n\\fB0\\fR\nthe run ended",
        ".SH \"EXAMPLES\"\n.RS 4\n.nf\nphone kav\n", "SDL_VIDEODRIVER=offscreen",
        // `phone test`'s own part: what it does, its options, its exit statuses.
        ".SH \"PHONE TEST\"\nruns phone scripts as tests", "\\fB\\-\\-image\\fR \\fIKIND",
        "\\fB\\-j\\fR, \\fB\\-\\-jobs\\fR \\fIN", ".SS \"EXIT STATUSES\"\n.TP\n\\fB0\\fR\nevery script passed"})
    EXPECT_NE(man.out.find(text), std::string::npos) << text;
  // Every option --help lists (at the start of its line; other commands' options may appear in
  // the text), as the page writes it (a hyphen is "\\-" there).
  const std::regex option("\n  (?:-[a-z],)?(--[a-z-]+)");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
       it != std::sregex_iterator(); ++it)
    EXPECT_NE(man.out.find("\\fB" + std::regex_replace(it->str(1), std::regex("-"), "\\-") + "\\fR"),
              std::string::npos)
        << it->str(1);
  if (std::system("command -v groff >/dev/null") != 0) GTEST_SKIP() << "no groff to read the page";
  std::ofstream(dir / "phone.1") << man.out;
  const std::string check = "groff -man -ww -z " + (dir / "phone.1").string() + " 2>" +
                            (dir / "groff.txt").string();
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(slurp(dir / "groff.txt"), "");
}

// The bash completion, sourced into bash and asked as bash asks it: the words so far, the
// last one being completed.
TEST_F(CommandTest, TheBashCompletionOffersOptionsValuesScriptWordsAndPrograms) {
  const Result completion = phone({"--bash-completion"});
  ASSERT_EQ(completion.status, 0) << completion.err;
  std::ofstream(dir / "phone.bash") << completion.out;
  fs::create_directories(dir / "files" / "sub");
  for (const char* file : {"a.png", "b.gif", "k.so", "p.elf", "notes.txt"}) std::ofstream(dir / "files" / file);
  struct Case {
    std::string words, offered;  // the last word is being completed; offered: "|" after each
  } cases[] = {
      {"phone --he", "--help|--headless|"},
      {"phone --l", "--lang|"},
      {"phone k", "kav|k.so|"},
      {"phone ''", "kav|pemblo|test|new|sub|k.so|p.elf|"},
      {"phone te", "test|"},
      {"phone test --im", "--image|"},
      {"phone test --image ''", "host|phone|both|"},
      {"phone test -j 2 ''", "sub|notes.txt|"},  // test scripts, or folders of them
      {"phone --headless pe", "pemblo|"},
      {"phone kav --lang ''", "en|ru|"},
      {"phone kav --keys SE", "SELECT|"},
      {"phone kav --keys so", "SOFT2|"},
      {"phone kav --keys re", "REPAINT|"},
      {"phone kav --keys '\"UP sel'", "\"UP SELECT|"},
      {"phone kav --screenshot ''", "sub|a.png|"},
      {"phone kav --record ''", "sub|b.gif|"},
      {"phone kav --dir ''", "sub|"},
      {"phone kav --clock ''", ""},
      {"phone kav ''", ""},  // APP given: no second one
  };
  std::ofstream driver(dir / "driver.sh");
  driver << "source " << (dir / "phone.bash").string() << "\ncd " << (dir / "files").string() << "\n"
         << "ask() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _phone;\n"
         << "  ((${#COMPREPLY[@]})) && printf '%s|' \"${COMPREPLY[@]}\"; echo; }\n";
  for (const Case& c : cases) driver << "ask " << c.words << "\n";
  driver << "complete -p phone\n";
  driver.close();
  const std::string run = "bash " + (dir / "driver.sh").string() + " >" + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << slurp(dir / "out.txt");
  std::istringstream out(slurp(dir / "out.txt"));
  std::string line;
  for (const Case& c : cases) {
    std::getline(out, line);
    EXPECT_EQ(line, c.offered) << c.words;
  }
  std::getline(out, line);
  EXPECT_EQ(line, "complete -F _phone phone");
}

// A name that is neither a program the command knows nor a file: the programs it knows, and
// the nearest of them.
TEST_F(CommandTest, AnUnknownProgramNamesTheProgramsItKnows) {
  const struct {
    std::string app, says;
  } cases[] = {
      {"kva", "phone: cannot load kva: no such program or file (the programs are kav and pemblo; "
              "did you mean kav?)\n"},
      {"PEMBO", "phone: cannot load PEMBO: no such program or file (the programs are kav and "
                "pemblo; did you mean pemblo?)\n"},
      {"calc", "phone: cannot load calc: no such program or file (the programs are kav and "
               "pemblo)\n"},
      {"kva.so", "phone: cannot load " + (dir / "kva.so").string() + ": no such file\n"},
      {"./kva", "phone: cannot load " + (dir / "./kva").string() + ": no such file\n"},
  };
  for (const auto& c : cases) {
    const Result r = phone({c.app, "--headless"}, "", dir);
    EXPECT_EQ(r.status, 1) << c.app;
    EXPECT_EQ(r.err, c.says);
  }
}

TEST_F(CommandTest, WhatWouldGoUnnoticedIsRefusedBeforeTheRun) {
  fs::create_directories(dir / "folder");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{"--screenshot", "out.jpg"}, 2, "--screenshot writes a PNG: the name must end in .png"},
      {{"--record", "out.png"}, 2, "--record writes a GIF: the name must end in .gif"},
      {{"--dir", ""}, 2, "--dir names no path"},
      {{"--keys", "SHOT out"}, 2, "SHOT writes a PNG: its name must end in .png"},
      {{"--script", (dir / "folder").string()}, 1, "it is a folder"},
      // A file that opens but cannot be read is no empty script; nor is an endless one read.
      {{"--script", "/proc/self/mem"}, 1, "cannot read script /proc/self/mem: Input/output error"},
      {{"--script", "/dev/zero"}, 1,
       "cannot read script /dev/zero: it is larger than 1 MB, the most a script may be"},
      {{"--trace", (dir / "no-such-dir" / "t.txt").string()}, 1, "cannot write trace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args{image("fixture"), "--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = phone(args);
    EXPECT_EQ(r.status, c.status);
    expectOneLine(r, c.says);  // one line, and the program never ran
  }
}

TEST_F(CommandTest, EachNoteOfARunIsOneLine) {
  // A script saved with a byte-order mark runs; the commands the program did not live to see
  // are named; control bytes in a message are escaped.
  std::ofstream(dir / "bom.txt") << "\xEF\xBB\xBFKEY 0x0B\nKEY 0x09\nKEY 0x0B\nREPAINT\n";
  Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(), "--script",
                    (dir / "bom.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("phone: the program ended; the 2 commands left from " +
                       (dir / "bom.txt").string() + ", line 3 were not run\n"),
            std::string::npos)
      << r.err;

  // A program that ends on the last command leaves nothing unrun: no note.
  r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(), "--keys",
             "KEY 0x0B KEY 0x09"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("destroy"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("phone: \n"), std::string::npos) << r.err;

  r = phone({image("fixture"), "--headless", "--keys", "UP \"a\x01" "b\""});
  EXPECT_EQ(r.status, 2);
  expectOneLine(r, "unknown word \"a\\x01b\"");

  // TYPE beyond the editor's 20 characters says it was cut.
  r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(), "--keys",
             "KEY 0x06 TYPE \"" + std::string(25, 'x') + "\" OK"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("line 1: TYPE: the text was cut to the editor's 20 characters\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("edit data 20"), std::string::npos) << r.err;
}

TEST_F(CommandTest, AnImageNamedInTheCurrentFolderIsThatFile) {
  // "libm.so" would be the system's maths library if the loader searched for it.
  fs::copy_file(image("fixture"), dir / "libm.so");
  const Result r = phone({"libm.so", "--headless", "--dir", (dir / "data").string()}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("register"), std::string::npos) << r.err;
}

TEST_F(CommandTest, TheTraceFileHasTimesHexCodesAndPrintedText) {
  const Result r = phone({image("fixture"), "--headless", "--dir", (dir / "data").string(),
                          "--keys", "KEY 0x07 WAIT 250 KEY 0x0B", "--trace",
                          (dir / "trace.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = slurp(dir / "trace.txt");
  for (const char* line : {"0.000 PFprintf(\"register\\x0A\")\n",
                           "0.000 APP_UtilStartCyclicalTimer(100, 0x7)\n",
                           "0.200 APP_HandleEvent(0x", "0.250 PFprintf(\"key 0x0b\\x0A\")\n"})
    EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
}

// A GIF decoded frame by frame onto one picture, as a viewer shows it.
struct Decoded {
  std::vector<Picture> frames;  // the picture after each frame
  std::vector<int> delays;      // hundredths of a second each frame stays
  std::vector<int> paletteSizes;
};

Decoded decodeGif(const fs::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  Decoded out;
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif ? gif->Error : error);
    if (gif) DGifCloseFile(gif, &error);
    return out;
  }
  EXPECT_EQ(gif->SWidth, Picture::kWidth);
  EXPECT_EQ(gif->SHeight, Picture::kHeight);
  Picture shown;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        shown.set(d.Left + x, d.Top + y, Rgb{c.Red, c.Green, c.Blue});
      }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    out.frames.push_back(shown);
    out.delays.push_back(control.DelayTime);
    out.paletteSizes.push_back(map->ColorCount);
  }
  DGifCloseFile(gif, &error);
  return out;
}

// A screenshot or recording that cannot be written says why, with the system's cause (a full
// disk says so), and leaves no file behind: neither empty nor cut short.
TEST_F(CommandTest, AFailedScreenshotOrRecordingSaysWhyAndLeavesNothing) {
  fs::create_symlink("/dev/full", dir / "full.png");
  fs::create_symlink("/dev/full", dir / "full.gif");
  const struct {
    const char* option;
    std::string file;
    bool limited;  // files of this run can take 1 KB only
    std::string says;
  } cases[] = {
      {"--screenshot", "full.png", false, "full.png: No space left on device"},
      {"--record", "full.gif", false, "full.gif: No space left on device"},
      {"--screenshot", "out.png", true, "out.png: File too large"},
      {"--record", "out.gif", true, "out.gif: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The limit and an ignored SIGXFSZ are what the command inherits.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = ::signal(SIGXFSZ, c.limited ? SIG_IGN : SIG_DFL);
    if (c.limited) {
      const rlimit small{1024, old.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    const Result r = phone({"pemblo", "--headless", "--dir", (dir / "data").string(), c.option,
                            (dir / c.file).string()});
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(r.status, 1);
    expectOneLine(r, "cannot write " + (dir / c.file).string());
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.limited) EXPECT_FALSE(fs::exists(dir / c.file));
  }
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

TEST_F(CommandTest, ARecordingHasEachChangeAtItsPlatformTimeInTheExactColours) {
  if (!fs::exists(image("kav"))) GTEST_SKIP() << "kav is not built";
  const fs::path gif = dir / "kav.gif", mid = dir / "mid.png", end = dir / "end.png";
  // The clock in the soft-key line changes each second; RIGHT and MENU change the picture.
  const Result r = phone({"kav", "--headless", "--keys",
                          "WAIT 2500 RIGHT SHOT " + mid.string() + " WAIT 1250 MENU WAIT 100",
                          "--record", gif.string(), "--screenshot", end.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("recorded "), std::string::npos) << r.err;
  const Decoded d = decodeGif(gif);
  ASSERT_GE(d.frames.size(), 5u);
  // The last frame is the end of the run, pixel for pixel; the frame shown at 2.5 s is the
  // picture SHOT wrote then.
  EXPECT_TRUE(d.frames.back() == readPng(end));
  int elapsed = 0;
  bool midSeen = false;
  for (size_t i = 0; i < d.frames.size(); ++i) {
    if (elapsed == 250) midSeen = d.frames[i] == readPng(mid);
    elapsed += d.delays[i];
  }
  EXPECT_TRUE(midSeen);
  // Every frame but the last lasts until the next change: 3.75 s of platform time in all.
  EXPECT_EQ(elapsed - d.delays.back(), 375);
  EXPECT_GE(d.delays.back(), 10);
  // Only changes are kept: a second of nothing is no frame.
  EXPECT_LE(d.frames.size(), 8u);
  // The sizes: small palettes and a small file.
  for (int size : d.paletteSizes) EXPECT_LE(size, 64);
  EXPECT_LT(fs::file_size(gif), 20'000u);
}

// Each change is a frame of its own at its time: changes 20 ms apart stay two frames of two
// hundredths each; only pictures within the same hundredth make one frame (the later).
TEST_F(CommandTest, ARecordingKeepsChangesAHundredthApartAndMergesOnlyWithinOne) {
  auto picture = [](uint8_t shade) {
    Picture p;
    p.set(10, 10, Rgb{shade, shade, shade});
    return p;
  };
  const struct {
    std::vector<std::pair<int, uint64_t>> shots;  // shade, ms
    std::vector<int> delays;                      // hundredths each frame stays, the last aside
    std::vector<int> shades;                      // the pixel in each frame
  } cases[] = {
      {{{0, 0}, {1, 20}, {2, 40}}, {2, 2}, {0, 1, 2}},
      {{{0, 0}, {1, 10}, {2, 20}}, {1, 1}, {0, 1, 2}},
      {{{0, 0}, {1, 5}, {2, 20}}, {2}, {1, 2}},  // 0 and 5 ms: one hundredth, the later kept
      {{{0, 0}, {1, 1000}, {1, 1020}, {2, 1040}}, {100, 4}, {0, 1, 2}},  // no change: no frame
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const fs::path gif = dir / (std::to_string(++n) + ".gif");
    {
      sim::Recording recording(gif);
      for (const auto& [shade, ms] : c.shots) recording.frame(picture(uint8_t(shade)), ms);
      recording.finish(c.shots.back().second);
    }
    const Decoded d = decodeGif(gif);
    ASSERT_EQ(d.frames.size(), c.shades.size());
    EXPECT_EQ(std::vector<int>(d.delays.begin(), d.delays.end() - 1), c.delays);
    for (size_t i = 0; i < c.shades.size(); ++i) EXPECT_EQ(d.frames[i].pixel(10, 10).r, c.shades[i]) << i;
  }
}

#ifdef PHONE_HAS_WINDOW
TEST_F(CommandTest, WithoutADisplayTheWindowSaysSoAndPointsToHeadless) {
  const Result r = phone({image("fixture"), "--dir", (dir / "data").string()}, "", {},
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.status, 1);
  expectOneLine(r, "no display");
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}
#endif

}  // namespace
}  // namespace phone::testing
