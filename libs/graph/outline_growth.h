// Outline growth: the closed polygons that surround a segment, an arc, a box,
// a circle or a polygon at a distance d (board units, d >= 0).
//
// Straight edges always lie outside the true offset curve: round parts are
// circumscribed polylines (arc_to_polyline), so a void cut with one of these
// outlines never leaves less than d. Every result is a new GeoPoly owned by
// the caller (free with poly_free).
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// The stadium around the segment, 8 points: 4 round its second end, then 4
// round its first end.
GeoPoly* seg_to_outline(const GeoSeg* seg, int32_t d);
// The band of half width d along the arc with round ends; the circle of
// radius r + d when the ends lie within 2d of each other.
GeoPoly* arc_to_outline(const GeoArc* arc, int32_t d);
// The box grown by d with rounded corners, 8 points.
GeoPoly* box_to_outline(const GeoBox* box, int32_t d);
// A circle as 8 points when r < 121, else 16, all at least r from the centre.
GeoPoly* circle_to_poly(int32_t cx, int32_t cy, int32_t r);
// The polygon grown outward by d (mitred or bevelled corners); null when it
// has fewer than two distinct points.
GeoPoly* poly_grow(const GeoPoly* poly, int32_t d);
