// Arc to polyline: the round parts of void outlines as straight-edged
// polylines that never cut into the true shape.
//
// The band of half width a along an arc gets an outer polyline whose
// vertices lie on a circumscribing circle (rounded away from the centre) and
// an inner polyline inside the inner edge (rounded towards the centre). The
// points come from the sine table where it keeps the distance (steps of
// 22.5, 45 or 90 degrees from a multiple of the step, as the outlines' circles,
// half circles and quarters use), else from exact directions with a radius
// set by the widest step actually used.
// Coordinates are board units, angles 1/64 degree.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// Splits the arc into steps of its sweep / n (n = 0: a step from the radius,
// 12 to 90 degrees). *outer gets the outer points from the start to the end,
// *inner the inner points from the end back to the start; each is a new array
// of *count (x, y) pairs, freed by the caller with mem_free. Either output may
// be null. Returns 1, or 0 for an arc of no sweep, of an end before its start
// or beyond a full turn, or when memory runs out (nothing allocated, count
// not written).
int arc_to_polyline(const GeoArc* arc, int32_t a, int32_t n, int32_t** outer, int32_t** inner, int32_t* count);
