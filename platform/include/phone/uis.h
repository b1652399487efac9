// Dialogs and canvas drawing.
#pragma once

#include <phone/types.h>

// A canvas colour: red, green, blue and a low byte, in that order.
typedef struct COLOR_T {
  UINT8 red;
  UINT8 green;
  UINT8 blue;
  UINT8 transparent;
} COLOR_T;

// A point as one 32-bit word: x in the upper 16 bits, y in the lower 16 bits, both signed.
typedef UINT32 GRAPHIC_POINT_T;

inline GRAPHIC_POINT_T GRAPHIC_POINT(INT16 x, INT16 y) {
  return ((UINT32)(UINT16)x << 16) | (UINT16)y;
}

// Drawing-buffer descriptor given to canvas creation: address, width, height.
typedef struct DRAWING_BUFFER_T {
  void* buf;
  UINT16 w;
  UINT16 h;
} DRAWING_BUFFER_T;

extern "C" {

/// Makes a full-screen colour canvas: a dialog whose drawing goes straight to the display.
///
/// Make it in the main state's enter routine and keep it in the record's dialog slot, which the
/// exit sequence hands to APP_UtilUISDialogDelete.
/// @param ui_context the address of a copy of the record's UI-context field
/// @param buffer the drawing buffer: address 0 (no buffer of the program's own), 176 x 220
/// @param flags 1
/// @return the canvas, or 0 when none could be made
/// @simulator Refuses (0, with a platform note) a UI context that is not the record's.
/// @see UIS_CanvasDrawLine, APP_UtilUISDialogDelete
UIS_DIALOG_T UIS_CreateColorCanvas(UINT32* ui_context, DRAWING_BUFFER_T* buffer, UINT32 flags);

/// Opens the platform's character editor over the screen: the user types a line of text.
///
/// On confirm the program gets EV_DONE; it then adds EV_REQUEST_DATA (AFW_AddEvEvD) and hands
/// that event to UIS_HandleEvent, and gets EV_DATA with the text's address at EVENT_T.text. On
/// back it gets EV_DIALOG_DONE.
/// @param ui_context the address of the record's UI-context field
/// @param text the initial 16-bit text
/// @param type 1 (a line of text)
/// @param max_chars the most 16-bit units the answer may hold (the program's buffer)
/// @param visible 0
/// @param reserved 0
/// @param title a resource (DRM_CreateResource) holding the 16-bit title
/// @return the editor, or 0 when none could be made
/// @simulator Refuses (0) a UI context not the record's and a second editor while one is open.
///   Headless, the script's TYPE, OK and BACK drive it; the window draws it with GNU Unifont and
///   takes typed Unicode text. The answer never holds more than max_chars units.
/// @see UIS_HandleEvent, DRM_CreateResource
UIS_DIALOG_T UIS_CreateCharacterEditor(UINT32* ui_context, WCHAR* text, UINT8 type,
                                       UINT32 max_chars, UINT8 visible, UINT32 reserved,
                                       RESOURCE_ID title);

/// Hands the event in flight to a dialog: the character editor answers EV_REQUEST_DATA with
/// its text (EV_DATA).
/// @param dialog the dialog
/// @param ev_st the event context
/// @return 0 when handled; 1 for an unknown dialog or event context
/// @simulator The answer's text stays in the program's memory until the next answer or the
///   unload.
UINT32 UIS_HandleEvent(UIS_DIALOG_T dialog, struct EVENT_STACK_T* ev_st);

/// Deletes the dialog a slot holds (canvas or character editor) and clears the slot.
/// @param dialog_slot the address of the slot: &app->dialog
/// @return 0 when deleted; 1 when the slot held no live dialog
/// @simulator The slot is set to 0 in every case.
UINT32 APP_UtilUISDialogDelete(UIS_DIALOG_T* dialog_slot);

/// Switches the display's backlight on or off.
/// @param on 1 on, 0 off
/// @return 0
/// @simulator Off dims what the window shows; the display's picture (screenshots, EXPECT
///   SCREEN) is unchanged.
UINT32 UIS_CanvasSetBackLight(UINT8 on);

/// Sets the canvas's line colour (lines and outlines).
/// @param colour red, green, blue; the fourth byte 0
/// @return 0
UINT32 UIS_CanvasSetForegroundColor(COLOR_T colour);

/// Sets the canvas's fill colour.
/// @param colour red, green, blue; the fourth byte 0
/// @return 0
UINT32 UIS_CanvasSetFillColor(COLOR_T colour);

/// Draws a line on the canvas in the line colour, both ends included.
/// @param from one end: GRAPHIC_POINT(x, y)
/// @param to the other end
/// @param canvas the canvas
/// @return 0 when drawn; 1 for an unknown canvas
/// @simulator Pixels outside the screen are dropped.
UINT32 UIS_CanvasDrawLine(GRAPHIC_POINT_T from, GRAPHIC_POINT_T to, UIS_DIALOG_T canvas);

/// Draws a rectangle's outline on the canvas in the line colour, corner to corner inclusive.
/// @param corner1 one corner: GRAPHIC_POINT(x, y)
/// @param corner2 the opposite corner
/// @param reserved 0
/// @param canvas the canvas
/// @return 0 when drawn; 1 for an unknown canvas
UINT32 UIS_CanvasDrawRect(GRAPHIC_POINT_T corner1, GRAPHIC_POINT_T corner2, UINT32 reserved,
                          UIS_DIALOG_T canvas);

/// Fills a rectangle on the canvas in the fill colour, corner to corner inclusive.
/// @param corner1 one corner: GRAPHIC_POINT(x, y)
/// @param corner2 the opposite corner
/// @param canvas the canvas
/// @return 0 when drawn; 1 for an unknown canvas
UINT32 UIS_CanvasFillRect(GRAPHIC_POINT_T corner1, GRAPHIC_POINT_T corner2, UIS_DIALOG_T canvas);

}  // extern "C"
