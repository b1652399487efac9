// The `phone` command as a user runs it: options, scripts, screenshots, exit statuses.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include "picture.h"

extern char** environ;

namespace phone::testing {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;  // exit status; -1 when the command did not exit normally (a crash)
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
      waitpid(pid, &status, 0);
      if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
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
      {"--headless"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = phone(args);
    EXPECT_EQ(r.status, 2);
    expectOneLine(r, args.size() > 1 ? args[1] : "APP");
  }
}

TEST_F(CommandTest, TheProgramsDebugLinesAreMarkedAndQuietHidesThemButNotTheNotes) {
  if (!fs::exists(image("kav"))) GTEST_SKIP() << "kav is not built";
  // TYPE without an editor open makes a note of the simulator's own.
  const std::vector<std::string> run = {"kav", "--headless", "--dir", (dir / "data").string(),
                                        "--keys", "RIGHT TYPE \"x\""};
  const Result loud = phone(run);
  EXPECT_EQ(loud.status, 0) << loud.err;
  EXPECT_EQ(loud.err.rfind("kav: TARVIK - KeyPress = 0x2f\n", 0), 0u) << loud.err;
  EXPECT_NE(loud.err.find("\nphone: --keys, line 1: TYPE"), std::string::npos) << loud.err;

  std::vector<std::string> quietRun = run;
  quietRun.push_back("--quiet");
  const Result quiet = phone(quietRun);
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("TARVIK"), std::string::npos) << quiet.err;
  expectOneLine(quiet, "--keys, line 1: TYPE: the character editor is not open");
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
        "F1 does nothing"})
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
  EXPECT_TRUE(man.out.starts_with(".TH PHONE 1 \"\" \"phone 1.0\"")) << man.out;
  for (const char* text :
       {".SH NAME\nphone \\- the phone simulator\n", ".SH OPTIONS\n.TP\n\\fIAPP\\fR\n",
        "\\fB\\-\\-keys\\fR \\fI\"WORD ...\"\\fR\n", "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n",
        ".SH \"SCRIPT COMMANDS\"\n", "\\fBUP DOWN LEFT RIGHT\\fR\nthe joystick (0x2C",
        "\\fBTYPE \"TEXT\"\\fR\nreplace the whole text", "(UTF\\-8; \\e\" and \\e\\e inside",
        ".SH \"WINDOW KEYS\"\n", "\\fBEnter / keypad Enter\\fR\n", "\\fBF9\\fR\nstart / stop",
        "F1 does nothing", ".SH \"EXIT STATUSES\"\n.TP\n\\fB0\\fR\nthe run ended",
        ".SH \"EXAMPLES\"\n.PP\n.RS 4\n.nf\nphone kav\n", "SDL_VIDEODRIVER=offscreen"})
    EXPECT_NE(man.out.find(text), std::string::npos) << text;
  // Every option --help lists, as the page writes it (a hyphen is "\\-" there).
  const std::regex option("--[a-z-]+");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
       it != std::sregex_iterator(); ++it)
    EXPECT_NE(man.out.find("\\fB" + std::regex_replace(it->str(), std::regex("-"), "\\-") + "\\fR"),
              std::string::npos)
        << it->str();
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
      {"phone ''", "kav|pemblo|sub|k.so|p.elf|"},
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
