// The gallery's pages of the two fonts as golden screens: every code 0x20-0xFF (every glyph
// each font has, Cyrillic and the box glyphs included) at its own pixels, so that a changed
// pixel of any glyph, however rarely a program shows it, changes a screen.
#include <gtest/gtest.h>

#include "golden.h"
#include "pages.h"
#include "platform.h"

namespace phone::testing {
namespace {

TEST(FontPages, EveryGlyphOfEachFontMatchesItsGoldenScreen) {
  struct Case {
    void (*draw)();
    const char* golden;
  };
  const Case cases[] = {
      {gallery::strokeFontPage, "font_stroke"},
      {gallery::bitmapFontPage, "font_bitmap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    platform().reset();
    c.draw();
    expectGolden(c.golden);
  }
}

}  // namespace
}  // namespace phone::testing
