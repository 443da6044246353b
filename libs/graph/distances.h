// Squared distances, closest points and overlap tests between the geometry
// objects.
//
// Conventions: a squared distance is signed 64-bit; 0 means touching or
// overlapping; GEO_NONE (point_queries.h) means nothing was measured. Boxes
// are closed. A polygon is an area: anything with a point inside or on it is
// at 0. A box is measured by its border when the other object lies inside it
// (a segment inside a box is at the distance to the nearest edge). An arc is
// a curve: only its points count. Routines that read a box's edges make them
// first, so boxes are passed writable.
//
// The three distance engines (segment-segment, segment-arc, arc-arc) keep
// the last pair they found; the closest-points calls read it, so they are
// not re-entrant.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

// ---- points and boxes ----
// Outside: the squared distance to the box; inside or on it: the square of
// the distance to the nearest side.
int64_t box_edge_dist2(int32_t x, int32_t y, const GeoBox* box);
// For inner lying inside outer: the square of the smallest margin.
int64_t box_inner_margin2(const GeoBox* inner, const GeoBox* outer);
// 0 when apart; else the square of the smaller side of the common rectangle.
int64_t box_overlap_depth2(const GeoBox* a, const GeoBox* b);
int64_t box_box_dist2(GeoBox* a, GeoBox* b);

// ---- segments and arcs against boxes ----
int seg_box_overlap(const GeoSeg* seg, const GeoBox* box);
int64_t seg_box_dist2(const GeoSeg* seg, GeoBox* box);
int arc_box_overlap(const GeoArc* arc, GeoBox* box);
// 0 when the arc crosses the box border anywhere, also between the corners.
int64_t arc_box_dist2(const GeoArc* arc, GeoBox* box);

// ---- segments, arcs and circles ----
int64_t seg_seg_dist2(const GeoSeg* s1, const GeoSeg* s2);
// The point of s2 nearest to s1 (the crossing when they cross); returns the
// squared distance.
int64_t seg_seg_closest_pnts(const GeoSeg* s1, const GeoSeg* s2, int32_t* x, int32_t* y);
int64_t seg_arc_dist2(const GeoSeg* seg, const GeoArc* arc);
// 2 with both crossing points when the two cross twice; else 1 with
// (x1, y1) the crossing or contact point or, when they do not meet, the
// point of the second-named object nearest to the first, and (x2, y2) its
// partner on the first-named object.
int seg_arc_closest_pnts(const GeoSeg* seg, const GeoArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int arc_seg_closest_pnts(const GeoArc* arc, const GeoSeg* seg, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int64_t arc_arc_dist2(const GeoArc* a1, const GeoArc* a2);
int arc_arc_closest_pnts(const GeoArc* a1, const GeoArc* a2, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// ---- polygons ----
int seg_poly_overlap(const GeoSeg* seg, const GeoPoly* poly);
int64_t seg_poly_dist2(const GeoSeg* seg, const GeoPoly* poly);
int64_t arc_poly_dist2(const GeoArc* arc, const GeoPoly* poly);
int64_t box_poly_dist2(GeoBox* box, const GeoPoly* poly);
int box_poly_overlap(GeoBox* box, const GeoPoly* poly);
int poly_poly_overlap(const GeoPoly* p1, const GeoPoly* p2);
int64_t poly_poly_dist2(const GeoPoly* p1, const GeoPoly* p2);
// Calls fn for every edge of every polygon of the list, in list and point
// order, the closing edge of each polygon last.
void poly_list_for_each_edge(const PolyListNode* list, void (*fn)(int32_t x1, int32_t y1, int32_t x2, int32_t y2));
