// The file calls.
#include <phone/fs.h>

#include "../files.h"
#include "calls.h"

using phone::TraceArg;
using phone::calls::hex;
using phone::calls::text16;

extern "C" {

UINT32 DL_FsSGetFileSize(const WCHAR* path, UINT8 reserved) {
  auto& p = phone::calls::platform();
  UINT32 size = p.files().size(phone::Files::hostPath(path));
  // Recorded after the call, so that the trace shows the size found.
  p.trace().record("DL_FsSGetFileSize", [&] {
    return phone::TraceArgs{text16(path), reserved, size};
  });
  return size;
}

FILE_HANDLE_T DL_FsOpenFile(const WCHAR* path, UINT8 mode, UINT8 reserved) {
  auto& p = phone::calls::platform();
  FILE_HANDLE_T file = p.files().open(phone::Files::hostPath(path), mode);
  // The handle the open gave is traced with the path and mode.
  p.trace().record("DL_FsOpenFile", [&] {
    return phone::TraceArgs{text16(path), hex(mode), reserved, hex(file)};
  });
  return file;
}

UINT32 DL_FsReadFile(void* buffer, UINT32 size, UINT32 count, FILE_HANDLE_T file, UINT32* done) {
  auto& p = phone::calls::platform();
  // Starts at 0 for the file layer to set: done and the trace both report it.
  UINT32 moved = 0;
  // size times count in 64 bits: 65536 by 65536 would wrap to 0 in 32.
  UINT32 r = p.files().read(buffer, uint64_t(size) * count, file, moved);
  // done may be null: then only the report is skipped.
  if (done) *done = moved;
  p.trace().record("DL_FsReadFile", [&] {
    // Only the bytes moved are shown, not the whole buffer asked for.
    return phone::TraceArgs{TraceArg::bytes(buffer, moved), size, count, hex(file), moved, r};
  });
  return r;
}

UINT32 DL_FsWriteFile(const void* data, UINT32 size, UINT32 count, FILE_HANDLE_T file,
                      UINT32* done) {
  auto& p = phone::calls::platform();
  UINT32 moved = 0;
  // Same 64-bit product and reporting as the read.
  UINT32 r = p.files().write(data, uint64_t(size) * count, file, moved);
  if (done) *done = moved;
  p.trace().record("DL_FsWriteFile", [&] {
    return phone::TraceArgs{TraceArg::bytes(data, moved), size, count, hex(file), moved, r};
  });
  return r;
}

UINT32 DL_FsCloseFile(FILE_HANDLE_T file) {
  auto& p = phone::calls::platform();
  UINT32 r = p.files().close(file);
  p.trace().record("DL_FsCloseFile", {hex(file), r});
  return r;
}

}  // extern "C"
