// What every platform call reaches: the one platform instance. Only the files of this folder
// include this header; the subsystems get their collaborators from the wiring instead.
#pragma once

#include "../platform.h"
#include "../trace.h"

namespace phone::calls {

inline Platform& platform() { return Platform::instance(); }
inline Trace& trace() { return Platform::instance().trace(); }

}  // namespace phone::calls
