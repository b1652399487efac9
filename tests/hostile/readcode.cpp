// Writes a file beside its program file, then reads it into its own code.
#include <phone.h>

WCHAR name[300];
const WCHAR kFile[] = {'c', 'o', 'd', 'e', '.', 'b', 'i', 'n', 0};
const char kBytes[] = "0123456789abcdef";

extern "C" UINT32 Lib(const char* program_path, UINT32, UINT32) {
  u_atou(program_path, name);
  UINT32 n = u_strlen(name);
  while (n > 0 && name[n - 1] != '/') --n;
  name[n] = 0;
  u_strcat(name, kFile);
  UINT32 done = 0;
  FILE_HANDLE_T f = DL_FsOpenFile(name, FILE_WRITE_MODE, 0);
  DL_FsWriteFile(kBytes, 16, 1, f, &done);
  DL_FsCloseFile(f);
  f = DL_FsOpenFile(name, FILE_READ_MODE, 0);
  DL_FsReadFile((void*)Lib, 16, 1, f, &done);
  DL_FsCloseFile(f);
  return 0;
}
