// The image's entry point: the loader calls it with its three arguments. On the phone it is the
// image's first routine (cmake/phone-image.ld).
#include <pemblo/src/test/pemblo.h>

extern "C" UINT32 Lib(const char* program_path, UINT32 reserved, UINT32 ev_code) {
  return Register(program_path, reserved, ev_code);
}
