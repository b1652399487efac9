// The dialog and canvas calls: the calculator's canvas, the character editor, the backlight.
#include <bit>

#include <phone/app.h>
#include <phone/uis.h>

#include "../canvas.h"
#include "../display.h"
#include "../editor.h"
#include "../framework.h"
#include "../image/native.h"
#include "../log.h"
#include "../resources.h"
#include "calls.h"

using phone::TraceArgs;
using phone::calls::hex;
using phone::calls::pointer;
using phone::calls::text16;

namespace {

// Initial text: at most max_chars units, up to the first 0 unit.
std::u16string initialText(const WCHAR* text, UINT32 maxChars) {
  // A null pointer gives an empty string. Each WCHAR becomes one unit as it stands, with no check
  // on surrogate pairs; the editor's open cuts the text again to whole pairs.
  std::u16string out;
  if (!text) return out;
  for (UINT32 i = 0; i < maxChars && text[i]; ++i) out.push_back(char16_t(text[i]));
  return out;
}

// A point word: x in the upper 16 bits, y in the lower 16 bits, both signed.
int pointX(GRAPHIC_POINT_T p) { return static_cast<int16_t>(p >> 16); }
// The casts to int16_t sign-extend each half: the word 0x0005FFFF gives x 5 and y -1.
int pointY(GRAPHIC_POINT_T p) { return static_cast<int16_t>(p & 0xFFFF); }

// The transparent field is dropped, so colours always draw opaque; the setters only trace it.
phone::Rgb rgb(COLOR_T c) { return {c.red, c.green, c.blue}; }

}  // namespace

extern "C" {

// The canvas is created only when ui_context points at the framework's UI context word. Otherwise
// the failure is logged and 0 comes back. The buffer is only traced, never drawn into, because the
// canvas draws straight into the display. Tracing comes after creation so that the record holds
// the resulting handle.
UIS_DIALOG_T UIS_CreateColorCanvas(UINT32* ui_context, DRAWING_BUFFER_T* buffer, UINT32 flags) {
  auto& p = phone::calls::platform();
  UIS_DIALOG_T canvas = 0;
  if (!ui_context || *ui_context != phone::Framework::kUiContext)
    p.log().platform("UIS_CreateColorCanvas without the program's UI context");
  else
    canvas = p.canvas().create();
  p.trace().record("UIS_CreateColorCanvas", [&] {
    return TraceArgs{pointer(ui_context),    pointer(buffer), buffer ? buffer->w : 0,
                     buffer ? buffer->h : 0, hex(flags),      hex(canvas)};
  });
  return canvas;
}

// The call has the same context check as the canvas. The title resource is read with the byte
// order the platform reports. 0 comes back when the context is wrong, when an editor is already
// open, or when opening is made to fail.
UIS_DIALOG_T UIS_CreateCharacterEditor(UINT32* ui_context, WCHAR* text, UINT8 type,
                                       UINT32 max_chars, UINT8 visible, UINT32 reserved,
                                       RESOURCE_ID title) {
  auto& p = phone::calls::platform();
  UIS_DIALOG_T editor = 0;
  if (!ui_context || *ui_context != phone::Framework::kUiContext)
    p.log().platform("UIS_CreateCharacterEditor without the program's UI context");
  else
    editor = p.editor().open(initialText(text, max_chars), type, max_chars, visible,
                             p.resources().text16(title, phone::calls::bigEndian(p)));
  p.trace().record("UIS_CreateCharacterEditor", [&] {
    return TraceArgs{pointer(ui_context), text16(text), hex(type), max_chars, visible, reserved,
                     hex(title),          hex(editor)};
  });
  return editor;
}

// For the open editor, the event stack must be the framework's own. If it is, the framework
// answers with the editor's current text and the call returns 0; if not, it returns 1. For any
// other handle, only a live canvas gives 0, so 0, an unknown handle or a deleted one gives 1.
UINT32 UIS_HandleEvent(UIS_DIALOG_T dialog, EVENT_STACK_T* ev_st) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_HandleEvent", [&] { return TraceArgs{hex(dialog), pointer(ev_st)}; });
  auto& fw = p.framework();
  if (p.editor().owns(dialog)) {
    // The editor answers a request for its text (added by the program, or the current
    // event) with its text.
    if (!fw.isEventStack(phone::addressOf(ev_st))) return 1;
    fw.answer(p.editor().text());
    return 0;
  }
  return p.canvas().valid(dialog) ? 0 : 1;
}

// The editor is asked first, and the handle tags keep editor and canvas handles apart. The slot is
// set to 0 whenever it is given, even if nothing was deleted. A null slot returns 1 and is traced
// as handle 0.
UINT32 APP_UtilUISDialogDelete(UIS_DIALOG_T* dialog_slot) {
  auto& p = phone::calls::platform();
  UIS_DIALOG_T dialog = dialog_slot ? *dialog_slot : 0;
  UINT32 r = 1;
  if (dialog_slot) {
    if (p.editor().owns(dialog))
      r = p.editor().close(dialog) ? 0 : 1;
    else if (p.canvas().valid(dialog))
      r = p.canvas().destroy(dialog) ? 0 : 1;
    *dialog_slot = 0;
  }
  p.trace().record("APP_UtilUISDialogDelete", [&] { return TraceArgs{hex(dialog), r}; });
  return r;
}

// Any non-zero value turns the backlight on. The call always returns 0.
UINT32 UIS_CanvasSetBackLight(UINT8 on) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasSetBackLight", [&] { return TraceArgs{on}; });
  p.display().setBacklight(on != 0);
  return 0;
}



// The colours belong to the Canvas object, not to one canvas handle, so they apply to every later
// drawing call. Setting them always returns 0.
UINT32 UIS_CanvasSetForegroundColor(COLOR_T colour) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasSetForegroundColor", [&] {
    return TraceArgs{colour.red, colour.green, colour.blue, colour.transparent};
  });
  p.canvas().setForeground(rgb(colour));
  return 0;
}

UINT32 UIS_CanvasSetFillColor(COLOR_T colour) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasSetFillColor", [&] {
    return TraceArgs{colour.red, colour.green, colour.blue, colour.transparent};
  });
  p.canvas().setFill(rgb(colour));
  return 0;
}

// The call returns 0 when drawn and 1 when the canvas handle is not live. Parts off the screen are
// clipped by Canvas.
UINT32 UIS_CanvasDrawLine(GRAPHIC_POINT_T from, GRAPHIC_POINT_T to, UIS_DIALOG_T canvas) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasDrawLine", [&] {
    return TraceArgs{pointX(from), pointY(from), pointX(to), pointY(to), hex(canvas)};
  });
  const bool drawn =
      p.canvas().drawLine(canvas, pointX(from), pointY(from), pointX(to), pointY(to));
  return drawn ? 0 : 1;
}

// reserved goes to the trace and nowhere else.
UINT32 UIS_CanvasDrawRect(GRAPHIC_POINT_T corner1, GRAPHIC_POINT_T corner2, UINT32 reserved,
                          UIS_DIALOG_T canvas) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasDrawRect", [&] {
    return TraceArgs{pointX(corner1), pointY(corner1), pointX(corner2),
                     pointY(corner2), reserved,        hex(canvas)};
  });
  const bool drawn = p.canvas().drawRect(canvas, pointX(corner1), pointY(corner1), pointX(corner2),
                                      pointY(corner2));
  return drawn ? 0 : 1;
}

// The rectangle is filled with the fill colour, not the foreground colour.
UINT32 UIS_CanvasFillRect(GRAPHIC_POINT_T corner1, GRAPHIC_POINT_T corner2, UIS_DIALOG_T canvas) {
  auto& p = phone::calls::platform();
  p.trace().record("UIS_CanvasFillRect", [&] {
    return TraceArgs{pointX(corner1), pointY(corner1), pointX(corner2), pointY(corner2),
                     hex(canvas)};
  });
  const bool drawn = p.canvas().fillRect(canvas, pointX(corner1), pointY(corner1), pointX(corner2),
                                      pointY(corner2));
  return drawn ? 0 : 1;
}

}  // extern "C"
