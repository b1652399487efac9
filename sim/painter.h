// Drawing on a picture for the simulator's own screens (the character editor, the key legend,
// notes): filled rectangles, frames, Unifont text and small arrows.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "editor_view.h"
#include "picture.h"
#include "unifont.h"

namespace phone::sim {

class Painter {
 public:
  Painter(Picture& frame, const Unifont& font) : frame_(frame), font_(font) {}

  void fill(int x1, int y1, int x2, int y2, Rgb c) {  // inclusive corners
    for (int y = std::max(y1, 0); y <= std::min(y2, Picture::kHeight - 1); ++y)
      for (int x = std::max(x1, 0); x <= std::min(x2, Picture::kWidth - 1); ++x) frame_.set(x, y, c);
  }
  void frame(int x1, int y1, int x2, int y2, Rgb c) {
    fill(x1, y1, x2, y1, c);
    fill(x1, y2, x2, y2, c);
    fill(x1, y1, x1, y2, c);
    fill(x2, y1, x2, y2, c);
  }
  // The glyph of `ch` with its top left at (x, y).
  void glyph(char16_t ch, int x, int y, Rgb c) {
    const int w = font_.width(ch);
    for (int gy = 0; gy < Unifont::kHeight; ++gy)
      for (int gx = 0; gx < w; ++gx)
        if (font_.ink(ch, gx, gy)) fill(x + gx, y + gy, x + gx, y + gy, c);
  }
  // Characters from `x`, as many as end by `right`; returns the x after the last drawn.
  int text(const std::vector<DrawnCharacter>& chars, int x, int y, int right, Rgb c) {
    for (const DrawnCharacter& ch : chars) {
      if (x + ch.width > right) break;
      glyph(ch.glyph, x, y, c);
      x += ch.width;
    }
    return x;
  }
  // A small triangle pointing up or down, `size` rows high, apex at (x, y).
  void arrow(int x, int y, int size, bool up, Rgb c) {
    for (int row = 0; row < size; ++row) {
      const int yy = up ? y + row : y - row;
      fill(x - row, yy, x + row, yy, c);
    }
  }

 private:
  Picture& frame_;
  const Unifont& font_;
};

}  // namespace phone::sim
