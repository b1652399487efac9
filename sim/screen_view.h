// What the phone's screen shows: the display's frame, or the platform's character editor over
// it while the editor is open. The window presents it; screenshots write it.
#pragma once

#include <filesystem>
#include <optional>

#include "picture.h"
#include "unifont.h"

namespace phone {
class Platform;
}

namespace phone::sim {

class ScreenView {
 public:
  explicit ScreenView(std::filesystem::path fontPath = Unifont::kDefaultPath)
      : fontPath_(std::move(fontPath)) {}

  // What the screen shows now: the display's own frame, or a copy of it with the editor drawn
  // over it. `cursorShown` draws the editor's cursor (the window blinks it). Valid until the
  // next call or the next drawing on the display.
  const Picture& compose(Platform& platform, bool cursorShown = true);

  // Writes the picture now as a PNG, each pixel `scale` x `scale`. Throws std::runtime_error
  // naming the path and the cause when it cannot.
  void writePng(const std::filesystem::path& path, Platform& platform, int scale = 1);

  // The editor's font, read the first time it is needed.
  const Unifont& font();

 private:
  std::filesystem::path fontPath_;
  std::optional<Unifont> font_;
  Picture composed_;  // the editor over the display's frame
};

}  // namespace phone::sim
