// The call trace: each platform call with its arguments, kept in memory while enabled (tests
// read it) and written as it happens to a stream (the --trace file) while one is set. With
// neither, recording costs only the check.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace phone {

// One argument of a call as the trace shows it: a number, a code or handle (hex), a text
// (quoted, control bytes escaped), a mark for a pointer whose address means nothing (the same
// in every run and on every kind of image), or a missing pointer (NULL). Reads as its number.
struct TraceArg {
  enum class Form : uint8_t { Number, Hex, Text, Bytes, Mark, Null };

  template <std::integral T>
  TraceArg(T v) : value(static_cast<int64_t>(v)) {}  // NOLINT: numbers read as themselves

  static TraceArg hex(uint64_t v) { return {static_cast<int64_t>(v), Form::Hex}; }
  static TraceArg text(std::string_view s) { return {1, Form::Text, std::string(s)}; }
  static TraceArg null() { return {0, Form::Null}; }
  // Data in a buffer: NULL, or its first bytes quoted (others as \xNN), "..." past them.
  static TraceArg bytes(const void* data, size_t size);
  // A program's 16-bit text: NULL, or its units up to the 0 unit as UTF-8.
  static TraceArg text16(const uint16_t* units);
  // A pointer whose target means nothing to a reader: NULL, or "ptr". Its address is left out:
  // it differs from run to run and between host and phone images.
  static TraceArg pointer(const void* p) { return p ? mark("ptr") : null(); }
  // A program memory block by its allocation number ("#5"), so that a free names its block;
  // 0: an address that is no block.
  static TraceArg block(uint64_t number) {
    if (!number) return mark("not-a-block");
    std::string word = std::to_string(number);
    word.insert(word.begin(), '#');
    return mark(std::move(word));
  }
  static TraceArg mark(std::string word) { return {1, Form::Mark, std::move(word)}; }

  operator int64_t() const { return value; }  // NOLINT: tests compare arguments as numbers
  std::string shown() const;

  int64_t value = 0;
  Form form = Form::Number;
  std::string text_;

 private:
  TraceArg(int64_t v, Form f, std::string t = {}) : value(v), form(f), text_(std::move(t)) {}
};

using TraceArgs = std::vector<TraceArg>;

struct TraceCall {
  std::string name;
  std::vector<TraceArg> args;

  // "Name(a, b, c)", the form that --trace writes and tests compare.
  std::string text() const;
};

class Trace {
 public:
  // Keep calls in memory (tests read lines()).
  void enable(bool on) {
    enabled_ = on;
    active_ = enabled_ || out_;
  }
  bool enabled() const { return enabled_; }
  void clear() { calls_.clear(); }

  // Write each call to `out` as it happens, after the platform time `now()` in ms; nullptr
  // stops. The stream must outlive the setting.
  void stream(std::ostream* out, std::function<uint64_t()> now = {}) {
    out_ = out;
    now_ = std::move(now);
    active_ = enabled_ || out_;
  }

  bool active() const { return active_; }

  void record(std::string_view name, std::initializer_list<TraceArg> args) {
    if (active()) add({std::string(name), args});
  }
  // A call whose arguments take work to show (texts, data): `args()` makes them, only while
  // the trace records, so that a trace that is off costs nothing. The recording is out of
  // line, so that a caller on a drawing path keeps a call's cost to the check (and, with a
  // lambda that copies its few numbers, puts nothing in memory for it).
  template <class F>
    requires std::invocable<F&>
  void record(std::string_view name, F&& args) {
    if (active()) [[unlikely]] recordMade(name, args);
  }

  // The same after the call's work, handing back its result: as a call's last step it is a
  // test and a jump while the trace is off, with nothing kept for it (`args` should copy a
  // few numbers at most, to travel in registers).
  template <class F, class R>
    requires std::invocable<F&>
  R recordReturning(const char* name, F args, R result) {
    if (active()) [[unlikely]] return recordMadeReturning(name, args, result);
    return result;
  }

  const std::vector<TraceCall>& calls() const { return calls_; }
  // Calls whose name is one of `names` (all calls when empty), one text() per entry.
  std::vector<std::string> lines(std::initializer_list<std::string_view> names = {}) const;

 private:
  void add(TraceCall call);
  template <class F>
  [[gnu::noinline, gnu::cold]] void recordMade(std::string_view name, const F& args) {
    add({std::string(name), args()});
  }

  template <class F, class R>
  [[gnu::noinline, gnu::cold]] R recordMadeReturning(const char* name, F args, R result) {
    add({std::string(name), args()});
    return result;
  }

  bool enabled_ = false;
  bool active_ = false;  // enabled_ or out_: one test on every call
  std::vector<TraceCall> calls_;
  std::ostream* out_ = nullptr;
  std::function<uint64_t()> now_;
};

}  // namespace phone
