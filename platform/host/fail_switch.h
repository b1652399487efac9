// A test's switch that makes an operation fail: the n-th call from now, or every call while
// on. Every subsystem that can be made to fail (files, memory, canvas creation, the routing
// stack, the character editor) has one per operation, with this one counting rule.
#pragma once

#include <cstdint>

namespace phone {

class FailSwitch {
 public:
  // The n-th operation from now fails (1: the next); 0 cancels.
  void failAt(uint64_t n) { at_ = n ? count_ + n : 0; }
  // Every operation fails while on.
  void failAll(bool on) { all_ = on; }
  // Counts one operation; true when it is to fail.
  bool fails() {
    ++count_;
    return all_ || count_ == at_;
  }
  // The same in two steps, for a caller whose quick way hands the operation on when it is to
  // fail: whether the next one is to fail, counting nothing; then counting one that is not.
  bool failsNext() const { return all_ || count_ + 1 == at_; }
  void pass() { ++count_; }
  // Operations counted since reset.
  uint64_t count() const { return count_; }
  void reset() { *this = FailSwitch{}; }

 private:
  uint64_t count_ = 0, at_ = 0;
  bool all_ = false;
};

}  // namespace phone
