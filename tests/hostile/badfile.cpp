// File calls with bad handles and lengths: a handle never opened is refused; a read whose
// size times count wraps 32 bits is refused as memory the program does not have.
#include <phone.h>

WCHAR name[300];
const WCHAR kFile[] = {'d', 'a', 't', 'a', 0};
UINT8 buffer[16];

extern "C" UINT32 Lib(const char* program_path, UINT32, UINT32) {
  UINT32 done = 0;
  DL_FsReadFile(buffer, 16, 1, 0x1234, &done);
  DL_FsCloseFile(0x1234);
  u_atou(program_path, name);
  UINT32 n = u_strlen(name);
  while (n > 0 && name[n - 1] != '/') --n;
  name[n] = 0;
  u_strcat(name, kFile);
  FILE_HANDLE_T f = DL_FsOpenFile(name, FILE_WRITE_MODE, 0);
  DL_FsWriteFile(buffer, 0x10000, 0x10001, f, &done);
  DL_FsCloseFile(f);
  return 0;
}
