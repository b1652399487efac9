// Draws through pointers and counts it does not have: null ones and empty counts are refused
// by the platform; then lines from an address outside its memory.
#include <phone.h>

AHIPOINT_T points[2];
AHIRECT_T rect;

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  AHIDEVCONTEXT_T ctx = DAL_GetDeviceContext(0);
  AhiDrawLines(ctx, 0, 2, 0);
  AhiDrawLines(ctx, points, 0, 0);
  AhiDrawSpans(ctx, 0, 0x40000000, 0);
  AhiDrawBitBlt(ctx, 0, 0);
  AhiDrawLines(ctx, (AHIPOINT_T*)0x7FFFFFF0, 2, 0);
  return 0;
}
