// Files, named by 16-bit paths.
#pragma once

#include <phone/types.h>

#define FILE_READ_MODE 0   // read from the start
#define FILE_WRITE_MODE 1  // write from the start: creates, and replaces the old content on close
// The size query's answer for a file whose state cannot be read or whose size does not fit.
#define FILE_SIZE_UNKNOWN 0xFFFFFFFFu

extern "C" {

// 0 for a missing file, FILE_SIZE_UNKNOWN when it cannot be told (never 0 for a file that may
// exist).
UINT32 DL_FsSGetFileSize(const WCHAR* path, UINT8 reserved);
FILE_HANDLE_T DL_FsOpenFile(const WCHAR* path, UINT8 mode, UINT8 reserved);
// Both return 0 when every byte asked for was moved, and write the count moved.
UINT32 DL_FsReadFile(void* buffer, UINT32 size, UINT32 count, FILE_HANDLE_T file, UINT32* done);
UINT32 DL_FsWriteFile(const void* data, UINT32 size, UINT32 count, FILE_HANDLE_T file,
                      UINT32* done);
// Returns 0 when the file was closed (for a written file: its new content is in place).
UINT32 DL_FsCloseFile(FILE_HANDLE_T file);

}  // extern "C"
