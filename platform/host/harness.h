// A run of one program on the platform, set up the same way by every front-end (the `phone`
// command, the tests, the benchmarks, the fuzzer): the phone switched on with its language and
// clock, an image loaded with its program file in a directory, keys, events and time, and at
// the end the program closed and the memory blocks it still held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"

namespace phone {

class Platform;
class Framework;
class Image;

class Harness {
 public:
  struct Setup {
    std::string language = "en";  // as the phone reports it: "en", or "#ru" for Russian
    // The time of day at start; none: 12:00:00 in virtual time, the host's time in real time.
    std::optional<TimeOfDay> timeOfDay;
    Clock::Mode clock = Clock::Mode::Virtual;
    bool trace = false;   // record every platform call
    bool echo = true;     // debug lines go to standard error as well
    bool quiet = false;   // the program's own debug prints stay off standard error
    bool durable = true;  // false: file replaces stay atomic but are not flushed to the disk
  };

  // Switches the platform on (every earlier program is gone) and sets it up.
  Harness(Platform& platform, const Setup& setup);
  explicit Harness(Platform& platform);
  // Resets the platform: a program still loaded is unloaded without being called (as a phone
  // switched off), its open files abandoned; nothing of the run outlives the harness. Call
  // end() first to close the program as the phone would.
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Platform& platform() const { return platform_; }
  Framework& framework() const;

  // The path the program gets for its own file: "<dir>/<image name>.elf", absolute as on the
  // phone. A program keeps its other files (the list editor's list) beside it.
  static std::filesystem::path programPath(const std::filesystem::path& image,
                                           const std::filesystem::path& dir);
  // Loads the image and starts the program as the phone does, with its program file in `dir`.
  // Throws std::runtime_error with the cause when the image cannot be loaded.
  void load(const std::filesystem::path& image, const std::filesystem::path& dir);
  // The same for an image already opened (a linked image); its path names the program file.
  void load(std::unique_ptr<Image> image, const std::filesystem::path& dir);

  bool running() const;
  void press(uint8_t key);  // KEY_ names of <phone/keys.h>
  void press(std::initializer_list<uint8_t> keys);
  void send(uint32_t event);  // EV_ names of <phone/app.h>
  // Moves the clock on; each timer tick on the way is dispatched at its own time.
  void advance(uint32_t ms);

  // The platform closes a program still running (its exit routine runs). Returns the memory
  // blocks that a routine of the program took and still held when it returned, one line each.
  const std::vector<std::string>& end();

 private:
  Platform& platform_;
};

// A fresh directory of its own under the system's temporary directory, for a run's program
// file and the files beside it; removed with everything in it at the end.
class ScratchDir {
 public:
  // Throws std::runtime_error with the cause when no directory can be made.
  explicit ScratchDir(std::string_view prefix = "phone");
  // The same under `parent` (for example a memory file system).
  ScratchDir(std::string_view prefix, const std::filesystem::path& parent);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace phone
