// Outline growth: the closed polygons that surround a segment, an arc, a box,
// a circle or a polygon at a distance d (board units, d >= 0).
//
// Straight edges always lie outside the true offset curve: round parts are
// circumscribed polylines (arc_to_polyline), so a void cut with one of these
// outlines never leaves less than d, and keeps a few units more for the
// rounding of the cut and of the checks. Every result is a new GeoPoly owned
// by the caller (free with poly_free).
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// The stadium around the segment, 8 points: 4 round its second end, then 4
// round its first end; every edge lies between d + 2 and d + 6 + d / 2^15
// from the segment, in every direction.
GeoPoly* seg_to_outline(const GeoSeg* seg, int32_t d);
// The band of half width d along the arc with round ends; the circle of
// radius r + d when an arc of half a turn or more has its ends within 2d of
// each other, or when the band would reach past the centre. Every edge lies
// between d + 1 and d + 8 + r / 7000 from the arc and its end points (the
// circle of a short arc: up to r / 50 more).
GeoPoly* arc_to_outline(const GeoArc* arc, int32_t d);
// The box grown by d with rounded corners, 8 points, every edge between
// d + 1 and d + 5 + d / 2^15 from the box.
GeoPoly* box_to_outline(const GeoBox* box, int32_t d);
// A circle as 8 points when r < 121, else 16, every edge between r + 1 and
// r + 5 + r / 2^15 from the centre.
GeoPoly* circle_to_poly(int32_t cx, int32_t cy, int32_t r);
// The polygon grown outward by d (mitred or bevelled corners); null when it
// has fewer than two distinct points. Around a convex polygon every edge
// lies between d + 2 and d + 6 from it.
GeoPoly* poly_grow(const GeoPoly* poly, int32_t d);
