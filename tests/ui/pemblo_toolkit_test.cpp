// The list editor's toolkit over the host surface: primitives, window, pointer, soft-key line
// with header strip, position and menu, and the dialogs in both languages, checked on the
// display (after the copy to it) and in the call trace.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <ui/cp1251.h>
#include <ui/widgets.h>

#include "golden.h"
#include "platform/host/ahi.h"
#include "screen.h"

namespace phone::testing::ui {
namespace {

// Windows-1251 texts are made while compiling.
static_assert(CP1251("Ок").size == 2 && UINT8(CP1251("Ок").bytes[0]) == 0xCE &&
              UINT8(CP1251("Ок").bytes[1]) == 0xEA && CP1251("Ок").bytes[2] == 0);
// Letters outside the contiguous Cyrillic block have their own places in Windows-1251, so they are
// checked one by one.
static_assert(UINT8(CP1251("Ёё№").bytes[0]) == 0xA8 && UINT8(CP1251("Ёё№").bytes[1]) == 0xB8 &&
              UINT8(CP1251("Ёё№").bytes[2]) == 0xB9);
// А and я are the two ends of the contiguous block of 64 letters, so checking both ends catches an
// off-by-one offset anywhere in the block.
static_assert(UINT8(CP1251("Аая").bytes[0]) == 0xC0 && UINT8(CP1251("Аая").bytes[2]) == 0xFF);
// An ASCII-only text keeps one byte per character, and size counts the bytes without the
// terminator.
static_assert(CP1251("Exit...").size == 7);

// The run-time lookup returns the Windows-1251 byte for a code point, or -1 when the code page has
// no such character.
TEST(Cp1251, RunTimeTable) {
  EXPECT_EQ(cp1251::cp1251FromUnicode('A'), 'A');
  EXPECT_EQ(cp1251::cp1251FromUnicode(0x0416), 0xC6);  // Ж
  EXPECT_EQ(cp1251::cp1251FromUnicode(0x2014), 0x97);  // em dash
  EXPECT_EQ(cp1251::cp1251FromUnicode(0x045E), 0xA2);  // ў
  // é is in Latin-1 but not in Windows-1251, so a lookup that fell back to the low byte would
  // wrongly return 0xE9 here.
  EXPECT_EQ(cp1251::cp1251FromUnicode(0x00E9), -1);    // é is not in the code page
  EXPECT_EQ(cp1251::cp1251FromUnicode(0x4E00), -1);
}

// Keeps the top 5 bits of r in bits 15..11, the top 6 bits of g in bits 10..5 and the top 5 bits
// of b in bits 4..0; for example (250, 250, 0) gives 0xF800 | 0x07C0 | 0 = 0xFFC0, the packed
// yellow the shape-colour test expects.
constexpr int64_t pack(int r, int g, int b) { return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3; }
// A colour as the display shows it after the 5-6-5 surface.
constexpr Rgb shown(int r, int g, int b) { return widen565(uint16_t(pack(r, g, b))); }

// Blue 255 and blue 250 both lose their low three bits to 31, so kFrame and kMenuFrame are the
// same displayed colour, and a pixel search for either also finds the other.
constexpr Rgb kFrame = shown(120, 120, 255);
constexpr Rgb kMenuFrame = shown(120, 120, 250);
constexpr Rgb kBody = shown(0x20, 0, 0);
constexpr Rgb kButtonLit = shown(0, 0, 221);
constexpr Rgb kButtonPlain = shown(51, 51, 51);
// Packs to 0x000C, the same as the header strip's top row (0, 0, 100), which is why the menu test
// limits its search to rows 1 and down.
constexpr Rgb kMenuInside = shown(0, 0, 96);
constexpr Rgb kMenuBar = shown(85, 68, 102);
constexpr Rgb kWhite = shown(255, 255, 255);
// These are compared with the packed argument of the text-colour call in the trace, not with
// display pixels, so they stay in 5-6-5 form.
constexpr int64_t kYellow = pack(250, 250, 0), kGrey = pack(136, 136, 136),
                  kText = pack(250, 250, 250), kOlive = pack(170, 170, 34),
                  kGrey170 = pack(170, 170, 170);
// Row i of the soft-key strip darkens by 5 in red and green and by 2 in blue per row, so row 0 is
// (60, 60, 105) and row 11 is (5, 5, 83); lit(i) brightens the same way and reaches (115, 115,
// 127) at row 11.
Rgb strip(int i) { return shown(60 - 5 * i, 60 - 5 * i, 105 - 2 * i); }
Rgb lit(int i) { return shown(60 + 5 * i, 60 + 5 * i, 105 + 2 * i); }

// The language test below shows that "#" alone also selects Russian, while "ru" does not.
const std::string kRu = "#ru";
// The Russian texts are converted at compile time, so the toolkit receives bytes in Windows-1251,
// with items separated by '|' like the English menu.
const auto kMenuRu = CP1251("Изменить|Удалить|Добавить|Справка|Выйти");
const auto kMenuWordRu = CP1251("Меню");
const auto kOk = CP1251("Ок");
const auto kAcceptRu = CP1251("Принять");
const char* kMenuEn = "Edit line|Delete|Add line|About|Exit";

// One text call of the bitmap font: its colour (the last one set), pen and length.
struct TextCall {
  // count is the number of bytes passed in one call, and the tests treat each byte as a cell 5
  // pixels wide.
  int64_t colour, x, y, count;
  friend bool operator==(const TextCall&, const TextCall&) = default;
  // Lets gtest print a mismatching call in its failure message.
  friend std::ostream& operator<<(std::ostream& out, const TextCall& t) {
    return out << "{0x" << std::hex << t.colour << std::dec << ", " << t.x << ", " << t.y << ", "
               << t.count << "}";
  }
};

// Walks the whole trace in order, so each character call is paired with the last text colour set
// before it, even when that colour was set long before.
std::vector<TextCall> textCalls() {
  std::vector<TextCall> out;
  // Stays -1 for text drawn before any text colour was set in the trace.
  int64_t colour = -1;
  for (const auto& call : platform().trace().calls()) {
    if (call.name == "AhiDrawFgColorSet") colour = call.args[1];
    if (call.name == "AhiDrawChar") out.push_back({colour, call.args[1], call.args[2], call.args[3]});
  }
  return out;
}

class PembloToolkit : public ::testing::Test {
 protected:
  // Runs the same steps before every test, because the program-state globals and the platform
  // persist across tests.
  void SetUp() override {
    platform().reset();
    // These globals are defined once for the whole test binary, so a value left by one test would
    // change the soft-key line or the dialogs drawn in the next.
    len = mx = pg = set = OnMenu = ExitMenu = About = Error = 0;
    setLanguage("en");
    // The handles are zeroed before AHG_Init so that every test reads the values init assigns and
    // not values left from an earlier run.
    dCtx = sDraw = sDisp = 0;
    AHG_Init();
    // Tracing starts after init, so its calls are not recorded and each test sees only the calls
    // it makes itself.
    platform().trace().enable(true);
  }

  // The code must fit in LGID; the buffer is zeroed first so that a shorter code ends in zeros and
  // leaves no bytes of the previous code.
  static void setLanguage(const std::string& code) {
    std::memset(LGID, 0, sizeof LGID);
    std::memcpy(LGID, code.data(), code.size());
  }

  // Clears the drawing surface and shows it.
  static void clear() {
    SetColorRGB(0, 0, 0);
    FillRect(0, 0, 175, 219);
    AHG_Flush();
  }
  // The pixels of `colour` that `draw` leaves on a cleared screen; the screen is cleared again.
  static Pixels alone(Rgb colour, const std::function<void()>& draw) {
    // Clearing first leaves only the pixels of draw on the screen, and the flush is needed because
    // pixelsOf reads the display, not the drawing surface.
    clear();
    draw();
    AHG_Flush();
    Pixels out = pixelsOf(colour);
    clear();
    // The trace is emptied because clear and draw record their own calls, and the caller's next
    // textCalls must start from nothing.
    platform().trace().clear();
    return out;
  }
  static Pixels text(Rgb colour, const char* s, int x, int y) {
    return alone(colour, [&] {
      TextColorRGB(colour.r, colour.g, colour.b);
      WriteString(UINT8(x), UINT8(y), s);
    });
  }

  // Builds the seven expected line calls of the pointer: each point is joined to the next, and the
  // last point wraps to the first to close the outline; the largest offsets of 11 and 14 give the
  // bounds 76..87 by 122..136 checked in the pointer test.
  std::vector<std::string> pointerLines(int x, int y) const {
    static constexpr int kPoints[7][2] = {{0, 0}, {10, 5}, {8, 8}, {11, 11}, {8, 14}, {5, 9}, {2, 10}};
    std::vector<std::string> out;
    for (int i = 0; i < 7; ++i) {
      const int j = (i + 1) % 7;
      out.push_back("AhiDrawLines(" + c() + ", " + std::to_string(x + kPoints[i][0]) + ", " +
                    std::to_string(y + kPoints[i][1]) + ", " + std::to_string(x + kPoints[j][0]) +
                    ", " + std::to_string(y + kPoints[j][1]) + ", 2, 0x0)");
    }
    return out;
  }
  // Precondition: the trace holds at least seven AhiDrawLines calls; the last seven are the
  // pointer when it was drawn last.
  static std::vector<std::string> lastLines() {
    auto lines = platform().trace().lines({"AhiDrawLines"});
    return {lines.end() - 7, lines.end()};
  }

  // Handles as the trace shows them.
  std::string c() const { return TraceArg::hex(dCtx).shown(); }
  std::string draw() const { return TraceArg::hex(sDraw).shown(); }
  std::string disp() const { return TraceArg::hex(sDisp).shown(); }
};

// ---- Primitives -------------------------------------------------------------------------

TEST_F(PembloToolkit, SetUpAndCopyCalls) {
  // Unlike SetUp, tracing is switched on before init here, so the init sequence itself is
  // recorded.
  platform().reset();
  platform().trace().enable(true);
  AHG_Init();
  EXPECT_EQ(dCtx, Ahi::kFirstContext);
  EXPECT_EQ(sDraw, Ahi::kDrawingSurface);
  EXPECT_EQ(sDisp, Ahi::kDisplaySurface);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             "DAL_GetDeviceContext(0x0)",
                             "DAL_GetDrawingSurface(0x0)",
                             "AhiDispSurfGet(" + c() + ", " + disp() + ")",
                             "AhiDrawSurfDstSet(" + c() + ", " + disp() + ", 0x0)",
                             "AhiDrawSurfSrcSet(" + c() + ", " + draw() + ", 0x0)",
                             "AhiDrawClipDstSet(" + c() + ", NULL)",
                             "AhiDrawClipSrcSet(" + c() + ", NULL)",
                         }));
  // The flush re-selects both surfaces and both clips, sets the raster op, and copies the whole
  // 176 by 220 drawing surface to the display in one blit.
  AHG_Flush();
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             "AhiDrawSurfSrcSet(" + c() + ", " + draw() + ", 0x0)",
                             "AhiDrawSurfDstSet(" + c() + ", " + disp() + ", 0x0)",
                             "AhiDrawClipSrcSet(" + c() + ", NULL)",
                             "AhiDrawClipDstSet(" + c() + ", NULL)",
                             "AhiDrawRopSet(" + c() + ", 0xCCCC)",
                             "AhiDrawBitBlt(" + c() + ", 0, 0, 176, 220, 0, 0)",
                         }));
}

TEST_F(PembloToolkit, PrimitivesDrawWithTheBrushAndRestoreTheSourceCopy) {
  // Every primitive points the destination at the drawing surface and sets the brush raster op
  // before it draws, then restores the source op so that a later flush copies correctly.
  const std::string dst = "AhiDrawSurfDstSet(" + c() + ", " + draw() + ", 0x0)";
  const std::string brush = "AhiDrawRopSet(" + c() + ", 0xF0F0)";
  const std::string source = "AhiDrawRopSet(" + c() + ", 0xCCCC)";
  DrawLine(1, 2, 3, 4);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             dst, brush, "AhiDrawLines(" + c() + ", 1, 2, 3, 4, 2, 0x0)", source}));
  // The corners are x..x+w and y..y+h, so 65530 + 10 = 65540 appears unwrapped; the closed outline
  // has 5 points, the last repeating the first.
  DrawRect(65530, 10, 10, 5);  // the far corner is formed in 32 bits
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{
                dst, brush,
                "AhiDrawLines(" + c() + ", 65530, 10, 65540, 10, 65540, 15, 65530, 15, 65530, 10, 5, 0x0)",
                source}));
  // Spans end one past the inclusive corner: 28 + 119 + 1 = 148 and 83 + 53 + 1 = 137.
  FillRect(28, 83, 119, 53);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                             dst, "AhiDrawBrushSet(" + c() + ", NULL, NULL, 0x0, 0x2)", brush,
                             "AhiDrawSpans(" + c() + ", 28, 83, 148, 137, 1, 0x0)", source}));
  // 65535 + 65535 + 1 = 131071 and 65535 + 0 + 1 = 65536 show that the span ends are not reduced
  // to 16 bits.
  FillRect(65535, 65535, 65535, 0);
  EXPECT_EQ(argsOf("AhiDrawSpans").at(0),
            (std::vector<int64_t>{dCtx, 65535, 65535, 131071, 65536, 1, 0}));
}

// For example, (0x55, 0x55, 0x5E) packs to 0x5000 | 0x2A0 | 0xB = 0x52AB, while (7, 3, 7) has only
// bits that are dropped and packs to 0.
TEST_F(PembloToolkit, ShapeColourIsPackedFiveSixFive) {
  struct Case {
    UINT8 r, g, b;
    int64_t packed;
  };
  for (Case k : {Case{0x55, 0x55, 0x5E, 0x52AB}, Case{250, 250, 0, 0xFFC0},
                 Case{255, 255, 255, 0xFFFF}, Case{0, 0, 0x60, 0x000C}, Case{7, 3, 7, 0}}) {
    SetColorRGB(k.r, k.g, k.b);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"AhiDrawBrushFgColorSet(" + c() + ", " +
                                                     TraceArg::hex(k.packed).shown() + ")"}));
  }
}

TEST_F(PembloToolkit, PrimitivesFollowThePixelRules) {
  const Rgb red = shown(255, 0, 0), green = shown(0, 255, 0);
  SetColorRGB(255, 0, 0);
  // A width and height of 0 still fill one pixel, because both ends are inclusive.
  FillRect(10, 20, 0, 0);
  AHG_Flush();
  EXPECT_EQ(pixelsOf(red), box(10, 20, 10, 20));

  SetColorRGB(0, 255, 0);
  // Width 176 would reach column 176, but the display ends at 175; height 208 fills rows 0..208.
  FillRect(0, 0, 176, 208);
  AHG_Flush();
  EXPECT_EQ(pixelsOf(green), box(0, 0, 175, 208));

  clear();
  SetColorRGB(120, 120, 255);
  // The outline covers 27..148 by 71..137 and the fill 28..147 by 72..136, so the fill sits
  // exactly inside the frame without covering it.
  DrawRect(27, 71, 121, 66);
  SetColorRGB(0x20, 0, 0);
  FillRect(28, 72, 119, 64);
  SetColorRGB(255, 255, 255);
  // A line whose two ends are the same point still draws that one pixel.
  DrawLine(5, 6, 5, 6);
  AHG_Flush();
  EXPECT_EQ(pixelsOf(kFrame), outline(27, 71, 148, 137));
  EXPECT_EQ(pixelsOf(kBody), box(28, 72, 147, 136));
  EXPECT_EQ(pixelsOf(kWhite), box(5, 6, 5, 6));
}

// The dotted frame is two pixels thick: top and bottom dashes fall on every second column starting
// two in, and side dashes on every second row.
TEST_F(PembloToolkit, DottedFrame) {
  SetColorRGB(255, 255, 255);
  myDrawRect(1, 30, 10, 6);
  AHG_Flush();
  Pixels expected;
  for (int x : {3, 5, 7, 9})
    expected = join(expected, {{x, 30}, {x, 31}, {x, 36}, {x, 37}});
  for (int y : {31, 33, 35}) expected = join(expected, {{1, y}, {2, y}, {11, y}, {12, y}});
  EXPECT_EQ(pixelsOf(kWhite), expected);

  // The list's selection frame: dashes at columns 3, 5, ..., 167 and on seven rows.
  clear();
  SetColorRGB(255, 255, 255);
  myDrawRect(1, 14, 168, 15);
  AHG_Flush();
  const Pixels white = pixelsOf(kWhite);
  EXPECT_EQ(boundsOf(white), (Bounds{1, 14, 170, 30}));
  // Columns 3 to 167 in steps of 2 give (167 - 3) / 2 + 1 = 83 dashes on the top row.
  EXPECT_EQ(within(white, box(0, 14, 175, 14)).size(), 83u);  // columns 3..167, odd
  EXPECT_EQ(within(white, box(1, 0, 1, 219)).size(), 7u);
}

// ---- Window frame and pointer -----------------------------------------------------------

TEST_F(PembloToolkit, WindowPixels) {
  // The window's title-bar gradient, body, frame and close box do not move with the arguments
  // given here, while the title pen does.
  writeWin(120, 54, "Exit...");
  AHG_Flush();
  // The title bar steps blue by 9 per row, from 85 on row 72 to 175 on row 82.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(platform().display().pixel(120, 72 + i), shown(0x55, 0x55, 85 + 9 * i)) << i;
  EXPECT_EQ(pixelsOf(kBody), box(28, 83, 147, 136));
  // The close box is a square outline with an X drawn from two diagonals of five pixels each.
  Pixels frame = join(outline(27, 71, 148, 137), outline(137, 73, 145, 81));
  for (int k = 0; k <= 4; ++k) frame = join(frame, {{139 + k, 75 + k}, {143 - k, 75 + k}});
  EXPECT_EQ(pixelsOf(kFrame), frame);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 28, 72, 7}}));

  // A title's pen is taken modulo 256.
  platform().trace().clear();
  // A negative x still yields a pen inside 0..255, as a UINT8 pen would.
  writeWin(-400, 54, "x");
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 288 % 256, 72, 1}}));
}

// The pointer is white, so its brush colour 0xFFFF is set before its lines.
TEST_F(PembloToolkit, PointerIsAClosedOutlineOfSevenLines) {
  mCursor(76, 122);
  // takeCalls removes the calls it returns, so the second mCursor below is checked on its own
  // lines.
  EXPECT_EQ(takeCalls({"AhiDrawBrushFgColorSet", "AhiDrawLines"}).front(),
            "AhiDrawBrushFgColorSet(" + c() + ", 0xFFFF)");
  mCursor(76, 122);
  EXPECT_EQ(lastLines(), pointerLines(76, 122));
  AHG_Flush();
  EXPECT_EQ(boundsOf(pixelsOf(kWhite)), (Bounds{76, 122, 87, 136}));
}

// ---- Soft-key line ------------------------------------------------------------------------

TEST_F(PembloToolkit, SoftKeyLineClosed) {
  // pg 0 and set 1 give item 1 of 3, so the position reads "1/3 - 33%" because 100 / 3 rounds down
  // to 33.
  len = 3, mx = 12, pg = 0, set = 1;
  const Pixels position = text(shown(170, 170, 170), "1/3 - 33%", 40, 209);
  const Pixels name = text(shown(170, 170, 34), "BlackList.txt", 50, 1);
  // The order of the text calls is header name, position, right label, left label; with no overlay
  // flag up, the right label is drawn in near-black (34, 34, 34).
  downsoftline(kMenuWordRu, kOk, kMenuRu, 0, 0);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{
                             {kOlive, 50, 1, 13}, {kGrey170, 40, 209, 9},
                             {pack(34, 34, 34), 156, 209, 2}, {kOlive, 2, 209, 4}}));
  AHG_Flush();
  // The pixels match the text drawn alone on black, so the position text has no background box of
  // its own.
  EXPECT_EQ(pixelsOf(shown(170, 170, 170)), position);
  EXPECT_EQ(within(pixelsOf(shown(170, 170, 34)), box(0, 0, 175, 12)), name);
  // Header strip: row 0 dark blue, rows 1..12 the soft-key strip's colours upside down.
  EXPECT_EQ(platform().display().pixel(175, 0), shown(0, 0, 100));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(platform().display().pixel(175, 208 + i), strip(i)) << i;
    // Header row 12 - i takes strip row i, so the header is the strip turned upside down and ends
    // at row 12 with the strip's first colour.
    EXPECT_EQ(platform().display().pixel(175, 12 - i), strip(i)) << i;
    EXPECT_EQ(platform().display().pixel(30, 208 + i), strip(i)) << i;  // not lit
  }
  // Everything between the header and the strip stays black; the line draws nothing in the list
  // area.
  EXPECT_EQ(pixelsOf({0, 0, 0}), box(0, 13, 175, 207));
}

// The expected numbers follow S = pg * mx + set and P = 100 * S / len rounded down; for example,
// pg 1, mx 12, set 3 and len 20 give S = 15 and P = 75.
TEST_F(PembloToolkit, PositionText) {
  struct Case {
    UINT8 pg, mx, set, len;
    std::vector<int64_t> numbers;  // S, len, P
  };
  for (const Case& k : {Case{0, 12, 1, 3, {1, 3, 33}}, Case{1, 12, 3, 20, {15, 20, 75}},
                        Case{0, 12, 5, 5, {5, 5, 100}}, Case{21, 12, 3, 255, {255, 255, 100}},
                        Case{0, 12, 1, 255, {1, 255, 0}}}) {
    platform().trace().clear();
    pg = k.pg, mx = k.mx, set = k.set, len = k.len;
    downsoftline("Menu", kOk, kMenuEn, 0, 0);
    std::vector<int64_t> numbers;
    for (const auto& a : argsOf("u_ltou")) numbers.push_back(a[0]);
    EXPECT_EQ(numbers, k.numbers) << int(k.pg) << " " << int(k.set);
    const int64_t s = k.numbers[0];
    // Exactly one unsigned division is made per draw, and its arguments are len and 100 * S, in
    // that order.
    EXPECT_EQ(argsOf("__rt_udiv"), (std::vector<std::vector<int64_t>>{{k.len, 100 * s}}));
    // The width adds the digits of S, one for '/', the digits of len, three for " - ", the digits
    // of P and one for '%'; "15/20 - 75%" has 11.
    const int64_t width = std::to_string(s).size() + 1 + std::to_string(k.len).size() + 3 +
                          std::to_string(k.numbers[2]).size() + 1;
    EXPECT_EQ(textCalls().at(1), (TextCall{kGrey170, 40, 209, width}));
  }
}

TEST_F(PembloToolkit, EmptyListShowsZeroPercentInsteadOfDividing) {
  // With len 0, dividing would fail, so the line skips the division and shows 0%.
  len = 0, mx = 12, pg = 0, set = 1;
  downsoftline("Menu", kOk, kMenuEn, 0, 0);
  EXPECT_TRUE(argsOf("__rt_udiv").empty());
  EXPECT_EQ(textCalls().at(1), (TextCall{kGrey170, 40, 209, 8}));  // "1/0 - 0%"
}

TEST_F(PembloToolkit, RightLabelIsLitWhileAnOverlayIsUp) {
  // Any single overlay flag is enough to light the label, so each one is raised alone in turn.
  UINT8* flags[] = {&OnMenu, &ExitMenu, &About, &Error};
  len = 1, mx = 12, set = 1;
  for (UINT8* flag : flags) {
    OnMenu = ExitMenu = About = Error = 0;
    *flag = 1;
    platform().trace().clear();
    downsoftline("Menu", kOk, kMenuEn, 0, 0);
    EXPECT_EQ(textCalls().at(2), (TextCall{kOlive, 156, 209, 2}));
  }
  // Right-aligned, its cells ending 10 pixels before the edge.
  platform().trace().clear();
  downsoftline("Menu", "Back", kMenuEn, 0, 0);
  // The label is right-aligned from its byte count: "Back" has 4 cells of 5 pixels, so x = 176 -
  // 30 = 146, and the 2-byte "Ок" above starts at 156.
  EXPECT_EQ(textCalls().at(2).x, 176 - (5 * 4 + 10));
}

TEST_F(PembloToolkit, MenuOpen) {
  len = 3, mx = 12, set = 1;
  // open 1 and sel 1 open the menu with "Delete" selected.
  downsoftline("Menu", kOk, kMenuEn, 1, 1);
  const auto calls = textCalls();
  // Header name, position, right label, left label in white, then one call per character.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[3], (TextCall{kText, 2, 209, 4}));
  const char* items[] = {"Edit line", "Delete", "Add line", "About", "Exit"};
  const int rows[] = {150, 161, 172, 183, 194};
  std::vector<TextCall> expected;
  for (int k = 0; k < 5; ++k)
    for (size_t i = 0; i < std::strlen(items[k]); ++i)
      expected.push_back({k == 1 ? kText : kOlive, int64_t(4 + 5 * i), rows[k], 1});
  EXPECT_EQ(std::vector<TextCall>(calls.begin() + 4, calls.end()), expected);

  AHG_Flush();
  // With five items the frame spans rows 147..209, overlapping the top two rows of the soft-key
  // strip.
  EXPECT_EQ(pixelsOf(kMenuFrame), outline(2, 147, 62, 209));
  // (Row 0 of the header strip has the same 5-6-5 colour.)
  EXPECT_TRUE(contains(box(3, 148, 61, 208), within(pixelsOf(kMenuInside), box(0, 1, 175, 219))));
  // The selection bar covers the row above "Delete" through 11 rows below it, inside the frame's
  // columns.
  EXPECT_EQ(boundsOf(pixelsOf(kMenuBar)), (Bounds{3, 160, 61, 171}));
  // Lit strip under "Menu" (20 pixels) up to x 34, below the menu.
  for (int i = 2; i < 12; ++i) {
    EXPECT_EQ(platform().display().pixel(34, 208 + i), lit(i)) << i;
    EXPECT_EQ(platform().display().pixel(35, 208 + i), strip(i)) << i;
  }
}

TEST_F(PembloToolkit, MenuShapes) {
  len = 1, mx = 12, set = 1;
  struct Case {
    const char* menu;
    UINT16 sel;
    int frameTop, barTop;
    std::vector<TextCall> items;
  };
  // The expected frame tops give a height of 12 rows per item plus 2: 14 for one item, 38 for
  // three, 62 for five.
  const Case cases[] = {
      {"Solo", 0, 195, 196, {{kText, 4, 198, 1}, {kText, 9, 198, 1}, {kText, 14, 198, 1}, {kText, 19, 198, 1}}},
      // An empty item keeps its row and its bar position.
      {"A||C", 1, 171, 184, {{kOlive, 4, 174, 1}, {kOlive, 4, 196, 1}}},
  };
  for (const Case& k : cases) {
    clear();
    platform().trace().clear();
    downsoftline("Menu", kOk, k.menu, 1, k.sel);
    const auto calls = textCalls();
    EXPECT_EQ(std::vector<TextCall>(calls.begin() + 4, calls.end()), k.items) << k.menu;
    AHG_Flush();
    EXPECT_EQ(pixelsOf(kMenuFrame), outline(2, k.frameTop, 62, 209)) << k.menu;
    EXPECT_EQ(boundsOf(pixelsOf(kMenuBar)), (Bounds{3, k.barTop, 61, k.barTop + 11})) << k.menu;
  }
}

// ---- Dialogs ------------------------------------------------------------------------------

TEST_F(PembloToolkit, ExitConfirmationEnglish) {
  // The third argument 1 lights the left button in yellow and greys the right one; the pointer is
  // then drawn over the lit button.
  writeExitMenu(28, 83, 1);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 28, 72, 7},
                                                {kText, 30, 88, 22},
                                                {kText, 30, 100, 15},
                                                {kYellow, 62, 118, 3},
                                                {kGrey, 98, 118, 2}}));
  EXPECT_EQ(lastLines(), pointerLines(76, 122));
  AHG_Flush();
  // The pointer, drawn last, lies over parts of the buttons.
  EXPECT_TRUE(contains(join(pixelsOf(kFrame), pixelsOf(kWhite)),
                       join(outline(59, 117, 88, 129), outline(95, 117, 119, 129))));
  EXPECT_TRUE(contains(pixelsOf(kButtonLit), box(60, 118, 61, 128)));
  EXPECT_TRUE(contains(pixelsOf(kButtonPlain), box(96, 118, 97, 128)));
}

// With 0 the right button is lit, and the pointer moves to 118, 122 with it.
TEST_F(PembloToolkit, ExitConfirmationRussian) {
  setLanguage(kRu);
  writeExitMenu(28, 83, 0);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 28, 72, 8},
                                                {kText, 30, 88, 21},
                                                {kText, 30, 100, 17},
                                                {kGrey, 67, 118, 2},
                                                {kYellow, 98, 118, 3}}));
  EXPECT_EQ(lastLines(), pointerLines(118, 122));
  AHG_Flush();
  EXPECT_TRUE(contains(join(pixelsOf(kFrame), pixelsOf(kWhite)),
                       join(outline(64, 117, 88, 129), outline(95, 117, 124, 129))));
  EXPECT_TRUE(contains(pixelsOf(kButtonPlain), box(65, 118, 66, 128)));
  EXPECT_TRUE(contains(pixelsOf(kButtonLit), box(96, 118, 97, 128)));
}

TEST_F(PembloToolkit, LanguageIsTestedOnEveryDraw) {
  struct Case {
    std::string code;
    int64_t titleLength;  // "Выход..." or "Exit..."
  };
  // The final "#ru" after English codes shows that the language is read again on each draw rather
  // than stored.
  for (const Case& k : {Case{"#ru", 8}, Case{"#", 8}, Case{"en", 7}, Case{"ru", 7}, Case{"", 7},
                        Case{"#ru", 8}}) {
    setLanguage(k.code);
    platform().trace().clear();
    writeExitMenu(28, 83, 0);
    EXPECT_EQ(textCalls().at(0).count, k.titleLength) << k.code;
  }
}

TEST_F(PembloToolkit, SingleButton) {
  struct Case {
    const char* text;
    int x1, x2, textX;
  };
  // The button's outline is sized from the label: 8 bytes give 61..115 and 7 bytes give 64..113,
  // with the text 4 or 3 pixels inside.
  for (Case k : {Case{"Accepted", 61, 115, 65}, Case{kAcceptRu, 64, 113, 67}}) {
    for (UINT8 active : {1, 0}) {
      clear();
      platform().trace().clear();
      wOK(active, k.text, 0, 82);
      EXPECT_EQ(textCalls(), (std::vector<TextCall>{{active ? kYellow : kGrey, k.textX, 142,
                                                     int64_t(std::strlen(k.text))}}));
      AHG_Flush();
      // The text's 12-row cells end on the outline's bottom row, where descenders cover it.
      const Pixels edge = outline(k.x1, 141, k.x2, 153);
      const Rgb ink = active ? shown(250, 250, 0) : shown(136, 136, 136);
      // Frame pixels missing from the edge are exactly the ones covered by the text's ink, so
      // nothing else paints over the outline.
      EXPECT_EQ(minus(edge, pixelsOf(kFrame)), within(pixelsOf(ink), edge));
      EXPECT_TRUE(contains(edge, pixelsOf(kFrame)));
      const Pixels inside = box(k.x1 + 1, 142, k.x2 - 1, 152);
      EXPECT_TRUE(contains(inside, pixelsOf(active ? kButtonLit : kButtonPlain)));
      // More than half of the inside shows the fill colour; the text covers the rest.
      EXPECT_GT(pixelsOf(active ? kButtonLit : kButtonPlain).size(), inside.size() / 2);
    }
  }
}

TEST_F(PembloToolkit, Icon) {
  wrIcon(11, 61);
  EXPECT_EQ(takeCalls({"AhiDrawBrushFgColorSet"}),
            (std::vector<std::string>{"AhiDrawBrushFgColorSet(" + c() + ", " + TraceArg::hex(pack(200, 100, 200)).shown() + ")",
                                      "AhiDrawBrushFgColorSet(" + c() + ", " + TraceArg::hex(pack(200, 0, 0)).shown() + ")"}));
  AHG_Flush();
  // The first colour's bounds fix the icon's size at 28 by 23 pixels, from 14, 67 at the arguments
  // 11, 61.
  EXPECT_EQ(boundsOf(pixelsOf(shown(200, 100, 200))), (Bounds{14, 67, 41, 89}));
  EXPECT_TRUE(contains(pixelsOf(shown(200, 0, 0)), box(27, 76, 28, 79)));
}

TEST_F(PembloToolkit, AboutBoxEnglish) {
  writeAbout(5, 60);
  const auto calls = textCalls();
  // The about box always makes 15 text calls; the last three are checked only by colour and pen,
  // not by length.
  ASSERT_EQ(calls.size(), 15u);
  const std::vector<TextCall> expected = {
      {kYellow, 5, 49, 28},          {pack(0, 250, 0), 9, 62, 3}, {pack(250, 170, 0), 9, 80, 6},
      {kText, 41, 62, 19},           {kText, 41, 73, 4},          {kText, 41, 84, 10},
      {kGrey170, 66, 73, 13},        {kYellow, 95, 84, 8},        {kText, 4, 105, 6},
      {kText, 4, 116, 8},            {kYellow, 65, 142, 8},       {pack(250, 0, 0), 7, 95, 31},
  };
  EXPECT_EQ(std::vector<TextCall>(calls.begin(), calls.begin() + 12), expected);
  EXPECT_EQ((std::vector<int64_t>{calls[12].colour, calls[12].x, calls[12].y}),
            (std::vector<int64_t>{kYellow, 48, 105}));  // author
  EXPECT_EQ((std::vector<int64_t>{calls[13].colour, calls[13].x, calls[13].y}),
            (std::vector<int64_t>{pack(0, 128, 0), 48, 116}));  // thanks
  EXPECT_EQ((std::vector<int64_t>{calls[14].colour, calls[14].x, calls[14].y}),
            (std::vector<int64_t>{kGrey170, 48, 128}));  // web address
  // Each text, at 5 pixels per byte, must end at or before column 176, so none runs off the
  // screen.
  for (const auto& t : calls) EXPECT_LE(t.x + 5 * t.count, 176) << t;  // all within the screen
  AHG_Flush();
  // The button here has the same outline as a lone 8-byte button, and only the pointer's white or
  // the yellow text may cover it.
  EXPECT_TRUE(contains(join(join(pixelsOf(kFrame), pixelsOf(kWhite)), pixelsOf(shown(250, 250, 0))),
                       outline(61, 141, 115, 153)));
  const auto lines = platform().trace().lines({"AhiDrawLines"});
  // The pointer is drawn right after the button, before the lines that follow it.
  const auto pointer = pointerLines(111, 145);
  // The pointer's seven lines must appear together in order somewhere in the trace, not
  // necessarily last.
  EXPECT_TRUE(std::search(lines.begin(), lines.end(), pointer.begin(), pointer.end()) != lines.end());
}

TEST_F(PembloToolkit, AboutBoxRussian) {
  setLanguage(kRu);
  writeAbout(5, 60);
  const auto calls = textCalls();
  ASSERT_EQ(calls.size(), 15u);
  EXPECT_EQ(calls[0], (TextCall{kYellow, 5, 49, 29}));
  EXPECT_EQ(calls[6], (TextCall{kGrey170, 91, 73, 13}));
  EXPECT_EQ(calls[7], (TextCall{kYellow, 105, 84, 8}));
  EXPECT_EQ(calls[10], (TextCall{kYellow, 67, 142, 7}));
  for (const auto& t : calls) EXPECT_LE(t.x + 5 * t.count, 176) << t;
}

TEST_F(PembloToolkit, ErrorBox) {
  // The default Error value 0 draws the same box as the first code, as the fallback check below
  // shows.
  writeError(10, 60);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 10, 49, 28},
                                                {kText, 12, 72, 27},
                                                {kText, 12, 84, 25},
                                                {kText, 12, 96, 14},
                                                {kYellow, 12, 120, 24},
                                                {kYellow, 65, 142, 8}}));
  // The pointer lands on the same button position as in the about box.
  EXPECT_EQ(lastLines(), pointerLines(111, 145));
  setLanguage(kRu);
  platform().trace().clear();
  writeError(10, 60);
  EXPECT_EQ(textCalls(), (std::vector<TextCall>{{kYellow, 10, 49, 28},
                                                {kText, 12, 72, 28},
                                                {kText, 12, 84, 27},
                                                {kText, 12, 96, 11},
                                                {kYellow, 12, 120, 29},
                                                {kYellow, 67, 142, 7}}));
}

// Every error box, in both languages: the title ends before the close box, each line inside the
// body (columns 10 to 164 at (10, 60)), four lines and the button, and each box says something
// of its own.
TEST_F(PembloToolkit, EveryErrorBoxFitsItsWindow) {
  std::vector<std::vector<TextCall>> seen;
  for (const std::string& language : {std::string("en"), kRu}) {
    setLanguage(language);
    // Codes run from ERROR_ONLY_RECORD up to but not including ERROR_KINDS, in each language.
    for (UINT8 code = ERROR_ONLY_RECORD; code < ERROR_KINDS; ++code) {
      SCOPED_TRACE(language + " box " + std::to_string(code));
      platform().trace().clear();
      Error = code;
      writeError(10, 60);
      const auto calls = textCalls();
      ASSERT_EQ(calls.size(), 6u);
      EXPECT_LE(calls[0].x + 5 * calls[0].count, 155) << "title " << calls[0];
      for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i].x, 12) << calls[i];
        EXPECT_LE(calls[i].x + 5 * calls[i].count, 165) << calls[i];
      }
      const std::vector<TextCall> body(calls.begin() + 1, calls.begin() + 5);
      // The four body lines must differ from those of every box seen so far, in either language,
      // so no code repeats another's text.
      EXPECT_EQ(std::find(seen.begin(), seen.end(), body), seen.end()) << "the lines of another box";
      seen.push_back(body);
    }
  }
  // A code the box does not know draws the first box.
  setLanguage("en");
  // Code 1 is the reference; 0 and ERROR_KINDS, which are outside the range checked above, must
  // produce exactly the same calls.
  Error = 1;
  platform().trace().clear();
  writeError(10, 60);
  const auto first = textCalls();
  Error = 0;
  platform().trace().clear();
  writeError(10, 60);
  EXPECT_EQ(textCalls(), first);
  Error = ERROR_KINDS;
  platform().trace().clear();
  writeError(10, 60);
  EXPECT_EQ(textCalls(), first);
}

// ---- Golden screens -----------------------------------------------------------------------

class PembloScreens : public PembloToolkit, public ::testing::WithParamInterface<std::string> {
 protected:
  bool russian() const { return GetParam() == "ru"; }
  // Golden names carry the language, so each language has its own reference image.
  std::string name(const char* what) const { return "ui_pemblo_" + GetParam() + "_" + what; }
  void SetUp() override {
    PembloToolkit::SetUp();
    // The base SetUp sets English, so the language is set again here, before any drawing.
    setLanguage(russian() ? kRu : "en");
    // Every screen shows item 1 of 3.
    len = 3, mx = 12, pg = 0, set = 1;
  }
  // Picks the labels and the menu in the same language as LGID, so the soft-key line matches the
  // dialog above it.
  void softline(UINT8 open, UINT16 sel) {
    downsoftline(russian() ? kMenuWordRu.text() : "Menu", kOk,
                 russian() ? kMenuRu.text() : kMenuEn, open, sel);
  }
};

TEST_P(PembloScreens, Dialogs) {
  // The overlay flag is raised before the soft-key line is drawn, so its right label is lit under
  // the dialog as in use.
  ExitMenu = 1;
  softline(0, 0);
  writeExitMenu(28, 83, 1);
  AHG_Flush();
  expectGolden(name("exit"), true);

  // Clearing between dialogs keeps each golden from holding pixels of the one before.
  clear();
  ExitMenu = 0, About = 1;
  softline(0, 0);
  writeAbout(5, 60);
  AHG_Flush();
  expectGolden(name("about"), true);

  clear();
  About = 0, Error = 1;
  softline(0, 0);
  writeError(10, 60);
  AHG_Flush();
  expectGolden(name("error"), true);
}

TEST_P(PembloScreens, SoftKeyLine) {
  softline(0, 0);
  AHG_Flush();
  expectGolden(name("softline"), true);
  // The menu golden has its overlay flag raised and "Delete" selected.
  OnMenu = 1;
  softline(1, 1);
  AHG_Flush();
  expectGolden(name("menu"), true);
}

// Every golden-screen test runs once in each language, and the parameter becomes part of each
// golden name.
INSTANTIATE_TEST_SUITE_P(Languages, PembloScreens, ::testing::Values("en", "ru"));

}  // namespace
}  // namespace phone::testing::ui
