// Hands its own code to u_strcpy as the place to copy to.
#include <phone.h>

const WCHAR kText[] = {'o', 'w', 'n', 0};

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  u_strcpy((WCHAR*)(void*)Lib, kText);
  return 0;
}
