// Records what the screen shows as an animated GIF: each frame that differs from the one
// before, timed by the platform clock, only the changed rectangle, with a palette of the
// frame's own colours (exact up to 256; the programs draw with far fewer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "picture.h"

struct GifFileType;

namespace phone {
class OutputStream;
}

namespace phone::sim {

class Recording {
 public:
  // Opens the file (written as every output is: OutputFile). Throws std::runtime_error naming the path and the cause when it cannot.
  explicit Recording(const std::filesystem::path& path);
  // Finishes the file (as finish() does), dropping any error.
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The screen at platform time `nowMs` (ms): kept when it differs from the last frame.
  // Throws std::runtime_error naming the path and the cause when the file cannot be written;
  // the file is gone then, and the recording failed().
  void frame(const Picture& picture, uint64_t nowMs);
  // Writes the last frame (shown until `nowMs`) and closes the file. Throws as frame() does.
  void finish(uint64_t nowMs);
  bool failed() const { return failed_; }

  const std::filesystem::path& path() const { return path_; }
  int frames() const { return frames_; }

 private:
  void write(const Picture& picture, uint64_t shownMs);
  [[noreturn]] void fail(const char* what);
  // Closes the file without a word and removes it.
  void abandon();

  std::filesystem::path path_;
  std::unique_ptr<OutputStream> out_;
  GifFileType* gif_ = nullptr;
  std::optional<Picture> written_;  // the picture the file shows so far
  std::optional<Picture> pending_;  // the newest picture, its time not known yet
  uint64_t pendingAt_ = 0;
  int frames_ = 0;
  bool failed_ = false;
};

}  // namespace phone::sim
