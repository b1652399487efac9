// The clock, language, resource, memory, 16-bit text, division and debug print calls.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <phone/sys.h>

#include "../clock.h"
#include "../image/native.h"
#include "../language.h"
#include "../log.h"
#include "../memory.h"
#include "../resources.h"
#include "../text16.h"
#include "calls.h"

namespace {

using phone::TraceArg;
using phone::TraceArgs;
using phone::calls::hex;
using phone::calls::platform;
using phone::calls::pointer;
using phone::calls::resourceData;
using phone::calls::text16;
using phone::calls::trace;

std::vector<uint8_t> copyBytes(const void* data, UINT32 size) {
  if (!data) return {};
  auto* p = static_cast<const uint8_t*>(data);
  return {p, p + size};
}

// suAllocMem and suFreeMem: the list editor takes and gives back a block for every character
// it draws. The quick case of each is inline and calls nothing; every other case goes out of
// line as the call's last step (so that the quick case keeps nothing for it): a traced call,
// a block the quick case does not take.
[[gnu::noinline]] void* allocate(phone::Platform& p, UINT32 size, INT32* error) {
  void* block = phone::pointerTo<void>(p.memory().alloc(size));
  if (error) *error = block ? 0 : 1;
  return block;
}

// A block as the trace shows it: by its allocation number.
TraceArg shownBlock(phone::Platform& p, const void* block) {
  return block ? TraceArg::block(p.memory().number(phone::addressOf(block))) : TraceArg::null();
}

[[gnu::noinline, gnu::cold]] void* allocateAnyway(UINT32 size, INT32* error) {
  phone::Platform& p = platform();
  void* block = allocate(p, size, error);
  if (p.trace().active()) p.trace().record("suAllocMem", {size, shownBlock(p, block)});
  return block;
}

[[gnu::noinline, gnu::cold]] void freeAnyway(void* block) {
  phone::Platform& p = platform();
  if (p.trace().active()) p.trace().record("suFreeMem", {shownBlock(p, block)});
  p.memory().free(phone::addressOf(block));
}

}  // namespace

extern "C" {

UINT32 DL_ClkGetTime(CLK_TIME_T* time) {
  if (!time) {
    trace().record("DL_ClkGetTime", [&] { return TraceArgs{TraceArg::null()}; });
    return 1;
  }
  auto t = platform().clock().timeOfDay();
  time->hour = t.hour;
  time->minute = t.minute;
  time->second = t.second;
  time->reserved = 0;
  if (trace().active()) {  // the time given
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02u:%02u:%02u", t.hour, t.minute, t.second);
    trace().record("DL_ClkGetTime", [&] { return TraceArgs{TraceArg::text(shown)}; });
  }
  return 0;
}

UINT32 DRM_GetCurrentLanguage(UINT8* code) {
  const std::string& c = platform().language().code();
  trace().record("DRM_GetCurrentLanguage",
                 [&] { return TraceArgs{code ? TraceArg::text(c) : TraceArg::null()}; });
  if (!code) return 1;
  std::memcpy(code, c.c_str(), c.size() + 1);
  return 0;
}

UINT32 DRM_CreateResource(RESOURCE_ID* id, UINT32 type, const void* data, UINT32 size) {
  auto& p = platform();
  if (!id || (!data && size)) {
    trace().record("DRM_CreateResource", [&] {
      return TraceArgs{pointer(id), hex(type), resourceData(data, size), size};
    });
    p.log().platform("DRM_CreateResource without an id area or data");
    return 1;
  }
  *id = p.resources().create(type, copyBytes(data, size));
  trace().record("DRM_CreateResource", [&] {
    return TraceArgs{hex(*id), hex(type), resourceData(data, size), size};
  });
  return 0;
}

UINT32 DRM_SetResource(RESOURCE_ID id, const void* data, UINT32 size) {
  trace().record("DRM_SetResource", [&] {
    return TraceArgs{hex(id), resourceData(data, size), size};
  });
  if (!data && size) return 1;
  return platform().resources().set(id, copyBytes(data, size)) ? 0 : 1;
}

UINT32 DRM_ClearResource(RESOURCE_ID id) {
  trace().record("DRM_ClearResource", [&] { return TraceArgs{hex(id)}; });
  return platform().resources().clear(id) ? 0 : 1;
}

void* suAllocMem(UINT32 size, INT32* error) {
  phone::Platform& p = platform();
  if (p.trace().active()) [[unlikely]]
    return allocateAnyway(size, error);
  if (const phone::Address block = p.memory().allocQuick(size)) [[likely]] {
    if (error) *error = 0;
    return phone::pointerTo<void>(block);
  }
  return allocate(p, size, error);
}

void suFreeMem(void* block) {
  phone::Platform& p = platform();
  if (p.trace().active()) [[unlikely]]
    return freeAnyway(block);
  p.memory().free(phone::addressOf(block));
}

WCHAR* u_atou(const char* src, WCHAR* dst) {
  if (src && dst) phone::text16::widen(src, dst);
  trace().record("u_atou", [&] {
    return TraceArgs{src ? TraceArg::bytes(src, std::strlen(src)) : TraceArg::null(), pointer(dst)};
  });
  return dst;
}

char* u_utoa(const WCHAR* src, char* dst) {
  trace().record("u_utoa", [&] { return TraceArgs{text16(src), pointer(dst)}; });
  if (src && dst) phone::text16::narrow(src, dst);
  return dst;
}

WCHAR* u_ltou(UINT32 number, WCHAR* dst) {
  if (dst) phone::text16::decimal(number, dst);
  trace().record("u_ltou", [&] { return TraceArgs{number, text16(dst)}; });
  return dst;
}

UINT32 u_strlen(const WCHAR* text) {
  const UINT32 n = text ? phone::text16::length(text) : 0;
  trace().record("u_strlen", [&] { return TraceArgs{text16(text), n}; });
  return n;
}

WCHAR* u_strcat(WCHAR* dst, const WCHAR* src) {
  if (dst && src) phone::text16::append(dst, src);
  trace().record("u_strcat", [&] {
    return TraceArgs{text16(dst), text16(src)};
  });  // the text it made
  return dst;
}

WCHAR* u_strcpy(WCHAR* dst, const WCHAR* src) {
  trace().record("u_strcpy", [&] { return TraceArgs{pointer(dst), text16(src)}; });
  if (dst && src) phone::text16::copy(dst, src);
  return dst;
}

// Not traced: this definition serves the whole process, libc's callers included. This file
// is built without loop-to-library-call rewriting, so the loop cannot turn into a call of
// strlen itself.
#ifdef __EMSCRIPTEN__
size_t strlen(const char* text) {
#else
size_t strlen(const char* text) noexcept {
#endif
  const char* end = text;
  while (*end) ++end;
  return size_t(end - text);
}

UINT32 __rt_udiv(UINT32 divisor, UINT32 dividend) {
  trace().record("__rt_udiv", [&] { return TraceArgs{divisor, dividend}; });
  if (divisor == 0) {
    platform().log().platform("__rt_udiv: division of " + std::to_string(dividend) +
                              " by zero; the result is 0xFFFFFFFF");
    return 0xFFFFFFFF;
  }
  return dividend / divisor;
}

void PFprintf(const char* format, ...) {
  if (!format) {
    trace().record("PFprintf", [&] { return TraceArgs{TraceArg::null()}; });
    return;
  }
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const std::string_view text(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buffer - 1));
  trace().record("PFprintf", [&] {
    return TraceArgs{TraceArg::text(text)};
  });  // the text printed, not its format
  if (n < 0) return;
  platform().log().print(text);
}

}  // extern "C"
