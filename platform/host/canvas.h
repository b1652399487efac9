// Canvas drawing: the calculator's full-screen canvas draws straight into the display.
#pragma once

#include <cstdint>
#include <algorithm>
#include <vector>

#include "display.h"
#include "fail_switch.h"

namespace phone {

class Canvas {
 public:
  explicit Canvas(Display& display) : display_(display) {}

  // Back to a phone just switched on: no canvas, default colours.
  void reset();

  // The canvas table. Ids are never reused until reset, so a deleted canvas stays invalid.
  // create() gives 0 when it is made to fail.
  uint32_t create();
  FailSwitch& creationFault() { return creationFault_; }
  bool destroy(uint32_t id);
  bool valid(uint32_t id) const {
    return id != 0 && std::find(live_.begin(), live_.end(), id) != live_.end();
  }

  void setForeground(Rgb colour) { foreground_ = colour; }
  void setFill(Rgb colour) { fill_ = colour; }
  Rgb foreground() const { return foreground_; }
  Rgb fill() const { return fill_; }

  // The pixel rules, into `display`; nothing happens on an invalid canvas (false).
  // A line includes both ends; an outline and a fill run from corner to corner inclusive.
  bool drawLine(uint32_t id, int x1, int y1, int x2, int y2) const;
  bool drawRect(uint32_t id, int x1, int y1, int x2, int y2) const;
  bool fillRect(uint32_t id, int x1, int y1, int x2, int y2) const;

  // Canvas ids start here, apart from the ids of other dialogs.
  static constexpr uint32_t kFirstId = 0xCA000001;

 private:
  void line(int x1, int y1, int x2, int y2) const;

  Display& display_;
  FailSwitch creationFault_;
  std::vector<uint32_t> live_;  // a program has one or two: a list is the quickest to search
  uint32_t next_ = kFirstId;
  Rgb foreground_{0, 0, 0};
  Rgb fill_{255, 255, 255};
};

}  // namespace phone
