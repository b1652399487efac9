// The profiler's source lines: a phone image's DWARF line table read at the addresses the loader
// chose, and any bytes at all read safely.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "line_table.h"

namespace phone::testing {
namespace {

#if PHONE_HAVE_PHONE_IMAGES
std::vector<uint8_t> kavImage() {
  std::ifstream in(std::filesystem::path(PHONE_IMAGE_DIR) / "kav.elf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code section (the image's first) at 0x10000, as the loader puts it.
std::optional<uint32_t> codeAt64K(uint32_t section) {
  return section == 1 ? std::optional<uint32_t>(0x10000) : std::nullopt;
}

TEST(LineTable, TheImagesCodeHasItsSourceLinesWhereTheLoaderPutIt) {
  const sim::LineTable table = sim::LineTable::read(kavImage(), codeAt64K);
  ASSERT_FALSE(table.empty());
  // Lib, the first routine, is lib.cpp's: its line (5) or its body's (6).
  const auto lib = table.at(0x10000);
  ASSERT_TRUE(lib);
  EXPECT_TRUE(table.files()[lib->file].ends_with("kav/src/kav/lib.cpp")) << table.files()[lib->file];
  EXPECT_TRUE(lib->line == 5 || lib->line == 6) << lib->line;
  EXPECT_GT(table.rowEnd(0x10000), 0x10000u);
  EXPECT_FALSE(table.at(0xFFFF)) << "nothing before the code";
  // Unplaced, the addresses are the section's own: Lib is at 0.
  const sim::LineTable unplaced = sim::LineTable::read(kavImage(), [](uint32_t) { return std::nullopt; });
  ASSERT_TRUE(unplaced.at(0));
  EXPECT_EQ(unplaced.at(0)->line, lib->line);
  EXPECT_FALSE(unplaced.at(0x10000));
}

// Cut short anywhere, or with bytes changed anywhere, the file gives some table and nothing
// else: no read outside it (the sanitizer build would say), no endless loop.
TEST(LineTable, AnyBytesAreReadSafely) {
  const std::vector<uint8_t> image = kavImage();
  ASSERT_GT(image.size(), 1000u);
  for (size_t size = 0; size < image.size(); size += 1531)
    sim::LineTable::read(std::span(image).first(size), codeAt64K);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> changed = image;
    for (int n = 1 + int(next() % 4); n > 0; --n) changed[next() % changed.size()] = uint8_t(next());
    const sim::LineTable table = sim::LineTable::read(changed, codeAt64K);
    EXPECT_LE(table.files().size(), changed.size());
  }
}
#endif

}  // namespace
}  // namespace phone::testing
