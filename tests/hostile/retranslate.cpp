// Runs code the emulator has not translated, without end: calls into stretches of code at each
// of its 32768 words (stretches.h), again and again. The emulator's buffer of translated code
// fills and is flushed, and every call is translated anew: what translating costs the host
// counts against the budget.
#include "stretches.h"

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  UINT32 sum = 0;
  for (;;)
    for (UINT32 n = 0; n < kStretchWords; ++n) sum = callStretches(n, sum);
}
