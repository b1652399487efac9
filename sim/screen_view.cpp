/*
 * Builds the picture the screen shows: the display's frame as it is, or a copy with the character
 * editor drawn over it. The editor's font is loaded the first time it is needed.
 */
#include "screen_view.h"

#include "display.h"
#include "editor.h"
#include "editor_view.h"
#include "platform.h"

namespace phone::sim {

const Unifont& ScreenView::font() {
  if (!font_) font_.emplace(fontPath_);
  return *font_;
}

const Picture& ScreenView::compose(Platform& platform, bool cursorShown) {
  const Picture& frame = platform.display().frame();
  if (!platform.editor().isOpen()) return frame;
  composed_ = frame;
  drawEditor(platform.editor(), font(), composed_, cursorShown);
  return composed_;
}

void ScreenView::writePng(const std::filesystem::path& path, Platform& platform, int scale) {
  phone::writePng(path, compose(platform), scale);
}

}  // namespace phone::sim
