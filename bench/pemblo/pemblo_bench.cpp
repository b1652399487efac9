// The list editor's paint, its file changes and a key press end to end, on list files of
// records 50 characters long.
#include <benchmark/benchmark.h>

#include <phone.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_program.h"
#include "session.h"

namespace {

namespace fs = std::filesystem;

std::string list(int records) {
  std::string out;
  for (int i = 1; i <= records; ++i) {
    if (i > 1) out += "\r\n";
    std::string r = "+7900" + std::to_string(1000000 + i) + " ";
    r.resize(50, char(0xC0 + i % 64));  // Cyrillic letters to the full 50
    out += r;
  }
  return out;
}

// A list file of `records` records in a directory of its own.
class ListFile {
 public:
  explicit ListFile(int records) : content_(list(records)) { write(); }
  const fs::path& dir() const { return dir_.path(); }
  // The file back as it was made.
  void write() {
    std::ofstream out(dir_.path() / "BlackList.txt", std::ios::binary | std::ios::trunc);
    out << content_;
  }

 private:
  phone::ScratchDir dir_{"pemblo-bench"};
  std::string content_;
};

// The list editor loaded afresh on that list file. The file comes first (a base made before
// the program starts) and goes last (after the platform let go of it).
class Pemblo : public ListFile, public phone::bench::Program {
 public:
  explicit Pemblo(int records) : ListFile(records), Program("pemblo", dir()) {}

  void select(int s) {
    sym<UINT8>("pg") = UINT8((s - 1) / 12);
    sym<UINT8>("set") = UINT8((s - 1) % 12 + 1);
  }
  // The list file back as it was at start, counted again.
  void restore() {
    write();
    sym<void()>("all")();
  }
};

// The whole screen: the list re-read, a page of records drawn and copied to the display.
void BM_Paint(benchmark::State& state) {
  Pemblo p(int(state.range(0)));
  p.select(int(state.range(0)));
  auto& paint = p.sym<UINT32()>("paint");
  for (auto _ : state) paint();
}
BENCHMARK(BM_Paint)->Arg(1)->Arg(12)->Arg(255)->Unit(benchmark::kMicrosecond);

// Appending to the longest file that takes one more record (254), and the refused append on
// 255 records (read and count only).
void BM_Add(benchmark::State& state) {
  Pemblo p(int(state.range(0)));
  std::strcpy(&p.sym<char>("buf"), "+380501234567 appended by the benchmark");
  auto& add = p.sym<void()>("add");
  for (auto _ : state) {
    state.PauseTiming();
    p.restore();
    state.ResumeTiming();
    add();
  }
}
BENCHMARK(BM_Add)->Arg(254)->Arg(255)->Unit(benchmark::kMicrosecond);

// Deleting a record from the middle of a 255-record file.
void BM_Del(benchmark::State& state) {
  Pemblo p(255);
  auto& del = p.sym<void()>("del");
  for (auto _ : state) {
    state.PauseTiming();
    p.restore();
    p.select(128);
    state.ResumeTiming();
    del();
  }
}
BENCHMARK(BM_Del)->Unit(benchmark::kMicrosecond);

// "Edit line" on a 255-record file: the record removed and appended again in one write.
void BM_Replace(benchmark::State& state) {
  Pemblo p(255);
  std::strcpy(&p.sym<char>("buf"), "+380501234567 edited by the benchmark");
  auto& replace = p.sym<void()>("replace");
  for (auto _ : state) {
    state.PauseTiming();
    p.restore();
    p.select(128);
    state.ResumeTiming();
    replace();
  }
}
BENCHMARK(BM_Replace)->Unit(benchmark::kMicrosecond);

// A key press end to end: the event dispatched, the selection moved, the screen painted.
void BM_KeyPress(benchmark::State& state) {
  Pemblo p(int(state.range(0)));
  for (auto _ : state) p.session().press(KEY_DOWN);
}
BENCHMARK(BM_KeyPress)->Arg(12)->Arg(255)->Unit(benchmark::kMicrosecond);

// A key press that only moves the open menu's highlight: the soft-key line alone.
void BM_MenuKey(benchmark::State& state) {
  Pemblo p(255);
  p.session().press(KEY_SOFT_LEFT);
  for (auto _ : state) p.session().press(KEY_DOWN);
}
BENCHMARK(BM_MenuKey)->Unit(benchmark::kMicrosecond);

}  // namespace
