// Exact integer queries on points and segments: where a point lies against
// a polygon or a list of outlines (even-odd), where two segments or their
// lines cross, nearest points of segments and arcs, and the crossings of two
// circles.
//
// Quotients are rounded to the nearest integer, halves upwards; squared
// distances are signed 64-bit; GEO_NONE means nothing was measured.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

inline constexpr int64_t GEO_NONE = 9000000000000000000LL;

// ---- lines and crossings ----
// The y of b's line at a's x1; false (nothing stored) when it does not fit
// in 32 bits or b is vertical.
bool seg_y_at_x(const GeoSeg* a, const GeoSeg* b, int32_t* y_out);
// The x of b's line at a's y1; false when it does not fit or b is horizontal.
bool seg_x_at_y(const GeoSeg* a, const GeoSeg* b, int32_t* x_out);
// The crossing of the two lines (128-bit); false when they are parallel or
// the crossing does not fit in 32 bits.
bool seg_line_intersect(const GeoSeg* a, const GeoSeg* b, int32_t* x_out, int32_t* y_out);
// The crossing of two segments; with check only a valid crossing of the
// segments themselves counts, without it the crossing of their lines.
// Returns 1 when there is one, else 0.
int seg_intersect(const GeoSeg* a, const GeoSeg* b, int32_t* x_out, int32_t* y_out, bool check);
// True when (x, y) lies in the ranges of both segments and is not a mere
// touch of a rounded end point.
bool seg_intersect_valid(int32_t x, int32_t y, const GeoSeg* a, const GeoSeg* b);
// x1 <= x <= x2 and ymin <= y <= ymax.
bool seg_box_contains_pnt(int32_t x, int32_t y, const GeoSeg* seg);
// -1, 0 or 1: the side of the segment's line the point lies on (0: on it).
// The sign is consistent for one segment, not between segments of
// different steepness.
int seg_side(int32_t x, int32_t y, const GeoSeg* seg);
bool seg_line_contains(int32_t x, int32_t y, const GeoSeg* seg);
// The foot of the perpendicular from (x, y) to the segment's line.
void seg_line_foot(int32_t x, int32_t y, const GeoSeg* seg, int32_t* fx_out, int32_t* fy_out);

// ---- nearest points and distances ----
// Replaces (x, y) by the nearest point of the segment.
void seg_nearest_pnt(int32_t& x, int32_t& y, const GeoSeg* seg);
// Distance and direction from the arc's centre to the point; true when the
// direction lies in the arc's range.
bool arc_angle_contains(int32_t x, int32_t y, const GeoArc* arc, int64_t* dist_out, int32_t* angle_out);
// Replaces (x, y) by the nearest point of the arc: on the circle in the
// point's direction when that lies in range, else the nearer end (by angle;
// the start on a tie).
void arc_nearest_pnt(int32_t& x, int32_t& y, const GeoArc* arc);
int64_t seg_pnt_dist2(int32_t x, int32_t y, const GeoSeg* seg);
int64_t arc_pnt_dist2(int32_t x, int32_t y, const GeoArc* arc);
// 0 inside or on the outline; else the squared distance to the nearest edge
// (closing edge included); GEO_NONE for a polygon without points.
int64_t poly_pnt_dist2(int32_t x, int32_t y, const GeoPoly* poly);

// The squared gap between the extent of (x1, y1)-(x2, y2) and that of the
// edge p-q (0 when they meet): no point pair of the two is nearer.
int64_t extent_gap2(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PntNode* p, const PntNode* q);

// ---- point in polygon ----
// 1 inside, 0 outside; on the outline 1 with border_inside, else -1.
int pnt_in_poly_test(int32_t x, int32_t y, const GeoPoly* poly, bool border_inside);
// Inside or on the outline.
bool pnt_in_poly(int32_t x, int32_t y, const GeoPoly* poly);
// The same test on a bare point list closed from its last point to its
// first; the border counts as inside. 1 or 0.
int pnt_in_pnt_list(int32_t x, int32_t y, const PntNode* first);
// 0 outside the box of outline; otherwise the even-odd rule over the
// outlines of list.
int pnt_in_poly_list(int32_t x, int32_t y, const GeoPoly* outline, const PolyListNode* list);

// ---- circles ----
// 0 when the circles do not cross; else the two crossing points and 2, or 1
// when the two computed points coincide (touching circles). An arc passed
// here is taken as its circle, its bounding box serving as a quick reject.
int circle_circle_intersect(const GeoCircle* c1, const GeoCircle* c2, int32_t* x1_out, int32_t* y1_out,
                            int32_t* x2_out, int32_t* y2_out);
