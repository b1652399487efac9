// Prints a long line without end: what it prints is kept and goes to standard error, so each
// printed byte counts against the budget as well.
#include <phone.h>

char line[1001];

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  for (UINT32 i = 0; i < 1000; ++i) line[i] = 'x';
  for (;;) PFprintf("%s\n", line);
}
