// The script language of the `phone` command, and running it against a loaded program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include <phone/keys.h>

#include "checks.h"
#include "harness.h"
#include "image/image.h"
#include "log.h"
#include "platform.h"
#include "script.h"
#include "session.h"
#include "test_session.h"

namespace phone::testing {
namespace {

using sim::Command;
using Kind = sim::Command::Kind;

// Renders parsed commands as one line of name[:value|:text][=bytes]@line entries separated by
// spaces, so each parse case is checked against a single string. The names are indexed by the
// kind's integer value, so their order must follow the order of Command::Kind.
std::string describe(const std::vector<Command>& commands) {
  std::string out;
  for (const Command& c : commands) {
    static const char* names[] = {"key",    "wait",        "type",        "ok",  "back", "repaint",
                                  "shot",   "expect-screen", "expect-file", "app", "file"};
    out += std::string(out.empty() ? "" : " ") + names[int(c.kind)];
    if (c.kind == Kind::Key || c.kind == Kind::Wait) out += ":" + std::to_string(c.value);
    // Besides TYPE and SHOT, every kind from ExpectScreen onward carries text: expect-screen,
    // expect-file, app and file. This relies on those four being the last kinds.
    if (c.kind == Kind::Type || c.kind == Kind::Shot || c.kind >= Kind::ExpectScreen)
      out += ":" + c.text;
    // File contents are bytes, shown through sim::printable, so a CR LF pair appears as \x0D\x0A.
    if (c.kind == Kind::ExpectFile || c.kind == Kind::File) out += "=" + sim::printable(c.bytes);
    out += "@" + std::to_string(c.line);
  }
  return out;
}

// A single pixel differing anywhere is found, the first and last rows and columns included,
// and the box is that pixel.
TEST(Checks, OnePixelDifferingAtEachCornerAndEdgeIsFound) {
  // The last column and row. The places below are the four corners and the middle of each edge.
  const int right = Picture::kWidth - 1, bottom = Picture::kHeight - 1;
  const std::pair<int, int> places[] = {{0, 0},          {right, 0},      {0, bottom}, {right, bottom},
                                        {right / 2, 0},  {right / 2, bottom},
                                        {0, bottom / 2}, {right, bottom / 2}};
  // Both pictures start default-constructed, so the one pixel set in actual is the only place they
  // can differ.
  const Picture expected;
  for (const auto& [x, y] : places) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    Picture actual;
    actual.set(x, y, Rgb{1, 2, 3});
    // The box is inclusive, so a single differing pixel gives left == right == x and top == bottom
    // == y. The difference picture marks that pixel red.
    const sim::ScreenDifference d = sim::compareScreens(expected, actual);
    EXPECT_EQ(d.pixels, 1);
    EXPECT_EQ(std::vector<int>({d.left, d.top, d.right, d.bottom}), std::vector<int>({x, y, x, y}));
    EXPECT_TRUE(d.picture.pixel(x, y) == (Rgb{255, 0, 0}));
  }
  // Identical pictures give a count of zero.
  EXPECT_EQ(sim::compareScreens(expected, expected).pixels, 0);
}

// The @n suffixes check that lines count from 1, that several commands may share a line, and that
// comments and blank lines still count as lines.
TEST(Script, WordsParse) {
  struct Case { const char* script; const char* want; };
  const Case cases[] = {
      {"UP\ndown", "key:44@1 key:45@2"},
      {"KEY 0x3d key 7", "key:61@1 key:7@1"},
      {"WAIT 1000\nwait 0", "wait:1000@1 wait:0@2"},
      {"TYPE \"two words\" ok\nBACK", "type:two words@1 ok@1 back@2"},
      {"type \"say \\\"hi\\\" \\\\\"", "type:say \"hi\" \\@1"},
      {"type \"\"", "type:@1"},
      {"# a comment\n\n  REPAINT # another\nSHOT out.png", "repaint@3 shot:out.png@4"},
      {"SHOT \"with space.png\"", "shot:with space.png@1"},
      {"", ""},
      // Checks, and the lines that set a test up before them.
      {"APP pemblo\nFILE BlackList.txt \"a\\r\\nb\"\nUP\nEXPECT SCREEN x.png",
       "app:pemblo@1 file:BlackList.txt=a\\x0D\\x0Ab@2 key:44@3 expect-screen:x.png@4"},
      {"expect file L \"\"", "expect-file:L=@1"},
      // Characters in Windows-1251, the code page the programs store text in; escapes.
      {"EXPECT FILE L \"Щ№ \\t\\\"\\\\\\x00\\xff\"", "expect-file:L=\xD9\xB9 \\x09\"\\\\x00\xFF@1"},
      {"FILE a \"x\" EXPECT SCREEN \"with space.png\"", "file:a=x@1 expect-screen:with space.png@1"},
  };
  // Every script is parsed under the name "t", and error messages carry that name.
  for (const Case& c : cases) EXPECT_EQ(describe(sim::parseScript(c.script, "t")), c.want) << c.script;
}

// Key words match in any case, and MENU and SOFT2 name the two soft keys.
TEST(Script, KeyWordsSendTheirCodesInAnyCase) {
  struct Case { const char* word; uint8_t code; };
  const Case cases[] = {
      {"UP", KEY_UP},         {"down", KEY_DOWN},       {"Left", KEY_LEFT},
      {"RIGHT", KEY_RIGHT},   {"menu", KEY_SOFT_LEFT},  {"SOFT2", KEY_SOFT_RIGHT},
      {"Select", KEY_SELECT}, {"light", KEY_LIGHT},     {"END", KEY_END},
  };
  for (const Case& c : cases) {
    const auto commands = sim::parseScript(c.word, "t");
    // An ASSERT leaves the whole test, so commands[0] is never read when the word did not give
    // exactly one command.
    ASSERT_EQ(commands.size(), 1u) << c.word;
    EXPECT_EQ(commands[0].kind, Kind::Key) << c.word;
    EXPECT_EQ(commands[0].value, c.code) << c.word;
  }
}

// Messages are matched as substrings, so a few cases check only the reason, without the "t, line
// n:" prefix.
TEST(Script, MistakesNameTheWordAndTheLine) {
  struct Case { const char* script; const char* message; };
  const Case cases[] = {
      {"UP\nDOWN FROB", "t, line 2: unknown word \"FROB\""},
      {"\n\n\"quoted\"", "t, line 3: unknown word \"quoted\""},
      {"KEY 0x100", "t, line 1: KEY needs a key code from 0 to 0xFF, not \"0x100\""},
      {"KEY\nUP", "t, line 1: KEY needs a key code"},
      {"WAIT soon", "t, line 1: WAIT needs a time in milliseconds, not \"soon\""},
      {"WAIT -5", "t, line 1: WAIT needs a time in milliseconds"},
      {"TYPE abc", "t, line 1: TYPE needs its text in double quotes"},
      {"TYPE \"abc\nOK", "t, line 1: the text in double quotes has no closing quote"},
      {"TYPE \"\xC3\"", "t, line 1: the TYPE text is not valid UTF-8"},
      {"SHOT # no file", "t, line 1: SHOT needs a file name"},
      {"EXPECT", "t, line 1: EXPECT needs what it checks"},
      {"EXPECT PICTURE x.png", "t, line 1: EXPECT checks SCREEN or FILE, not \"PICTURE\""},
      {"EXPECT SCREEN x.gif", "t, line 1: EXPECT SCREEN compares with a PNG"},
      {"EXPECT FILE a b", "t, line 1: EXPECT FILE needs the file's text in double quotes"},
      {"EXPECT FILE ../a \"x\"", "EXPECT FILE names a file of the program's folder, not a path"},
      {"FILE a \"\\q\"", "t, line 1: FILE: unknown escape \\q"},
      {"FILE a \"\\x4\"", "t, line 1: FILE: \\x needs two hex digits"},
      {"FILE a \"\xF0\x9F\x98\x80\"", "FILE: U+1F600 has no byte in Windows-1251"},
      {"FILE a \"x\"\nFILE a \"y\"", "t, line 2: FILE a is given twice (line 1 gave it first)"},
      {"APP kav\nAPP pemblo", "t, line 2: APP is given twice"},
      {"UP\nAPP kav", "t, line 2: APP sets a test up: it comes before the script's other commands"},
      {"EXPECT SCREEN a.png FILE a \"x\"", "t, line 1: FILE sets a test up"},
  };
  for (const Case& c : cases) {
    try {
      sim::parseScript(c.script, "t");
      // parseScript returning at all is a failure. A thrown ScriptError must carry the expected
      // text.
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const sim::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A suggestion in parentheses follows the message only for words near a known one. Far words, such
// as FROB, and longer ones, such as SELECTION, get the bare message.
TEST(Script, AnUnknownWordSuggestsTheNearestKnownOne) {
  struct Case { const char* word; const char* suggested; };  // "": no suggestion
  const Case cases[] = {
      {"SELCT", "SELECT"}, {"rihgt", "RIGHT"}, {"Mneu", "MENU"},   {"WIAT", "WAIT"},
      {"REPAIT", "REPAINT"}, {"SOFT", "SOFT2"}, {"SHOOT", "SHOT"}, {"upp", "UP"},
      {"FROB", ""},        {"JUMP", ""},      {"ENTER", ""},     {"SELECTION", ""},
  };
  for (const Case& c : cases) {
    // Checked with exact equality, unlike the previous test, so nothing may follow the quote or
    // the suggestion.
    const std::string expected = "t, line 1: unknown word \"" + std::string(c.word) + "\"" +
                                 (*c.suggested ? " (did you mean " + std::string(c.suggested) + "?)" : "");
    try {
      sim::parseScript(c.word, "t");
      ADD_FAILURE() << "accepted: " << c.word;
    } catch (const sim::ScriptError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
  // The words offered (for suggestions and completion) are every word a script takes, and
  // each of them parses (with its argument).
  const auto words = sim::scriptWords();
  // Key, timing, editor and setup words that scriptWords must list.
  for (const char* word : {"UP", "SELECT", "END", "KEY", "WAIT", "TYPE", "OK", "BACK", "REPAINT",
                           "SHOT", "EXPECT", "APP", "FILE"})
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
  // Words that need an argument get a minimal valid one. The rest, such as UP or OK, must parse
  // alone.
  const std::map<std::string, std::string> arguments = {
      {"KEY", " 1"},         {"WAIT", " 1"},           {"TYPE", " \"a\""},
      {"SHOT", " a.png"},    {"EXPECT", " SCREEN a.png"}, {"APP", " kav"},
      {"FILE", " a \"b\""}};
  // Every offered word must parse, so a word added to the list without parser support fails here.
  for (const std::string& word : words) {
    const auto argument = arguments.find(word);
    EXPECT_NO_THROW(sim::parseScript(word + (argument == arguments.end() ? "" : argument->second), "t"))
        << word;
  }
}

// What a saved session writes as a file's text reads back as the same bytes, every byte.
TEST(Script, AFileTextReadsBackAsTheSameBytes) {
  std::string bytes;
  // All 256 byte values in order, so every escape fileText can produce is read back.
  for (int b = 0; b < 256; ++b) bytes += char(b);
  // fileText's output is placed inside double quotes, so fileText itself must escape quotes and
  // backslashes.
  const auto commands = sim::parseScript("FILE all \"" + sim::fileText(bytes) + "\"", "t");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].bytes, bytes);
  // Bytes with a Windows-1251 letter come out as that letter in UTF-8. CR, LF and, here, 0x98 come
  // out as escapes.
  EXPECT_EQ(sim::fileText("\xCC\xE0\xEC\xE0\r\n\x98"), "Мама\\r\\n\\x98");
  // A TYPE text, the same way.
  const std::string typed = "say \"hi\" \\ Щ";
  // typeText adds the quotes and escapes, so quotes, backslashes and Cyrillic survive the trip
  // through parseScript.
  EXPECT_EQ(sim::parseScript("TYPE " + sim::typeText(typed), "t")[0].text, typed);
  // A surrogate pair in UTF-16 becomes one four-byte UTF-8 sequence.
  EXPECT_EQ(sim::utf8(u"Щука \U0001F600"), "Щука \xF0\x9F\x98\x80");
}

TEST(Script, Utf16KeepsCyrillicAndRejectsMalformedText) {
  EXPECT_EQ(sim::utf16("Abc"), u"Abc");
  EXPECT_EQ(sim::utf16("Привет"), u"Привет");
  EXPECT_EQ(sim::utf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  // In order: a truncated sequence, an overlong encoding, an encoded surrogate, a byte never valid
  // in UTF-8, and a stray continuation byte after ASCII.
  for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF", "a\x80"})
    EXPECT_THROW(sim::utf16(bad), std::invalid_argument) << bad;
}

class RunnerTest : public ::testing::Test {
 protected:
  // Drives the sim::Session under a test Session. Time moves only as WAIT asks, through advance,
  // and the runner's notes are collected for the test to read.
  bool run(Session& session, const std::string& script) {
    sim::Session& driven = session.session();
    sim::ScriptRunner runner(
        driven, [&](uint32_t ms) { driven.advance(ms); },
        [&](const std::string& note) { notes.push_back(note); });
    // runAll returns false when the script stops before its end or the program ends. The notes say
    // why.
    return runner.runAll(sim::parseScript(script, "t"));
  }
  // Notes build up across run calls, so a test that runs several scripts clears them between runs.
  std::vector<std::string> notes;
};

TEST_F(RunnerTest, DrivesKeysTimeAndTheCharacterEditor) {
  Session session;
  session.platform().log().setEcho(false);
  // The fixture program logs what it receives as debug lines. The checks below show that time
  // passed, that the typed text reached an open editor and that the repaint arrived, all with no
  // note.
  EXPECT_TRUE(run(session, "KEY 0x07 WAIT 250 KEY 0x08 KEY 0x06 TYPE \"Щука\" OK REPAINT"));
  const auto& lines = session.debugLines();
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("tick 12:00:00")) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("tick", 0) == 0; }),
            2);
  EXPECT_TRUE(has("edit data 4"));
  EXPECT_TRUE(has("repaint"));
  EXPECT_TRUE(notes.empty());
}

// A step that cannot act stops the script there, whichever it is: the steps after it would act
// on a screen the script did not expect.
TEST_F(RunnerTest, AnEditorWordWithoutAnEditorStopsTheScript) {
  // Counts the repaint lines in a session's debug output.
  auto repaints = [](Session& session) {
    const auto& lines = session.debugLines();
    return std::count(lines.begin(), lines.end(), "repaint");
  };
  Session once;
  once.platform().log().setEcho(false);
  EXPECT_TRUE(run(once, "REPAINT"));
  // The baseline from a lone REPAINT also counts any repaint the program makes by itself.
  const auto oneRepaint = repaints(once);
  for (const std::string word : {"TYPE \"x\"", "OK", "BACK"}) {
    SCOPED_TRACE(word);
    Session session;
    session.platform().log().setEcho(false);
    notes.clear();
    // Had the REPAINT after the failing step run, the count would exceed the baseline. The program
    // keeps running, because only the script stopped.
    EXPECT_FALSE(run(session, "REPAINT\n" + word + "\nREPAINT"));
    ASSERT_EQ(notes.size(), 1u);
    // The word before the first space, such as TYPE, is how the note names the step.
    const std::string name = word.substr(0, word.find(' '));
    EXPECT_EQ(notes[0], "t, line 2: " + name + ": the character editor is not open" +
                            std::string(sim::kScriptStops));
    EXPECT_EQ(repaints(session), oneRepaint) << "the step after it ran";
    EXPECT_TRUE(session.session().running());
  }
}

TEST_F(RunnerTest, AProgramThatExitsEndsTheRun) {
  Session session;
  // These keys make the fixture program exit, so runAll reports false and the session stops
  // running.
  EXPECT_FALSE(run(session, "KEY 0x09 KEY 0x0B"));
  EXPECT_FALSE(session.session().running());
}

#if PHONE_HAVE_PHONE_IMAGES
// A fault of the program ends its run wherever it happens, start-up included: the program is
// gone, the session keeps the line and tells it once, and a restart runs the program again.
TEST(SessionFaults, AFaultEndsTheProgramAndARestartRunsItAgain) {
  const std::filesystem::path hostile = std::filesystem::path(PHONE_IMAGE_DIR) / "hostile";
  std::vector<std::string> told;
  sim::Session::Setup setup;
  setup.phone.echo = false;
  setup.onFault = [&](const std::string& line) { told.push_back(line); };
  sim::Session session(phone::platform(), setup);
  ScratchDir dir;

  // spin.elf's key handler and, below, loop.elf's Lib never return. The session gives up after a
  // bound and keeps a fault line that starts with the image name and the entry that did not
  // return.
  session.load(hostile / "spin.elf", dir.path());
  ASSERT_TRUE(session.running());
  EXPECT_FALSE(session.fault());
  session.press(KEY_DOWN);  // its handler never returns
  EXPECT_FALSE(session.running());
  ASSERT_TRUE(session.fault());
  EXPECT_EQ(session.fault()->rfind("spin.elf: OnKey did not return after", 0), 0u) << *session.fault();
  // onFault is called once, with the same line that fault() returns.
  EXPECT_EQ(told, std::vector<std::string>{*session.fault()});
  session.press(KEY_DOWN);  // nothing runs: nothing more is told
  EXPECT_TRUE(session.end().empty()) << "the stopped program holds nothing";
  EXPECT_EQ(told.size(), 1u);
  // restart clears the fault and runs the program again from its start.
  session.restart();
  EXPECT_TRUE(session.running());
  EXPECT_FALSE(session.fault());

  // Here the fault happens during start-up, so running is false as soon as load returns.
  session.load(hostile / "loop.elf", dir.path());  // Lib never returns: no exception either
  EXPECT_FALSE(session.running());
  ASSERT_TRUE(session.fault());
  EXPECT_EQ(session.fault()->rfind("loop.elf: Lib did not return after", 0), 0u) << *session.fault();
}
#endif

}  // namespace
}  // namespace phone::testing

namespace phone::testing {
namespace {

// A file dropped on the window: another image starts with the same program folder; one that
// cannot be loaded leaves the program before running again, started afresh.
TEST(Session, SwitchingToAnotherImageKeepsTheFolderAndAFailureRestartsTheOneBefore) {
  ScratchDir dir("session-test");
  sim::Session session(phone::platform(), {.phone = {.echo = false}});
  session.load(imageFile("fixture"), dir.path());
  // switchTo reuses the folder given to load, so pemblo makes its list file in that folder.
  session.switchTo(imageFile("pemblo"));
  EXPECT_TRUE(session.running());
  EXPECT_EQ(session.image()->path().stem(), "pemblo");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "BlackList.txt"));  // made beside it
  const std::filesystem::path broken = dir.path() / "broken.so";
  // Text that is not an image, so loading it throws.
  std::ofstream(broken) << "not an image";
  // A failed switch still throws, but it first restarts pemblo afresh, so the session keeps
  // running the image from before.
  EXPECT_THROW(session.switchTo(broken), std::runtime_error);
  EXPECT_TRUE(session.running());
  EXPECT_EQ(session.image()->path().stem(), "pemblo");
  session.end();
}

}  // namespace
}  // namespace phone::testing
