// What every platform call reaches: the one platform instance. Only the files of this folder
// include this header; the subsystems get their collaborators from the wiring instead.
#pragma once

#include "../platform.h"
#include "../trace.h"

namespace phone::calls {

// Set by Platform::instance(). A hidden pointer, so that a call reaches the instance with one
// load: no call through the PLT, no check of a function's static.
[[gnu::visibility("hidden")]] extern Platform* instancePointer;

inline Platform& platform() {
  if (instancePointer) [[likely]] return *instancePointer;
  return Platform::instance();
}
inline Trace& trace() { return platform().trace(); }

// How the trace shows arguments: codes and handles in hex, texts quoted, pointers as what they
// point at (or NULL).
inline TraceArg hex(uint64_t v) { return TraceArg::hex(v); }
inline TraceArg text16(const WCHAR* text) { return TraceArg::text16(text); }
inline TraceArg pointer(const void* p) { return TraceArg::pointer(p); }

}  // namespace phone::calls
