// Dispatching one event to the fixture program: routing alone, and a handled key press.
#include <benchmark/benchmark.h>

#include "bench_program.h"
#include "log.h"

namespace {

using phone::bench::Program;

// An event that no handler takes: the state's list and the any-state list are walked.
void BM_DispatchUnhandledEvent(benchmark::State& state) {
  Program fixture("fixture");
  for (auto _ : state) fixture.session().send(0x7777);  // no event the fixture knows
}
BENCHMARK(BM_DispatchUnhandledEvent);

// A key press: the handler reads the event, writes a debug line and consumes it.
void BM_DispatchKeyPress(benchmark::State& state) {
  Program fixture("fixture");
  phone::sim::Session& h = fixture.session();
  uint64_t n = 0;
  for (auto _ : state) {
    h.press(0x40);  // none of the fixture's own keys
    if (++n % 4096 == 0) h.platform().log().clear();
  }
}
BENCHMARK(BM_DispatchKeyPress);

}  // namespace
