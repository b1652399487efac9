// Text calls with null texts (the platform refuses them), then the length of a 16-bit text at
// an address whose second byte wraps round 32 bits.
#include <phone.h>

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  u_strlen(0);
  u_strcpy(0, 0);
  u_ltou(7, 0);
  return u_strlen((const WCHAR*)0xFFFFFFFF);
}
