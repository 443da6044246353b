// Geometry objects and their pools: segments, boxes, arcs, circles, polygons,
// point lists and polygon lists.
//
// Coordinates are board nanometres (-1e9 .. 1e9 usable), angles 1/64 degree.
// Every object comes from a record pool of its own kind and starts with a
// 16-bit tag that reads GEO_TAG_FREED once the object is freed (nothing
// checks the tags). Whoever creates an object frees it with the matching
// free routine, which also frees the boxes and edges the object owns.
//
// Invariants:
//  (1) a GeoSeg's ends are ordered: x1 < x2, or x1 = x2 and y1 <= y2;
//  (2) a GeoBox has x1 <= x2 and y1 <= y2; its edges are null until
//      box_make_edges and follow every later change of the box;
//  (3) a GeoArc has start < end, end - start <= 23,040, start >= -23,040 and
//      runs counter-clockwise; its box bounds the arc, not the whole circle;
//  (4) a GeoPoly's outline is closed from the last point to the first; holes
//      are further polygons of a list read with the even-odd rule.
#pragma once
#include <cstdint>

struct BlkPool;

inline constexpr uint16_t GEO_TAG_POLY = 0x7EEB;
inline constexpr uint16_t GEO_TAG_SEG = 0x7EEC;
inline constexpr uint16_t GEO_TAG_BOX = 0x7EED;
inline constexpr uint16_t GEO_TAG_ARC = 0x7EEE;
inline constexpr uint16_t GEO_TAG_CIRCLE = 0x7EEF;
inline constexpr uint16_t GEO_TAG_FREED = 0xADDE;

// Segment kinds.
inline constexpr int16_t SEG_ANY = 0;        // any other direction
inline constexpr int16_t SEG_HORZ = 1;       // dy = 0, zero length included
inline constexpr int16_t SEG_VERT = 2;       // dx = 0
inline constexpr int16_t SEG_DIAG_UP = 3;    // dx = dy
inline constexpr int16_t SEG_DIAG_DOWN = 4;  // dx = -dy

// The largest value an empty extent starts from.
inline constexpr int32_t GEO_EXTENT = 1000000000;

struct GeoSeg {
  uint16_t tag;        // GEO_TAG_SEG
  int16_t kind;        // SEG_ANY .. SEG_DIAG_DOWN
  int32_t x1, y1;      // first end (smaller x, then smaller y)
  int32_t x2, y2;      // second end
  int32_t dx, dy;      // x2 - x1, y2 - y1
  int64_t cross;       // x2 * y1 - x1 * y2; kept for kinds 0, 3 and 4 only
  int32_t ymin, ymax;  // y extent
};

struct GeoBox {
  uint16_t tag;      // GEO_TAG_BOX
  int32_t x1, y1;    // minimum corner
  int32_t x2, y2;    // maximum corner
  GeoSeg* bottom;    // (x1, y1)-(x2, y1), null until box_make_edges
  GeoSeg* top;       // (x1, y2)-(x2, y2)
  GeoSeg* left;      // (x1, y1)-(x1, y2)
  GeoSeg* right;     // (x2, y1)-(x2, y2)
};

// An arc is a circle with an angle range, so every circle operation takes an
// arc as well (as its circle, with the arc's bounding box).
struct GeoCircle {
  uint16_t tag;    // GEO_TAG_CIRCLE (GEO_TAG_ARC for an arc)
  int32_t cx, cy;  // centre
  int32_t r;       // radius
  GeoBox* box;     // bounding box, owned
};

struct GeoArc : GeoCircle {
  int16_t start;  // start angle, -23,040 .. 23,039
  int16_t end;    // end angle, start < end <= start + 23,040
};

struct PntNode {
  PntNode* next;  // next point, null at the end
  int32_t x, y;   // the point
};

struct GeoPoly {
  uint16_t tag;  // GEO_TAG_POLY
  GeoBox* box;   // extremes of the points, null until first computed
  PntNode* pts;  // outline points, closed implicitly
};

struct PolyListNode {
  PolyListNode* next;  // next polygon, null at the end
  GeoPoly* poly;       // the polygon, owned by the node
};

// ---- pools ----
enum GeoPoolKind { GEO_POOL_SEG, GEO_POOL_ARC, GEO_POOL_BOX, GEO_POOL_CIRCLE,
                   GEO_POOL_POLY, GEO_POOL_PNT, GEO_POOL_POLY_LIST, GEO_POOL_COUNT };

// Creates the seven pools; nothing when they exist. The object routines
// create them on first use as well.
void geo_pools_create();
// Destroys the seven pools with every object in them (the view box too).
void geo_pools_destroy();
// The pool of a kind, null while the pools do not exist (statistics, tests).
const BlkPool* geo_pool(GeoPoolKind kind);
// Sets the view box that polygon drawing clips against (made with its edges
// the first time).
void geo_set_view_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The view box, null before geo_set_view_box.
GeoBox* geo_view_box();

// ---- segments ----
GeoSeg* seg_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Orders the ends and sets the derived fields; works on any GeoSeg, also one
// on the stack.
void seg_set(GeoSeg* seg, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void seg_free(GeoSeg* seg);
void seg_get_pnts(const GeoSeg* seg, int32_t* x1_out, int32_t* y1_out, int32_t* x2_out, int32_t* y2_out);

// ---- boxes ----
GeoBox* box_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void box_set(GeoBox* box, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Makes the four edges, or sets them again from the corners.
void box_make_edges(GeoBox* box);
void box_free(GeoBox* box);

// ---- arcs ----
// sweep < 0 runs clockwise from start (stored the other way round); a sweep
// of 0 or 23,040 is a full turn.
GeoArc* arc_new(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep);
void arc_set(GeoArc* arc, int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep);
void arc_copy(GeoArc* dst, const GeoArc* src);
void arc_free(GeoArc* arc);
void arc_end_pnts(const GeoArc* arc, int32_t* x1_out, int32_t* y1_out, int32_t* x2_out, int32_t* y2_out);
void arc_update_box(GeoArc* arc);

// ---- circles ----
GeoCircle* circle_new(int32_t cx, int32_t cy, int32_t r);
void circle_set(GeoCircle* circle, int32_t cx, int32_t cy, int32_t r);
void circle_free(GeoCircle* circle);

// ---- points and point lists (a list is given by its head pointer) ----
PntNode* pnt_node_new(int32_t x, int32_t y);
void pnt_node_free(PntNode* node);
PntNode* pnt_list_last(PntNode* head);
// A new node after `after`, or at the end when after is null.
PntNode* pnt_list_insert(PntNode** head, PntNode* after, int32_t x, int32_t y);
PntNode* pnt_list_append(PntNode** head, int32_t x, int32_t y);
// Unlinks node (which must be in the list) and frees it.
void pnt_list_remove(PntNode** head, PntNode* node);
void pnt_list_free(PntNode** head);
// The extremes of the points; an empty list leaves 1e9 / -1e9.
void pnt_list_box(const PntNode* first, int32_t* xmin_out, int32_t* ymin_out, int32_t* xmax_out, int32_t* ymax_out);
// A new array of (x, y) pairs in list order (free with mem_free) in
// *array_out, and the number of points; null and 0 for an empty list.
int32_t pnt_list_to_array(const PntNode* first, int32_t** array_out);

// ---- polygons ----
GeoPoly* poly_new();
GeoPoly* poly_new_from_list(const PntNode* first);
// Replaces the points by a copy of the list (may be null) and updates the box.
void poly_set_points(GeoPoly* poly, const PntNode* first);
// Appends the points, leaving out each point equal to the one appended just
// before it. Does not update the box.
void poly_copy_points(GeoPoly* poly, const PntNode* first);
// An empty polygon gets the box -1e9 .. 1e9 in both axes.
void poly_update_box(GeoPoly* poly);
void poly_free(GeoPoly* poly);
// Moves by (dx, dy), then rotates about (cx, cy) when angle is not 0;
// returns poly (null accepted).
GeoPoly* poly_move_rotate(GeoPoly* poly, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
// A new polygon with the points (consecutive duplicates dropped) and its own
// box; null for null.
GeoPoly* poly_copy(const GeoPoly* poly);

// ---- polygon lists (given by the head pointer; nodes own their polygons) ----
PolyListNode* poly_list_push(PolyListNode** head, GeoPoly* poly);
// A new node at the end; returns the link that now holds it.
PolyListNode** poly_list_append(PolyListNode** head, GeoPoly* poly);
// Frees the node's polygon and the node; the caller unlinks it first.
void poly_list_node_free(PolyListNode* node);
void poly_list_free(PolyListNode** head);
void poly_list_move_rotate(PolyListNode* first, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
// Copies every polygon; the copy holds them in reverse order.
PolyListNode* poly_list_copy(const PolyListNode* first);
