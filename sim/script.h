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
  enum class Kind { Key, Wait, Type, Ok, Back, Repaint, Shot };
  Kind kind = Kind::Key;
  uint32_t value = 0;  // key code or milliseconds
  std::string text;    // TYPE text (UTF-8) or SHOT file
  std::string source;  // where the command was written, for messages
  int line = 0;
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
// TYPE, OK, BACK, REPAINT, SHOT).
std::vector<std::string> scriptWords();

// The word of `known` nearest to `word` (any case) when it is near enough to be a slip of the
// keyboard (one edit in a word of up to four letters, two in a longer one), else "".
std::string nearestWord(std::string_view word, const std::vector<std::string>& known);

// Runs commands against the session's program.
class ScriptRunner {
 public:
  // `wait` advances the clock (headless: the session's virtual time; the window lets real
  // time pass). `warn` receives notes such as TYPE with no editor open.
  ScriptRunner(Session& session, std::function<void(uint32_t ms)> wait,
               std::function<void(const std::string&)> warn);

  // Runs one command. Returns false when the program has ended (the run ends with it).
  // Throws std::runtime_error when a SHOT cannot be written.
  bool run(const Command& command);
  // Runs the commands in order until the program ends; returns false if it ended.
  bool runAll(const std::vector<Command>& commands);

 private:
  Session& session_;
  std::function<void(uint32_t)> wait_;
  std::function<void(const std::string&)> warn_;
};

// `text` with its control bytes (and DEL) written as \xNN, for a message on one line.
std::string printable(std::string_view text);

// Whether `path` names a file of that kind by its extension (".png", any case).
bool hasExtension(const std::filesystem::path& path, std::string_view extension);

// UTF-8 to 16-bit units (characters beyond the 16-bit plane become surrogate pairs).
// Throws std::invalid_argument on malformed UTF-8.
std::u16string utf16(std::string_view utf8);

}  // namespace phone::sim
