// What every platform call reaches: the one platform instance. Only the files of this folder
// include this header; the subsystems get their collaborators from the wiring instead.
#pragma once

#include <phone/types.h>

#include "../platform.h"
#include "../trace.h"

namespace phone::calls {

// The instance, made as the library loads. A hidden pointer, so that a call reaches it with one
// load: no call through the PLT, no test, no check of a function's static.
[[gnu::visibility("hidden")]] extern Platform* instancePointer;

inline Platform& platform() { return *instancePointer; }
inline Trace& trace() { return platform().trace(); }

// Whether the program's data (resources, 16-bit texts it made) is big-endian: its image's byte
// order, or the host's for program code linked into this process.
bool bigEndian(Platform& p);

// How the trace shows arguments: codes and handles in hex, texts quoted, pointers as what they
// point at (or NULL).
inline TraceArg hex(uint64_t v) { return TraceArg::hex(v); }
inline TraceArg text16(const WCHAR* text) { return TraceArg::text16(text); }
inline TraceArg pointer(const void* p) { return TraceArg::pointer(p); }
// A resource's data (16-bit text) in the host's byte order, so that a trace reads the same
// whatever kind of image made it.
TraceArg resourceData(const void* data, size_t size);

}  // namespace phone::calls
