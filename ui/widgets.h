// The toolkit's widgets, the same in both programs. The program's own part of the toolkit
// (its drawing primitives, its font, its soft-key line and the result type of its widgets)
// comes from <toolkit.h>: ui/kav/toolkit.h or ui/pemblo/toolkit.h, chosen by the include
// path of the toolkit library that the program links (ui/CMakeLists.txt). A widget returns
// UI_RESULT(): 0 in the calculator, nothing in the list editor.
#pragma once

#include <phone/types.h>

// <toolkit.h> is on the include path of a program that links the toolkit library; without it
// the compiler's line would name a header the program never wrote.
#if !__has_include(<toolkit.h>)
#error "<ui/widgets.h> is the toolkit's: link it, phone_add_program(NAME SOURCE... LIBRARIES Phone::toolkit)"
#endif
#include <toolkit.h>

// Separates the items of a menu text.
#define MENU_SEPARATOR 0x7C

extern "C" {

// Centred window of body w x h with a 12-row title bar above it; the body is left dark.
UI_RESULT writeWin(INT16 w, INT16 h, const char* title);
// White arrow outline with its tip at (x, y).
UI_RESULT mCursor(INT16 x, INT16 y);
// Number of bytes of `text` equal to `c` (with MENU_SEPARATOR: the menu's last item number).
UINT16 charCol(const char* text, UINT8 c);
// One button centred on column 88, rows Y + 59 to Y + 71; x is not used.
UI_RESULT wOK(UINT8 active, const char* text, INT16 x, INT16 y);
// Yes/No pair on rows Y + 59 to Y + 71; the left one is lit when sel is not 0; x is not used.
UI_RESULT wYESNO(UINT8 sel, const char* l, const char* r, INT16 x, INT16 y);
// The About box's icon within columns x + 3 to x + 30, rows y + 6 to y + 28.
UI_RESULT wrIcon(INT16 x, INT16 y);
// Dialogs with their body at (mx, my).
UI_RESULT writeExitMenu(INT16 mx, INT16 my, UINT8 sel);
UI_RESULT writeAbout(INT16 mx, INT16 my);

}  // extern "C"
