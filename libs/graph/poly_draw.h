// Polygon drawing and hatch fill, and the thin drawing wrappers of the pad
// and text drawing. Outline lists are drawn edge by edge, or filled with
// parallel hatch lines (horizontal, vertical, both diagonals, or solid),
// through one line callback that applies the offset and rotation of the
// current call and drops lines outside the view box.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// Hatch bits: 1 horizontal, 2 vertical, 4 at +45 degrees, 8 at -45 degrees;
// 0 is taken as 1.
inline constexpr int32_t HATCH_HORZ = 1;
inline constexpr int32_t HATCH_VERT = 2;
inline constexpr int32_t HATCH_DIAG_UP = 4;
inline constexpr int32_t HATCH_DIAG_DOWN = 8;

using HatchLineFn = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Offset and rotation (about (cx, cy) by angle, 0 none) of the next outline
// or hatch drawing; every such drawing clears both when it ends.
void poly_draw_set_offset(int32_t dx, int32_t dy);
void poly_draw_set_rotation(int32_t cx, int32_t cy, int32_t angle);
// Every edge of every polygon (closing edges included).
void poly_list_draw_outline(const PolyListNode* list, int32_t width, int32_t colour, int32_t type, int32_t fill,
                            int32_t mode);
void poly_draw_outline(const GeoPoly* poly, int32_t dx, int32_t dy, int32_t width, int32_t colour, int32_t type,
                       int32_t fill, int32_t mode);
// Hatch fill; hatch 0 or a width of at least the pitch fills solid with
// overlapping horizontal lines.
void poly_list_draw_hatch(PolyListNode* list, int32_t hatch, int32_t pitch, int32_t width, int32_t colour,
                          int32_t type, int32_t fill, int32_t mode);
// The hatch engine: every line, shortened by half the width at both ends, to
// fn. The list is rotated in place for vertical lines and restored after.
void poly_list_hatch(PolyListNode* list, int32_t hatch, int32_t pitch, int32_t width, HatchLineFn fn);
// The line callback: offset, rotation, view-box test, then gr_draw_line with
// the pen of the current call.
void poly_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void gr_draw_pixel(int32_t x, int32_t y, int32_t colour, int32_t mode);
void gr_draw_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width, int32_t colour,
                 int32_t type, int32_t fill, int32_t mode);
void gr_draw_circle(int32_t cx, int32_t cy, int32_t r, int32_t colour, int32_t type, int32_t fill, int32_t mode);
// A ring between the radii r1 < r2, as one wide full-circle arc.
void gr_draw_ring(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t colour, int32_t type, int32_t fill,
                  int32_t mode);
// A rectangle with corners of radius rad round the inner rectangle
// cx +- hx, cy +- hy, as boxes and corner circles.
void gr_draw_pad_box(int32_t cx, int32_t cy, int32_t rad, int32_t colour, int32_t type, int32_t fill, int32_t mode,
                     int32_t hx, int32_t hy);
// Does nothing; bound where the core needs a hook that is not used.
void empty_hook();
