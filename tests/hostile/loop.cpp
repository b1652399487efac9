// Never returns from Lib: a loop of the program's own instructions.
#include <phone.h>

volatile UINT32 spins;

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  for (;;) spins = spins + 1;
}
