#include "canvas.h"

#include <algorithm>

#include "raster.h"

namespace phone {

void Canvas::reset() {
  live_.clear();
  next_ = kFirstId;
  foreground_ = Rgb{0, 0, 0};
  fill_ = Rgb{255, 255, 255};
  creationFault_.reset();
}

uint32_t Canvas::create() {
  if (creationFault_.fails()) return 0;
  const uint32_t id = next_++;
  live_.push_back(id);
  return id;
}

bool Canvas::destroy(uint32_t id) { return std::erase(live_, id) != 0; }

void Canvas::drawLine(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return;
  const raster::Box screen{0, 0, Display::kWidth, Display::kHeight};
  raster::lineRuns(x1, y1, x2, y2, screen, [&](long y, long from, long to) {
    display_.fill(int(y), int(from), int(to), foreground_);
  });
}

void Canvas::drawRect(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return;
  drawLine(id, x1, y1, x2, y1);
  drawLine(id, x2, y1, x2, y2);
  drawLine(id, x2, y2, x1, y2);
  drawLine(id, x1, y2, x1, y1);
}

void Canvas::fillRect(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return;
  // Corner to corner inclusive, whichever way round the corners are given; cut to the screen.
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), Display::kWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), Display::kHeight - 1);
  if (left > right) return;
  for (int y = top; y <= bottom; ++y) display_.fill(y, left, right + 1, fill_);
}

}  // namespace phone
