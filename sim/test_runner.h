// `phone test`: scripts run as tests. Each script names its program (APP) and may set up its
// files (FILE); each runs on the chosen kinds of image in a fresh folder of its own, in a
// process of its own (the command run again, headless), up to N at once. One line per script
// and kind, a summary, JUnit XML on request; the exit status is 0 only when every run passed.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace phone::sim {

// What the user wrote after `phone test`.
struct TestLine {
  std::vector<std::string> scripts;  // files, or folders of *.txt scripts
  std::string image = "host";        // host, phone or both
  std::string junit;                 // FILE.xml, or ""
  std::string shard;                 // "I/N", or ""
  int jobs = 0;                      // 0: the cores
  int timeoutSeconds = 60;           // wall-clock time a script's run may take
  bool update = false;
};

// Makes `app` the `phone test` command: its name, description, options and notes.
void defineTestOptions(CLI::App& app, TestLine& line);

// The `I/N` of --shard as (I, N) with 1 <= I <= N, or (0, 0) when it is not one.
std::pair<int, int> parseShard(const std::string& text);

// Whether the `index`-th (from 0) of the scripts in their sorted order belongs to shard I of N:
// the scripts are dealt out in turn, so that the slices are stable and even.
inline bool inShard(size_t index, std::pair<int, int> shard) {
  return shard.second == 0 || int(index % size_t(shard.second)) == shard.first - 1;
}

// Runs `phone test ARGS` (argv[0] is "test"); returns the exit status.
int runTests(int argc, char** argv);

}  // namespace phone::sim
