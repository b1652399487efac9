// Starts as an ordinary program with a canvas; a key starts filling the whole screen without
// end: each call draws 38,720 pixels, so it counts by the pixels it draws.
#include "registered.h"

extern "C" {

DRAWING_BUFFER_T screen = {0, 176, 220};
UIS_DIALOG_T canvas;

UINT32 Enter(EVENT_STACK_T*, APPLICATION_T* app, UINT32) {
  UINT32 ui_context = app->ui_context;
  canvas = UIS_CreateColorCanvas(&ui_context, &screen, 1);
  return canvas ? 0 : 1;
}

UINT32 OnKey(EVENT_STACK_T*, APPLICATION_T*) {
  for (UINT8 shade = 0;; ++shade) {
    COLOR_T colour = {shade, shade, shade, 0};
    UIS_CanvasSetFillColor(colour);
    UIS_CanvasFillRect(GRAPHIC_POINT(0, 0), GRAPHIC_POINT(175, 219), canvas);
  }
}

UINT32 OnEvent(EVENT_STACK_T*, APPLICATION_T*) { return 0; }

}  // extern "C"
