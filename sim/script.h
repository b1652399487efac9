// Scripts of the `phone` command: key presses, waits, the character editor and screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace phone::sim {

class Session;

std::string printable(std::string_view text);

struct Command {
  // ExpectScreen and ExpectFile are checks; App and File set a test up before its program
  // starts (they come before every other command of their script).
  enum class Kind { Key, Wait, Type, Ok, Back, Repaint, Shot, ExpectScreen, ExpectFile, App, File };
  Kind kind = Kind::Key;
  uint32_t value = 0;  // key code or milliseconds
  // TYPE text (UTF-8), the picture of SHOT or EXPECT SCREEN, the file name of FILE or
  // EXPECT FILE (a file of the program's folder), APP's program
  std::string text;
  std::string bytes;   // FILE and EXPECT FILE: the file's content as stored (Windows-1251)
  std::string source;  // where the command was written, for messages
  int line = 0;

  bool isSetup() const { return kind == Kind::App || kind == Kind::File; }
};

// A script that cannot be run: the message names the word and the line.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& source, int line, const std::string& what)
      : std::runtime_error(printable(source + ", line " + std::to_string(line) + ": " + what)) {}
};

// Words are case-insensitive, several to a line; `#` starts a comment; a UTF-8 byte-order mark
// at the start is skipped. `source` names the script in messages ("--keys", a file name).
// Throws ScriptError.
std::vector<Command> parseScript(std::string_view text, const std::string& source);

// Every word a script knows: the phone keys' (from the key table), then its own (KEY, WAIT,
// TYPE, OK, BACK, REPAINT, SHOT, EXPECT, APP, FILE).
std::vector<std::string> scriptWords();

// The word of `known` nearest to `word` (any case) when it is near enough to be a slip of the
// keyboard (one edit in a word of up to four letters, two in a longer one), else "".
std::string nearestWord(std::string_view word, const std::vector<std::string>& known);

class Checks;

// How the line of a step that could not act ends (TYPE, OK or BACK with no character editor
// open): the run fails as a mismatched check does, and the script stops there.
inline constexpr std::string_view kScriptStops = "; the script stops here";

// Runs commands against the session's program.
class ScriptRunner {
 public:
  // `wait` advances the clock (headless: the session's virtual time; the window lets real
  // time pass). `warn` receives notes (a TYPE text cut to the editor's size).
  ScriptRunner(Session& session, std::function<void(uint32_t ms)> wait,
               std::function<void(const std::string&)> warn);

  // The checks (EXPECT) go to `checks`; without, each is noted as not checked.
  void checkWith(Checks* checks) { checks_ = checks; }

  // Runs one command (APP and FILE, set up before the run, do nothing here). Returns false
  // when the program has ended (the run ends with it) or the script has stopped: a step that
  // cannot act (TYPE, OK or BACK with no character editor open) fails as a mismatched check
  // does (through the checks, or `warn` without them) and stops the script, since the steps
  // after it were written for a screen the program is not showing. Throws std::runtime_error
  // when a SHOT cannot be written or a check's file cannot be read or written.
  bool run(const Command& command);
  // Runs the commands in order until the program ends or the script stops; returns false then.
  bool runAll(const std::vector<Command>& commands);
  // A step could not act: the rest of the script is not run.
  bool stopped() const { return stopped_; }

 private:
  Session& session_;
  std::function<void(uint32_t)> wait_;
  std::function<void(const std::string&)> warn_;
  Checks* checks_ = nullptr;
  bool stopped_ = false;
};

// `text` with its control bytes (and DEL) written as \xNN, for a message on one line.
std::string printable(std::string_view text);

// Whether `path` names a file of that kind by its extension (".png", any case).
bool hasExtension(const std::filesystem::path& path, std::string_view extension);

// UTF-8 to 16-bit units (characters beyond the 16-bit plane become surrogate pairs).
// Throws std::invalid_argument on malformed UTF-8.
std::u16string utf16(std::string_view utf8);
// 16-bit units to UTF-8 (a lone surrogate becomes U+FFFD).
std::string utf8(std::u16string_view units);

// A file's bytes (Windows-1251) as a FILE or EXPECT FILE text, without the quotes: characters
// in UTF-8, CR, LF and tab as \r, \n, \t, the quote and backslash escaped, other bytes
// without a character as \xNN. parseScript reads it back to the same bytes.
std::string fileText(std::string_view bytes);
// `text` in double quotes as a TYPE takes it (\" and \\ escaped).
std::string typeText(std::string_view text);

}  // namespace phone::sim
