// What the shared widget code (window.cpp, menu.cpp, dialogs.cpp) needs from the list
// editor's copy of the toolkit: its drawing calls over 5-6-5 shape and text colours, the bitmap
// font (5-pixel advance) and the list editor's offsets, colours and texts in Russian and
// English. The shared code includes it as <look.h>, found through the list editor's toolkit
// library's include path.
#pragma once

#include <ui/look_types.h>
#include <ui/pemblo/toolkit.h>

namespace ui {

// Coordinates arrive as int; the surface takes them as unsigned 16-bit values and the
// bitmap font as bytes, both wrapping as on the phone.
static inline void lineColour(Colour c) { SetColorRGB(c.r, c.g, c.b); }
static inline void fillColour(Colour c) { SetColorRGB(c.r, c.g, c.b); }
// The surface has one shape colour for outlines and fills.
static inline void shapeColour(Colour c) { SetColorRGB(c.r, c.g, c.b); }
static inline void line(int x1, int y1, int x2, int y2) {
  DrawLine((UINT16)x1, (UINT16)y1, (UINT16)x2, (UINT16)y2);
}
static inline void rect(int x, int y, int w, int h) {
  DrawRect((UINT16)x, (UINT16)y, (UINT16)w, (UINT16)h);
}
static inline void fill(int x, int y, int w, int h) {
  FillRect((UINT16)x, (UINT16)y, (UINT16)w, (UINT16)h);
}

constexpr int kCharWidth = 5;

static inline int textWidth(const char* text) { return kCharWidth * (int)strlen(text); }
static inline void textAt(Colour c, int x, int y, const char* text) {
  TextColorRGB(c.r, c.g, c.b);
  WriteString((UINT8)x, (UINT8)y, text);
}
static inline void textLine(const TextLine& t, int x, int y) {
  if (t.setColour) TextColorRGB(t.colour.r, t.colour.g, t.colour.b);
  WriteString((UINT8)x, (UINT8)y, t.text);
}
static inline void menuChar(Colour c, int x, int y, UINT8 ch) {
  TextColorRGB(c.r, c.g, c.b);
  WriteChar((UINT16)x, (UINT16)y, ch);
}

// Yellow title at the body's left edge, in the bar's top row; a soft-key line mirrored by a
// header strip, whose open label is lit to its width + 14; menu items 11 rows apart while the
// highlight bars stay 12 apart; a single button's text 3 left of centre, a pair's 3 pixels
// inside their buttons, on row Y + 60.
constexpr Look kLook = {
    .title = {.colour = {250, 250, 0}, .dx = 0, .dy = -11},
    .pointer = {{0, 0}, {10, 5}, {8, 8}, {11, 11}, {8, 14}, {5, 9}, {2, 10}},
    .softKeys = {.stripEnd = 176, .litExtra = 14, .headerStrip = 1, .labelX = 2, .labelY = 209,
                 .labelOpen = {250, 250, 250}},
    .menu = {.frame = {120, 120, 250}, .itemStep = 11, .itemLit = {250, 250, 250}},
    .buttons = {.text = {250, 250, 0}, .pairInset = 3, .singleDx = -3, .textDy = 60},
};

}  // namespace ui
