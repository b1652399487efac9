#include "manual.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace phone::sim {

namespace {

// ---- the help's footer, read back as sections of lists and prose ----

// One entry of a help list: "  NAME  WHAT" (WHAT may go on over lines indented under it), or
// a line with no WHAT (an example command).
struct Entry {
  std::string name, what;
};

struct Section {
  std::string heading, note;  // "Script commands (NOTE):"; no heading: the notes at the end
  std::vector<Entry> entries;
  std::vector<std::string> prose;  // lines after the list
};

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The footer is blocks parted by empty lines; a block opens with "Heading:" or is prose only.
std::vector<Section> footerSections(const std::string& footer) {
  std::vector<Section> sections;
  std::istringstream in(footer);
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      open = false;
      continue;
    }
    if (!open) {
      sections.emplace_back();
      open = true;
      if (line.back() == ':' && line[0] != ' ') {
        std::string heading = line.substr(0, line.size() - 1);
        if (const size_t paren = heading.find(" ("); paren != std::string::npos &&
                                                    heading.back() == ')') {
          sections.back().note = heading.substr(paren + 2, heading.size() - paren - 3);
          heading.resize(paren);
        }
        sections.back().heading = heading;
        continue;
      }
    }
    Section& section = sections.back();
    if (line.starts_with("   ") && !section.entries.empty() && section.prose.empty()) {
      section.entries.back().what += "\n" + trimmed(line);  // WHAT going on
    } else if (line.starts_with("  ") && line[2] != ' ' && section.prose.empty()) {
      const size_t gap = line.find("  ", 2);
      if (gap == std::string::npos)
        section.entries.push_back({trimmed(line), ""});
      else
        section.entries.push_back({trimmed(line.substr(0, gap)), trimmed(line.substr(gap))});
    } else {
      section.prose.push_back(line);
    }
  }
  return sections;
}

// ---- roff ----

// Text as roff sees it: backslashes and hyphens written out, no line taken for a request.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool hidden(const CLI::Option* option) { return option->get_group().empty(); }
bool takesValue(const CLI::Option* option) { return option->get_expected_min() > 0; }

// The value an option takes as --help shows it ("FILE.png", "LANG:{en,ru}"), or "".
std::string valueText(const CLI::Option* option) {
  if (!takesValue(option)) return "";
  return trimmed(CLI::Formatter().make_option_opts(option));
}

std::string optionNames(const CLI::Option* option) {
  std::string out;
  for (const std::string& s : option->get_snames()) out += (out.empty() ? "" : ", ") + ("\\fB\\-" + roff(s) + "\\fR");
  for (const std::string& l : option->get_lnames())
    out += (out.empty() ? "" : ", ") + ("\\fB\\-\\-" + roff(l) + "\\fR");
  return out;
}

// A section of the page (`level` "SH"), or of a subcommand's part of it ("SS").
void writeSection(std::ostream& out, const Section& section, const char* level = "SH") {
  out << "." << level << " "
      << (section.heading.empty() ? "NOTES" : "\"" + upper(section.heading) + "\"") << "\n";
  // A heading starts a paragraph itself: .PP only between paragraphs.
  bool fresh = true;
  const auto paragraph = [&] {
    if (!fresh) out << ".PP\n";
    fresh = false;
  };
  if (!section.note.empty()) {
    std::string note = section.note;
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    paragraph();
    out << roff(note) << ".\n";
  }
  bool example = false;  // within a block of lines shown as they are
  for (const Entry& entry : section.entries) {
    if (entry.what.empty()) {
      if (!example) {
        paragraph();
        out << ".RS 4\n.nf\n";
      }
      example = true;
      out << roff(entry.name) << "\n";
      continue;
    }
    if (example) out << ".fi\n.RE\n";
    example = false;
    fresh = false;
    out << ".TP\n\\fB" << roff(entry.name) << "\\fR\n" << roff(entry.what) << "\n";
  }
  if (example) out << ".fi\n.RE\n";
  if (!section.prose.empty()) {
    paragraph();
    for (const std::string& line : section.prose) out << roff(line) << "\n";
  }
}

// ---- bash ----

std::string words(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& word : list) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The choices of "LANG:{en,ru}".
std::vector<std::string> choices(const std::string& value) {
  const size_t open = value.find('{'), close = value.rfind('}');
  std::vector<std::string> out;
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  std::istringstream in(value.substr(open + 1, close - open - 1));
  for (std::string choice; std::getline(in, choice, ',');) out.push_back(choice);
  return out;
}

// The completion of an option's value, as a bash case branch body (nothing offered when the
// value is typed, not chosen).
std::string valueCompletion(const CLI::Option* option) {
  const std::string value = valueText(option);
  const std::string type = option->get_type_name();
  if (const auto list = choices(value); !list.empty())
    return "COMPREPLY=($(compgen -W \"" + words(list) + "\" -- \"$cur\"))";
  if (type.find("WORD") != std::string::npos) return "_phone_script_words";
  if (type.find("DIR") != std::string::npos) return "_phone_files -d";
  if (type.starts_with("FILE")) {
    const size_t dot = type.find('.');
    return "_phone_files" + (dot == std::string::npos ? "" : " " + type.substr(dot + 1));
  }
  return "COMPREPLY=()";
}

// The value as the manual page shows it: CLI11's note of its type and range ("N:INT in
// [1 - 64]") is for --help; the page says the range in words where it matters.
std::string manValue(const CLI::Option* option) {
  std::string value = valueText(option);
  if (const size_t colon = value.find(':');
      colon != std::string::npos && value.find('{', colon) == std::string::npos)
    value.resize(colon);
  return value;
}

// Each option of `app` as a tagged paragraph: the positional ones first.
void writeOptions(std::ostream& out, const CLI::App& app) {
  std::vector<const CLI::Option*> options = app.get_options();
  std::stable_partition(options.begin(), options.end(),
                        [](const CLI::Option* option) { return option->get_positional(); });
  for (const CLI::Option* option : options) {
    if (hidden(option)) continue;
    out << ".TP\n";
    if (option->get_positional()) {
      out << "\\fI" << roff(option->get_name()) << "\\fR\n";
    } else {
      out << optionNames(option);
      if (const std::string value = manValue(option); !value.empty())
        out << " \\fI" << roff(value) << "\\fR";
      out << "\n";
    }
    out << roff(option->get_description()) << "\n";
  }
}

// The options of `app` for a completion function: every name, those that take a value, and a
// case branch a value option that completes its value.
struct CompletedOptions {
  std::vector<std::string> names, valued;
  std::string valueCases;
};
CompletedOptions completedOptions(const CLI::App& app) {
  CompletedOptions c;
  for (const CLI::Option* option : app.get_options()) {
    if (hidden(option) || option->get_positional()) continue;
    std::vector<std::string> own;
    for (const std::string& s : option->get_snames()) own.push_back("-" + s);
    for (const std::string& l : option->get_lnames()) own.push_back("--" + l);
    c.names.insert(c.names.end(), own.begin(), own.end());
    if (!takesValue(option)) continue;
    c.valued.insert(c.valued.end(), own.begin(), own.end());
    std::string pattern;
    for (const std::string& n : own) pattern += (pattern.empty() ? "" : "|") + n;
    c.valueCases += "    " + pattern + ") " + valueCompletion(option) + "; return ;;\n";
  }
  return c;
}

}  // namespace

// The page's last sections: where the command looks, what it reads, where to read on.
constexpr std::string_view kClosingSections = R"(.SH ENVIRONMENT
.TP
.B PHONE_PATH
Folders, separated by colons, where a program named by APP (or by APP in a test script) is
looked for as NAME.so (NAME.elf for phone images) before build/ and NAME/build/ of the current
folder and the command's own programs.
.TP
.B XDG_DATA_HOME
The list file's folder when \-\-dir is not given is $XDG_DATA_HOME/phone\-sim
(~/.local/share/phone\-sim without it).
.TP
.B XDG_CONFIG_HOME
The window keeps its place, zoom and legend in $XDG_CONFIG_HOME/phone\-sim/window
(~/.config/phone\-sim/window without it).
.TP
.BR DISPLAY ", " WAYLAND_DISPLAY ", " SDL_VIDEODRIVER
The window opens only with a display, or with a hidden SDL driver named
(SDL_VIDEODRIVER=offscreen).
.SH FILES
Under the prefix the command is installed in (/usr for the Debian packages):
.TP
.I lib/phone/images/
The command's own programs: kav.so, pemblo.so and their phone images kav.elf, pemblo.elf.
.TP
.IR lib/phone/libphone_platform.so ", " lib/phone/phone_window.so
The platform that programs run on, and the window.
.TP
.I share/phone/kit/
The kit for new programs (package phone\-sim\-dev): the template of
.BR "phone new" ,
the sources of the toolkit, the fonts and the helper routines, the link script and the image
check; its headers are in
.IR include/phone\-kit/ ,
its CMake package (find_package(Phone), phone_add_program) in
.IR lib/cmake/Phone/ .
.SH "SEE ALSO"
.BR phone\-kit (7)
(the kit's guide, with a page per platform call),
.BR cmake (1),
.BR ctest (1),
.BR gdb (1),
.BR callgrind_annotate (1)
)";

// The page with its text lines filled to at most 80 bytes (what mandoc's lint asks), broken at
// spaces; lines shown as they are (.nf to .fi) and macro lines stay whole.
std::string filled(const std::string& page) {
  std::istringstream in(page);
  std::string out;
  bool asIs = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".nf")) asIs = true;
    if (line.starts_with(".fi")) asIs = false;
    while (!asIs && line.size() > 80 && !line.starts_with(".")) {
      size_t cut = line.rfind(' ', 80);
      while (cut != std::string::npos && cut > 0 && line[cut - 1] == '\\') cut = line.rfind(' ', cut - 1);
      if (cut == std::string::npos || cut == 0) break;
      out += line.substr(0, cut) + "\n";
      line.erase(0, cut + 1);
      // A line that begins with a control character would be a request.
      if (line.starts_with(".") || line.starts_with("'")) line.insert(0, "\\&");
    }
    out += line + "\n";
  }
  return out;
}

std::string manPage(const CLI::App& app, std::string_view version, const CLI::App* tests) {
  std::ostringstream out;
  const std::string name = app.get_name();
  std::string summary = app.get_description(), description;
  if (summary.starts_with(name + ": ")) summary.erase(0, name.size() + 2);
  if (const size_t stop = summary.find(". "); stop != std::string::npos) {
    description = summary.substr(stop + 2);
    summary.resize(stop);
  }
  out << ".TH " << upper(name) << " 1 " << PHONE_DATE << " \"" << roff(version) << "\" \"User Commands\"\n"
      << ".SH NAME\n" << roff(name) << " \\- " << roff(summary) << "\n"
      << ".SH SYNOPSIS\n\\fB" << roff(name) << "\\fR [\\fIOPTIONS\\fR]";
  for (const CLI::Option* option : app.get_options())
    if (option->get_positional() && !hidden(option)) out << " \\fI" << roff(option->get_name()) << "\\fR";
  if (tests) out << "\n.br\n\\fB" << roff(tests->get_name()) << "\\fR [\\fIOPTIONS\\fR] \\fISCRIPT\\fR...";
  out << "\n.br\n\\fB" << roff(name) << " new\\fR \\fINAME\\fR";
  out << "\n.SH DESCRIPTION\n" << roff(description) << "\n.SH OPTIONS\n";
  writeOptions(out, app);
  for (const Section& section : footerSections(app.get_footer())) writeSection(out, section);
  if (tests) {
    // The subcommand's own part: what it does, its options and its notes.
    std::string about = tests->get_description();
    if (about.starts_with(tests->get_name() + ": ")) about.erase(0, tests->get_name().size() + 2);
    out << ".SH \"" << upper(tests->get_name()) << "\"\n" << roff(about) << "\n.SS OPTIONS\n";
    writeOptions(out, *tests);
    for (const Section& section : footerSections(tests->get_footer())) writeSection(out, section, "SS");
  }
  out << kClosingSections;
  return filled(out.str());
}

std::string bashCompletion(const CLI::App& app, const std::vector<std::string>& programs,
                           const std::vector<std::string>& scriptWords, const CLI::App* tests) {
  const auto [names, valued, valueCases] = completedOptions(app);
  std::string valuedPattern;
  for (const std::string& n : valued) valuedPattern += (valuedPattern.empty() ? "" : "|") + n;
  std::vector<std::string> firstWords = programs;
  std::string testsFunction, testsCall;
  if (tests) {
    // `phone test`: its options, and scripts (*.txt) or folders of them.
    const CompletedOptions t = completedOptions(*tests);
    firstWords.push_back("test");
    firstWords.push_back("new");
    testsCall = "  if [[ ${COMP_WORDS[1]} == test && $COMP_CWORD -gt 1 ]]; then _phone_test; return; fi\n";
    testsFunction = "\n_phone_test() {\n  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                    "  case $prev in\n" + t.valueCases + "  esac\n"
                    "  if [[ $cur == -* ]]; then\n    COMPREPLY=($(compgen -W \"" + words(t.names) +
                    "\" -- \"$cur\"))\n    return\n  fi\n  _phone_files txt\n}\n";
  }

  std::ostringstream out;
  out << "# bash completion for " << app.get_name()
      << " (made by `" << app.get_name() << " --bash-completion` from its options and script words)\n"
      << R"(
# Files (with the extension $1, if given) and folders; -d: folders only.
_phone_files() {
  compopt -o filenames 2>/dev/null
  if [[ $1 == -d ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  elif [[ -n $1 ]]; then
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.$1" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

# Programs by name beyond the command's own: those in the folders of PHONE_PATH, in build/ and
# in NAME/build/ of the current folder, as the command looks for them.
_phone_programs() {
  local dir file name IFS=:
  for dir in $PHONE_PATH build; do
    for file in "$dir"/*.so; do
      [[ -f $file ]] || continue
      file=${file##*/}
      echo "${file%.so}"
    done
  done
  IFS=$' \t\n'
  for file in */build/*.so; do
    name=${file%%/*}
    [[ -f $file && $file == "$name/build/$name.so" ]] && echo "$name"
  done
}

# The last word of a script being written ("UP SEL" gives "UP SELECT"), in any case.
_phone_script_words() {
  local words=")" << words(scriptWords) << R"(" quote= before= last=$cur word
  if [[ $last == [\"\']* ]]; then quote=${last:0:1}; last=${last:1}; fi
  if [[ $last == *" "* ]]; then before="${last% *} "; last=${last##* }; fi
  COMPREPLY=()
  for word in $words; do
    [[ $word == "${last^^}"* ]] && COMPREPLY+=("$quote$before$word")
  done
}

)" << testsFunction << R"(
_phone() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i
)" << testsCall << R"(  case $prev in
)" << valueCases << R"(  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W ")" << words(names) << R"(" -- "$cur"))
    return
  fi
  # APP comes once: the first word that is neither an option nor an option's value.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      )" << valuedPattern << R"() ((i++)) ;;
      -*) ;;
      *) return ;;
    esac
  done
  compopt -o filenames 2>/dev/null
  # The first word: a program by name, test or new, or an image (a folder on the way to one).
  COMPREPLY=($(compgen -W ")" << words(firstWords) << R"( $(_phone_programs) " -- "$cur") $(compgen -d -- "$cur")
             $(compgen -f -X '!*.so' -- "$cur") $(compgen -f -X '!*.elf' -- "$cur"))
}
complete -F _phone )" << app.get_name() << "\n";
  return out.str();
}

}  // namespace phone::sim
