// The image's entry point: the loader calls it with its three arguments. On the phone it is the
// image's first routine (cmake/phone-image.ld).
#include <kav/src/kav/kav.h>

extern "C" UINT32 Lib(const char* path, UINT32 second, UINT32 ev_code) {
  return Register(path, second, ev_code);
}
