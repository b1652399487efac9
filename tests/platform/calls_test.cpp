// Platform calls one by one: 16-bit text, division, debug print, paths, files, clock,
// language, resources, memory and the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <fstream>
#include <sstream>

#include <phone.h>

#include "clock.h"
#include "files.h"
#include "language.h"
#include "log.h"
#include "memory.h"
#include "resources.h"
#include "test_session.h"
#include "test_text.h"

namespace phone::testing {
namespace {

using ::testing::ElementsAre;

// u_ltou writes the decimal digits into the caller's buffer and returns that same pointer.
// 4294967295, the largest UINT32, needs ten digits plus the terminator, which fits in 16 units.
TEST(Text16, NumbersInDecimal) {
  struct Case {
    UINT32 number;
    std::u16string text;
  };
  for (const Case& c : {Case{0, u"0"}, Case{7, u"7"}, Case{10, u"10"}, Case{2024, u"2024"},
                        Case{4294967295u, u"4294967295"}}) {
    WCHAR out[16];
    EXPECT_EQ(u_ltou(c.number, out), out);
    EXPECT_EQ(wide(out), c.text) << c.number;
  }
}

TEST(Text16, WideningAndNarrowingKeepByteValues) {
  WCHAR w[8];
  // Bytes are widened without sign extension: 0xC0 becomes unit 0x00C0, not 0xFFC0. The terminator
  // is copied too, so the fourth unit is 0.
  u_atou("A\xC0\xFF", w);
  EXPECT_THAT(std::vector<WCHAR>(w, w + 4), ElementsAre(0x41, 0xC0, 0xFF, 0));
  const WCHAR units[] = {0x41, 0x0410, 0x00E9, 0};
  char n[8];
  u_utoa(units, n);
  EXPECT_EQ(std::string(n), "A\x10\xE9");  // the low 8 bits of each unit
}

TEST(Text16, CopyConcatenateMeasure) {
  WCHAR a[16];
  const WCHAR ab[] = {'a', 'b', 0};
  const WCHAR cd[] = {'c', 'd', 0};
  u_strcpy(a, ab);
  EXPECT_EQ(u_strcat(a, cd), a);
  EXPECT_EQ(wide(a), u"abcd");
  EXPECT_EQ(u_strlen(a), 4u);
  const WCHAR empty[] = {0};
  EXPECT_EQ(u_strlen(empty), 0u);
  EXPECT_EQ(strlen("abc"), 3u);
  EXPECT_EQ(strlen(""), 0u);
}

// The divisor comes first: __rt_udiv(20, 1500) is 1500 / 20 = 75. A zero divisor returns
// 0xFFFFFFFF and writes exactly one debug line. The empty check before it shows that ordinary
// divisions write nothing.
TEST(Text16, UnsignedDivisionTakesTheDivisorFirst) {
  Session s(SessionOptions{.load = false});
  EXPECT_EQ(__rt_udiv(3, 10), 3u);
  EXPECT_EQ(__rt_udiv(20, 1500), 75u);
  EXPECT_EQ(__rt_udiv(1, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_TRUE(s.debugLines().empty());
  EXPECT_EQ(__rt_udiv(0, 5), 0xFFFFFFFFu);
  ASSERT_EQ(s.debugLines().size(), 1u);
  EXPECT_THAT(s.debugLines()[0], ::testing::HasSubstr("by zero"));
}

TEST(DebugPrint, KeepsEachLine) {
  Session s(SessionOptions{.load = false});
  // A newline ends a line without adding an empty one. Text left without a newline is still kept
  // as its own line, so three calls give four lines.
  PFprintf("TARVIK - KeyPress = 0x%x\n", 0x2c);
  PFprintf("a\nb\n");
  PFprintf("no newline");
  EXPECT_THAT(s.debugLines(), ElementsAre("TARVIK - KeyPress = 0x2c", "a", "b", "no newline"));
}

TEST(Paths, UnitsMapToBytesOrUtf8) {
  struct Case {
    std::vector<WCHAR> units;
    std::string path;
  };
  // Units below 0x100 become one byte each, so 0xC0 stays byte 0xC0. Higher units are written as
  // UTF-8: 0x0416 gives D0 96 and 0x20AC gives E2 82 AC.
  for (const Case& c : {Case{{'/', 'a', '/', 'b'}, "/a/b"}, Case{{0xC0, 0xFF}, "\xC0\xFF"},
                        Case{{0x0416, '.'}, "\xD0\x96."}, Case{{0x20AC}, "\xE2\x82\xAC"}}) {
    auto units = c.units;
    units.push_back(0);
    EXPECT_EQ(Files::hostPath(units.data()), c.path);
  }
}

class FileCalls : public ::testing::Test {
 protected:
  Session s{SessionOptions{.load = false}};
  // Each byte of the host path becomes one unit, with a terminating zero as the platform calls
  // expect.
  std::vector<WCHAR> path(const std::string& name) {
    std::string p = (s.dir() / name).string();
    std::vector<WCHAR> units(p.begin(), p.end());
    units.push_back(0);
    return units;
  }
};

TEST_F(FileCalls, MissingFilesHaveSizeZeroAndCannotBeRead) {
  EXPECT_EQ(DL_FsSGetFileSize(path("none").data(), 0), 0u);
  EXPECT_EQ(DL_FsOpenFile(path("none").data(), FILE_READ_MODE, 0), FILE_HANDLE_INVALID);
  // A missing file cannot be opened in mode 2 either.
  EXPECT_EQ(DL_FsOpenFile(path("none").data(), 2, 0), FILE_HANDLE_INVALID);
}

TEST_F(FileCalls, ReadsReportShortCountsAndWrongHandles) {
  s.writeFile("f", "abc");
  EXPECT_EQ(DL_FsSGetFileSize(path("f").data(), 0), 3u);
  FILE_HANDLE_T f = DL_FsOpenFile(path("f").data(), FILE_READ_MODE, 0);
  ASSERT_NE(f, FILE_HANDLE_INVALID);
  char buffer[8] = {};
  UINT32 done = 99;
  // The arguments are buffer, item size, item count, handle and done count. From "abc", reading 2
  // leaves one byte. The next request for 5 fails but still reports the 1 byte it read.
  EXPECT_EQ(DL_FsReadFile(buffer, 2, 1, f, &done), 0u);
  EXPECT_EQ(done, 2u);
  EXPECT_NE(DL_FsReadFile(buffer, 5, 1, f, &done), 0u);  // only one byte left
  EXPECT_EQ(done, 1u);
  EXPECT_NE(DL_FsWriteFile("x", 1, 1, f, &done), 0u);  // not open for writing
  EXPECT_EQ(DL_FsCloseFile(f), 0u);
  EXPECT_NE(DL_FsCloseFile(f), 0u);  // closed already
  EXPECT_NE(DL_FsReadFile(buffer, 1, 1, FILE_HANDLE_INVALID, &done), 0u);
  EXPECT_EQ(s.file("f"), "abc");
}

TEST_F(FileCalls, SuccessiveWritesFollowOneAnother) {
  s.writeFile("f", "a much longer old content");
  FILE_HANDLE_T f = DL_FsOpenFile(path("f").data(), FILE_WRITE_MODE, 0);
  UINT32 done = 0;
  EXPECT_EQ(DL_FsWriteFile("ab", 2, 1, f, &done), 0u);
  EXPECT_EQ(done, 2u);
  // Two items of two bytes write "cd" and "ef" after "ab". The close then replaces the whole old
  // content, so no tail of the longer old text remains.
  EXPECT_EQ(DL_FsWriteFile("cdef", 2, 2, f, &done), 0u);
  EXPECT_EQ(s.file("f"), "a much longer old content");  // nothing replaced before close
  EXPECT_EQ(DL_FsCloseFile(f), 0u);
  EXPECT_EQ(s.file("f"), "abcdef");
}

TEST(Clock, TimeOfDayRunsFromTheStartTimeAndWraps) {
  Session s(SessionOptions{.clock = {23, 59, 58}, .load = false});
  CLK_TIME_T t{};
  DL_ClkGetTime(&t);
  EXPECT_EQ(std::tuple(t.hour, t.minute, t.second), std::tuple(23, 59, 58));
  // Moving the platform time past midnight wraps the clock to 00:00:00 instead of reaching
  // 24:00:00.
  s.platform().clock().setNow(2500);
  DL_ClkGetTime(&t);
  EXPECT_EQ(std::tuple(t.hour, t.minute, t.second), std::tuple(0, 0, 0));
}

TEST(Clock, HeadlessStartsAtNoon) {
  Session s(SessionOptions{.load = false});
  // After a reset the clock starts at 12:00:00 rather than at the session's time.
  s.platform().reset();
  CLK_TIME_T t{};
  DL_ClkGetTime(&t);
  EXPECT_EQ(std::tuple(t.hour, t.minute, t.second), std::tuple(12, 0, 0));
}

TEST(Language, WritesTheChosenCode) {
  for (std::string code : {"en", "#ru"}) {
    Session s(SessionOptions{.language = code, .load = false});
    UINT8 area[LANG_CODE_SIZE];
    // The area is filled with 0xEE first, so a missing terminator would show in the string
    // comparison.
    std::fill(std::begin(area), std::end(area), 0xEE);
    EXPECT_EQ(DRM_GetCurrentLanguage(area), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area)), code);
  }
  Session s(SessionOptions{.load = false});
  EXPECT_THROW(s.platform().language().set("toolong!"), std::invalid_argument);
}

// text16 needs the byte order of the resource's bytes. Resources built from host WCHAR arrays are
// in the host's own order.
constexpr bool kHostBig = std::endian::native == std::endian::big;

TEST(Resources, MadeChangedAndCleared) {
  Session s(SessionOptions{.load = false});
  const WCHAR hex[] = {'H', 'E', 'X', 0};
  const WCHAR title[] = {0xCD, 0xEE, 0xEC, 0xE5, 0xF0, 0};
  RESOURCE_ID id = 0;
  // Four units of two bytes, the terminator included, make the size of 8.
  EXPECT_EQ(DRM_CreateResource(&id, 1, hex, 8), 0u);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(s.platform().resources().text16(id, kHostBig), u"HEX");
  // Twelve bytes are five units plus the terminator.
  EXPECT_EQ(DRM_SetResource(id, title, 12), 0u);
  EXPECT_EQ(s.platform().resources().text16(id, kHostBig), u"\u00CD\u00EE\u00EC\u00E5\u00F0");
  EXPECT_EQ(DRM_ClearResource(id), 0u);
  EXPECT_EQ(s.platform().resources().bytes(id), nullptr);
  EXPECT_NE(DRM_ClearResource(id), 0u);
  EXPECT_NE(DRM_SetResource(id, title, 12), 0u);
}

// Resource bytes are the program's: a phone image's text is big-endian.
TEST(Resources, TextInEitherByteOrder) {
  Session s(SessionOptions{.load = false});
  // Read big-endian, 00 4F is 'O' and 04 1A is U+041A. Read little-endian, the same pairs give
  // 0x4F00 and 0x1A04, and 00 00 ends the text.
  const uint8_t ok[] = {0, 'O', 0x04, 0x1A, 0, 0};
  RESOURCE_ID id = 0;
  ASSERT_EQ(DRM_CreateResource(&id, 1, ok, sizeof ok), 0u);
  EXPECT_EQ(s.platform().resources().text16(id, true), u"O\u041A");
  EXPECT_EQ(s.platform().resources().text16(id, false), u"\u4F00\u1A04");
}

TEST(Memory, CountsLiveBlocksAndRefusesUnknownAddresses) {
  Session s(SessionOptions{.load = false});
  auto& memory = s.platform().memory();
  INT32 error = -1;
  void* a = suAllocMem(10, &error);
  EXPECT_EQ(error, 0);
  // A zero-byte request still yields its own non-null block, counted as live but adding no bytes.
  // The error pointer may be null.
  void* b = suAllocMem(0, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(memory.liveBlocks(), 2u);
  EXPECT_EQ(memory.liveBytes(), 10u);
  suFreeMem(a);
  suFreeMem(b);
  EXPECT_EQ(memory.liveBlocks(), 0u);
  int local;
  // Freeing an address that suAllocMem never returned is recorded as a violation.
  suFreeMem(&local);
  ASSERT_EQ(memory.violations().size(), 1u);
  memory.clearViolations();
  // With every allocation made to fail, suAllocMem returns null and sets a nonzero error.
  memory.fault().failAll(true);
  EXPECT_EQ(suAllocMem(4, &error), nullptr);
  EXPECT_NE(error, 0);
}

TEST(Trace, ShowsCodesInHexTextsQuotedAndPointersAsWhatTheyHold) {
  Session s(SessionOptions{.load = false});
  WCHAR out[8];
  u_ltou(42, out);
  u_strlen(nullptr);
  PFprintf("n=%d \"%s\"\n", 7, "x");
  DRM_ClearResource(0x2A);
  const UINT8 data[] = {'A', 0, 0xFF};
  DRM_SetResource(0x10, data, sizeof data);
  // A null argument is written as NULL, and resource ids are shown in hex. PFprintf's formatted
  // text is quoted with its quotes escaped and its newline written as \x0A. Byte data is quoted
  // with \x escapes for the zero and 0xFF bytes.
  EXPECT_THAT(s.platform().trace().lines(),
              ElementsAre("u_ltou(42, \"42\")", "u_strlen(NULL, 0)",
                          "PFprintf(\"n=7 \\\"x\\\"\\x0A\")", "DRM_ClearResource(0x2A)",
                          "DRM_SetResource(0x10, \"A\\x00\\xFF\", 3)"));
}

TEST(Trace, WritesEachCallAsItHappensWithThePlatformTime) {
  Session s(SessionOptions{.load = false});
  Trace& trace = s.platform().trace();
  // This stops keeping calls in memory. The stream then receives each call at once, prefixed by
  // the time function's value as seconds with three decimals: 1234 gives 1.234 and 61005 gives
  // 61.005.
  trace.enable(false);
  std::ostringstream file;
  uint64_t now = 1234;
  trace.stream(&file, [&] { return now; });
  WCHAR out[4];
  u_ltou(5, out);
  EXPECT_EQ(file.str(), "1.234 u_ltou(5, \"5\")\n");  // written at once
  now = 61005;
  __rt_udiv(2, 9);
  EXPECT_EQ(file.str(), "1.234 u_ltou(5, \"5\")\n61.005 __rt_udiv(2, 9)\n");
  EXPECT_TRUE(trace.calls().empty());  // nothing kept in memory while only writing
  // Detaching the stream stops all writing, so the later u_ltou call leaves the file at two lines.
  trace.stream(nullptr);
  u_ltou(6, out);
  const std::string written = file.str();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
}

}  // namespace
}  // namespace phone::testing
