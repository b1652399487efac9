// Dispatching one event to the fixture program: routing alone, and a handled key press.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "harness.h"
#include "log.h"
#include "platform.h"

namespace {

// The fixture program loaded afresh, its debug lines kept off standard error.
class Fixture {
 public:
  Fixture() : harness_(phone::platform(), {.echo = false}) {
    harness_.load(std::filesystem::path(PHONE_IMAGE_DIR) / "fixture.so",
                  std::filesystem::temp_directory_path());
  }
  phone::Harness& harness() { return harness_; }

 private:
  phone::Harness harness_;
};

// An event that no handler takes: the state's list and the any-state list are walked.
void BM_DispatchUnhandledEvent(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) fixture.harness().send(0x7777);
}
BENCHMARK(BM_DispatchUnhandledEvent);

// A key press: the handler reads the event, writes a debug line and consumes it.
void BM_DispatchKeyPress(benchmark::State& state) {
  Fixture fixture;
  phone::Harness& h = fixture.harness();
  uint64_t n = 0;
  for (auto _ : state) {
    h.press(0x40);  // none of the fixture's own keys
    if (++n % 4096 == 0) h.platform().log().clear();
  }
}
BENCHMARK(BM_DispatchKeyPress);

}  // namespace
