#include "test_runner.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "checks.h"
#include "command_files.h"
#include "harness.h"
#include "options.h"
#include "run.h"
#include "user_files.h"

extern char** environ;

namespace phone::sim {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One script on one kind of image.
struct Job {
  std::string script;  // as given
  std::string kind;    // "host" or "phone"
  fs::path image;
  std::string problem;  // why it cannot run: not ok without a run

  // The run.
  int status = -1;  // the exit status; -1: it did not exit (a signal)
  int signal = 0;
  double seconds = 0;
  std::string err;           // its standard error
  std::string firstFailure;  // "" when it passed
  std::vector<std::string> wrote;  // what --update wrote, a line each
  fs::path folder;           // its program folder and current folder
  Clock::time_point started;
  bool timedOut = false;

  bool passed() const { return problem.empty() && status == kExitOk; }
  bool failedCheck() const { return problem.empty() && status == kExitChecks; }
};

// A run's standard error, its first megabyte: what a result line and the JUnit file need (a
// program printing all along its time limit says no more there).
std::string slurp(const fs::path& path) {
  constexpr size_t kMostBytes = 1 << 20;
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kMostBytes, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// The code point of the UTF-8 sequence at `at` in `c`, and its length; 0 when the bytes there
// are not UTF-8 (cut short, overlong, a surrogate, past U+10FFFF).
size_t utf8At(std::string_view text, size_t at, char32_t& c) {
  const auto b = static_cast<unsigned char>(text[at]);
  const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = length == 1 ? b : b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = c << 6 | (next & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The scripts of the arguments (a folder: its *.txt files), sorted and each once.
std::vector<std::string> scriptsOf(const std::vector<std::string>& arguments) {
  std::vector<std::string> scripts;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (!fs::is_directory(argument, error)) {
      scripts.push_back(argument);
      continue;
    }
    for (fs::directory_iterator it(argument, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file(error) && hasExtension(it->path(), ".txt"))
        scripts.push_back(it->path().string());
  }
  std::sort(scripts.begin(), scripts.end());
  scripts.erase(std::unique(scripts.begin(), scripts.end()), scripts.end());
  return scripts;
}

// The image of a script's APP for a kind: a program the command finds by name is its image
// among the command's files; any other APP is an image's path from the script's folder, of
// which the kind takes the file with its own extension beside it.
std::string imageFor(const std::string& script, const std::string& app, const std::string& kind,
                     fs::path& image) {
  const char* extension = kind == "phone" ? ".elf" : ".so";
  if (knownProgram(app)) {
    image = programImage(app).replace_extension(extension);
  } else {
    const fs::path given(app);
    if (!hasExtension(given, ".so") && !hasExtension(given, ".elf"))
      return "APP names a program or an image (.so or .elf), not \"" + app +
             "\" (no program of that name on PHONE_PATH, in build/ or NAME/build/)";
    image = fs::absolute(fs::path(script).parent_path() / given).replace_extension(extension);
  }
  std::error_code error;
  if (!fs::is_regular_file(image, error))
    return "no " + kind + " image " + image.string() +
           (kind == "phone" && knownProgram(app) ? " (this build made no phone images)" : "");
  return "";
}

// Why a script's pictures would be written outside its folders, or "": SHOT writes into the
// run's folder, never an absolute path or a `..`; with --update, EXPECT SCREEN writes its
// picture, which must then lie in the script's folder (no absolute path, no `..`, no link out
// of it). Without --update a picture is only read, from wherever the script names it (the
// project's scripts share the golden screens of a folder beside theirs).
std::string picturesOutside(const std::vector<Command>& commands, const std::string& script, bool update) {
  const fs::path folder = fs::absolute(script).parent_path();
  for (const Command& command : commands) {
    const bool shot = command.kind == Command::Kind::Shot;
    if (!shot && !(update && command.kind == Command::Kind::ExpectScreen)) continue;
    const fs::path given(command.text);
    const bool up = std::any_of(given.begin(), given.end(), [](const fs::path& part) { return part == ".."; });
    const std::string where = "line " + std::to_string(command.line) + ": " +
                              (shot ? "SHOT " : "EXPECT SCREEN ") + command.text + ": ";
    if (shot && (given.is_absolute() || up))
      return where + "a test script's SHOT writes into its run's folder (no absolute path, no ..)";
    if (!shot && (given.is_absolute() || up || !liesWithin(followLinks(folder / given), folder)))
      return where + "--update writes a test script's pictures only in its folder (no absolute "
                     "path, no .., no link out of it)";
  }
  return "";
}

// The jobs of the scripts on the kinds, the scripts read first: one that cannot be read or
// names no program is not ok on every kind. A script is read only when it is a regular file no
// larger than a script may be (a FIFO given by mistake does not hold the run).
std::vector<Job> jobsOf(const std::vector<std::string>& scripts, const std::vector<std::string>& kinds,
                        bool update) {
  std::vector<Job> jobs;
  for (const std::string& script : scripts) {
    std::string app, problem;
    try {
      const std::vector<Command> commands = parseScript(readInputFile(script, kMaxScriptBytes, "script"), script);
      app = scriptApp(commands);
      if (app.empty()) problem = script + ": no APP line: a test script names its program first (APP kav)";
      else problem = picturesOutside(commands, script, update);
    } catch (const std::exception& e) {
      problem = e.what();
    }
    for (const std::string& kind : kinds) {
      Job job;
      job.script = script;
      job.kind = kind;
      job.problem = problem;
      if (job.problem.empty()) job.problem = imageFor(script, app, kind, job.image);
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

// Starts the command on a job, headless, in the job's own folder: it is the program's folder
// and the current folder (where SHOT and a mismatch's pictures go). Standard output and error
// go to files beside it.
pid_t start(Job& job, const fs::path& self, const fs::path& work, size_t index, bool update,
            const sigset_t& childMask) {
  job.folder = work / (std::to_string(index + 1) + "-" + fs::path(job.script).stem().string() + "-" + job.kind);
  fs::create_directories(job.folder);
  std::vector<std::string> args{self.string(), job.image.string(), "--headless", "--dir",
                                job.folder.string(), "--script", fs::absolute(job.script).string()};
  if (update) args.push_back("--update");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = (work / (std::to_string(index + 1) + ".out")).string();
  const std::string err = (work / (std::to_string(index + 1) + ".err")).string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, job.folder.c_str());
  // The run takes signals as the runner did before it waited for them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &childMask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, self.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    job.problem = "cannot start " + self.string() + ": " + std::strerror(error);
    return 0;
  }
  job.started = Clock::now();
  return pid;
}

// What a finished run said: its standard error with the script named as given, and its first
// failure (the first line of the command's own, or how it ended).
void finish(Job& job, int waitStatus, const fs::path& work, size_t index, int limitSeconds) {
  job.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
  if (WIFEXITED(waitStatus)) job.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) job.signal = WTERMSIG(waitStatus);
  job.err = slurp(work / (std::to_string(index + 1) + ".err"));
  // The script and the pictures beside it named as the user named them.
  const fs::path given(job.script);
  replaceAll(job.err, fs::absolute(given).string(), job.script);
  replaceAll(job.err, fs::absolute(given).parent_path().string() + "/",
             given.has_parent_path() ? given.parent_path().string() + "/" : "");
  // What --update wrote, said by the run on a line each.
  std::istringstream said(job.err);
  for (std::string line; std::getline(said, line);)
    if (line.starts_with("phone: ") && line.ends_with(" (--update)")) {
      line.erase(0, 7);
      if (line.starts_with(job.script + ", ")) line.erase(0, job.script.size() + 2);
      job.wrote.push_back(line);
    }
  if (job.timedOut) {
    job.status = -1;
    job.firstFailure = "timed out after " + std::to_string(limitSeconds) + " s (--timeout)";
    return;
  }
  if (job.status == kExitOk) return;
  // Failed checks: the first mismatch; anything else: the error that stopped the run, its
  // last line (notes come before).
  std::istringstream lines(job.err);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("phone: ")) continue;
    const bool mismatch = line.find(": EXPECT ") != std::string::npos || line.ends_with(kScriptStops);
    if (job.status == kExitChecks && !mismatch) continue;
    job.firstFailure = line.substr(7);
    if (job.status == kExitChecks) break;
  }
  // The result line names the script already.
  if (job.firstFailure.starts_with(job.script + ", ")) job.firstFailure.erase(0, job.script.size() + 2);
  if (job.firstFailure.empty())
    job.firstFailure = job.signal ? std::string("killed by signal ") + std::to_string(job.signal) +
                                        " (" + strsignal(job.signal) + ")"
                                  : "exit status " + std::to_string(job.status);
}

// The signals that stop `phone test` early: its runs end and its scratch folder goes.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs the jobs that can run, `most` at once, each for at most `limitSeconds`; `done(i)` is
// told each as it finishes. Returns 0, or the signal that stopped the runs (each run ended).
// The runner waits for its runs and those signals at once (they are blocked and taken by
// sigtimedwait), so that it sleeps until something happens and no signal is missed.
int runAll(std::vector<Job>& jobs, const fs::path& work, int most, bool update, int limitSeconds,
           const std::function<void(size_t)>& done) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  sigset_t waited, before;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  for (int signal : kStopSignals) sigaddset(&waited, signal);
  ::pthread_sigmask(SIG_BLOCK, &waited, &before);
  const auto limit = std::chrono::seconds(limitSeconds);
  std::map<pid_t, size_t> running;
  size_t next = 0;
  int stopped = 0;
  while (!stopped) {
    while (int(running.size()) < most && next < jobs.size()) {
      const size_t i = next++;
      if (!jobs[i].problem.empty()) {
        done(i);
        continue;
      }
      if (const pid_t pid = start(jobs[i], self, work, i, update, before))
        running[pid] = i;
      else
        done(i);
    }
    if (running.empty()) break;
    bool reaped = false;
    for (int status = 0;;) {
      const pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid <= 0) break;
      const auto it = running.find(pid);
      if (it == running.end()) continue;
      finish(jobs[it->second], status, work, it->second, limitSeconds);
      done(it->second);
      running.erase(it);
      reaped = true;
    }
    if (reaped) continue;
    // A run past its time is ended; the wait lasts until the next run's time is up.
    auto wait = limit;
    const auto now = Clock::now();
    for (const auto& [pid, i] : running) {
      const auto left = jobs[i].started + limit - now;
      if (left <= Clock::duration::zero() && !jobs[i].timedOut) {
        jobs[i].timedOut = true;
        ::kill(pid, SIGKILL);
      }
      wait = std::min(wait, std::chrono::ceil<std::chrono::seconds>(std::max(left, Clock::duration::zero())));
    }
    const auto waitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::max<Clock::duration>(wait, std::chrono::milliseconds(10)));
    const timespec timeout{time_t(waitNs.count() / 1000000000), long(waitNs.count() % 1000000000)};
    siginfo_t info{};
    const int signal = ::sigtimedwait(&waited, &info, &timeout);
    if (signal > 0 && signal != SIGCHLD) stopped = signal;
  }
  if (stopped) {
    for (const auto& [pid, i] : running) ::kill(pid, SIGKILL);
    for (const auto& [pid, i] : running) ::waitpid(pid, nullptr, 0);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return stopped;
}

// `text` with each byte that is not UTF-8, and each character `allowed` refuses, as \xNN;
// every other character appended by `put(out, character, its bytes)`.
template <class Allowed, class Put>
std::string escaped(std::string_view text, Allowed allowed, Put put) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = utf8At(text, i, c);
    if (length == 0 || !allowed(c)) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += byte;
      ++i;
      continue;
    }
    put(out, c, text.substr(i, length));
    i += length;
  }
  return out;
}

// Bytes as a terminal shows them safely on one line: control characters (C0, DEL, C1) as
// \xNN, so that a name cannot split a result line or move the cursor.
std::string shown(std::string_view text) {
  return escaped(
      text, [](char32_t c) { return c >= 0x20 && !(c >= 0x7F && c < 0xA0); },
      [](std::string& out, char32_t, std::string_view bytes) { out += bytes; });
}

// The job's line, and under it what --update wrote.
std::string resultLine(const Job& job) {
  std::string kind = job.kind;
  kind.resize(6, ' ');
  std::string line = (job.passed() ? "ok      " : "not ok  ") + kind + shown(job.script);
  if (!job.passed()) line += ": " + shown(job.problem.empty() ? job.firstFailure : job.problem);
  for (const std::string& wrote : job.wrote) line += "\n              " + shown(wrote);
  return line;
}

// ---- JUnit XML ----

// `text` as XML character data or an attribute's value: markup escaped; bytes that are not
// UTF-8 (a program's Windows-1251 lines) and characters XML 1.0 does not allow (control
// characters, U+FFFE, U+FFFF) written as \\xNN; line ends and tabs as references, which an
// attribute keeps.
std::string xml(std::string_view text) {
  auto allowed = [](char32_t c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0x7F && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
  };
  return escaped(text, allowed, [](std::string& out, char32_t c, std::string_view bytes) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out += bytes;
    }
  });
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

// One test suite a kind, one test case a script: a failed check is a failure, anything else
// that kept a script from passing an error.
std::string junit(const std::vector<Job>& jobs, const std::vector<std::string>& kinds) {
  auto count = [&](const std::string& kind, auto predicate) {
    return std::to_string(std::count_if(jobs.begin(), jobs.end(), [&](const Job& job) {
      return (kind.empty() || job.kind == kind) && predicate(job);
    }));
  };
  auto all = [](const Job&) { return true; };
  auto failures = [](const Job& job) { return job.failedCheck(); };
  auto errors = [](const Job& job) { return !job.passed() && !job.failedCheck(); };
  auto time = [&](const std::string& kind) {
    double total = 0;
    for (const Job& job : jobs)
      if (kind.empty() || job.kind == kind) total += job.seconds;
    return seconds(total);
  };
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"phone test\" tests=\"" +
                    count("", all) + "\" failures=\"" + count("", failures) + "\" errors=\"" +
                    count("", errors) + "\" time=\"" + time("") + "\">\n";
  for (const std::string& kind : kinds) {
    out += "  <testsuite name=\"" + kind + "\" tests=\"" + count(kind, all) + "\" failures=\"" +
           count(kind, failures) + "\" errors=\"" + count(kind, errors) + "\" time=\"" +
           time(kind) + "\">\n";
    for (const Job& job : jobs) {
      if (job.kind != kind) continue;
      out += "    <testcase classname=\"" + kind + "\" name=\"" + xml(job.script) + "\" time=\"" +
             seconds(job.seconds) + "\"";
      if (job.passed()) {
        out += "/>\n";
        continue;
      }
      const char* element = job.failedCheck() ? "failure" : "error";
      const std::string message = job.problem.empty() ? job.firstFailure : job.problem;
      out += ">\n      <" + std::string(element) + " message=\"" + xml(message) + "\">" +
             xml(job.problem.empty() ? job.err : job.problem) + "</" + element + ">\n";
      if (!job.folder.empty())
        out += "      <system-out>" + xml("files of the run: " + job.folder.string()) + "</system-out>\n";
      out += "    </testcase>\n";
    }
    out += "  </testsuite>\n";
  }
  return out + "</testsuites>\n";
}

}  // namespace

void defineTestOptions(CLI::App& app, TestLine& line) {
  app.name("phone test");
  app.description("phone test: runs phone scripts as tests, each in a fresh folder, and says "
                  "which passed.");
  app.footer(R"(
A test script (its first lines name its program and set up its files):
  APP pemblo
  FILE BlackList.txt "Mum\r\nDad"
  MENU DOWN DOWN SELECT TYPE "+380501112233" OK
  EXPECT FILE BlackList.txt "Mum\r\nDad\r\n+380501112233"
  EXPECT SCREEN added.png

The picture of EXPECT SCREEN is taken from the script's folder. What a script writes stays in
its folders: SHOT names a file of the run's folder (no absolute path, no ..), and with
--update an EXPECT SCREEN picture must lie in the script's folder (no absolute path, no .., no
link out of it); a script that would write elsewhere is refused before it runs.
A run longer than --timeout is ended and fails ("timed out after 60 s"); Ctrl-C or SIGTERM
ends the runs and removes their folder. Each script runs on each kind
of image asked for, in a fresh folder that is its program's folder and its current folder
(where SHOT and a mismatch's .actual.png and .diff.png go); the folder of a run that failed is
kept, and the summary names where. Output: one line per script and kind, "ok" or "not ok" with
the first failure, then a summary; the lines are the same however many run at once.

Exit statuses:
  0  every script passed on every kind
  1  a script could not run to its end (an error, a crash, a missing image), or the JUnit
     file cannot be written
  2  a usage error: a wrong option, no scripts
  3  every script ran, and a check failed

Examples:
  phone test tests/scripts
  phone test --image both --junit results.xml -j 4 tests/scripts
  phone test --shard 2/3 tests/scripts
)");
  app.add_option("SCRIPT", line.scripts,
                 "Test scripts, or folders of them (their *.txt files); each names its program "
                 "(APP) and may set up its files (FILE) at its top")
      ->required()
      ->type_name("");
  app.add_option("--image", line.image,
                 "The kinds of image each script runs on: host (.so), phone (.elf, on the "
                 "emulated CPU) or both (default host)")
      ->check(CLI::IsMember({"host", "phone", "both"}))
      ->type_name("KIND");
  app.add_option("--junit", line.junit, "Also write the results as JUnit XML, for a CI system")
      ->type_name("FILE.xml");
  app.add_option("-j,--jobs", line.jobs,
                 "Run N scripts at once, each in a process of its own (default: the cores)")
      ->check(CLI::Range(1, 1024))
      ->type_name("N");
  app.add_option("--shard", line.shard,
                 "Run only the I-th of N stable slices of the scripts (1/3, 2/3, 3/3), so that "
                 "machines share a suite")
      ->type_name("I/N");
  app.add_option("--timeout", line.timeoutSeconds,
                 "End a script's run after S seconds of wall-clock time, as a failure that says "
                 "so (default 60; a script of the suite takes well under one)")
      ->check(CLI::Range(1, 86400))
      ->type_name("S");
  app.add_flag("--update", line.update,
               "EXPECT SCREEN: write a missing or differing picture from the screen instead of "
               "failing (look at it before you keep it)");
}

std::pair<int, int> parseShard(const std::string& text) {
  // Digits only, each number within an int: 4294967297/4294967298 is no slice of 1/2.
  int i = 0, n = 0;
  const char* end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, i);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != '/') return {0, 0};
  const auto second = std::from_chars(first.ptr + 1, end, n);
  if (second.ec != std::errc() || second.ptr != end || first.ptr == text.data() || second.ptr == first.ptr + 1 ||
      n < 1 || i < 1 || i > n)
    return {0, 0};
  return {i, n};
}

int runTests(int argc, char** argv) {
  CLI::App app;
  TestLine line;
  defineTestOptions(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    report(std::string(e.what()) + " (phone test --help lists the options)");
    return kExitUsage;
  }
  const std::pair<int, int> shard = line.shard.empty() ? std::pair(0, 0) : parseShard(line.shard);
  if (!line.shard.empty() && shard.second == 0) {
    report("--shard: \"" + line.shard + "\" is not I/N with 1 <= I <= N (2/3: the second of three)");
    return kExitUsage;
  }
  const std::vector<std::string> all = scriptsOf(line.scripts);
  if (all.empty()) {
    report("no scripts: the folders given hold no *.txt file");
    return kExitUsage;
  }
  std::vector<std::string> scripts;
  for (size_t i = 0; i < all.size(); ++i)
    if (inShard(i, shard)) scripts.push_back(all[i]);
  if (!line.junit.empty()) {
    std::error_code error;
    const fs::path folder = fs::absolute(line.junit).parent_path();
    if (!fs::is_directory(folder, error)) {
      report("cannot write " + line.junit + ": no folder " + folder.string());
      return kExitFailure;
    }
  }
  const std::vector<std::string> kinds =
      line.image == "both" ? std::vector<std::string>{"host", "phone"} : std::vector{line.image};
  std::vector<Job> jobs = jobsOf(scripts, kinds, line.update);

  std::optional<ScratchDir> work;
  try {
    work.emplace("phone-test");
  } catch (const std::exception& e) {
    report(e.what());
    return kExitFailure;
  }
  const int most = line.jobs > 0 ? line.jobs : std::max(1, int(std::thread::hardware_concurrency()));
  // Lines in the order of the jobs, whatever order they finish in.
  std::vector<bool> finished(jobs.size());
  size_t printed = 0;
  const int stopped = runAll(jobs, work->path(), most, line.update, line.timeoutSeconds, [&](size_t i) {
    finished[i] = true;
    for (; printed < jobs.size() && finished[printed]; ++printed)
      std::cout << resultLine(jobs[printed]) << std::endl;
  });
  if (stopped) {
    // Stopped from outside: the runs have ended, their folder goes, and the runner ends as the
    // signal asks.
    work.reset();
    report("stopped by SIG" + std::string(sigabbrev_np(stopped)) +
           ": the runs were ended and their folder removed");
    std::signal(stopped, SIG_DFL);
    ::raise(stopped);
    return 128 + stopped;
  }

  const auto passed = std::count_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.passed(); });
  const auto checks = std::count_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.failedCheck(); });
  const long errors = long(jobs.size()) - passed - checks;
  std::string summary = std::to_string(passed) + " of " + std::to_string(jobs.size()) + " passed";
  if (checks) summary += "; " + std::to_string(checks) + " failed a check";
  size_t written = 0;
  for (const Job& job : jobs) written += job.wrote.size();
  if (written) summary += "; --update wrote " + std::to_string(written) + (written == 1 ? " picture" : " pictures");
  if (errors) summary += "; " + std::to_string(errors) + " could not run to the end";
  // The folders of the runs that passed go; those of the others stay for a look.
  bool kept = false;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].folder.empty()) continue;
    if (!jobs[i].passed()) {
      kept = true;
      continue;
    }
    std::error_code ignored;
    fs::remove_all(jobs[i].folder, ignored);
    for (const char* output : {".out", ".err"})
      fs::remove(work->path() / (std::to_string(i + 1) + output), ignored);
  }
  if (kept) {
    work->keep();
    summary += "; the failed runs' folders are in " + work->path().string();
  }
  std::cout << summary << std::endl;

  int status = errors ? kExitFailure : checks ? kExitChecks : kExitOk;
  if (!line.junit.empty()) {
    try {
      OutputFile::writeWhole(line.junit, junit(jobs, kinds));
    } catch (const std::exception& e) {
      report(e.what());
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace phone::sim
