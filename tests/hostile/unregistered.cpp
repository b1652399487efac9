// Registers nothing: Lib returns at once, so nothing is there to start.
#include <phone.h>

extern "C" UINT32 Lib(const char* program_path, UINT32 reserved, UINT32 ev_code) { return 0; }
