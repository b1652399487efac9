// A calculator session: the image "kav" loaded afresh, with its state and routines by name.
#pragma once

#include <phone.h>

#include <gtest/gtest.h>

#include "display.h"
#include "test_session.h"

namespace kav::testing {

using phone::Rgb;
using phone::testing::Session;

// A key code that the calculator has no use for.
inline constexpr uint8_t kNoKey = 0x41;

// The platform's canvas colour 0xRRGGBB00 as a display pixel.
inline Rgb rgb(uint32_t colour) {
  return Rgb{uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8)};
}

class KavSession : public Session {
 public:
  KavSession() : Session(phone::testing::SessionOptions{.image = "kav", .echo = false}) {}

  UINT8& flag(const char* name) { return sym<UINT8>(name); }
  UINT16 (&sett())[6] { return sym<UINT16[6]>("sett"); }
  UINT16& setedit() { return sym<UINT16>("setedit"); }
  UINT16& setmenu() { return sym<UINT16>("setmenu"); }

  Rgb pixel(int x, int y) { return display().pixel(x, y); }
  void mark(int x, int y, Rgb colour) { display().set(x, y, colour); }
};

}  // namespace kav::testing
