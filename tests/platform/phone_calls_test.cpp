// The bridge: every platform call whose arguments or results are in the image's byte order,
// made by a phone image (tests/platform/elf/bridge.s forwards via_NAME to NAME) with data laid
// out big-endian in its memory. Each case fails if the bridge read or wrote host order.
#include <chrono>
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <phone.h>

#include "ahi.h"
#include "calls/phone_calls.h"
#include "canvas.h"
#include "editor.h"
#include "framework.h"
#include "image/layout.h"
#include "image/phone_image.h"
#include "clock.h"
#include "log.h"
#include "memory.h"
#include "resources.h"
#include "test_session.h"
#include "trace.h"

namespace phone::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Bridge : public ::testing::Test {
 protected:
  Bridge() {
    s.framework().load(std::make_unique<PhoneImage>(
                           std::filesystem::path(PHONE_IMAGE_DIR) / "elf-fixtures" / "bridge.elf",
                           &calls::phoneCall),
                       (s.dir() / "bridge.elf").string());
    image = dynamic_cast<PhoneImage*>(s.framework().image());
    s.platform().trace().clear();
  }

  uint32_t call(const std::string& name, std::initializer_list<uint32_t> args) {
    return image->call(image->find("via_" + name), args);
  }
  // Big-endian words, 16-bit text and bytes in a fresh block of the image's memory.
  uint32_t words(std::initializer_list<uint32_t> values) {
    const uint32_t at = uint32_t(image->allocate(uint32_t(4 * values.size())));
    uint32_t i = 0;
    for (uint32_t v : values) layout().write32(at + 4 * i++, v);
    return at;
  }
  uint32_t text16(std::u16string_view text, size_t room = 0) {
    const uint32_t at = uint32_t(image->allocate(uint32_t(2 * (text.size() + room + 1))));
    layout().writeText16(at, text);
    return at;
  }
  uint32_t bytes(std::string_view text) {
    const uint32_t at = uint32_t(image->allocate(uint32_t(text.size() + 1)));
    auto out = image->bytes(at, text.size() + 1);
    std::copy(text.begin(), text.end(), out.begin());
    out[text.size()] = 0;
    return at;
  }
  Layout layout() { return Layout(*image); }
  std::vector<std::string> trace(std::initializer_list<std::string_view> names) {
    return s.platform().trace().lines(names);
  }

  Session s{SessionOptions{.load = false, .echo = false}};
  PhoneImage* image = nullptr;
};

// A handle or code as the trace shows it.
std::string hex(uint32_t v) { return TraceArg::hex(v).shown(); }

TEST_F(Bridge, PointAndRectangleArraysAreReadBigEndian) {
  const uint32_t ctx = DAL_GetDeviceContext(0);
  call("AhiDrawLines", {ctx, words({1, 2, 300, 4}), 2, 0});
  call("AhiDrawSpans", {ctx, words({5, 6, 7, 8, 9, 10, 11, 12}), 2, 0});
  call("AhiDrawClipDstSet", {ctx, words({0, 1, 170, 200})});
  call("AhiDrawClipSrcSet", {ctx, 0});
  call("AhiDrawBitBlt", {ctx, words({0, 0, 176, 220}), words({3, 4})});
  EXPECT_THAT(trace({"AhiDrawLines", "AhiDrawSpans", "AhiDrawClipDstSet", "AhiDrawClipSrcSet",
                     "AhiDrawBitBlt"}),
              ElementsAre("AhiDrawLines(" + hex(ctx) + ", 1, 2, 300, 4, 2, 0x0)",
                          "AhiDrawSpans(" + hex(ctx) + ", 5, 6, 7, 8, 9, 10, 11, 12, 2, 0x0)",
                          "AhiDrawClipDstSet(" + hex(ctx) + ", 0, 1, 170, 200)",
                          "AhiDrawClipSrcSet(" + hex(ctx) + ", NULL)",
                          "AhiDrawBitBlt(" + hex(ctx) + ", 0, 0, 176, 220, 3, 4)"));
  const uint32_t surface = words({0});
  EXPECT_EQ(call("AhiDispSurfGet", {ctx, surface}), 0u);
  EXPECT_EQ(layout().read32(surface), Ahi::kDisplaySurface);
}

// A point by value in two registers, descriptors of 8 bytes with a big-endian bits address:
// the glyph's one bits are painted in the text colour.
TEST_F(Bridge, CharacterDescriptorsAndAPointByValue) {
  const uint32_t ctx = DAL_GetDeviceContext(0);
  AhiDrawSurfDstSet(ctx, Ahi::kDrawingSurface, 0);
  AhiDrawFgColorSet(ctx, 0xF800);
  const uint32_t bits = bytes("\xF0");  // a 2 x 2 glyph, all set
  const uint32_t descriptor = uint32_t(image->allocate(8));
  auto d = image->bytes(descriptor, 8);
  d[0] = 2, d[1] = 0, d[2] = 3, d[3] = 2;
  layout().write32(descriptor + 4, bits);
  EXPECT_EQ(call("AhiDrawChar", {ctx, 10, 20, descriptor, 1, 0}), 0u);
  const Ahi& ahi = s.platform().ahi();
  EXPECT_EQ(ahi.drawingPixel(10, 20), 0xF800);
  EXPECT_EQ(ahi.drawingPixel(11, 21), 0xF800);
  EXPECT_EQ(ahi.drawingPixel(12, 20), 0);
  EXPECT_THAT(trace({"AhiDrawChar"}), ElementsAre("AhiDrawChar(" + hex(ctx) + ", 10, 20, 1, 0x0)"));
}

TEST_F(Bridge, CanvasColoursContextAndDialogSlot) {
  const uint32_t context = words({0x55490001});
  const uint32_t buffer = uint32_t(image->allocate(8));
  layout().write32(buffer, 0);
  image->bytes(buffer + 4, 4)[0] = 0, image->bytes(buffer + 4, 4)[1] = 176;
  image->bytes(buffer + 4, 4)[2] = 0, image->bytes(buffer + 4, 4)[3] = 220;
  const uint32_t canvas = call("UIS_CreateColorCanvas", {context, buffer, 0});
  EXPECT_NE(canvas, 0u);
  call("UIS_CanvasSetForegroundColor", {0x11223300});
  call("UIS_CanvasSetFillColor", {0xAABBCC01});
  EXPECT_THAT(trace({"UIS_CreateColorCanvas", "UIS_CanvasSetForegroundColor", "UIS_CanvasSetFillColor"}),
              ElementsAre("UIS_CreateColorCanvas(ptr, ptr, 176, 220, 0x0, " + hex(canvas) + ")",
                          "UIS_CanvasSetForegroundColor(17, 34, 51, 0)",
                          "UIS_CanvasSetFillColor(170, 187, 204, 1)"));
  const uint32_t slot = words({canvas});
  EXPECT_EQ(call("APP_UtilUISDialogDelete", {slot}), 0u);
  EXPECT_EQ(layout().read32(slot), 0u);
  EXPECT_FALSE(s.platform().canvas().valid(canvas));
}

// The initial text and the title resource are big-endian 16-bit text.
TEST_F(Bridge, CharacterEditorTextAndTitle) {
  const uint32_t id = words({0});
  const uint32_t title = text16(u"Имя");
  ASSERT_EQ(call("DRM_CreateResource", {id, 1, title, 8}), 0u);
  const RESOURCE_ID resource = layout().read32(id);
  EXPECT_NE(resource, 0u);
  const uint32_t editor =
      call("UIS_CreateCharacterEditor", {words({0x55490001}), text16(u"Hi\u0416there"), 0, 3, 1, 0, resource});
  EXPECT_NE(editor, 0u);
  EXPECT_EQ(s.platform().editor().text(), u"Hi\u0416");
  EXPECT_EQ(s.platform().editor().title(), u"Имя");
}

TEST_F(Bridge, FilesByBigEndianPathWithCountsWrittenBack) {
  const std::u16string path = (s.dir() / "f.txt").u16string();
  const uint32_t done = words({0xFFFFFFFF});
  const uint32_t out = call("DL_FsOpenFile", {text16(path), FILE_WRITE_MODE, 0});
  ASSERT_NE(out, 0u);
  EXPECT_EQ(call("DL_FsWriteFile", {bytes("abcdef"), 2, 3, out, done}), 0u);
  EXPECT_EQ(layout().read32(done), 6u);
  EXPECT_EQ(call("DL_FsCloseFile", {out}), 0u);
  EXPECT_EQ(s.file("f.txt"), "abcdef");
  EXPECT_EQ(call("DL_FsSGetFileSize", {text16(path), 0}), 6u);
  const uint32_t in = call("DL_FsOpenFile", {text16(path), FILE_READ_MODE, 0});
  const uint32_t buffer = bytes("------");
  EXPECT_EQ(call("DL_FsReadFile", {buffer, 1, 4, in, done}), 0u);
  EXPECT_EQ(layout().read32(done), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image->bytes(buffer, 6).data()), 6), "abcd--");
  call("DL_FsCloseFile", {in});
}

TEST_F(Bridge, TextCallsReadAndWriteBigEndianUnits) {
  const uint32_t wide = text16(u"", 16);
  EXPECT_EQ(call("u_atou", {bytes("ab\xC0"), wide}), wide);
  EXPECT_EQ(layout().readText16(wide), u"ab\u00C0");
  EXPECT_EQ(call("u_strcat", {wide, text16(u"\u0416z")}), wide);
  EXPECT_EQ(layout().readText16(wide), u"ab\u00C0\u0416z");
  EXPECT_EQ(call("u_strlen", {wide}), 5u);
  const uint32_t narrow = bytes("xxxxxx");
  EXPECT_EQ(call("u_utoa", {wide, narrow}), narrow);
  EXPECT_EQ(std::string(image->text(narrow)), "ab\xC0\x16z");
  EXPECT_EQ(call("u_strcpy", {wide, text16(u"\u0100q")}), wide);
  EXPECT_EQ(layout().readText16(wide), u"\u0100q");
  EXPECT_EQ(call("u_ltou", {4294967295u, wide}), wide);
  EXPECT_EQ(layout().readText16(wide), u"4294967295");
  EXPECT_EQ(call("strlen", {bytes("seven!!")}), 7u);
}

TEST_F(Bridge, RecordsAndNumbersThroughPointers) {
  const uint32_t error = words({0xFFFFFFFF});
  const uint32_t block = call("suAllocMem", {24, error});
  EXPECT_NE(block, 0u);
  EXPECT_EQ(layout().read32(error), 0u);
  EXPECT_EQ(layout().read32(block), 0xA5A5A5A5u) << "a phone's memory is not cleared";
  s.platform().memory().free(block);

  s.platform().clock().setTimeOfDay({13, 14, 15});
  const uint32_t time = words({0});
  EXPECT_EQ(call("DL_ClkGetTime", {time}), 0u);
  EXPECT_EQ(layout().read32(time), 0x0D0E0F00u);
  const uint32_t code = bytes("1234567");
  EXPECT_EQ(call("DRM_GetCurrentLanguage", {code}), 0u);
  EXPECT_EQ(std::string(image->text(code)), "en");

  call("APP_Register", {words({0x1234, 0x5678}), 2, 0, 1, 0});
  EXPECT_THAT(trace({"APP_Register"}), ElementsAre("APP_Register(0x1234, 2, NULL, 1, NULL)"));
}

TEST_F(Bridge, DebugPrintTakesItsArgumentsFromRegistersAndStack) {
  call("PFprintf", {bytes("%s=%d %x %5u|%c%%\n"), bytes("k"), uint32_t(-5), 255, 42, 'Z'});
  EXPECT_THAT(s.debugLines(), ElementsAre("k=-5 ff    42|Z%"));
  EXPECT_THAT(trace({"PFprintf"}), ElementsAre("PFprintf(\"k=-5 ff    42|Z%\\x0A\")"));
}

// Widths and precisions are held to the line the platform prints (1023 bytes): one that asks
// for a billion costs the host no more than a full line (it took seconds).
TEST_F(Bridge, DebugPrintFormatsNoMoreThanTheLineHolds) {
  const auto started = std::chrono::steady_clock::now();
  call("PFprintf", {bytes("%999999999d|"), 7});
  call("PFprintf", {bytes("%.999999999u%-999999999s|"), 1, bytes("text")});
  call("PFprintf", {bytes("%2.1s%.0s|%05.3d|%x%%"), bytes("abc"), bytes("never"), 4, 255});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  ASSERT_EQ(s.debugLines().size(), 3u);
  EXPECT_EQ(s.debugLines()[0], std::string(1022, ' ') + "7");
  EXPECT_EQ(s.debugLines()[1], std::string(1022, '0') + "1");
  EXPECT_EQ(s.debugLines()[2], " a|  004|ff%");
}

TEST_F(Bridge, ABadAddressFromTheProgramIsAFaultNotACrash) {
  try {
    call("u_strlen", {0x7FFFFFF0});
    FAIL() << "no fault";
  } catch (const ImageFault& e) {
    EXPECT_THAT(e.what(), HasSubstr("bridge.elf: a platform call was handed memory the image does not have"));
    EXPECT_THAT(e.what(), HasSubstr("0x7FFFFFF0"));
  }
}

// Every kind that writes into the image refuses its code (and constants) as the CPU's own
// store would: one line naming the call and the place, and not a byte of the code changed.
TEST_F(Bridge, EachKindThatWritesRefusesTheImagesCode) {
  const uint32_t ctx = DAL_GetDeviceContext(0);
  const uint32_t code = uint32_t(image->find("Lib"));
  const std::vector<uint8_t> before(image->bytes(code, 64).begin(), image->bytes(code, 64).end());
  const size_t blocks = s.platform().memory().liveBlocks();
  const struct {
    const char* call;
    std::function<void()> make;
    unsigned bytes;
  } cases[] = {
      {"AhiDispSurfGet", [&] { call("AhiDispSurfGet", {ctx, code}); }, 4},  // 32-bit out
      {"APP_UtilUISDialogDelete", [&] { call("APP_UtilUISDialogDelete", {code}); }, 4},
      {"suAllocMem", [&] { call("suAllocMem", {16, code}); }, 4},  // and no block is taken
      {"u_ltou", [&] { call("u_ltou", {1234, code}); }, 10},  // 16-bit text written back
      {"u_strcpy", [&] { call("u_strcpy", {code, text16(u"ab")}); }, 6},
      {"u_atou", [&] { call("u_atou", {bytes("ab"), code}); }, 6},
      {"u_utoa", [&] { call("u_utoa", {text16(u"ab"), code}); }, 3},  // bytes in place
      {"DL_ClkGetTime", [&] { call("DL_ClkGetTime", {code}); }, sizeof(CLK_TIME_T)},
      {"DRM_GetCurrentLanguage", [&] { call("DRM_GetCurrentLanguage", {code}); }, LANG_CODE_SIZE},
      {"DL_FsReadFile", [&] { call("DL_FsReadFile", {code, 4, 2, 1, words({0})}); }, 8},
  };
  for (const auto& c : cases) {
    std::string what = "no fault";
    try {
      c.make();
    } catch (const ImageFault& e) {
      what = e.what();
    }
    char want[96];
    std::snprintf(want, sizeof want, "bridge.elf: write into the image's code of %u bytes at 0x%08X by %s in via_%s",
                  c.bytes, code, c.call, c.call);
    EXPECT_THAT(what, HasSubstr(want)) << c.call;
  }
  EXPECT_EQ(std::vector<uint8_t>(image->bytes(code, 64).begin(), image->bytes(code, 64).end()), before);
  EXPECT_EQ(s.platform().memory().liveBlocks(), blocks);
}

// A size that cannot be served, sizes that wrap round included, gets no block but the error
// code, and the platform says once why.
TEST_F(Bridge, SuAllocMemGivesNoBlockOfASizeItCannotServe) {
  s.platform().log().clear();
  const uint32_t error = words({0});
  for (const uint32_t size : {0xFFFFFFFFu, 0xFFFFFFF9u, 0x80000000u, kProgramMemoryBytes + 1,
                              kProgramMemoryBytes - 8}) {
    layout().write32(error, 0);
    EXPECT_EQ(call("suAllocMem", {size, error}), 0u) << size;
    EXPECT_EQ(layout().read32(error), 1u) << size;
  }
  EXPECT_THAT(s.debugLines(),
              ElementsAre("platform: suAllocMem: no room for a block of 4294967295 bytes (a program "
                          "has 4 MB in all)"));
  const uint32_t block = call("suAllocMem", {64u << 10, error});
  EXPECT_NE(block, 0u);
  EXPECT_EQ(layout().read32(error), 0u);
  s.platform().memory().free(block);
}

// Each kind of argument that reads the image's memory, at address 0, at an address the image
// does not have, and running past the end of its memory: 0 is handed to the call as null (or
// refused where the call takes no null), the others are refused naming the first field that
// runs out, as reading field by field names it.
TEST_F(Bridge, EachKindOfArgumentRefusesMemoryTheImageDoesNotHave) {
  const uint32_t ctx = DAL_GetDeviceContext(0);
  const uint32_t end = PhoneImage::kImageBase + uint32_t(image->bytesFrom(PhoneImage::kImageBase).size());
  constexpr uint32_t kBad = 0x7FFFFFF0;
  auto refusal = [](uint32_t size, uint32_t at) {
    char text[48];
    std::snprintf(text, sizeof text, "(%u bytes at 0x%08X)", size, at);
    return std::string(text);
  };
  const struct {
    const char* kind;
    const char* call;
    std::function<void(uint32_t at)> make;  // the call with the kind's address `at`
    std::optional<std::string> atZero;      // what the trace shows, or the refusal
    uint32_t badSize;                       // refused at kBad: that many bytes
    std::vector<uint8_t> tail;              // laid out to end where the image's memory ends
    uint32_t pastEndSize;                   // refused: that many bytes at end + pastEndFrom
    int pastEndFrom;
  } cases[] = {
      {"32-bit out", "AhiDispSurfGet", [&](uint32_t at) { call("AhiDispSurfGet", {ctx, at}); },
       "AhiDispSurfGet(" + hex(ctx) + ", NULL)", 4, {1, 2}, 4, -2},
      {"32-bit in", "UIS_CreateColorCanvas", [&](uint32_t at) { call("UIS_CreateColorCanvas", {at, 0, 0}); },
       "UIS_CreateColorCanvas(NULL, NULL, 0, 0, 0x0, 0x0)", 4, {0x55, 0x49}, 4, -2},
      {"point list", "AhiDrawLines", [&](uint32_t at) { call("AhiDrawLines", {ctx, at, 2, 0}); },
       "AhiDrawLines(" + hex(ctx) + ", 0, 0x0)", 4, std::vector<uint8_t>(12, 1), 4, 0},
      {"rectangle list", "AhiDrawSpans", [&](uint32_t at) { call("AhiDrawSpans", {ctx, at, 2, 0}); },
       "AhiDrawSpans(" + hex(ctx) + ", 0, 0x0)", 4, std::vector<uint8_t>(20, 1), 4, 0},
      {"one rectangle", "AhiDrawClipDstSet", [&](uint32_t at) { call("AhiDrawClipDstSet", {ctx, at}); },
       "AhiDrawClipDstSet(" + hex(ctx) + ", NULL)", 4, std::vector<uint8_t>(8, 1), 4, 0},
      {"one point", "AhiDrawBitBlt", [&](uint32_t at) { call("AhiDrawBitBlt", {ctx, words({0, 0, 1, 1}), at}); },
       "AhiDrawBitBlt(" + hex(ctx) + ", NULL)", 4, std::vector<uint8_t>(4, 1), 4, 0},
      // Six words: the last two are on the stack, the 8 bytes below the end (a descriptor
      // whose bits are at 0), so the third descriptor is the first outside.
      {"character descriptors", "AhiDrawChar", [&](uint32_t at) { call("AhiDrawChar", {ctx, 1, 2, at, 3, 0}); },
       "AhiDrawChar(" + hex(ctx) + ", 1, 2, 0, 0x0)", 1, {5, 0, 5, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
      {"drawing buffer", "UIS_CreateColorCanvas",
       [&](uint32_t at) { call("UIS_CreateColorCanvas", {words({Framework::kUiContext}), at, 0}); },
       std::nullopt, 4, {0, 0, 0, 0, 0, 176}, 2, 0},
      // 65 codes are read (the platform refuses more than 64 before it reads them); five
      // words: the last is on the stack, 8 bytes below the end.
      {"code list", "APP_Register", [&](uint32_t at) { call("APP_Register", {at, 100, 0, 1, 0}); },
       std::nullopt, 4, std::vector<uint8_t>(4 * 64, 1), 4, 0},
      {"byte text", "strlen", [&](uint32_t at) { call("strlen", {at}); }, refusal(1, 0), 1, {'a', 'b', 'c'}, 1, 0},
      // Seven words: the last three are on the stack, 16 to 4 bytes below the end.
      {"byte text of at most 13", "APP_Start", [&](uint32_t at) { call("APP_Start", {0, 0, 0, 0, 0, at, 0}); },
       std::nullopt, 1, {'a', 'b'}, 1, 0},
      // The second unit straddles the end.
      {"16-bit text", "DL_FsSGetFileSize", [&](uint32_t at) { call("DL_FsSGetFileSize", {at, 0}); },
       "DL_FsSGetFileSize(NULL, 0, 0)", 2, {0, 'a', 0}, 2, -1},
      {"16-bit text written back", "u_ltou", [&](uint32_t at) { call("u_ltou", {1234, at}); },
       "u_ltou(1234, NULL)", 2 * 5, std::vector<uint8_t>(4, 1), 2 * 5, -4},
      {"bytes in place", "DRM_GetCurrentLanguage", [&](uint32_t at) { call("DRM_GetCurrentLanguage", {at}); },
       "DRM_GetCurrentLanguage(NULL)", LANG_CODE_SIZE, std::vector<uint8_t>(4, 1), LANG_CODE_SIZE, -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The trace of the call, or what the fault says was refused.
    const auto outcome = [&](uint32_t at) -> std::string {
      s.platform().trace().clear();
      try {
        c.make(at);
      } catch (const ImageFault& e) {
        const std::string what = e.what();
        EXPECT_THAT(what, HasSubstr("a platform call was handed memory the image does not have"));
        return what.substr(what.find('('), what.find(')') - what.find('(') + 1);
      }
      const auto lines = trace({c.call});
      return lines.empty() ? "no trace" : lines.back();
    };
    if (c.atZero) EXPECT_EQ(outcome(0), *c.atZero) << "address 0";
    EXPECT_EQ(outcome(kBad), refusal(c.badSize, kBad)) << "an address the image does not have";
    const uint32_t at = end - uint32_t(c.tail.size());
    std::copy(c.tail.begin(), c.tail.end(), image->bytes(at, c.tail.size()).begin());
    EXPECT_EQ(outcome(at), refusal(c.pastEndSize, end + c.pastEndFrom)) << "running past the end";
  }
  // No more than 65 codes are read, whatever the count.
  const uint32_t codes = end - 4 * 65;
  std::fill_n(image->bytes(codes, 4).begin(), 4, uint8_t(1));
  call("APP_Register", {codes, 1000, 0, 1, 0});
  EXPECT_THAT(trace({"APP_Register"}), ElementsAre("APP_Register(0x1010101, 1000, NULL, 1, NULL)"));
}

}  // namespace
}  // namespace phone::testing
