// The pieces in which each program's look (ui/kav/look.h, ui/pemblo/look.h) and layer
// (ui/kav/layer.cpp, ui/pemblo/layer.cpp) describe their colours and dialog texts to the shared
// widget code.
#pragma once

#include <phone/types.h>

namespace ui {

// A colour as red, green, blue; each layer turns it into its own form.
struct Colour {
  UINT8 r, g, b;
};

// One line of a dialog, placed relative to the dialog's body position. `setColour` 0 writes
// it in the text colour left by the line before (the list editor writes some groups of lines
// after one colour call); the calculator's text call always takes its colour.
struct TextLine {
  Colour colour;
  UINT8 setColour;
  INT16 dx, dy;
  const char* text;
};

// The exit confirmation's texts.
struct ExitTexts {
  const char* title;
  const TextLine* lines;
  UINT8 count;
  const char* yes;
  const char* no;
};

// A box with one always-highlighted button: the About box and the error box.
struct BoxLayout {
  const char* title;
  UINT8 icon;             // draw wrIcon at (mx + 6, my + 1)
  const TextLine* before;  // lines drawn before the button
  UINT8 beforeCount;
  const char* button;
  INT16 buttonDy;          // button row Y = (220 - my) / 2 + buttonDy
  INT16 pointerX;          // pointer at (pointerX, my + 85)
  const TextLine* after;   // lines drawn after the pointer
  UINT8 afterCount;
};

// Where and in which colours the shared widgets draw what differs between the programs: each
// program's look (<look.h>) gives one, kLook.
struct Look {
  // Window frame: the title's colour and its place from the body's top-left corner.
  struct {
    Colour colour;
    INT16 dx, dy;
  } title;
  // Pointer outline: seven offsets from its tip, joined in turn and back to the tip.
  INT8 pointer[7][2];
  // Soft-key line: the strip's last column; how far past its label's width the lit part of an
  // open menu's label reaches; whether a header strip at the top mirrors it; the label's place
  // and its colour while the menu is open.
  struct {
    INT16 stripEnd, litExtra, headerStrip, labelX, labelY;
    Colour labelOpen;
  } softKeys;
  // Pop-up menu: the frame's colour, the rows from one item to the next, the lit item's colour.
  struct {
    Colour frame;
    INT16 itemStep;
    Colour itemLit;
  } menu;
  // Buttons: the lit text's colour; the texts' inset in a pair's buttons, a single button's
  // text's offset from the centre, the texts' row below the dialog's Y.
  struct {
    Colour text;
    INT16 pairInset, singleDx, textDy;
  } buttons;
};

// The dialogs' texts in the program's language, from the program's layer (ui/*/layer.cpp).
const ExitTexts& exitTexts();
const BoxLayout& aboutLayout();

}  // namespace ui
