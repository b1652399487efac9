// Helpers for driving the fixture program.
#pragma once

#include <string>
#include <vector>

#include "test_session.h"

namespace phone::testing {

// Fixture keys (tests/fixture/fixture.cpp).
enum FixtureKey : uint8_t {
  kWrite = 0x01, kRead = 0x02, kLeak = 0x03, kZero = 0x04, kAdd = 0x05, kEdit = 0x06,
  kTimer = 0x07, kStop = 0x08, kExit = 0x09, kCrash = 0x0A, kMark = 0x0B,
};
constexpr uint32_t kProbe = 0x5001;

// The lines that one action writes.
template <class F>
std::vector<std::string> linesOf(Session& s, F&& action) {
  size_t from = s.debugLines().size();
  action();
  return s.debugSince(from);
}

}  // namespace phone::testing
