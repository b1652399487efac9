/*
 * Canvas keeps a list of live canvas ids from a rising counter, plus one foreground and one fill
 * colour shared by all canvases. Each drawing call first checks that its id is live. It then clips
 * to the screen and writes runs into the Display.
 */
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

// std::erase returns how many were removed, so an unknown or already destroyed id gives false.
bool Canvas::destroy(uint32_t id) { return std::erase(live_, id) != 0; }

bool Canvas::drawLine(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return false;
  line(x1, y1, x2, y2);
  return true;
}

bool Canvas::drawRect(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return false;
  // The four sides share their corners, so each corner pixel is written, and counted, twice.
  line(x1, y1, x2, y1);
  line(x2, y1, x2, y2);
  line(x2, y2, x1, y2);
  line(x1, y2, x1, y1);
  return true;
}

bool Canvas::fillRect(uint32_t id, int x1, int y1, int x2, int y2) const {
  if (!valid(id)) return false;
  // Corner to corner inclusive, whichever way round the corners are given; cut to the screen.
  const int left = std::max(std::min(x1, x2), 0);
  // With x1 = 170 and x2 = 200, left is 170 and right is 175. fillBox then takes 176 as its
  // exclusive end.
  const int right = std::min(std::max(x1, x2), Display::kWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), Display::kHeight - 1);
  display_.fillBox(left, top, right + 1, bottom + 1, packRgb(fill_));
  return true;
}

void Canvas::line(int x1, int y1, int x2, int y2) const {
  const Packed ink = packRgb(foreground_);
  // For y1 = 5 and y2 = -3, the column covers rows 0 to 5.
  if (x1 == x2) {  // a column: one box, not a run a row
    if (x1 < 0 || x1 >= Display::kWidth) return;
    display_.fillBox(x1, std::max(std::min(y1, y2), 0), x1 + 1,
                     std::min(std::max(y1, y2) + 1, int(Display::kHeight)), ink);
    return;
  }
  const raster::Box screen{0, 0, Display::kWidth, Display::kHeight};
  // lineRuns clips to the screen box and hands over one row at a time, covering columns [from,
  // to).
  raster::lineRuns(x1, y1, x2, y2, screen, [&](long y, long from, long to) {
    display_.fillPacked(int(y), int(from), int(to), ink);
  });
}

}  // namespace phone
