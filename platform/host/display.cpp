#include "display.h"

namespace phone {

// Out of line, in the library built for its loops: the widening of what waits is the frame's
// one cost when it is read (a screenshot, the window's next frame).
void Display::settleRow(int y) const {
  const int from = waitFrom_[y], to = waitTo_[y];
  widenRun(&mirror_[static_cast<size_t>(y) * kWidth + from], frame_.row(y) + from, to - from);
  waitFrom_[y] = kWidth;
  waitTo_[y] = 0;
}

}  // namespace phone
