// The profiler: what a phone image's program costs on the emulated CPU, written in callgrind's
// format so that callgrind_annotate and KCachegrind read it. It counts the instructions each
// routine runs itself and with what it calls, the calls between routines, and each platform
// call as a routine of its own that the program calls (its stub's two instructions are its own
// cost; the program's routines it calls back are its callees).
//
// It watches the blocks the emulator runs: a block that begins a routine is a call when the
// link register holds the address after the block before it (a `bl`), or when it comes from
// another routine (a tail call's `b`); the call returns when a block begins at that address.
//
// Costs and calls carry their source lines, from the image's DWARF line table (line_table.h):
// each instruction's cost goes to its line, each call to the line it was made from, so that
// callgrind_annotate --auto=yes and KCachegrind show the source with its costs. An image
// without a line table is profiled by routine, every cost at line 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "image/debug_hooks.h"
#include "line_table.h"
#include "user_files.h"

namespace phone {
class PhoneImage;
}

namespace phone::sim {

class Profiler final : public ImageWatcher {
 public:
  // Will write `path` at the end (`command`: the run's command line, for the file's header).
  // Throws std::runtime_error naming the file and why it cannot be written, before the run.
  Profiler(std::filesystem::path path, std::string command);
  ~Profiler() override;
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  // Counts what `image` runs from its first instruction (a restart's image adds to the same
  // routines by name).
  void attach(PhoneImage& image);
  // The program has started: what ran until now is its start-up.
  void started();
  // Writes the profile (a file put in place whole) and returns the line that sums it up: the
  // instructions and platform calls a key on average over `keys` presses. Throws
  // std::runtime_error naming the file and the cause (nothing is left of it then).
  std::string finish(uint64_t keys);

  // ImageWatcher
  Wants wants() const override { return {.blocks = true}; }
  void callBegins(uint32_t routine, unsigned depth) override;
  void callEnds(unsigned depth) override;
  void block(uint32_t address, uint32_t count) override;
  void imageGone() override;

 private:
  // A source line: a file of files_ and its line (0: not known).
  struct Position {
    int file = 0;
    uint32_t line = 0;
    auto operator<=>(const Position&) const = default;
  };
  struct Routine {
    std::string name;
    bool platform = false;  // a platform call, not the program's
    uint32_t address = 0;
    Position first;         // where it begins
    uint64_t self = 0;
    std::map<Position, uint64_t> lines;  // its own instructions by line
  };
  struct Frame {
    int routine;
    uint32_t returnAddress;  // 0 for the routine a call into the program begins with
    uint64_t start;          // instructions counted when it began
    Position site;           // the line it was called from
  };
  struct Call {
    int caller, callee;
    Position site;
    auto operator<=>(const Call&) const = default;
  };
  struct Calls {
    uint64_t count = 0, inclusive = 0;
  };
  // A run of a block's instructions on one line.
  struct Run {
    Position at;
    uint32_t count;
  };
  static constexpr int kFirmware = 0;  // the routine that stands for the platform calling in

  struct Place {
    int routine;
    bool entry;  // the first instruction of a routine or a platform call's stub
  };
  const Place& placeOf(uint32_t address);
  int routineNamed(const std::string& name, bool platform, uint32_t address);
  // The line of the code at `address` (the image's file, line 0, outside the line table).
  Position positionOf(uint32_t address);
  int fileNamed(const std::string& path);
  int homeFile(const Routine& r) const;
  const std::vector<Run>& runsOf(uint32_t address, uint32_t count);
  void enter(int routine, uint32_t returnAddress, Position site);
  void leave();
  std::string text() const;

  std::filesystem::path path_;
  std::optional<OutputFile> out_;  // opened with the run, written at its end
  std::string command_, imageName_;
  PhoneImage* image_ = nullptr;
  std::vector<Routine> routines_;
  std::unordered_map<std::string, int> byName_;
  std::unordered_map<uint32_t, Place> places_;  // by address, in the image watched now
  std::map<Call, Calls> calls_;
  LineTable lineTable_;                         // of the image watched now
  std::vector<int> tableFiles_;                 // its files in files_
  std::vector<std::string> files_;              // 0: the image, 1: the platform
  std::unordered_map<std::string, int> fileIds_;
  std::unordered_map<uint64_t, std::vector<Run>> blockRuns_;  // by address and count
  std::vector<Frame> stack_;
  std::vector<size_t> runs_;  // where each call into the program begins on the stack
  uint32_t entry_ = 0;        // the first block of the call into the program that began last
  bool entering_ = false;
  uint32_t lastBlock_ = 0, lastEnd_ = 0;
  uint64_t instructions_ = 0, platformCalls_ = 0;
  uint64_t startupInstructions_ = 0, startupCalls_ = 0;
};

}  // namespace phone::sim
