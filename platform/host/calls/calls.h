// What every platform call reaches: the one platform instance. Only the files of this folder
// include this header; the subsystems get their collaborators from the wiring instead.
#pragma once

#include "../platform.h"
#include "../trace.h"

namespace phone::calls {

inline Platform& platform() { return Platform::instance(); }
inline Trace& trace() { return Platform::instance().trace(); }

// How the trace shows arguments: codes and handles in hex, texts quoted, pointers as what they
// point at (or NULL).
inline TraceArg hex(uint64_t v) { return TraceArg::hex(v); }
inline TraceArg text16(const WCHAR* text) { return TraceArg::text16(text); }
inline TraceArg pointer(const void* p) { return TraceArg::pointer(p); }

}  // namespace phone::calls
