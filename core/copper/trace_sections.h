// Adding, cutting and trimming straight trace sections and arcs, with their
// ends joined to the collinear elements of the same net and trace code.
//
// A section is (x1, y1)-(x2, y2) on a layer with a net, a trace code, a flag
// byte (bit 0x80 the trace type), a draw flag (erase removed elements, draw
// new ones) and a gap-link flag (a short link to a parallel element that an
// end only nearly meets). Its kind follows from its direction as TrcKind.
//
// Key and span coordinates of the straight kinds: horizontal key y, span x;
// vertical key x, span y; '/' key x - y, span x + y; '\' key x + y, span
// x - y.
//
// Invariants:
//  (1) handles passed in stay the caller's; handles found here are released
//      before returning; elements absorbed, cut or trimmed leave their layer
//      index and their records go with the handle that unlinked them;
//  (2) a cut or a trim creates new elements, so a caller's handle on the old
//      element is stale afterwards: find the element again by position;
//  (3) an element that cannot be unlinked (a walk of its list runs) is left
//      alone and the operation answers 0.
#pragma once
#include <cstdint>
#include <vector>

struct TrcHandle;

// 1 when a new element was created and drawn (0 with draw flag 0); 1 for two
// equal points (nothing done).
int trc_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                 uint8_t flags, int draw, int gap_link);
// Cuts the section out of the element that holds both its ends; otherwise
// adds it as trc_add_line does. 1 when the cut or the add was done.
int trc_cut_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                 uint8_t flags, int draw, int gap_link);
// Worker of both (cut non-zero: trc_cut_line).
int trc_line_apply(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                   uint8_t flags, int draw, int gap_link, int cut);
// Cuts the section (ends ordered as trc_line_apply orders them) out of the
// element: a section reaching past it lengthens the element instead; one
// off its line is added as an element of its own. 1 done, 0 when the
// element cannot be unlinked.
int trc_cut_section(TrcHandle* element, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer,
                    uint32_t net, uint8_t code, uint8_t flags, int draw, int gap_link);
// The arc holding both points (within 5) loses the part between them; 0
// when no single arc holds both.
int trc_cut_arc_between(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                        uint8_t code, uint8_t flags, int draw);
// Keeps the parts of the arc before angle min(a, b) and after max(a, b); 1,
// or 0 when the arc cannot be unlinked.
int trc_cut_arc_angles(TrcHandle* arc, int32_t a, int32_t b, int32_t layer, uint32_t net, uint8_t code,
                       uint8_t flags, int draw);

// Short elements of the crossing kind perp that hung only on the removed
// section (x1, y1)-(x2, y2) of that net and code go with it, unless a pin or
// via holds them. Reach: half a grid for perp 1 and 2, three quarters of a
// grid (rounded up) for 4 and 8.
void trc_remove_stubs(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                      uint8_t perp, int draw);

// Trimming: the part between an end and the nearest contact (pin, via or
// trace touching the element) is cut off. An element without contacts, or
// whose contacts all lie at one end, goes entirely.
// side 1 the first end, 2 the second end; 1 when something was cut.
int trc_trim_end(TrcHandle* element, int side, int draw);
// Both ends; OR of the two trims.
int trc_trim_ends(TrcHandle* element, int draw);
// bit 0 the first end, bit 1 the second end; a contact exactly at a trimmed
// end does not stop the trim.
int trc_trim_ends_inner(TrcHandle* element, int end_bits, int draw);
// As trc_trim_end, counting only the contacts inside the window.
int trc_trim_end_window(TrcHandle* element, int32_t wx1, int32_t wy1, int32_t wx2, int32_t wy2, int side,
                        int draw);

// Trimming that keeps copper up to given points: the ends an edit leaves
// where they were (the far ends of the traces it carries along), so that a
// trace that led nowhere before is not cut away as dangling.
struct TrcPoint {
  int32_t x, y;
};
// Appends the ends of the element that lie away from (x, y) (by more than 1).
void trc_far_ends(const TrcHandle* element, int32_t x, int32_t y, std::vector<TrcPoint>* out);
// As trc_trim_end, but an end at a kept point is not trimmed, and a trim
// stops at the kept point on the element nearest the trimmed end.
int trc_trim_end_keeping(TrcHandle* element, int side, const std::vector<TrcPoint>& keep, int draw);
// As trc_trim_ends with the same rule; trc_trim_ends itself when no kept
// point lies on the element.
int trc_trim_ends_keeping(TrcHandle* element, const std::vector<TrcPoint>& keep, int draw);
