// What C++ classes need of a run time, on both kinds of image: a call of a pure virtual
// routine (a fault: the simulator names the place), and new and delete over the platform's
// memory (new gives 0 when there is none: the program is built without exceptions).
#include <phone/sys.h>

extern "C" [[noreturn]] void __cxa_pure_virtual() { __builtin_trap(); }

void* operator new(__SIZE_TYPE__ size) {
  INT32 error = 0;
  return suAllocMem((UINT32)size, &error);
}
void* operator new[](__SIZE_TYPE__ size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (block) suFreeMem(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, __SIZE_TYPE__) noexcept { operator delete(block); }
void operator delete[](void* block, __SIZE_TYPE__) noexcept { operator delete(block); }
