// phone_reference: the kit's reference as manual pages, made from the platform headers and the
// guide at build time.
//
//   phone_reference OUT DATE GUIDE.md HEADER...
//
// writes OUT/man3/NAME.3 for every platform call the headers declare, from its reference
// comment (the `///` lines above it: a first paragraph that says what the call does, then more
// of it, @param NAME for each parameter in order, @return, @simulator for what the simulator
// checks and refuses, @see), and OUT/man7/phone-kit.7 from the guide (a small part of Markdown:
// headings, paragraphs, lists, code blocks, `code`, *emphasis*, links) with the calls listed
// by header at its end. DATE is the pages' date ("December 13, 2026").
//
// Anything it does not understand stops it with the file and line: a call without its comment,
// a @param that does not name the declaration's parameter in its place, a Markdown table. So a
// header that drifts from its comments fails the build.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Inputs are the project's own files; anything larger is not one of them.
constexpr std::uintmax_t kMaxInputBytes = 1 << 20;

struct Failure : std::runtime_error {
  Failure(const fs::path& file, size_t line, const std::string& what)
      : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what) {}
};

std::vector<std::string> readLines(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error || !fs::is_regular_file(path)) throw Failure(path, 0, "cannot read it");
  if (size > kMaxInputBytes) throw Failure(path, 0, "larger than 1 MB: not a source file");
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) throw Failure(path, 0, "cannot read it");
  return lines;
}

std::string trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string_view::npos ? "" : std::string(s.substr(b, e - b + 1));
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ---- roff output ----

// Text for a text line: backslashes written as roff's, and a line never begins with a control
// character.
std::string roffText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Roff text with each sentence on a line of its own (a full stop, question or exclamation
// mark, then a space and a capital or a font change), no line beginning with a control
// character.
std::string sentences(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && i > 1 && std::string_view(".?!").find(text[i - 1]) != std::string_view::npos &&
        text[i - 2] != ' ' && text[i - 2] != '.' && i + 1 < text.size() &&
        (std::isupper(uint8_t(text[i + 1])) || text[i + 1] == '\\')) {
      out += '\n';
      continue;
    }
    out += c;
  }
  // Lines of at most 80 bytes where a space allows.
  std::string lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty()) {
      size_t cut = l.size();
      if (l.size() > 80) {
        cut = l.rfind(' ', 80);
        if (cut == std::string::npos || cut == 0) cut = l.find(' ');
        if (cut == std::string::npos) cut = l.size();
      }
      std::string part = l.substr(0, cut);
      l = cut < l.size() ? l.substr(cut + 1) : "";
      if (!part.empty() && (part[0] == '.' || part[0] == '\'')) part.insert(0, "\\&");
      lines += (lines.empty() ? "" : "\n") + part;
    }
  }
  return lines;
}

// Text for a macro line's arguments: as roffText, and a word that mdoc would take for a macro
// (two or three letters, the first a capital: "No", "Ns", "Em") or for a delimiter is escaped.
std::string macroText(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string out;
  for (std::string word; words >> word;) {
    std::string w = roffText(word);
    const bool macroLike = word.size() >= 2 && word.size() <= 3 && std::isupper(uint8_t(word[0])) &&
                           std::all_of(word.begin() + 1, word.end(), [](char c) { return std::islower(uint8_t(c)); });
    const bool delimiter = word.size() == 1 && std::string_view("().,:;?!|[]").find(word[0]) != std::string_view::npos;
    if ((macroLike || delimiter) && !startsWith(w, "\\&")) w.insert(0, "\\&");
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// Inline Markdown in a text line: `code` in bold, and in the guide (`markdown`) *emphasis* in
// italics, **strong** in bold, [text](address) as the text with the address after it. Each
// sentence begins a line of its own, as roff wants.
std::string inlineText(std::string_view text, const fs::path& file, size_t line, bool markdown = true) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
    if (!markdown && c != '`') {
      out += c == '\\' ? "\\e" : std::string(1, c);
      ++i;
    } else if (c == '`') {
      const size_t end = text.find('`', i + 1);
      if (end == std::string_view::npos) throw Failure(file, line, "a ` without its end");
      out += "\\fB" + roffText(text.substr(i + 1, end - i - 1)) + "\\fP";
      i = end + 1;
    } else if (wordStart && startsWith(text.substr(i), "**")) {
      const size_t end = text.find("**", i + 2);
      if (end == std::string_view::npos) throw Failure(file, line, "a ** without its end");
      out += "\\fB" + inlineText(text.substr(i + 2, end - i - 2), file, line) + "\\fP";
      i = end + 2;
    } else if (wordStart && c == '*' && i + 1 < text.size() && std::isalnum(uint8_t(text[i + 1]))) {
      const size_t end = text.find('*', i + 1);
      if (end == std::string_view::npos) throw Failure(file, line, "a * without its end");
      out += "\\fI" + inlineText(text.substr(i + 1, end - i - 1), file, line) + "\\fP";
      i = end + 1;
    } else if (c == '[') {
      const size_t close = text.find("](", i);
      const size_t end = close == std::string_view::npos ? close : text.find(')', close);
      if (end == std::string_view::npos) {
        out += '[';
        ++i;
        continue;
      }
      out += inlineText(text.substr(i + 1, close - i - 1), file, line);
      const std::string_view address = text.substr(close + 2, end - close - 2);
      if (address.find("://") != std::string_view::npos) out += " <" + roffText(address) + ">";
      i = end + 1;
    } else {
      out += c == '\\' ? "\\e" : std::string(1, c);
      ++i;
    }
  }
  return sentences(out);
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// ---- the headers ----

struct Param {
  std::string type, name;  // name "" for "..."
};

struct Call {
  std::string name, returns, header, family;
  std::vector<Param> params;
  std::string summary;
  std::vector<std::string> description;  // paragraphs
  std::vector<std::pair<std::string, std::string>> paramDocs;
  std::string returnDoc, simulator;
  std::vector<std::string> see;
  fs::path file;
  size_t line = 0;
};

// "const UINT32* ev_codes" -> type "const UINT32*", name "ev_codes".
Param parseParam(const std::string& text, const fs::path& file, size_t line) {
  const std::string t = trim(text);
  if (t == "...") return {"...", ""};
  size_t end = t.size();
  size_t begin = end;
  while (begin > 0 && (std::isalnum(uint8_t(t[begin - 1])) || t[begin - 1] == '_')) --begin;
  if (begin == end || begin == 0) throw Failure(file, line, "a parameter without a name: " + t);
  return {trim(t.substr(0, begin)), t.substr(begin)};
}

// "UINT32 APP_Register(const UINT32* ev_codes, ...) noexcept;" -> the call.
void parseDeclaration(const std::string& text, Call& call) {
  const size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    throw Failure(call.file, call.line, "not a declaration of a call: " + text);
  const std::string head = trim(text.substr(0, open));
  size_t begin = head.size();
  while (begin > 0 && (std::isalnum(uint8_t(head[begin - 1])) || head[begin - 1] == '_')) --begin;
  call.name = head.substr(begin);
  call.returns = trim(head.substr(0, begin));
  if (call.name.empty() || call.returns.empty())
    throw Failure(call.file, call.line, "no name or result type: " + text);
  const std::string params = trim(text.substr(open + 1, close - open - 1));
  if (params.empty() || params == "void") return;
  std::istringstream in(params);
  for (std::string p; std::getline(in, p, ',');) call.params.push_back(parseParam(p, call.file, call.line));
}

// The lines of a reference comment, without their "/// ".
void parseComment(const std::vector<std::string>& lines, Call& call) {
  std::string* current = nullptr;  // the text a continuation line goes on
  std::vector<std::string> paragraphs{""};
  bool inTags = false;
  for (const std::string& raw : lines) {
    const bool continuation = startsWith(raw, "  ");
    const std::string line = trim(raw);
    if (startsWith(line, "@")) {
      inTags = true;
      const size_t space = line.find(' ');
      const std::string tag = line.substr(0, space);
      const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
      if (tag == "@param") {
        const size_t s = rest.find(' ');
        call.paramDocs.push_back({rest.substr(0, s), s == std::string::npos ? "" : trim(rest.substr(s))});
        current = &call.paramDocs.back().second;
      } else if (tag == "@return") {
        call.returnDoc = rest;
        current = &call.returnDoc;
      } else if (tag == "@simulator") {
        call.simulator = rest;
        current = &call.simulator;
      } else if (tag == "@see") {
        std::string see = rest;
        std::replace(see.begin(), see.end(), ',', ' ');
        std::istringstream words(see);
        for (std::string w; words >> w;) call.see.push_back(w);
        current = nullptr;
      } else {
        throw Failure(call.file, call.line, "unknown tag " + tag);
      }
    } else if (inTags) {
      if (!continuation || !current || line.empty())
        throw Failure(call.file, call.line, "text after the tags that continues none: " + line);
      *current += " " + line;
    } else if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.push_back("");
    } else {
      paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + line;
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  if (paragraphs.empty()) throw Failure(call.file, call.line, call.name + ": no summary line");
  call.summary = paragraphs.front();
  call.description.assign(paragraphs.begin() + 1, paragraphs.end());
}

void checkParams(const Call& call) {
  std::vector<std::string> named;
  for (const Param& p : call.params)
    if (!p.name.empty()) named.push_back(p.name);
  std::vector<std::string> documented;
  for (const auto& [name, text] : call.paramDocs) {
    if (text.empty()) throw Failure(call.file, call.line, call.name + ": @param " + name + " says nothing");
    documented.push_back(name);
  }
  if (named != documented) {
    auto join = [](const std::vector<std::string>& v) {
      std::string s;
      for (const auto& n : v) s += (s.empty() ? "" : ", ") + n;
      return s.empty() ? "(none)" : s;
    };
    throw Failure(call.file, call.line, call.name + ": its parameters are " + join(named) +
                                            " but its comment names " + join(documented));
  }
}

// The header's calls: each declaration inside extern "C" with the comment above it.
std::vector<Call> readHeader(const fs::path& path, std::string& family) {
  const std::vector<std::string> lines = readLines(path);
  std::vector<Call> calls;
  if (!lines.empty() && startsWith(lines[0], "// ")) family = trim(lines[0].substr(3));
  while (!family.empty() && family.back() == '.') family.pop_back();
  bool inCalls = false;
  std::vector<std::string> comment;
  size_t commentLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    if (startsWith(line, "extern \"C\" {")) {
      inCalls = true;
      continue;
    }
    if (!inCalls) continue;
    if (startsWith(line, "}")) {
      inCalls = false;
      continue;
    }
    if (startsWith(line, "///")) {
      if (comment.empty()) commentLine = i + 1;
      const std::string_view text = std::string_view(lines[i]).substr(lines[i].find("///") + 3);
      comment.push_back(std::string(startsWith(text, " ") ? text.substr(1) : text));
      continue;
    }
    // Plain comments and the preprocessor's lines between a comment and its declaration.
    if (line.empty() || startsWith(line, "//") || startsWith(line, "#")) {
      if (line.empty() && !comment.empty())
        throw Failure(path, i + 1, "a blank line between a reference comment and its call");
      continue;
    }
    std::string declaration = line;
    const size_t first = i + 1;
    while (declaration.find(';') == std::string::npos && i + 1 < lines.size()) declaration += " " + trim(lines[++i]);
    Call call;
    call.file = path;
    call.line = first;
    call.header = "phone/" + path.filename().string();
    call.family = family;
    parseDeclaration(declaration.substr(0, declaration.find(';')), call);
    if (comment.empty()) throw Failure(path, first, call.name + " has no reference comment (///)");
    call.line = commentLine;
    parseComment(comment, call);
    checkParams(call);
    comment.clear();
    // The other branch of an #if holds the same call.
    while (i + 1 < lines.size() && startsWith(trim(lines[i + 1]), "#")) {
      ++i;
      if (startsWith(trim(lines[i]), "#endif")) break;
      if (startsWith(trim(lines[i]), "#else")) {
        while (i + 1 < lines.size() && !startsWith(trim(lines[i + 1]), "#endif")) ++i;
      }
    }
    calls.push_back(std::move(call));
  }
  if (!comment.empty()) throw Failure(path, commentLine, "a reference comment with no call after it");
  return calls;
}

// ---- the pages ----

std::string pageHeader(const std::string& title, int section, const std::string& date) {
  return ".Dd " + date + "\n.Dt " + upper(title) + " " + std::to_string(section) + "\n.Os\n";
}

// A sentence's text as the one-line description: lower case first letter, no full stop.
std::string description(std::string summary) {
  while (!summary.empty() && (summary.back() == '.' || summary.back() == ' ')) summary.pop_back();
  if (summary.size() > 1 && std::isupper(uint8_t(summary[0])) && std::islower(uint8_t(summary[1])))
    summary[0] = char(std::tolower(uint8_t(summary[0])));
  return summary;
}

// A text of the comment's as a sentence: a capital first, a full stop last.
std::string sentence(std::string text) {
  if (!text.empty() && std::islower(uint8_t(text[0]))) text[0] = char(std::toupper(uint8_t(text[0])));
  if (!text.empty() && std::string_view(".?!").find(text.back()) == std::string_view::npos) text += '.';
  return text;
}

// A reference text: `code` and the rest as a text line.
std::string paragraph(const std::string& text, const Call& call) {
  return inlineText(text, call.file, call.line, false) + "\n";
}

std::string seeAlso(const std::vector<std::string>& names) {
  std::string out;
  std::vector<std::string> sorted = names;  // in mandoc's order
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  std::vector<std::string> refs;
  for (const std::string& n : sorted) refs.push_back(".Xr " + n + " 3");
  refs.push_back(".Xr phone-kit 7");
  for (size_t i = 0; i < refs.size(); ++i) out += refs[i] + (i + 1 < refs.size() ? " ,\n" : "\n");
  return out;
}

std::string callPage(const Call& call, const std::string& date) {
  std::string out = pageHeader(call.name, 3, date);
  out += ".Sh NAME\n.Nm " + call.name + "\n.Nd " + macroText(description(call.summary)) + "\n";
  std::string returns = call.returns;
  if (returns.ends_with("*") && !returns.ends_with(" *")) returns.insert(returns.find('*'), " ");
  out += ".Sh SYNOPSIS\n.In " + call.header + "\n.Ft \"" + returns + "\"\n.Fo " + call.name + "\n";
  for (const Param& p : call.params) {
    // "const char* path" as C manuals write it: "const char *path".
    std::string base = p.type, stars;
    while (!base.empty() && (base.back() == '*' || base.back() == ' ')) {
      if (base.back() == '*') stars += '*';
      base.pop_back();
    }
    const std::string shown = p.name.empty() ? "..." : base + " " + stars + p.name;
    out += ".Fa \"" + roffText(shown) + "\"\n";
  }
  out += ".Fc\n.Sh DESCRIPTION\n" + paragraph(call.summary, call);
  for (const std::string& p : call.description) out += ".Pp\n" + paragraph(p, call);
  if (!call.paramDocs.empty()) {
    out += ".Bl -tag -width Ds\n";
    for (const auto& [name, text] : call.paramDocs) out += ".It Fa " + name + "\n" + paragraph(text, call);
    out += ".El\n";
  }
  if (!call.returnDoc.empty()) out += ".Sh RETURN VALUES\n" + paragraph(sentence(call.returnDoc), call);
  if (!call.simulator.empty()) out += ".Sh IN THE SIMULATOR\n" + paragraph(call.simulator, call);
  out += ".Sh SEE ALSO\n" + seeAlso(call.see);
  return out;
}

// The guide, from its Markdown, with the calls by header after it.
std::string guidePage(const fs::path& guide, const std::vector<std::pair<std::string, std::vector<Call>>>& headers,
                      const std::string& date) {
  const std::vector<std::string> lines = readLines(guide);
  std::string out = pageHeader("phone-kit", 7, date);
  out += ".Sh NAME\n.Nm phone-kit\n.Nd write, run, debug, profile and test a program for the phone\n";
  out += ".Sh DESCRIPTION\n";  // the guide's words before its first heading
  enum class Block { None, Text, Bullets, Numbers, Code } block = Block::None;
  bool sectionStarted = false;  // a paragraph mark is not the first thing of a section
  // The text of a paragraph or list item, gathered whole: `code` may go on to the next line.
  std::string pending;
  size_t pendingLine = 0;
  auto flush = [&] {
    if (!pending.empty()) out += inlineText(pending, guide, pendingLine) + "\n";
    pending.clear();
  };
  auto gather = [&](const std::string& text, size_t line) {
    if (pending.empty()) pendingLine = line;
    pending += (pending.empty() ? "" : " ") + text;
  };
  auto close = [&] {
    flush();
    if (block == Block::Bullets || block == Block::Numbers) out += ".El\n";
    if (block == Block::Code) throw Failure(guide, lines.size(), "a code block without its end");
    block = Block::None;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    const std::string line = trim(raw);
    if (block == Block::Code) {
      if (startsWith(line, "```")) {
        out += ".Ed\n";
        block = Block::None;
      } else {
        out += raw.empty() ? "\\&\n" : roffText(raw) + "\n";
      }
      continue;
    }
    if (startsWith(line, "|")) throw Failure(guide, i + 1, "a table: the manual page cannot show it");
    if (startsWith(line, "<")) throw Failure(guide, i + 1, "HTML: the manual page cannot show it");
    if (startsWith(line, "# ")) continue;  // the title: the page's name says it
    if (startsWith(line, "## ") || startsWith(line, "### ")) {
      close();
      const bool sub = startsWith(line, "### ");
      const std::string title = trim(line.substr(sub ? 4 : 3));
      out += sub ? ".Ss " + macroText(title) + "\n" : ".Sh " + macroText(upper(title)) + "\n";
      sectionStarted = false;
      continue;
    }
    if (line.empty()) {
      flush();
      if (block == Block::Text) block = Block::None;
      continue;
    }
    if (startsWith(line, "```")) {
      close();
      out += ".Bd -literal -offset indent\n";
      block = Block::Code;
      sectionStarted = true;
      continue;
    }
    const bool bullet = startsWith(line, "- ");
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(uint8_t(line[digits]))) ++digits;
    const bool number = digits > 0 && line.compare(digits, 2, ". ") == 0;
    if (bullet || number) {
      const Block kind = bullet ? Block::Bullets : Block::Numbers;
      if (block != kind) {
        close();
        out += bullet ? ".Bl -bullet\n" : ".Bl -enum\n";
        block = kind;
      }
      flush();
      out += ".It\n";
      gather(trim(line.substr(bullet ? 2 : digits + 2)), i + 1);
      sectionStarted = true;
      continue;
    }
    if ((block == Block::Bullets || block == Block::Numbers) && startsWith(raw, "  ")) {
      gather(line, i + 1);  // an item's next line
      continue;
    }
    if (block != Block::Text) {
      close();
      if (sectionStarted) out += ".Pp\n";
      block = Block::Text;
    }
    gather(line, i + 1);
    sectionStarted = true;
  }
  close();
  out += ".Sh THE CALLS\nEach call has a page of its own in section 3.\n";
  for (const auto& [family, calls] : headers) {
    out += ".Ss " + macroText(family) + "\n.Bl -tag -width Ds\n";
    for (const Call& call : calls) out += ".It Xr " + call.name + " 3\n" + paragraph(call.summary, call);
    out += ".El\n";
  }
  out += ".Sh SEE ALSO\n.Xr phone 1\n";
  return out;
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: phone_reference OUT DATE GUIDE.md HEADER...\n";
    return 2;
  }
  try {
    const fs::path out = argv[1];
    const std::string date = argv[2];
    std::vector<std::pair<std::string, std::vector<Call>>> headers;
    std::map<std::string, const Call*> byName;
    for (int i = 4; i < argc; ++i) {
      std::string family;
      std::vector<Call> calls = readHeader(argv[i], family);
      if (!calls.empty()) headers.push_back({family, std::move(calls)});
    }
    for (const auto& [family, calls] : headers)
      for (const Call& call : calls)
        if (!byName.emplace(call.name, &call).second)
          throw Failure(call.file, call.line, call.name + " is declared twice");
    for (const auto& [name, call] : byName)
      for (const std::string& see : call->see)
        if (!byName.count(see))
          throw Failure(call->file, call->line, name + ": @see " + see + " names no call");
    fs::create_directories(out / "man3");
    fs::create_directories(out / "man7");
    for (const auto& [name, call] : byName) write(out / "man3" / (name + ".3"), callPage(*call, date));
    write(out / "man7" / "phone-kit.7", guidePage(argv[3], headers, date));
  } catch (const std::exception& e) {
    std::cerr << "phone_reference: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
