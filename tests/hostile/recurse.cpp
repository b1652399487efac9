// Calls itself without end, each call with text of its own on the stack.
#include <phone.h>

volatile UINT32 depth_limit = 0xFFFFFFFF;

extern "C" UINT32 Recurse(UINT32 depth) {
  if (depth == depth_limit) return 0;
  WCHAR frame[32];
  u_ltou(depth, frame);
  return Recurse(depth + 1) + u_strlen(frame);
}

extern "C" UINT32 Lib(const char*, UINT32, UINT32) { return Recurse(0); }
