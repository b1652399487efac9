/*
 * Turns script text into Commands and runs them against a Session. A Lexer splits the text into
 * bare or quoted words and tracks their lines. parseScript matches each word to a phone key or to
 * one of the script's own words, reads its arguments on the same line, and throws ScriptError when
 * a word is unknown, with a suggestion when a known word is near. Helpers convert between UTF-8,
 * 16-bit units and Windows-1251 file bytes, so a FILE text written by fileText parses back to the
 * same bytes. ScriptRunner then runs the commands in order and stops when the program ends or a
 * step cannot act.
 */
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include <phone/app.h>
#include <ui/cp1251.h>

#include "checks.h"
#include "input.h"
#include "session.h"

namespace phone::sim {

namespace {

// Changes case byte by byte; the cast to unsigned char keeps std::toupper defined for bytes from
// 0x80 up. Every case-insensitive match in this file goes through it.
std::string upper(std::string_view word) {
  std::string out(word);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Splits a script into words; a word in double quotes keeps its spaces (\" and \\ inside).
class Lexer {
 public:
  // Holds a view of the text and a reference to the source name, so both must outlive the lexer.
  Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  struct Word {
    std::string text;
    bool quoted = false;
    int line = 0;
    std::string raw;  // a quoted word as written between its quotes (for escapes of its own)
  };

  // The next word, or false at the end of the script.
  bool next(Word& word) {
    // Each word starts after blanks, # comments and newlines; skipping a newline counts it into
    // line_.
    skipSpaceAndComments();
    if (pos_ >= text_.size()) return false;
    // Every field is reset, so `quoted` and `raw` do not carry over from the Word the caller
    // passes back in.
    word = Word{{}, false, line_, {}};
    // A bare word runs to the next whitespace, so a # or a quote inside it belongs to the word:
    // abc#d is one word.
    if (text_[pos_] != '"') {
      while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])))
        word.text += text_[pos_++];
      return true;
    }
    word.quoted = true;
    // start is the first character after the opening quote; raw is cut from here.
    const size_t start = ++pos_;
    for (;;) {
      // A quoted word cannot span lines. A newline or the end of the text before the closing quote
      // is reported at the line where the word began.
      if (pos_ >= text_.size() || text_[pos_] == '\n')
        throw ScriptError(source_, word.line, "the text in double quotes has no closing quote");
      const char c = text_[pos_++];
      if (c == '"') break;
      if (c == '\\' && pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\\'))
        word.text += text_[pos_++];
      else
        word.text += c;
    }
    // pos_ is one past the closing quote. For "ab" the loop ends at pos_ = start + 3, so the
    // length is 3 - 1 = 2.
    word.raw = text_.substr(start, pos_ - 1 - start);
    return true;
  }

  // The word after a command on the same line, or ScriptError naming what is missing.
  Word argument(const Word& command, const std::string& what) {
    // Skips blanks and comments but stops at a newline, so an argument is never taken from the
    // next line.
    skipSpaceAndComments(false);
    Word arg;
    // Running out of text, or reaching a newline (also one after a trailing comment), means the
    // argument is missing. The message names the command in capitals and what it needs, as in WAIT
    // needs a time in milliseconds (WAIT 1000).
    if (pos_ >= text_.size() || text_[pos_] == '\n' || !next(arg) || arg.line != command.line)
      throw ScriptError(source_, command.line, upper(command.text) + " needs " + what);
    return arg;
  }

 private:
  // With `newlines` false, a newline stops the skip without being consumed, so line_ stays on the
  // command's line.
  void skipSpaceAndComments(bool newlines = true) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        if (!newlines) return;
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  const std::string& source_;
  // pos_ indexes text_; line_ starts at 1 and rises with each newline consumed.
  size_t pos_ = 0;
  int line_ = 1;
};

// The script's own words; the phone keys' words come from the key table.
struct OwnWord {
  // Written in capitals because parseScript compares it with the word in capitals.
  const char* word;
  Command::Kind kind;
};
// EXPECT stands for both checks: the word after it says which.
constexpr OwnWord kOwnWords[] = {
    {"KEY", Command::Kind::Key},       {"WAIT", Command::Kind::Wait},
    {"TYPE", Command::Kind::Type},     {"OK", Command::Kind::Ok},
    {"BACK", Command::Kind::Back},     {"REPAINT", Command::Kind::Repaint},
    {"SHOT", Command::Kind::Shot},     {"EXPECT", Command::Kind::ExpectScreen},
    {"APP", Command::Kind::App},       {"FILE", Command::Kind::File},
};

// Exact match against the ten own words; the caller passes the name already in capitals. Returns
// nullptr when none matches.
const OwnWord* ownWord(std::string_view name) {
  for (const OwnWord& own : kOwnWords)
    if (name == own.word) return &own;
  return nullptr;
}

// Edits (insert, delete, change, swap two neighbours) from `a` to `b`, any case.
size_t distance(std::string_view a, std::string_view b) {
  // Optimal-string-alignment distance between the words in capitals. d[i][j] is the cost between
  // the first i letters of x and the first j letters of y.
  const std::string x = upper(a), y = upper(b);
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  // Turning a prefix into nothing, or nothing into a prefix, costs one edit per letter.
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      // The cheapest of a deletion, an insertion, or a substitution that is free when the letters
      // match.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
      // When the last two letters are swapped, the cost is one more than aligning what precedes
      // them. For WIAT and WAIT, d[3][3] = d[1][1] + 1 = 1, and d[4][4] stays 1.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  // For an empty word this is the other word's length.
  return d[x.size()][y.size()];
}

// Accepts the whole text only, as an unsigned 32-bit decimal or 0x/0X hexadecimal number. A sign,
// a space, trailing letters or overflow make it fail.
bool parseNumber(std::string_view text, uint32_t& value) {
  int base = 10;
  // The prefix counts only when more follows. A bare 0x stays base 10, reads the 0, and fails at
  // the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars succeeds on a numeric prefix, so without the end check 12ms would read as 12.
  return error == std::errc{} && end == text.data() + text.size();
}

// The escapes fileBytes accepts; its unknown-escape message lists them.
constexpr const char* kFileEscapes = "\\r \\n \\t \\\" \\\\ \\xNN";

// A FILE or EXPECT FILE text as the file's bytes: its characters in Windows-1251, the code
// page the programs store text in; \r, \n, \t, \", \\ and \xNN (a byte as it is) escaped.
std::string fileBytes(const std::string& raw, const std::string& source, int line,
                      const std::string& what) {
  // Plain characters gather in `characters` and are converted as a run when an escape or the end
  // is reached. Escaped bytes therefore go straight into `bytes` without passing through the code
  // page.
  std::string bytes, characters;  // characters: UTF-8 not yet converted
  auto convert = [&] {
    std::u16string units;
    try {
      // Reuses the UTF-8 decoder and turns its std::invalid_argument into a ScriptError at the
      // script's line.
      units = utf16(characters);
    } catch (const std::invalid_argument&) {
      throw ScriptError(source, line, what + ": the text is not valid UTF-8");
    }
    for (size_t i = 0; i < units.size(); ++i) {
      const char16_t unit = units[i];
      // Surrogates are refused without a lookup. For other units, a negative result from
      // cp1251FromUnicode marks a character with no byte.
      const INT32 byte = unit >= 0xD800 && unit <= 0xDFFF ? -1 : cp1251::cp1251FromUnicode(unit);
      if (byte < 0) {
        // For the message only, a high surrogate and the unit after it are combined into one code
        // point. D83D DE00 gives U+1F600, so the error names the whole character.
        const char32_t c = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()
                               ? 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)
                               : unit;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        throw ScriptError(source, line,
                          what + ": " + code +
                              " has no byte in Windows-1251, the files' code page (write a byte "
                              "as \\xNN)");
      }
      bytes += char(byte);
    }
    // Emptied so the next run starts fresh; calling convert() with nothing pending adds nothing.
    characters.clear();
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      characters += raw[i];
      continue;
    }
    // Pending characters are flushed before the escape, so the bytes stay in the order they were
    // written.
    convert();
    // A backslash at the very end reads as a space, which falls to the unknown-escape error.
    const char escape = i + 1 < raw.size() ? raw[++i] : ' ';
    uint32_t byte = 0;
    switch (escape) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case '"': case '\\': bytes += escape; break;
      case 'x':
        // i is at the x, so both i+1 and i+2 must exist and be hex digits; \xD has only one and
        // fails.
        if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
          throw ScriptError(source, line, what + ": \\x needs two hex digits (\\x0D)");
        // Cannot fail after the isxdigit checks; two hex digits give 0 to 0xFF, so \x0D gives 13.
        std::from_chars(raw.data() + i + 1, raw.data() + i + 3, byte, 16);
        bytes += char(byte);
        // Skips both digits; the loop's ++i then moves past the second.
        i += 2;
        break;
      default:
        throw ScriptError(source, line,
                          what + ": unknown escape \\" + std::string(1, escape) +
                              " (the escapes are " + kFileEscapes + ")");
    }
  }
  // Converts the characters after the last escape, or the whole text when there is no escape.
  convert();
  return bytes;
}

// A file of the program's folder: a name, not a path.
bool plainFileName(std::string_view name) {
  // notes.txt passes; an empty name, . or .., anything with a / (sub/notes.txt), and a name with a
  // NUL byte fail.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

// Key words come first. nearestWord keeps the first of equally near candidates, so a key word wins
// a tie.
std::vector<std::string> scriptWords() {
  std::vector<std::string> words;
  for (const KeyRow& key : phoneKeys()) words.emplace_back(key.word);
  for (const OwnWord& own : kOwnWords) words.emplace_back(own.word);
  return words;
}

std::string nearestWord(std::string_view word, const std::vector<std::string>& known) {
  // A slip of one key in a short word, of two in a longer one; more is another word.
  const size_t most = word.size() <= 4 ? 1 : 2;
  std::string nearest;
  // best starts one past the allowed edits, so only a candidate within `most` replaces it, and
  // with none `nearest` stays empty. WAT has three letters and allows one edit, and WAIT is one
  // insertion away.
  size_t best = most + 1;
  for (const std::string& candidate : known)
    if (const size_t d = distance(word, candidate); d < best) {
      best = d;
      nearest = candidate;
    }
  return nearest;
}

// A newline becomes \x0A. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

bool hasExtension(const std::filesystem::path& path, std::string_view extension) {
  // Both extensions are put in capitals before comparing, so shot.PNG passes for .png and shot.jpg
  // does not.
  const std::string actual = upper(path.extension().string());
  return actual == upper(extension) && path.stem() != "";
}

std::vector<Command> parseScript(std::string_view text, const std::string& source) {
  // Editors on Windows start UTF-8 files with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Command> commands;
  // The lexer holds references to `text` and `source`, and both live for this call.
  Lexer lexer(text, source);
  // The current command word. fileArguments and lexer.argument read it for the line and the
  // messages.
  Lexer::Word word;
  // FILE and EXPECT FILE: the file's name, then its text in double quotes.
  auto fileArguments = [&](Command& command, const std::string& what) {
    // The name and the text must both be on the command's line.
    const auto name = lexer.argument(word, "a file name and its text (" + what + " NAME \"TEXT\")");
    if (!plainFileName(name.text))
      throw ScriptError(source, word.line,
                        what + " names a file of the program's folder, not a path: \"" +
                            name.text + "\"");
    // The text must be a quoted word. Its raw form, escapes intact, goes to fileBytes.
    const auto content = lexer.argument(word, "the file's text after its name (" + what + " NAME \"TEXT\")");
    if (!content.quoted)
      throw ScriptError(source, word.line,
                        what + " needs the file's text in double quotes, not \"" + content.text + "\"");
    command.text = name.text;
    command.bytes = fileBytes(content.raw, source, word.line, what);
  };
  // Becomes false at the first command that is not setup; any APP or FILE after that fails. APP
  // kav, then FILE, then KEY 0x01 parses, but KEY 0x01 before APP kav fails at the APP line.
  bool settingUp = true;  // APP and FILE come before the script's other commands
  while (lexer.next(word)) {
    Command command;
    command.source = source;
    command.line = word.line;
    // A quoted word gets an empty name. It then matches no key and no own word, and ends in the
    // unknown-word error with no suggestion.
    const std::string name = word.quoted ? std::string() : upper(word.text);
    const OwnWord* own = ownWord(name);
    // Phone keys are tried before the own words, so a word found in both tables becomes a key. The
    // key's code goes into `value`.
    if (const KeyRow* key = word.quoted ? nullptr : phoneKeyOfWord(name)) {
      command.kind = Command::Kind::Key;
      command.value = key->code;
    } else if (!own) {
      // Only bare words get a suggestion; they are compared with every known word.
      const std::string nearest = word.quoted ? "" : nearestWord(word.text, scriptWords());
      throw ScriptError(source, word.line,
                        "unknown word \"" + word.text + "\"" +
                            (nearest.empty() ? "" : " (did you mean " + nearest + "?)"));
    } else {
      command.kind = own->kind;
      switch (own->kind) {
        case Command::Kind::Key: {
          const auto arg = lexer.argument(word, "a key code (KEY 0xNN)");
          // parseNumber allows 32 bits, so the range is narrowed to one byte here: KEY 0xFF passes
          // and KEY 0x100 fails.
          if (!parseNumber(arg.text, command.value) || command.value > 0xFF)
            throw ScriptError(source, word.line,
                              "KEY needs a key code from 0 to 0xFF, not \"" + arg.text + "\"");
          break;
        }
        case Command::Kind::Wait: {
          const auto arg = lexer.argument(word, "a time in milliseconds (WAIT 1000)");
          // WAIT accepts any 32-bit count of milliseconds, in decimal or 0x hexadecimal.
          if (!parseNumber(arg.text, command.value))
            throw ScriptError(source, word.line,
                              "WAIT needs a time in milliseconds, not \"" + arg.text + "\"");
          break;
        }
        case Command::Kind::Type: {
          const auto arg = lexer.argument(word, "a text in double quotes (TYPE \"TEXT\")");
          // The quotes are required, so TYPE hello fails.
          if (!arg.quoted)
            throw ScriptError(source, word.line,
                              "TYPE needs its text in double quotes, not \"" + arg.text + "\"");
          try {
            // Decoded only to check it; the UTF-8 text is stored, and the runner decodes it again.
            utf16(arg.text);
          } catch (const std::invalid_argument&) {
            throw ScriptError(source, word.line, "the TYPE text is not valid UTF-8");
          }
          command.text = arg.text;
          break;
        }
        case Command::Kind::Shot:
          // The name keeps its case; only the extension check ignores case.
          command.text = lexer.argument(word, "a file name (SHOT FILE.png)").text;
          if (!hasExtension(command.text, ".png"))
            throw ScriptError(source, word.line,
                              "SHOT writes a PNG: its name must end in .png, not \"" +
                                  command.text + "\"");
          break;
        case Command::Kind::ExpectScreen:
        // kOwnWords maps EXPECT to ExpectScreen, so ExpectFile is set here only when the next word
        // is FILE.
        case Command::Kind::ExpectFile: {
          const auto what = lexer.argument(
              word, "what it checks (EXPECT SCREEN FILE.png or EXPECT FILE NAME \"TEXT\")");
          // SCREEN and FILE match in any case; a quoted word matches neither.
          const std::string which = what.quoted ? std::string() : upper(what.text);
          if (which == "FILE") {
            command.kind = Command::Kind::ExpectFile;
            fileArguments(command, "EXPECT FILE");
          } else if (which == "SCREEN") {
            command.text = lexer.argument(word, "a picture after SCREEN (EXPECT SCREEN FILE.png)").text;
            if (!hasExtension(command.text, ".png"))
              throw ScriptError(source, word.line,
                                "EXPECT SCREEN compares with a PNG: its name must end in .png, "
                                "not \"" + command.text + "\"");
          } else {
            throw ScriptError(source, word.line,
                              "EXPECT checks SCREEN or FILE, not \"" + what.text + "\"");
          }
          break;
        }
        case Command::Kind::App:
          command.text = lexer.argument(word, "a program (APP kav)").text;
          // One APP per script. The check runs after its argument is read, and the message names
          // the line of the first APP.
          for (const Command& earlier : commands)
            if (earlier.kind == Command::Kind::App)
              throw ScriptError(source, word.line,
                                "APP is given twice (line " + std::to_string(earlier.line) +
                                    " gave it first)");
          break;
        case Command::Kind::File:
          fileArguments(command, "FILE");
          // A name may appear once. Names are compared exactly, so a.txt and A.TXT are both
          // accepted.
          for (const Command& earlier : commands)
            if (earlier.kind == Command::Kind::File && earlier.text == command.text)
              throw ScriptError(source, word.line,
                                "FILE " + command.text + " is given twice (line " +
                                    std::to_string(earlier.line) + " gave it first)");
          break;
        // These take no argument.
        case Command::Kind::Ok:
        case Command::Kind::Back:
        case Command::Kind::Repaint:
          break;
      }
    }
    // The order check runs after the arguments are read, so a wrong argument is reported before a
    // misplaced setup command.
    if (!command.isSetup())
      settingUp = false;
    else if (!settingUp)
      throw ScriptError(source, word.line,
                        upper(word.text) +
                            " sets a test up: it comes before the script's other commands");
    commands.push_back(std::move(command));
  }
  return commands;
}

// Strict decoder. The lead byte gives the number of continuation bytes and the first payload bits,
// and each continuation byte must have the form 10xxxxxx.
std::u16string utf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      throw std::invalid_argument("malformed UTF-8");
    }
    // Too few bytes remain for the sequence; a lone C3 at the end fails.
    if (i + extra >= utf8.size() && extra)
      throw std::invalid_argument("malformed UTF-8");
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
      // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      c = c << 6 | (cont & 0x3F);
    }
    // The smallest code point each length may encode. Smaller values are overlong forms (C0 80 for
    // zero) and are refused, as are values past U+10FFFF and surrogates.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw std::invalid_argument("malformed UTF-8");
    // Subtracting 0x10000 leaves 20 bits: the top 10 go into a high surrogate and the low 10 into
    // a low surrogate. U+1F600 gives D83D DE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += 1 + extra;
  }
  return out;
}

std::string utf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate followed by a low one is combined. Any other surrogate becomes U+FFFD, so
    // every unit produces well-formed UTF-8.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    // One to four bytes depending on the range: U+00E9 is below 0x800 and gives C3 A9.
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The inverse of fileBytes. Five bytes get letter escapes; other control bytes, DEL, and bytes the
// code page maps to 0 become \xNN; every other byte becomes its character in UTF-8.
std::string fileText(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    const UINT16 unit = cp1251::unicodeFromCp1251(b);
    // Checked first so that these five get the escapes that fileBytes reads back to the same byte.
    switch (b) {
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
    }
    if (b < 0x20 || b == 0x7F || unit == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      out += escaped;
    } else {
      // Each byte maps to a single 16-bit unit, encoded through utf8().
      out += utf8(std::u16string(1, char16_t(unit)));
    }
  }
  return out;
}

std::string typeText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Escapes exactly what the Lexer resolves inside quotes, so the text reads back unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The session is held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(Session& session, std::function<void(uint32_t)> wait,
                           std::function<void(const std::string&)> warn)
    : session_(session), wait_(std::move(wait)), warn_(std::move(warn)) {}

bool ScriptRunner::run(const Command& command) {
  // Once the program has ended or a step has stopped the script, nothing runs; the false return
  // makes runAll stop.
  if (!session_.running() || stopped_) return false;
  // Prefixes the source and line, in the same form as a ScriptError message.
  auto note = [&](const std::string& what) {
    warn_(command.source + ", line " + std::to_string(command.line) + ": " + what);
  };
  // Stops the script. It reports through the checks when set, so the run fails, and otherwise only
  // as a warning.
  auto cannot = [&](const std::string& what) {
    stopped_ = true;
    if (checks_)
      checks_->fail(command, what + std::string(kScriptStops));
    else
      note(what + std::string(kScriptStops));
  };
  switch (command.kind) {
    case Command::Kind::Key:
      // Parsing limited the value to 0xFF, so the narrowing keeps it.
      session_.press(static_cast<uint8_t>(command.value));
      break;
    case Command::Kind::Wait:
      wait_(command.value);
      break;
    case Command::Kind::Type: {
      const std::u16string text = utf16(command.text);
      // type() returns false when no editor is open. An editor text shorter than the typed text,
      // counted in 16-bit units, is taken as a cut to maxChars; that is only noted and does not
      // fail the run.
      if (!session_.type(text))
        cannot("TYPE: the character editor is not open");
      else if (const EditorState editor = session_.editor(); editor.text.size() < text.size())
        note("TYPE: the text was cut to the editor's " + std::to_string(editor.maxChars) +
             " characters");
      break;
    }
    case Command::Kind::Ok:
      if (!session_.confirm()) cannot("OK: the character editor is not open");
      break;
    case Command::Kind::Back:
      if (!session_.leave()) cannot("BACK: the character editor is not open");
      break;
    case Command::Kind::Repaint:
      session_.send(EV_REPAINT);
      break;
    case Command::Kind::Shot:
      // Throws when the picture cannot be written; the exception leaves run().
      session_.writeScreen(command.text);
      break;
    case Command::Kind::ExpectScreen:
    case Command::Kind::ExpectFile:
      // Without checks the EXPECT line is noted and passed over, not failed.
      if (checks_) checks_->check(command);
      else note("EXPECT: this run checks nothing; the line is passed over");
      break;
    case Command::Kind::App:
    case Command::Kind::File:
      break;  // set up before the program started
  }
  // Checked again after the step, since a key or a wait may have ended the program and cannot()
  // may have set stopped_.
  return session_.running() && !stopped_;
}

bool ScriptRunner::runAll(const std::vector<Command>& commands) {
  // Stops at the first false and leaves the rest unrun.
  for (const Command& command : commands)
    if (!run(command)) return false;
  return true;
}

}  // namespace phone::sim
