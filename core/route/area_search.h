// Area searches of the router and the copper checks: window walks over a
// two-level point tree, strip scans ahead of or behind a segment over the
// trace trees and the pin/via tree, and the nearest distances and crossing
// points between copper-area outlines and other objects.
//
// Keys: the trace trees are keyed (row, cell) = (y, x) for kind 1, (x, y)
// for 2, (x - y, x + y) for 4 and (x + y, x - y) for 8; the pin/via tree
// (x, y). A diagonal strip is measured in key units: a perpendicular length
// a becomes mul_sqrt2_up(a) there.
//
// Invariants:
//  (1) while any window walk runs, tree nodes freed by visitors stay
//      readable (deferred freeing); the deferred nodes go back when the
//      outermost walk ends, so walks may nest;
//  (2) the scans keep keys, never nodes, across a visitor call: after a
//      visitor changed a tree the row or column is found again by its key;
//  (3) distances are signed 64-bit squares; GEO_NONE means nothing near and
//      only outline edges count (an object inside an outline, away from its
//      edges, is not at 0);
//  (4) crossing-point lists are new PntNode lists (newest first) that the
//      caller frees with pnt_list_free; null when there is no point.
// Visitor results: 1 stops, 2 leaves the current row, -1 tells that the
// visitor removed what it was given, anything else goes on (the strip scans
// take any result other than 0 and 1 as "the trees changed").
#pragma once
#include <cstdint>

#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"

struct CNODE;
struct GeoArc;
struct GeoBox;
struct GeoSeg;
struct PntNode;
struct PolyListNode;

using Walk2dVisitor = int (*)(CNODE* row, CNODE* cell);

// Rows from the greatest key not above hi down to lo, in each row the cells
// from start up to end. 1 when the walk ran to its end, 0 when stopped.
int walk2d_window(CNODE** tree, int32_t lo, int32_t hi, int32_t start, int32_t end, Walk2dVisitor visit);
// Deferred freeing of tree nodes around a walk of the caller's own; nests
// with walk2d_window.
void tree_defer_begin();
void tree_defer_end();

// a x 14,142 / 10,000 rounded up (a >= 0).
int32_t mul_sqrt2_up(int32_t a);

// Trace elements of one layer in the strip of the segment, grown by reach
// ahead (plus: increasing row keys; minus: decreasing) and by margin along
// the cells. kinds 1, 2, 4 or 8 scans that tree; any other value is a mask
// (straight kinds in the order 1, 2, 4, 8, then a sweep for 16, 32, 64).
// visit: 0 on, 1 stop, other: the trees changed. 0 when stopped, else 1.
int trc_scan_plus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach, int32_t margin, int32_t layer,
                  int32_t kinds, TrcVisitor visit);
int trc_scan_minus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach, int32_t margin, int32_t layer,
                   int32_t kinds, TrcVisitor visit);
// Pins and vias in a strip of half-width w of kind 1, 2, 4 or 8 on the
// layer set; visit as for the trace scans.
void pad_scan_plus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers,
                   PadVisitor visit);
void pad_scan_minus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers,
                    PadVisitor visit);
// Half the largest Y of the record's code over the pad rows the layer set
// touches; 0 when none.
int32_t pad_half_size(const PadRec* rec, uint32_t layers);

// Smallest squared distance between the outline edges of areas and the
// object; only edges within d of the object's box count.
int64_t poly_box_min_dist2(const PolyListNode* areas, const GeoBox* box, int32_t d);
int64_t poly_seg_min_dist2(const PolyListNode* areas, const GeoSeg* seg, int32_t d);
int64_t poly_obj_min_dist2(const PolyListNode* areas, const GeoArc* arc, int32_t d);
int64_t poly_poly_min_dist2(const PolyListNode* areas, const PolyListNode* other, int32_t d);
// Points where the outline edges meet the object; flag is the end-point
// test of the intersection routines.
PntNode* poly_seg_cross_points(const PolyListNode* areas, const GeoSeg* seg, bool flag);
PntNode* poly_obj_cross_points(const PolyListNode* areas, const GeoArc* arc, bool flag);
PntNode* poly_poly_cross_points(const PolyListNode* areas, const PolyListNode* other, bool flag);

// Clips a straight or diagonal segment to the work area; 1 when it lies
// wholly outside (nothing changed), else 0.
int trc_expand_clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The two segments parallel to the element at distance d, the sides chosen
// by the kind they will be crossed with.
void trc_side_segments(const TrcHandle* e, GeoSeg* a, GeoSeg* b, int32_t kind, int32_t d);
