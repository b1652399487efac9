// What the shared widget code (window.cpp, menu.cpp, dialogs.cpp) needs from the calculator's
// copy of the toolkit: its drawing calls over canvas colours (0xRRGGBB00), the stroke font
// (7-pixel advance) and the calculator's offsets, colours and texts. The shared code includes
// it as <look.h>, found through the calculator's toolkit library's include path.
#pragma once

#include <ui/kav/toolkit.h>
#include <ui/look_types.h>

namespace ui {

static inline UINT32 canvasColour(Colour c) {
  return ((UINT32)c.r << 24) | ((UINT32)c.g << 16) | ((UINT32)c.b << 8);
}

// Coordinates arrive as int and reach the canvas as 16-bit values, wrapping as on the phone.
static inline void lineColour(Colour c) { SetColor(canvasColour(c)); }
static inline void fillColour(Colour c) { SetBkColor(canvasColour(c)); }
// Outlines and fills of one shape in one colour: the canvas keeps two colours.
static inline void shapeColour(Colour c) {
  SetColor(canvasColour(c));
  SetBkColor(canvasColour(c));
}
static inline void line(int x1, int y1, int x2, int y2) {
  DrawLine((INT16)x1, (INT16)y1, (INT16)x2, (INT16)y2);
}
static inline void rect(int x, int y, int w, int h) { DrawRect((INT16)x, (INT16)y, (INT16)w, (INT16)h); }
static inline void fill(int x, int y, int w, int h) { FillRect((INT16)x, (INT16)y, (INT16)w, (INT16)h); }

static inline int textWidth(const char* text) { return len(text); }
static inline void textAt(Colour c, int x, int y, const char* text) {
  writestring(canvasColour(c), text, (UINT16)x, (UINT16)y);
}
// The stroke font's text call always takes its colour.
static inline void textLine(const TextLine& t, int x, int y) { textAt(t.colour, x, y, t.text); }
// One menu character: the colour for each, as the menu sets it per character.
static inline void menuChar(Colour c, int x, int y, UINT8 ch) {
  SetColor(canvasColour(c));
  NWchar((UINT16)x, (UINT16)y, ch);
}

constexpr int kCharWidth = 7;

// Cyan title one pixel in from the body's left edge, on the bar's second row; a soft-key line
// without a header strip whose open label is lit to its width + 8; a single button's text
// centred, a pair's 7 pixels inside their buttons, on row Y + 61.
constexpr Look kLook = {
    .title = {.colour = {0, 255, 255}, .dx = 1, .dy = -10},
    .pointer = {{0, 0}, {10, 5}, {7, 7}, {11, 11}, {7, 13}, {5, 8}, {2, 10}},
    .softKeys = {.stripEnd = 175, .litExtra = 8, .headerStrip = 0, .labelX = 4, .labelY = 210,
                 .labelOpen = {255, 255, 255}},
    .menu = {.frame = {120, 120, 255}, .itemStep = 12, .itemLit = {255, 255, 255}},
    .buttons = {.text = {255, 255, 0}, .pairInset = 7, .singleDx = 0, .textDy = 61},
};

}  // namespace ui
