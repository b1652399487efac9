// Clock, language, resources, memory, 16-bit text and the debug print.
#pragma once

#include <phone/types.h>

typedef struct CLK_TIME_T {
  UINT8 hour;
  UINT8 minute;
  UINT8 second;
  UINT8 reserved;
} CLK_TIME_T;

// A language code: a NUL-terminated text of at most 7 bytes; Russian codes begin with '#'.
#define LANG_CODE_SIZE 8

extern "C" {

/// The phone's time of day.
/// @param time where hour, minute and second are written (bytes 0, 1, 2; byte 3 is 0)
/// @return 0 when written; 1 for no place to write
/// @simulator Headless, the clock is virtual: it starts at 12:00:00 (or --clock) and moves only
///   with the script's WAIT; in the window it is the host's time (or --clock and then real
///   time).
UINT32 DL_ClkGetTime(CLK_TIME_T* time);

/// The language chosen for the phone.
/// @param code where the code is written: at least LANG_CODE_SIZE (8) bytes, 0-terminated;
///   Russian codes begin with '#'
/// @return 0 when written; 1 for no place to write
/// @simulator "en", or "#ru" with --lang ru.
UINT32 DRM_GetCurrentLanguage(UINT8* code);

/// Makes a resource: bytes the platform keeps by id (the character editor's title).
/// @param id where the new resource's id is written
/// @param type 1 (16-bit text)
/// @param data its first content
/// @param size how many bytes of data
/// @return 0 when made; 1 when refused
/// @simulator Refuses (1, with a platform note) no place for the id, and data missing for a
///   size above 0.
/// @see DRM_SetResource, DRM_ClearResource, UIS_CreateCharacterEditor
UINT32 DRM_CreateResource(RESOURCE_ID* id, UINT32 type, const void* data, UINT32 size);

/// Gives a resource a new content.
/// @param id the resource
/// @param data the new content
/// @param size how many bytes (a 16-bit text: twice its length, plus 2 for its end)
/// @return 0 when set; 1 for an unknown resource or missing data
UINT32 DRM_SetResource(RESOURCE_ID id, const void* data, UINT32 size);

/// Deletes a resource: the exit sequence's step for each resource the program made.
/// @param id the resource
/// @return 0 when deleted; 1 for an unknown resource
UINT32 DRM_ClearResource(RESOURCE_ID id);

/// Takes a block of memory: the program's only source of memory besides its own variables.
/// @param size the block's size in bytes
/// @param error where 0 (served) or 1 (refused) is written, or 0 for no such place
/// @return the block, or 0 when there is no memory
/// @simulator A program has 4 MB in all (its sections included); a block that cannot be served
///   is refused and said once a run. New blocks are filled with 0xA5, as a phone does not clear
///   memory. A block still held when the routine of the program that took it returns is
///   reported (tests fail on it).
/// @see suFreeMem
void* suAllocMem(UINT32 size, INT32* error);

/// Gives a block back.
/// @param block a block suAllocMem served, or 0 (nothing happens)
/// @see suAllocMem
void suFreeMem(void* block);

/// Widens 8-bit text to 16-bit text, one byte to one unit of the same value.
/// @param src the 0-terminated 8-bit text
/// @param dst room for its length + 1 units
/// @return dst
/// @simulator Nothing happens when either is 0. On a phone image dst must be the program's
///   writable memory, or the run ends with a line naming the call.
WCHAR* u_atou(const char* src, WCHAR* dst);

/// Narrows 16-bit text to 8-bit text: each unit to its low 8 bits.
/// @param src the 0-terminated 16-bit text
/// @param dst room for its length + 1 bytes
/// @return dst
char* u_utoa(const WCHAR* src, char* dst);

/// Writes a number as 16-bit decimal text.
/// @param number the number
/// @param dst room for 11 units
/// @return dst
WCHAR* u_ltou(UINT32 number, WCHAR* dst);

/// The length of a 16-bit text in units, without its 0 end.
/// @param text the text
/// @return its length; 0 for no text
UINT32 u_strlen(const WCHAR* text);

/// Appends one 16-bit text to another.
/// @param dst the text appended to, with room for both
/// @param src the text appended
/// @return dst
WCHAR* u_strcat(WCHAR* dst, const WCHAR* src);

/// Copies a 16-bit text.
/// @param dst room for the text and its end
/// @param src the text
/// @return dst
/// @simulator On a phone image a copy into the image's code ends the run with a line naming
///   the call, as the CPU would refuse the write.
WCHAR* u_strcpy(WCHAR* dst, const WCHAR* src);

/// The length of an 8-bit text in bytes, without its 0 end.
/// @param text the text
/// @return its length
// As the host's C library declares it: glibc's is noexcept, the web build's (musl) is not.
#ifdef __EMSCRIPTEN__
size_t strlen(const char* text);
#else
size_t strlen(const char* text) noexcept;
#endif

/// Unsigned division: dividend / divisor (note the order of the arguments).
///
/// The phone's own division routine. The `/` and `%` operators of C++ compile to routines of
/// the compiler's (__aeabi_uidiv, __aeabi_uidivmod, ...), which the kit's runtime supplies for
/// phone images.
/// @param divisor what to divide by
/// @param dividend what is divided
/// @return the quotient
/// @simulator A division by 0 answers 0xFFFFFFFF with a platform note.
UINT32 __rt_udiv(UINT32 divisor, UINT32 dividend);

/// Prints a debug line (printf's format).
/// @param format the format, then its arguments, as printf takes them
/// @simulator Lines go to standard error marked with the program's name (--quiet hides them)
///   and to the trace; at most 1023 bytes a call.
void PFprintf(const char* format, ...);

}  // extern "C"
