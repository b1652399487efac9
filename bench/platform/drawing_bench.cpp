// Drawing: a full-screen fill on the canvas and on the drawing surface, and the copy of the
// drawing surface to the display.
#include <benchmark/benchmark.h>

#include <phone/ahi.h>
#include <phone/uis.h>

#include "canvas.h"
#include "display.h"
#include "session.h"
#include "platform.h"

namespace {

// A platform just switched on, with no program: the drawing calls alone.
struct Screen {
  phone::sim::Session session{phone::platform(), {}};
  // Declared after `session` so that it binds to the session's display once the session exists,
  // since members are initialised in order of declaration.
  phone::Display& display = session.platform().display();
};

void reportPixels(benchmark::State& state, const phone::Display& display, uint64_t before) {
  // Pixels written since `before`, divided by the run's time by kIsRate, give pixels per second.
  const double pixels = double(display.pixelsWritten() - before);
  state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}

void BM_CanvasFullScreenFill(benchmark::State& state) {
  Screen screen;
  // The fill below draws into this canvas, so it is made before the fill colour and the loop.
  const UIS_DIALOG_T canvas = screen.session.platform().canvas().create();
  UIS_CanvasSetFillColor(COLOR_T{0x78, 0x78, 0xFF, 0});
  const uint64_t before = screen.display.pixelsWritten();
  for (auto _ : state)
    UIS_CanvasFillRect(GRAPHIC_POINT(0, 0), GRAPHIC_POINT(175, 219), canvas);
  reportPixels(state, screen.display, before);
}
BENCHMARK(BM_CanvasFullScreenFill);

struct Surface {
  AHIDEVCONTEXT_T ctx;
  AHISURFACE_T draw, disp = 0;
  // `disp` starts at 0 and is filled in by AhiDispSurfGet.
  Surface() : ctx(DAL_GetDeviceContext(0)), draw(DAL_GetDrawingSurface(0)) {
    AhiDispSurfGet(ctx, &disp);
    AhiDrawClipDstSet(ctx, nullptr);
    AhiDrawClipSrcSet(ctx, nullptr);
  }
};

void BM_SurfaceFullScreenFill(benchmark::State& state) {
  Screen screen;
  Surface s;
  // The fill goes to the drawing surface, not the display, so the copy to the display stays out of
  // this run.
  AhiDrawSurfDstSet(s.ctx, s.draw, 0);
  AhiDrawBrushFgColorSet(s.ctx, 0x52AB);
  AhiDrawBrushSet(s.ctx, nullptr, nullptr, 0, 2);
  AhiDrawRopSet(s.ctx, AHIROP_PATCOPY);
  AHIRECT_T all{0, 0, 176, 220};
  for (auto _ : state) AhiDrawSpans(s.ctx, &all, 1, 0);
  // The display's counter is not used here; each run counts as 176 × 220 = 38,720 pixels.
  state.counters["pixels/s"] =
      benchmark::Counter(double(state.iterations()) * 176 * 220, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SurfaceFullScreenFill);

void BM_SurfaceCopyToDisplay(benchmark::State& state) {
  Screen screen;
  Surface s;
  // Drawing surface as source and display surface as destination, so each BitBlt shows up in the
  // display's pixel counter.
  AhiDrawSurfSrcSet(s.ctx, s.draw, 0);
  AhiDrawSurfDstSet(s.ctx, s.disp, 0);
  AhiDrawRopSet(s.ctx, AHIROP_SRCCOPY);
  AHIRECT_T all{0, 0, 176, 220};
  AHIPOINT_T origin{0, 0};
  const uint64_t before = screen.display.pixelsWritten();
  for (auto _ : state) AhiDrawBitBlt(s.ctx, &all, &origin);
  reportPixels(state, screen.display, before);
}
BENCHMARK(BM_SurfaceCopyToDisplay);

}  // namespace
