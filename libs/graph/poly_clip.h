// Polygon union and subtraction on outline lists, the algebra of copper-area
// fill: voids are united as they are found and then cut out of the area.
//
// Outlines are GeoPoly rings (no holes); a list of outlines is read with the
// even-odd rule, so an outline inside another of the same list is a hole.
// Every operation works on integer coordinates with exact predicates (see
// poly_overlay.h); crossings are rounded to the nearest unit. An operation
// that cannot build a consistent result returns -1 and changes nothing, so a
// partial result is never taken for a finished one.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// One entry of an outline array: n points, then an end entry with flags -1.
struct PolyArrayPnt {
  int32_t x, y;   // the point
  int32_t flags;  // 0; bit 1 (2) marks a used point, -1 ends the array
};

// Unites a and b. The outer outlines of the union are put at the front of
// *list, in the order they were made (holes that the union encloses are
// filled). Returns their number: 1 when one contains the other (a copy of the
// outer one is put in), 0 when a and b have no area in common and do not
// share an edge (nothing changes), -1 on failure (nothing changes).
int poly_merge(const GeoPoly* a, const GeoPoly* b, PolyListNode** list);
// What poly_merge(a, b, list) returns, without making the outlines (for
// callers that only ask whether a and b unite).
int poly_merges(const GeoPoly* a, const GeoPoly* b);
// Unites the n outlines (n >= 1) at once, in a balanced order. The outer
// outlines of the union (enclosed holes filled, nothing inside another) are
// pushed onto *list; with n == 1 a copy of the outline. Returns their number,
// or -1 on failure (nothing pushed).
int poly_unite_all(const GeoPoly* const* polys, int32_t n, PolyListNode** list);
// a minus b. Every piece is pushed onto *list and counted. When the outlines
// do not meet: b inside a pushes a copy of b as a hole and gives 0 (a stays);
// a inside b (or a wholly covered) gives 1 and pushes nothing; apart gives 0.
// The caller replaces a by the pieces when the result is positive. -1 on
// failure (nothing pushed).
int poly_subtract(const GeoPoly* a, const GeoPoly* b, PolyListNode** list);
// Cuts every void out of every outline of *pieces, in place; the list keeps
// reading as the area minus the voids under the even-odd rule. progress (may
// be null) is called before every pair is tested. Returns 0, or -1 when a
// pair could not be computed (that piece was left as it was).
int poly_list_subtract(const PolyListNode* voids, PolyListNode** pieces, void (*progress)());
// How poly_list_subtract settles voids that keep off a large piece's
// outline: 1 (at start) by a plain grid of the piece's edges, preparing the
// piece for a run only where that cannot tell; 0 prepares every large piece
// the first time a void meets it (the reference). The lists are the same.
void poly_list_subtract_grids(int on);
// How poly_list_subtract runs a void that crosses a large piece: 1 (at
// start) on an excerpt of the piece around the void where that can stand
// for the piece, 0 on the whole piece (the reference). The lists are the
// same.
void poly_list_subtract_local(int on);
// 1 when every point of b lies inside or on a and every point of a inside or
// on b (equal outlines).
int poly_contain_each_other(const GeoPoly* a, const GeoPoly* b);
// Removes (and frees) every outline whose first point lies strictly inside
// another outline of the list and that lies wholly inside it; each pair is
// looked at once, in list order.
void poly_list_drop_contained(PolyListNode** list);
// 1 when no point of inner lies outside outer and some point of inner lies
// strictly inside outer (or lies on its border with the midpoint between it
// and inner's first point strictly inside both).
int poly_inside_poly(const GeoPoly* outer, const GeoPoly* inner);
// 1 (clockwise) when, at the lowest point, the direction to the next point
// is not smaller than the direction to the previous one; else 0. Outlines
// with fewer than two points give 1.
int poly_orientation(const GeoPoly* poly);
// Copies the first n points into array (n + 1 entries) in the wanted
// orientation: in list order when the outline has it, else reversed.
void poly_to_array(PolyArrayPnt* array, const GeoPoly* poly, int32_t n, int wanted);
