// The two kinds of program image side by side: a host image (native code) and the phone image
// on the emulated ARM CPU. Start-up (load, Lib, start, first paint) and a key press end to end,
// for both programs; the list editor on a list of 40 records.
#include <benchmark/benchmark.h>

#include <phone.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework.h"
#include "session.h"
#include "platform.h"

namespace {

namespace fs = std::filesystem;

// A directory with the list editor's list file of 40 records.
class Data {
 public:
  Data() {
    std::ofstream out(dir_.path() / "BlackList.txt", std::ios::binary);
    for (int i = 1; i <= 40; ++i) out << (i > 1 ? "\r\n" : "") << "+7900" << 1000000 + i << " record";
  }
  const fs::path& path() const { return dir_.path(); }

 private:
  phone::ScratchDir dir_{"image-kind-bench"};
};

fs::path image(const char* program, bool phoneImage) {
  return fs::path(PHONE_IMAGE_DIR) / (std::string(program) + (phoneImage ? ".elf" : ".so"));
}

void BM_StartUp(benchmark::State& state, const char* program, bool phoneImage) {
  Data data;
  for (auto _ : state) {
    phone::sim::Session session(phone::platform(), {.phone = {.echo = false}});
    session.load(image(program, phoneImage), data.path());
  }
}

void BM_KeyPress(benchmark::State& state, const char* program, bool phoneImage) {
  Data data;
  phone::sim::Session session(phone::platform(), {.phone = {.echo = false}});
  session.load(image(program, phoneImage), data.path());
  for (auto _ : state) {
    session.press(KEY_DOWN);
    if (!session.running()) state.SkipWithError("the program exited");
  }
}

BENCHMARK_CAPTURE(BM_StartUp, kav_host, "kav", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, kav_phone, "kav", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, pemblo_host, "pemblo", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, pemblo_phone, "pemblo", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyPress, kav_host, "kav", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyPress, kav_phone, "kav", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyPress, pemblo_host, "pemblo", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyPress, pemblo_phone, "pemblo", true)->Unit(benchmark::kMicrosecond);

}  // namespace
