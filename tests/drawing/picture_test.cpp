// Pictures: values of 176 x 220 pixels, the display's frame, and their PNG files.
#include <png.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "display.h"
#include "picture.h"
#include "png_stored.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;

// Every pixel differs from its neighbours in some channel.
Picture pattern() {
  Picture p;
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x)
      p.set(x, y, Rgb{uint8_t(x), uint8_t(y), uint8_t(x ^ y)});
  return p;
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Picture, EqualWhenEveryPixelIsAndCopiesAreIndependent) {
  EXPECT_TRUE(Picture() == Picture());
  EXPECT_EQ(Picture().pixel(175, 219), Rgb{});  // a new picture is black

  const Picture original = pattern();
  Picture copy = original;
  EXPECT_TRUE(copy == original);
  for (auto [x, y] : {std::pair{0, 0}, {175, 0}, {0, 219}, {175, 219}, {88, 110}}) {
    Picture changed = original;
    changed.set(x, y, Rgb{1, 2, 3});
    EXPECT_FALSE(changed == original) << x << "," << y;
    EXPECT_EQ(original.pixel(x, y), (Rgb{uint8_t(x), uint8_t(y), uint8_t(x ^ y)}));
  }

  // Outside the picture nothing changes, and nothing breaks.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {176, 0}, {0, 220}, {-1000, 5000}})
    copy.set(x, y, Rgb{1, 2, 3});
  EXPECT_TRUE(copy == original);

  copy.fill(Rgb{9, 8, 7});
  EXPECT_EQ(copy.pixel(0, 0), (Rgb{9, 8, 7}));
  EXPECT_EQ(copy.pixel(175, 219), (Rgb{9, 8, 7}));
}

TEST(Picture, TheDisplaysFrameIsWhatItWasToldToShow) {
  Display display;
  display.set(3, 4, Rgb{10, 20, 30});
  display.set(176, 4, Rgb{10, 20, 30});  // dropped, not counted
  EXPECT_EQ(display.frame().pixel(3, 4), (Rgb{10, 20, 30}));
  EXPECT_EQ(display.pixelsWritten(), 1u);

  const Picture shown = pattern();
  display.show(shown);
  EXPECT_TRUE(display.frame() == shown);
  EXPECT_EQ(display.pixelsWritten(), 1u);  // no drawing call made it

  display.clear();
  EXPECT_TRUE(display.frame() == Picture());
}

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PHONE_TEST_OUTPUT_DIR) / "png" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  // A PNG of any size written with libpng directly, for files that writePng never makes.
  void writeOther(const fs::path& path, int width, int height,
                  const std::function<Rgb(int, int)>& pixel) {
    std::vector<uint8_t> rows(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = pixel(x, y);
        uint8_t* out = &rows[(size_t(y) * width + x) * 3];
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr))
        << image.message;
  }

  fs::path dir;
};

TEST_F(PngTest, RoundTripsEveryPixelAndRepeatsItsBytes) {
  for (int scale : {1, 3}) {
    const fs::path a = dir / ("a" + std::to_string(scale) + ".png");
    const fs::path b = dir / ("b" + std::to_string(scale) + ".png");
    writePng(a, pattern(), scale);
    writePng(b, pattern(), scale);
    EXPECT_EQ(bytesOf(a), bytesOf(b)) << scale;
    EXPECT_TRUE(readPng(a, scale) == pattern()) << scale;
  }
}

// The web build, which has no libpng, writes its screenshots with the stored-block encoder:
// libpng must read back every pixel, over several blocks (a screen is over 64 KiB of rows).
TEST_F(PngTest, StoredBlocksDecodeToTheSamePixels) {
  const Picture picture = pattern();
  for (int scale : {1, 2}) {
    const int width = Picture::kWidth * scale, height = Picture::kHeight * scale;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = picture.pixel(x / scale, y / scale);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
      }
    const std::vector<uint8_t> png = storedPng(rgb, width, height);
    EXPECT_EQ(storedPng(rgb, width, height), png) << scale;
    const fs::path path = dir / ("stored" + std::to_string(scale) + ".png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                std::streamsize(png.size()));
    EXPECT_TRUE(readPng(path, scale) == picture) << scale;
  }
  EXPECT_THROW(storedPng(std::vector<uint8_t>(10), 2, 2), std::invalid_argument);
}

// Every golden screen, written again, reads back to the same pixels, and writing it twice gives
// the same bytes. (The screens were encoded by an earlier, slower writer: their bytes differ
// from today's, but a reference is only rewritten when its pixels changed.)
TEST_F(PngTest, EveryGoldenScreenWritesBackToItsOwnPixelsAndTheSameBytes) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(PHONE_GOLDEN_DIR)) {
    if (entry.path().extension() != ".png") continue;
    const Picture golden = readPng(entry.path());
    const fs::path copy = dir / "copy.png", again = dir / "again.png";
    writePng(copy, golden);
    writePng(again, golden);
    EXPECT_TRUE(readPng(copy) == golden) << entry.path();
    EXPECT_TRUE(bytesOf(copy) == bytesOf(again)) << entry.path();
    ++count;
  }
  EXPECT_GT(count, 10);
}

TEST_F(PngTest, ErrorsNameThePathAndTheCause) {
  const fs::path text = dir / "text.png", cut = dir / "cut.png", big = dir / "big.png",
                 speckled = dir / "speckled.png";
  std::ofstream(text) << "not a picture";
  const fs::path huge = dir / "huge.png";
  std::ofstream(huge) << std::string(2 << 20, 'x');
  writePng(big, pattern(), 3);
  writePng(cut, pattern());
  const std::string whole = bytesOf(cut);
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  // Twice the screen's size, but the squares are not one colour.
  writeOther(speckled, 2 * Picture::kWidth, 2 * Picture::kHeight,
             [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 0}; });

  struct Case {
    std::function<void()> call;
    fs::path path;
    std::string cause;
  };
  const Case cases[] = {
      {[&] { writePng(dir / "missing" / "a.png", pattern()); }, dir / "missing" / "a.png",
       "No such file or directory"},
      {[&] { writePng(dir / "a.png", pattern(), 0); }, dir / "a.png", "scale 0 is not 1 to 64"},
      {[&] { readPng(dir / "missing.png"); }, dir / "missing.png", "No such file or directory"},
      {[&] { readPng(dir); }, dir, "it is a folder"},
      // Larger than any picture of the screen can be: refused before it is read.
      {[&] { readPng(huge); }, huge, "bytes, the most read"},
      {[&] { readPng(text); }, text, "PNG"},
      {[&] { readPng(cut); }, cut, "end of data"},  // libpng says what is wrong with it
      {[&] { readPng(big); }, big, "528 x 660 pixels, not 176 x 220"},
      {[&] { readPng(big, 2); }, big, "528 x 660 pixels, not 352 x 440"},
      {[&] { readPng(speckled, 2); }, speckled,
       "the square of pixel (0, 0) is not one colour, so the file is not a picture enlarged 2 "
       "times"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.path.string() + ": "), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace phone::testing
