// Asks for blocks that cannot be served, sizes that wrap round included: each must come back
// 0 with the error code set, never a block. Then one that fits. Says what it got.
#include <phone.h>

const UINT32 kSizes[] = {0xFFFFFFFF, 0xFFFFFFF9, 0x80000000, (4u << 20) + 1};

extern "C" UINT32 Lib(const char*, UINT32, UINT32) {
  UINT32 refused = 0;
  for (UINT32 i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i) {
    INT32 error = 0;
    void* block = suAllocMem(kSizes[i], &error);
    if (block == 0 && error != 0) ++refused;
    if (block) suFreeMem(block);
  }
  INT32 error = 0;
  void* block = suAllocMem(64u << 10, &error);
  PFprintf("%u of 4 refused; 64 KB %s\n", refused, block && !error ? "served" : "refused");
  if (block) suFreeMem(block);
  return 0;
}
