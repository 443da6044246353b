// Crossing points of segments, boxes, circles, arcs and polygons.
//
// Every routine returns the number of points it stored (0, 1 or 2). With
// `bounded` set a segment counts only within its own extent, without it its
// whole line. When only the second of two candidate points is kept it is
// moved into the first. An arc passed as a circle is taken as its whole
// circle with its own bounding box as the quick reject.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// 1 when the direction from the arc's centre to the point lies in the arc's
// angle range.
int arc_pnt_in_range(int32_t x, int32_t y, const GeoArc* arc);
// Where the segment's line passes the box border: A from the left edge's
// line (moved to the bottom or top line when it falls below or above the
// box), B from the right edge's line.
int seg_box_clip(const GeoSeg* seg, const GeoBox* box, int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb,
                 bool bounded);
// The crossings of the segment (or its line) with the circle; 0 when the
// segment misses the circle's box. Unbounded, a tangent gives 1.
int seg_circle_intersect(const GeoSeg* seg, const GeoCircle* circle, int32_t* x1, int32_t* y1, int32_t* x2,
                         int32_t* y2, bool bounded);
// seg_circle_intersect with the arc's circle, keeping the points within the
// arc's angle range.
int seg_arc_intersect(const GeoSeg* seg, const GeoArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                      bool bounded);
// The crossings of the two circles that lie in the ranges of both arcs.
int arc_arc_intersect(const GeoArc* a1, const GeoArc* a2, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Counts the crossings of the arc with every edge of the polygon (closing
// edge included; a point on two adjacent edges counts twice). When list is
// not null, *list is first set to empty (what it held is not freed) and
// receives a new point node for every crossing, sorted from the arc's start
// towards its end; the caller frees it with pnt_list_free.
int arc_poly_intersect(const GeoArc* arc, const GeoPoly* poly, PntNode** list, bool bounded);
// Ordering of arc_poly_intersect's list: 1 when added lies nearer to the
// start of the arc of the latest listing call than listed. Both are PntNode.
int arc_angle_cmp(const void* listed, const void* added);

// Inserts node into the singly linked list at *head (link in the first
// field) before the first element e with cmp(e, node) > 0, else at the end.
void list_insert_sorted(void** head, void* node, int (*cmp)(const void* element, const void* node));
