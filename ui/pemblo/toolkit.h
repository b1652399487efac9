// The list editor's own part of the toolkit: surface primitives, bitmap font, its soft-key
// line and error box, and the list editor's state that they read. Everything draws into the
// off-screen surface; AHG_Flush shows it. Program code includes <ui/widgets.h>, which brings
// this in.
#pragma once

#include <phone/sys.h>
#include <phone/types.h>

#include <ui/pemblo/bitmap_font.h>
#include <ui/pemblo/errors.h>
#include <ui/pemblo/surface.h>

// The list editor's widgets return nothing.
typedef void UI_RESULT;

extern "C" {

// State of the list editor that its soft-key line and dialogs read. Defined by the list editor.
extern UINT8 len;       // number of records
extern UINT8 mx;        // rows per page
extern UINT8 pg;        // current page, from 0
extern UINT8 set;       // selected row of the page, from 1
extern UINT8 OnMenu, ExitMenu, About, Error;  // UI-mode flags
extern UINT8 LGID[LANG_CODE_SIZE];            // language code; '#' first = Russian

// Header strip with the file name, soft-key line with the position and both labels and, when
// `open` is set, the pop-up menu with item `sel` lit.
void downsoftline(const char* left, const char* right, const char* menu, UINT8 open, UINT16 sel);
// The error box with its body at (mx, my), saying what `Error` names (ERROR_ONLY_RECORD when
// it names nothing the box knows).
void writeError(INT16 mx, INT16 my);

}  // extern "C"

// The number of the selected record, from 1. Summed in 32 bits: with at most 255 records it
// never reaches 256, and a wrap could not hide.
static inline UINT32 selected_record() { return (UINT32)pg * mx + set; }

// The one language test: '#' first in the language code is Russian.
static inline UINT8 russian() { return LGID[0] == '#'; }
