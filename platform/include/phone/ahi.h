// Direct drawing on 5-6-5 surfaces.
#pragma once

#include <phone/types.h>

typedef struct AHIPOINT_T {
  INT32 x;
  INT32 y;
} AHIPOINT_T;

// x2 and y2 lie one past the last column and row.
typedef struct AHIRECT_T {
  INT32 x1;
  INT32 y1;
  INT32 x2;
  INT32 y2;
} AHIRECT_T;

// Character descriptor for AhiDrawChar: 8 bytes on the phone.
typedef struct AHICHAR_T {
  UINT8 width;    // 5
  UINT8 zero;     // 0
  UINT8 step;     // 5
  UINT8 height;   // 12
  const UINT8* bits;  // the glyph's bit stream, rows of `width` bits one after another
} AHICHAR_T;

#if PHONE_32BIT
static_assert(sizeof(AHICHAR_T) == 8, "character descriptor is 8 bytes on the phone");
#endif

#define AHIROP_PATCOPY 0xF0F0  // brush colour into the destination
#define AHIROP_SRCCOPY 0xCCCC  // source pixels into the destination

extern "C" {

/// The drawing context of a display device: the handle every Ahi call draws through.
///
/// A context names a destination surface (the display at first), a source surface, clips, a
/// raster operation, a brush (shape) colour and a text colour.
/// @param device 0, the phone's one display
/// @return the context; 0 for another device
/// @simulator Device 0 has one context, made on the first request; every later request returns
///   the same handle.
/// @see DAL_GetDrawingSurface, AhiDispSurfGet
AHIDEVCONTEXT_T DAL_GetDeviceContext(UINT32 device);

/// The off-screen drawing surface of a display device: 176 x 220 pixels of 5-6-5 colour.
///
/// Draw into it, then copy it to the display with AhiDrawBitBlt: the screen then changes at
/// once, with no half-drawn frame.
/// @param device 0
/// @return the surface; 0 for another device
/// @simulator The surface is black when the phone is switched on.
/// @see AhiDrawSurfDstSet, AhiDrawBitBlt
AHISURFACE_T DAL_GetDrawingSurface(UINT32 device);

/// The display's own surface: drawing onto it shows at once.
/// @param ctx the drawing context
/// @param surface where the display surface's handle is written
/// @return 0 when written; 1 for an unknown context or no place to write
UINT32 AhiDispSurfGet(AHIDEVCONTEXT_T ctx, AHISURFACE_T* surface);

/// Chooses the surface drawing goes to.
/// @param ctx the drawing context
/// @param surface the drawing surface or the display surface
/// @param flags 0
/// @return 0 when set; 1 for an unknown context or surface
/// @simulator An unknown surface is kept (1): drawing then draws nothing.
/// @see AhiDrawSurfSrcSet
UINT32 AhiDrawSurfDstSet(AHIDEVCONTEXT_T ctx, AHISURFACE_T surface, UINT32 flags);

/// Chooses the surface AhiDrawBitBlt copies from.
/// @param ctx the drawing context
/// @param surface the drawing surface or the display surface
/// @param flags 0
/// @return 0 when set; 1 for an unknown context or surface
/// @see AhiDrawBitBlt
UINT32 AhiDrawSurfSrcSet(AHIDEVCONTEXT_T ctx, AHISURFACE_T surface, UINT32 flags);

/// Clips drawing on the destination surface to a rectangle.
/// @param ctx the drawing context
/// @param clip the rectangle (x2 and y2 one past its last column and row), or 0 for the whole
///   surface
/// @return 0 when set; 1 for an unknown context
UINT32 AhiDrawClipDstSet(AHIDEVCONTEXT_T ctx, AHIRECT_T* clip);

/// Clips what AhiDrawBitBlt reads from the source surface to a rectangle.
/// @param ctx the drawing context
/// @param clip the rectangle (one past the end), or 0 for the whole surface
/// @return 0 when set; 1 for an unknown context
/// @simulator Only pixels whose source lies inside the clip are copied.
UINT32 AhiDrawClipSrcSet(AHIDEVCONTEXT_T ctx, AHIRECT_T* clip);

/// Sets the raster operation of lines, spans and copies.
/// @param ctx the drawing context
/// @param rop AHIROP_PATCOPY (0xF0F0: the brush colour) for shapes, AHIROP_SRCCOPY (0xCCCC:
///   the source's pixels) for copies; the low byte is the ternary operation on brush (0xF0),
///   source (0xCC) and destination (0xAA) bits
/// @return 0 when set; 1 for an unknown context
/// @simulator Applies any ternary operation bit by bit to the 5-6-5 values.
UINT32 AhiDrawRopSet(AHIDEVCONTEXT_T ctx, UINT32 rop);

/// Sets the brush: solid, in the brush colour.
/// @param ctx the drawing context
/// @param pattern 0 (a solid brush)
/// @param offset 0
/// @param bk_colour 0
/// @param flags 2
/// @return 0 when set; 1 for an unknown context
/// @simulator The brush is always solid in the brush colour (AhiDrawBrushFgColorSet); a pattern
///   is not drawn.
UINT32 AhiDrawBrushSet(AHIDEVCONTEXT_T ctx, void* pattern, void* offset, UINT32 bk_colour,
                       UINT32 flags);

/// Sets the brush colour: the colour of lines and spans.
/// @param ctx the drawing context
/// @param colour a 5-6-5 colour (red in the top 5 bits, then 6 of green, 5 of blue)
/// @return 0 when set; 1 for an unknown context
/// @see AhiDrawLines, AhiDrawSpans
UINT32 AhiDrawBrushFgColorSet(AHIDEVCONTEXT_T ctx, UINT32 colour);

/// Sets the text colour: the colour of AhiDrawChar's 1 bits.
/// @param ctx the drawing context
/// @param colour a 5-6-5 colour
/// @return 0 when set; 1 for an unknown context
/// @see AhiDrawChar
UINT32 AhiDrawFgColorSet(AHIDEVCONTEXT_T ctx, UINT32 colour);

/// Draws a polyline in the brush colour: both ends of every segment.
/// @param ctx the drawing context
/// @param points the points, one after another
/// @param count how many (one point draws one pixel)
/// @param flags 0
/// @return 0 when drawn; 1 for an unknown context or surface
/// @simulator Pixels outside the surface and the clip are dropped. On a phone image the points
///   must lie in the program's memory, or the run ends with a line naming the call.
UINT32 AhiDrawLines(AHIDEVCONTEXT_T ctx, AHIPOINT_T* points, UINT32 count, UINT32 flags);

/// Fills rectangles in the brush colour.
/// @param ctx the drawing context
/// @param rects the rectangles, each one past its last column and row
/// @param count how many
/// @param flags 0
/// @return 0 when drawn; 1 for an unknown context or surface
/// @simulator As AhiDrawLines: clipped, and the list checked against the program's memory.
UINT32 AhiDrawSpans(AHIDEVCONTEXT_T ctx, AHIRECT_T* rects, UINT32 count, UINT32 flags);

/// Copies the source surface onto a rectangle of the destination: the drawing surface to the
/// display.
/// @param ctx the drawing context (source, destination, clips and raster operation set)
/// @param dst_rect the destination rectangle (one past the end)
/// @param src_point the source pixel that lands on the rectangle's top-left corner
/// @return 0 when copied; 1 for a missing argument or an unknown context or surface
/// @simulator The display shows 5-6-5 widened to 8 bits by repeating the top bits. A copy within
///   one surface reads the source as it was before.
UINT32 AhiDrawBitBlt(AHIDEVCONTEXT_T ctx, AHIRECT_T* dst_rect, AHIPOINT_T* src_point);

/// Draws characters from their bit patterns: the 1 bits in the text colour, the 0 bits left as
/// they are.
/// @param ctx the drawing context
/// @param point the top-left corner of the first character's cell
/// @param chars the characters' descriptors (AHICHAR_T: width, step, height, bits)
/// @param count how many; each next one is drawn `step` pixels further right
/// @param flags 0
/// @return 0 when drawn; 1 for an unknown context or surface
/// @simulator Clipped as lines are; descriptors and bits are checked against the program's
///   memory on a phone image. The kit's bitmap font draws through it (text/).
UINT32 AhiDrawChar(AHIDEVCONTEXT_T ctx, AHIPOINT_T point, AHICHAR_T* chars, UINT32 count,
                   UINT32 flags);

}  // extern "C"
