// The surface drawing calls. The settings do their work first and record the call as their
// last step (none of them calls back into the program, so the trace reads the same): one test
// and nothing kept while the trace is off; they are made hundreds of times a screen. The line
// and glyph calls try the quick case (ahi_quick.h, with its contract), then go on to every
// other case as their last step.
#include <optional>
#include <utility>

#include <phone/ahi.h>

#include "../ahi.h"
#include "calls.h"

namespace {

using phone::TraceArgs;
using Context = phone::Ahi::Context;
using phone::calls::hex;
using phone::calls::platform;
using phone::calls::pointer;
using phone::calls::trace;

UINT32 result(bool ok) { return ok ? 0 : 1; }

std::optional<phone::raster::Box> clipOf(const AHIRECT_T* r) {
  if (!r) return std::nullopt;
  return phone::raster::Box{r->x1, r->y1, r->x2, r->y2};
}

void recordClip(const char* name, AHIDEVCONTEXT_T ctx, const AHIRECT_T* r) {
  if (r)
    trace().record(name, [=] { return TraceArgs{hex(ctx), r->x1, r->y1, r->x2, r->y2}; });
  else
    trace().record(name, [=] { return TraceArgs{hex(ctx), phone::TraceArg::null()}; });
}

// Drawing calls while the trace records: their own path, so that the untraced ones keep nothing
// for the trace.
[[gnu::noinline, gnu::cold]] UINT32 drawLinesTraced(AHIDEVCONTEXT_T ctx, AHIPOINT_T* points,
                                                    UINT32 count, UINT32 flags) {
  auto& p = platform();
  if (!points) count = 0;
  p.trace().record("AhiDrawLines", [=] {
    TraceArgs args{hex(ctx)};
    for (UINT32 i = 0; i < count; ++i) args.insert(args.end(), {points[i].x, points[i].y});
    args.insert(args.end(), {count, hex(flags)});
    return args;
  });
  return result(p.ahi().lines(ctx, {points, count}));
}

[[gnu::noinline]] UINT32 drawLinesAnyCase(AHIDEVCONTEXT_T ctx, AHIPOINT_T* points, UINT32 count) {
  return result(platform().ahi().linesAnyCase(ctx, {points, points ? count : 0}));
}

[[gnu::noinline]] UINT32 drawCharAnyCase(AHIDEVCONTEXT_T ctx, AHIPOINT_T point, AHICHAR_T* chars,
                                         UINT32 count) {
  return result(platform().ahi().charsAnyCase(ctx, point, {chars, chars ? count : 0}));
}

[[gnu::noinline, gnu::cold]] UINT32 drawCharTraced(AHIDEVCONTEXT_T ctx, AHIPOINT_T point,
                                                   AHICHAR_T* chars, UINT32 count, UINT32 flags) {
  auto& p = platform();
  if (!chars) count = 0;
  p.trace().record("AhiDrawChar", [=] {
    return TraceArgs{hex(ctx), point.x, point.y, count, hex(flags)};
  });
  return result(p.ahi().chars(ctx, point, {chars, count}));
}

}  // namespace

extern "C" {

AHIDEVCONTEXT_T DAL_GetDeviceContext(UINT32 device) {
  auto& p = platform();
  p.trace().record("DAL_GetDeviceContext", [=] { return TraceArgs{hex(device)}; });
  return p.ahi().deviceContext(device);
}

AHISURFACE_T DAL_GetDrawingSurface(UINT32 device) {
  auto& p = platform();
  p.trace().record("DAL_GetDrawingSurface", [=] { return TraceArgs{hex(device)}; });
  return p.ahi().drawingSurface(device);
}

UINT32 AhiDispSurfGet(AHIDEVCONTEXT_T ctx, AHISURFACE_T* surface) {
  auto& p = platform();
  const bool ok = std::as_const(p.ahi()).context(ctx) && surface;
  if (ok) *surface = phone::Ahi::kDisplaySurface;
  p.trace().record("AhiDispSurfGet", [=] {
    return TraceArgs{hex(ctx), ok ? hex(phone::Ahi::kDisplaySurface) : phone::TraceArg::null()};
  });
  return result(ok);
}

UINT32 AhiDrawSurfDstSet(AHIDEVCONTEXT_T ctx, AHISURFACE_T surface, UINT32 flags) {
  auto& p = platform();
  // An unknown surface is kept: drawing then does nothing.
  const bool known = p.ahi().set(ctx, &Context::dst, surface);
  return p.trace().recordReturning("AhiDrawSurfDstSet", [=] {
    return TraceArgs{hex(ctx), hex(surface), hex(flags)};
  }, result(known && phone::Ahi::validSurface(surface)));
}

UINT32 AhiDrawSurfSrcSet(AHIDEVCONTEXT_T ctx, AHISURFACE_T surface, UINT32 flags) {
  auto& p = platform();
  const bool known = p.ahi().set(ctx, &Context::src, surface);
  return p.trace().recordReturning("AhiDrawSurfSrcSet", [=] {
    return TraceArgs{hex(ctx), hex(surface), hex(flags)};
  }, result(known && phone::Ahi::validSurface(surface)));
}

UINT32 AhiDrawClipDstSet(AHIDEVCONTEXT_T ctx, AHIRECT_T* clip) {
  recordClip("AhiDrawClipDstSet", ctx, clip);
  return result(platform().ahi().set(ctx, &Context::clipDst, clipOf(clip)));
}

UINT32 AhiDrawClipSrcSet(AHIDEVCONTEXT_T ctx, AHIRECT_T* clip) {
  recordClip("AhiDrawClipSrcSet", ctx, clip);
  return result(platform().ahi().set(ctx, &Context::clipSrc, clipOf(clip)));
}

UINT32 AhiDrawRopSet(AHIDEVCONTEXT_T ctx, UINT32 rop) {
  auto& p = platform();
  const UINT32 r = result(p.ahi().set(ctx, &Context::rop, rop));
  return p.trace().recordReturning(
      "AhiDrawRopSet", [=] { return TraceArgs{hex(ctx), hex(rop)}; }, r);
}

UINT32 AhiDrawBrushSet(AHIDEVCONTEXT_T ctx, void* pattern, void* offset, UINT32 bk_colour,
                       UINT32 flags) {
  auto& p = platform();
  // The brush is always solid in the brush colour; a pattern is not drawn.
  p.trace().record("AhiDrawBrushSet", [=] {
    return TraceArgs{hex(ctx), pointer(pattern), pointer(offset), hex(bk_colour), hex(flags)};
  });
  return result(std::as_const(p.ahi()).context(ctx) != nullptr);
}

UINT32 AhiDrawBrushFgColorSet(AHIDEVCONTEXT_T ctx, UINT32 colour) {
  auto& p = platform();
  const UINT32 r = result(p.ahi().set(ctx, &Context::brush, static_cast<uint16_t>(colour)));
  return p.trace().recordReturning(
      "AhiDrawBrushFgColorSet", [=] { return TraceArgs{hex(ctx), hex(colour)}; }, r);
}

UINT32 AhiDrawFgColorSet(AHIDEVCONTEXT_T ctx, UINT32 colour) {
  auto& p = platform();
  const UINT32 r = result(p.ahi().set(ctx, &Context::foreground, static_cast<uint16_t>(colour)));
  return p.trace().recordReturning(
      "AhiDrawFgColorSet", [=] { return TraceArgs{hex(ctx), hex(colour)}; }, r);
}

UINT32 AhiDrawLines(AHIDEVCONTEXT_T ctx, AHIPOINT_T* points, UINT32 count, UINT32 flags) {
  auto& p = platform();
  if (p.trace().active()) [[unlikely]] return drawLinesTraced(ctx, points, count, flags);
  // The list editor draws its dashes a segment a call: the quick case makes no call, the
  // others are made as the call's last step.
  if (points && count == 2 && p.ahi().lineQuick(ctx, points)) return 0;
  return drawLinesAnyCase(ctx, points, count);
}

UINT32 AhiDrawSpans(AHIDEVCONTEXT_T ctx, AHIRECT_T* rects, UINT32 count, UINT32 flags) {
  auto& p = platform();
  if (!rects) count = 0;
  p.trace().record("AhiDrawSpans", [=] {
    TraceArgs args{hex(ctx)};
    for (UINT32 i = 0; i < count; ++i)
      args.insert(args.end(), {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    args.insert(args.end(), {count, hex(flags)});
    return args;
  });
  return result(p.ahi().spans(ctx, {rects, count}));
}

UINT32 AhiDrawBitBlt(AHIDEVCONTEXT_T ctx, AHIRECT_T* dst_rect, AHIPOINT_T* src_point) {
  auto& p = platform();
  if (!dst_rect || !src_point) {
    p.trace().record("AhiDrawBitBlt", [=] { return TraceArgs{hex(ctx), phone::TraceArg::null()}; });
    return 1;
  }
  p.trace().record("AhiDrawBitBlt", [=] {
    return TraceArgs{hex(ctx),     dst_rect->x1, dst_rect->y1, dst_rect->x2,
                     dst_rect->y2, src_point->x, src_point->y};
  });
  return result(p.ahi().bitBlt(ctx, *dst_rect, *src_point));
}

UINT32 AhiDrawChar(AHIDEVCONTEXT_T ctx, AHIPOINT_T point, AHICHAR_T* chars, UINT32 count,
                   UINT32 flags) {
  auto& p = platform();
  if (p.trace().active()) [[unlikely]] return drawCharTraced(ctx, point, chars, count, flags);
  // The list editor draws every character with a call of its own: the quick case makes no
  // call, the others are made as the call's last step.
  if (chars && count == 1 && p.ahi().glyphQuick(ctx, point, *chars)) return 0;
  return drawCharAnyCase(ctx, point, chars, count);
}

}  // extern "C"
