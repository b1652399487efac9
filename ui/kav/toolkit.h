// The calculator's own part of the toolkit: canvas primitives, stroke font and its soft-key
// line. Every routine draws straight onto the canvas in `dialog` and returns 0, which no
// caller needs to read. Program code includes <ui/widgets.h>, which brings this in.
#pragma once

#include <phone/types.h>

#include <ui/kav/canvas.h>
#include <ui/kav/stroke_font.h>

// What the calculator's widgets return: 0.
typedef UINT32 UI_RESULT;

extern "C" {

// Soft-key line with the clock and, when `open` is set, the pop-up menu with item `sel` lit.
UINT32 downsoftline(const char* label, const char* menu, UINT8 open, UINT16 sel);

}  // extern "C"
