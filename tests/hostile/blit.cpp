// Copies the whole drawing surface to the display without end: each call moves 38,720 pixels,
// so it counts by the pixels it moves.
#include <phone.h>

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  AHIDEVCONTEXT_T context = DAL_GetDeviceContext(0);
  AHISURFACE_T display = 0;
  AhiDispSurfGet(context, &display);
  AhiDrawSurfSrcSet(context, DAL_GetDrawingSurface(0), 0);
  AhiDrawSurfDstSet(context, display, 0);
  AhiDrawRopSet(context, AHIROP_SRCCOPY);
  AHIRECT_T screen = {0, 0, 176, 220};
  AHIPOINT_T origin = {0, 0};
  for (;;) AhiDrawBitBlt(context, &screen, &origin);
}
