// Files, named by 16-bit paths.
#pragma once

#include <phone/types.h>

#define FILE_READ_MODE 0   // read from the start
#define FILE_WRITE_MODE 1  // write from the start: creates, and replaces the old content on close
// The size query's answer for a file whose state cannot be read or whose size does not fit.
#define FILE_SIZE_UNKNOWN 0xFFFFFFFFu

extern "C" {

/// The size of a file in bytes.
/// @param path the file's 16-bit path
/// @param reserved 0
/// @return the size; 0 for a missing file; FILE_SIZE_UNKNOWN when it cannot be told (never 0
///   for a file that may exist)
/// @simulator A 16-bit path maps to the host's unit for unit: units up to 0xFF as that byte,
///   larger ones as UTF-8. FILE_SIZE_UNKNOWN also when the folder's lock cannot be had.
UINT32 DL_FsSGetFileSize(const WCHAR* path, UINT8 reserved);

/// Opens a file for reading or writing.
/// @param path the file's 16-bit path
/// @param mode FILE_READ_MODE (from the start) or FILE_WRITE_MODE (a new content, which
///   replaces the old one when the file is closed; a missing file is created)
/// @param reserved 0
/// @return the file, or FILE_HANDLE_INVALID (0) when it cannot be opened
/// @simulator A file opened for writing is written to a temporary file beside it (created
///   exclusively, never through a link) that takes the old file's place atomically when
///   closed. Everything a program does with files in one event is one change under a lock on
///   the folder. Each refusal or failure is noted with its cause.
/// @see DL_FsCloseFile
FILE_HANDLE_T DL_FsOpenFile(const WCHAR* path, UINT8 mode, UINT8 reserved);

/// Reads size x count bytes from a file opened for reading.
/// @param buffer where the bytes go
/// @param size the size of one item
/// @param count how many items
/// @param file the file
/// @param done where the count of bytes read is written
/// @return 0 when every byte asked for was read; non-zero otherwise (the end of the file
///   included)
/// @simulator On a phone image the buffer must be the program's writable memory: a read into
///   its code or outside its memory ends the run with a line naming the call.
UINT32 DL_FsReadFile(void* buffer, UINT32 size, UINT32 count, FILE_HANDLE_T file, UINT32* done);

/// Writes size x count bytes to a file opened for writing.
/// @param data the bytes
/// @param size the size of one item
/// @param count how many items
/// @param file the file
/// @param done where the count of bytes written is written
/// @return 0 when every byte was written; non-zero otherwise
/// @simulator A file holds at most 16 MB; a write past it fails as one to a full disk would.
UINT32 DL_FsWriteFile(const void* data, UINT32 size, UINT32 count, FILE_HANDLE_T file,
                      UINT32* done);

/// Closes a file; a written file's new content takes the old one's place.
/// @param file the file
/// @return 0 when closed (and, for a written file, its new content is in place); non-zero when
///   the write failed: the old content is kept
/// @simulator The replace is flushed to the disk before and after the rename, so a crash never
///   leaves half a file. Files left open when the program unloads are let go unreplaced.
UINT32 DL_FsCloseFile(FILE_HANDLE_T file);

}  // extern "C"
