/*
 * Creates, changes and frees the geometry objects, drawing every record from a block pool for its
 * kind. A constructor takes a record, sets its tag, clears the pointers to owned parts and calls
 * the matching setter. The setters recompute derived data such as kind, extents and bounding box,
 * so coordinates written directly leave that data stale. A null owned pointer means the part is
 * not built yet; the setters and free functions test for it, which is why it must be cleared
 * before the first set. Boxes own their edge segments, arcs, circles and polygons own their box,
 * and list nodes own their polygon.
 */
#include "libs/graph/geo_objects.h"

#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

namespace {

struct GeoPoolsState {
  BlkPool* pool[GEO_POOL_COUNT];  // one pool per object kind, null before creation
  GeoBox* view_box;               // clip box of polygon drawing, null until set
} g_geo;

// Records per block of each pool, in GeoPoolKind order.
constexpr int32_t kPerBlock[GEO_POOL_COUNT] = {18, 42, 28, 51, 85, 85, 128};
// Read with the same index as kPerBlock, so the sizes must stay in GeoPoolKind order too; a
// swapped entry would hand out records of the wrong size.
constexpr int32_t kRecSize[GEO_POOL_COUNT] = {
    sizeof(GeoSeg), sizeof(GeoArc), sizeof(GeoBox), sizeof(GeoCircle),
    sizeof(GeoPoly), sizeof(PntNode), sizeof(PolyListNode)};

// The first request creates every missing pool, so no explicit setup call is needed, also after
// geo_pools_destroy.
void* take(GeoPoolKind kind) {
  if (!g_geo.pool[kind]) geo_pools_create();
  return blkget(g_geo.pool[kind]);
}

// The kind must be the one the record was taken with, as it alone selects the pool.
void give_back(GeoPoolKind kind, void* record) { blk_release(g_geo.pool[kind], record); }

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }

// Passes angle a (0, 5,760, 11,520 or 17,280) when start <= a <= end, also
// one turn back.
bool arc_passes(const GeoArc* arc, int32_t a) {
  // A stored start can be negative, so an axis angle may match only after a full turn is
  // subtracted. For an arc from -5,760 to 0, the angle 17,280 becomes -5,760 and matches.
  return (arc->start <= a && a <= arc->end) || (arc->start <= a - ANGLE_FULL && a - ANGLE_FULL <= arc->end);
}

}  // namespace

// ---- pools ----

void geo_pools_create() {
  for (int k = 0; k < GEO_POOL_COUNT; ++k)
    if (!g_geo.pool[k]) g_geo.pool[k] = blk_create(kRecSize[k], kPerBlock[k]);
}

// Releases all records at once without visiting the objects, so every pointer handed out earlier
// becomes invalid. The view box is one of those records and has to be forgotten with them.
void geo_pools_destroy() {
  for (BlkPool*& p : g_geo.pool) {
    blk_destroy(p);
    p = nullptr;
  }
  g_geo.view_box = nullptr;
}

const BlkPool* geo_pool(GeoPoolKind kind) { return g_geo.pool[kind]; }

void geo_set_view_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!g_geo.view_box) {
    g_geo.view_box = box_new(x1, y1, x2, y2);
    // Building the edges once is enough: later calls go through box_set, which refreshes edges
    // that exist.
    box_make_edges(g_geo.view_box);
  } else {
    box_set(g_geo.view_box, x1, y1, x2, y2);
  }
}

GeoBox* geo_view_box() { return g_geo.view_box; }

// ---- segments ----

GeoSeg* seg_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto* seg = static_cast<GeoSeg*>(take(GEO_POOL_SEG));
  seg->tag = GEO_TAG_SEG;
  seg_set(seg, x1, y1, x2, y2);
  return seg;
}

void seg_set(GeoSeg* seg, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Orders the ends left to right, and bottom to top when x is equal. dx is therefore never
  // negative and a vertical segment has y1 as its minimum, which the distance code relies on. The
  // caller's direction is lost.
  if (x2 < x1 || (x1 == x2 && y2 < y1)) {
    int32_t t = x1; x1 = x2; x2 = t;
    t = y1; y1 = y2; y2 = t;
  }
  seg->x1 = x1;
  seg->y1 = y1;
  seg->x2 = x2;
  seg->y2 = y2;
  // Held to 32 bits: ends of a damaged file's objects may lie further apart.
  seg->dx = geo_sat32(int64_t{x2} - x1);
  seg->dy = geo_sat32(int64_t{y2} - y1);
  // dy is tested first, so a segment of zero length counts as horizontal.
  if (seg->dy == 0)
    seg->kind = SEG_HORZ;
  else if (seg->dx == 0)
    seg->kind = SEG_VERT;
  else if (seg->dx == seg->dy)
    seg->kind = SEG_DIAG_UP;
  else if (seg->dx == -seg->dy)
    seg->kind = SEG_DIAG_DOWN;
  else
    seg->kind = SEG_ANY;
  seg->ymin = min32(y1, y2);
  seg->ymax = max32(y1, y2);
  // The constant of the line equation dy*x - dx*y + cross = 0. For (0,2)-(4,4) it is 4*2 - 0*4 =
  // 8, and the point (4,4) gives 8 - 16 + 8 = 0. Horizontal and vertical segments leave the field
  // unset, so read it only for the other kinds.
  if (seg->kind != SEG_HORZ && seg->kind != SEG_VERT)
    seg->cross = static_cast<int64_t>(x2) * y1 - static_cast<int64_t>(x1) * y2;
}

void seg_free(GeoSeg* seg) {
  seg->tag = GEO_TAG_FREED;
  give_back(GEO_POOL_SEG, seg);
}

void seg_get_pnts(const GeoSeg* seg, int32_t* x1_out, int32_t* y1_out, int32_t* x2_out, int32_t* y2_out) {
  *x1_out = seg->x1;
  *y1_out = seg->y1;
  *x2_out = seg->x2;
  *y2_out = seg->y2;
}

// ---- boxes ----

GeoBox* box_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto* box = static_cast<GeoBox*>(take(GEO_POOL_BOX));
  box->tag = GEO_TAG_BOX;
  // Must precede box_set, which takes a non-null bottom as a sign that edges exist.
  box->bottom = box->top = box->left = box->right = nullptr;
  box_set(box, x1, y1, x2, y2);
  return box;
}

// Accepts any two opposite corners and sorts them.
void box_set(GeoBox* box, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  box->x1 = min32(x1, x2);
  box->x2 = max32(x1, x2);
  box->y1 = min32(y1, y2);
  box->y2 = max32(y1, y2);
  if (box->bottom) box_make_edges(box);
}

// Edges are built on demand because many uses need only the coordinates. The four are created
// together, so bottom stands for all of them; later calls refill the same segments, and pointers
// to them stay valid.
void box_make_edges(GeoBox* box) {
  if (!box->bottom) {
    box->bottom = seg_new(box->x1, box->y1, box->x2, box->y1);
    box->top = seg_new(box->x1, box->y2, box->x2, box->y2);
    box->left = seg_new(box->x1, box->y1, box->x1, box->y2);
    box->right = seg_new(box->x2, box->y1, box->x2, box->y2);
    return;
  }
  seg_set(box->bottom, box->x1, box->y1, box->x2, box->y1);
  seg_set(box->top, box->x1, box->y2, box->x2, box->y2);
  seg_set(box->left, box->x1, box->y1, box->x1, box->y2);
  seg_set(box->right, box->x2, box->y1, box->x2, box->y2);
}

void box_free(GeoBox* box) {
  if (box->bottom) {
    seg_free(box->bottom);
    seg_free(box->top);
    seg_free(box->left);
    seg_free(box->right);
  }
  box->tag = GEO_TAG_FREED;
  give_back(GEO_POOL_BOX, box);
}

// ---- arcs ----

GeoArc* arc_new(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep) {
  auto* arc = static_cast<GeoArc*>(take(GEO_POOL_ARC));
  arc->tag = GEO_TAG_ARC;
  arc->box = nullptr;
  arc_set(arc, cx, cy, r, start, sweep);
  return arc;
}

// Stores the arc with a growing angle from start to end, whatever the sign of the sweep.
void arc_set(GeoArc* arc, int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep) {
  arc->cx = cx;
  arc->cy = cy;
  arc->r = r;
  // Start 22,400 with sweep 1,280 wraps to end 640; start is then not below end and drops by a
  // turn to -640. Start 5,760 with sweep -11,520 gives end -5,760, and the swap stores -5,760 to
  // 5,760.
  auto end = static_cast<int16_t>((start + sweep) % ANGLE_FULL);
  auto s = static_cast<int16_t>(start);
  if (sweep < 0) {
    int16_t t = s; s = end; end = t;
  }
  // Equal angles also drop by a turn, so a sweep of 0 is stored as a full circle, just like a
  // sweep of a whole turn.
  if (s >= end) s = static_cast<int16_t>(s - ANGLE_FULL);
  arc->start = s;
  arc->end = end;
  arc_update_box(arc);
}

void arc_copy(GeoArc* dst, const GeoArc* src) {
  // The stored end is above the start, so the sweep is positive and arc_set restores the same
  // angles. dst gets its own box instead of sharing the source's.
  arc_set(dst, src->cx, src->cy, src->r, src->start, src->end - src->start);
}

void arc_free(GeoArc* arc) {
  if (arc->box) box_free(arc->box);
  arc->tag = GEO_TAG_FREED;
  give_back(GEO_POOL_ARC, arc);
}

// The first point belongs to the stored start; for an arc given with a negative sweep that is
// where the sweep ended.
void arc_end_pnts(const GeoArc* arc, int32_t* x1_out, int32_t* y1_out, int32_t* x2_out, int32_t* y2_out) {
  geo_polar_pnt(arc->cx, arc->cy, arc->r, arc->start, x1_out, y1_out);
  geo_polar_pnt(arc->cx, arc->cy, arc->r, arc->end, x2_out, y2_out);
}

void arc_update_box(GeoArc* arc) {
  int32_t sx, sy, ex, ey;
  arc_end_pnts(arc, &sx, &sy, &ex, &ey);
  // Held to 32 bits, as the end points are.
  const int64_t cx = arc->cx, cy = arc->cy, r = arc->r;
  // The extent is that of the two ends, pushed out to centre plus or minus radius on each axis
  // direction the arc passes. An arc from -640 to 640 around (100,100) with radius 50 reaches xmax
  // 150, while its other three limits come from the ends.
  int32_t xmax = arc_passes(arc, 0) ? geo_sat32(cx + r) : max32(sx, ex);
  int32_t ymax = arc_passes(arc, ANGLE_90) ? geo_sat32(cy + r) : max32(sy, ey);
  int32_t xmin = arc_passes(arc, ANGLE_180) ? geo_sat32(cx - r) : min32(sx, ex);
  int32_t ymin = arc_passes(arc, ANGLE_270) ? geo_sat32(cy - r) : min32(sy, ey);
  if (arc->box)
    box_set(arc->box, xmin, ymin, xmax, ymax);
  else
    arc->box = box_new(xmin, ymin, xmax, ymax);
}

// ---- circles ----

GeoCircle* circle_new(int32_t cx, int32_t cy, int32_t r) {
  auto* c = static_cast<GeoCircle*>(take(GEO_POOL_CIRCLE));
  c->tag = GEO_TAG_CIRCLE;
  c->box = nullptr;
  circle_set(c, cx, cy, r);
  return c;
}

void circle_set(GeoCircle* circle, int32_t cx, int32_t cy, int32_t r) {
  circle->cx = cx;
  circle->cy = cy;
  circle->r = r;
  const int32_t x1 = geo_sat32(int64_t{cx} - r), y1 = geo_sat32(int64_t{cy} - r);
  const int32_t x2 = geo_sat32(int64_t{cx} + r), y2 = geo_sat32(int64_t{cy} + r);
  if (circle->box)
    box_set(circle->box, x1, y1, x2, y2);
  else
    circle->box = box_new(x1, y1, x2, y2);
}

void circle_free(GeoCircle* circle) {
  if (circle->box) box_free(circle->box);
  circle->tag = GEO_TAG_FREED;
  give_back(GEO_POOL_CIRCLE, circle);
}

// ---- points and point lists ----

PntNode* pnt_node_new(int32_t x, int32_t y) {
  auto* n = static_cast<PntNode*>(take(GEO_POOL_PNT));
  n->next = nullptr;
  n->x = x;
  n->y = y;
  return n;
}

void pnt_node_free(PntNode* node) { give_back(GEO_POOL_PNT, node); }

PntNode* pnt_list_last(PntNode* head) {
  if (!head) return nullptr;
  while (head->next) head = head->next;
  return head;
}

// A null after means append, and on an empty list the new node becomes the head. Inserting before
// the head is not possible with this call.
PntNode* pnt_list_insert(PntNode** head, PntNode* after, int32_t x, int32_t y) {
  PntNode* n = pnt_node_new(x, y);
  if (!after) after = pnt_list_last(*head);
  if (!after) {
    *head = n;
  } else {
    n->next = after->next;
    after->next = n;
  }
  return n;
}

PntNode* pnt_list_append(PntNode** head, int32_t x, int32_t y) { return pnt_list_insert(head, nullptr, x, y); }

void pnt_list_remove(PntNode** head, PntNode* node) {
  // Walks the links instead of the nodes, so removing the head needs no special case. A node that
  // is not in the list is left alone and not freed.
  for (PntNode** link = head; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      pnt_node_free(node);
      return;
    }
  }
}

void pnt_list_free(PntNode** head) {
  PntNode* p = *head;
  while (p) {
    PntNode* next = p->next;
    pnt_node_free(p);
    p = next;
  }
  *head = nullptr;
}

void pnt_list_box(const PntNode* first, int32_t* xmin_out, int32_t* ymin_out, int32_t* xmax_out, int32_t* ymax_out) {
  // The limits start inverted so that the first point replaces them. An empty list returns them as
  // they are, with each minimum above its maximum.
  int32_t xmin = GEO_EXTENT, ymin = GEO_EXTENT, xmax = -GEO_EXTENT, ymax = -GEO_EXTENT;
  for (const PntNode* p = first; p; p = p->next) {
    xmin = min32(xmin, p->x);
    ymin = min32(ymin, p->y);
    xmax = max32(xmax, p->x);
    ymax = max32(ymax, p->y);
  }
  *xmin_out = xmin;
  *ymin_out = ymin;
  *xmax_out = xmax;
  *ymax_out = ymax;
}

int32_t pnt_list_to_array(const PntNode* first, int32_t** array_out) {
  int32_t n = 0;
  for (const PntNode* p = first; p; p = p->next) ++n;
  *array_out = nullptr;
  if (n == 0) return 0;
  // Holds two values per point, x then y, while the return value counts points. The caller owns
  // the array; an empty list gives 0 and a null array.
  auto* a = static_cast<int32_t*>(mem_alloc_at("GLINKPNT", __LINE__, sizeof(int32_t) * 2 * static_cast<size_t>(n)));
  if (!a) mem_fatal("out of memory for a point array");
  int32_t i = 0;
  for (const PntNode* p = first; p; p = p->next) {
    a[i++] = p->x;
    a[i++] = p->y;
  }
  *array_out = a;
  return n;
}

// ---- polygons ----

GeoPoly* poly_new() {
  auto* poly = static_cast<GeoPoly*>(take(GEO_POOL_POLY));
  poly->tag = GEO_TAG_POLY;
  poly->box = nullptr;
  poly->pts = nullptr;
  return poly;
}

GeoPoly* poly_new_from_list(const PntNode* first) {
  GeoPoly* poly = poly_new();
  poly_set_points(poly, first);
  return poly;
}

void poly_set_points(GeoPoly* poly, const PntNode* first) {
  // The old points are released before the new ones are read, so first must not point into this
  // polygon's own list.
  pnt_list_free(&poly->pts);
  if (first) poly_copy_points(poly, first);
  poly_update_box(poly);
}

// Appends to the points already there and drops a point equal to its predecessor: (0,0), (0,0),
// (5,0) adds two nodes. A last point equal to the first is kept. The box is not refreshed, so
// callers follow up with poly_update_box.
void poly_copy_points(GeoPoly* poly, const PntNode* first) {
  PntNode* last = pnt_list_last(poly->pts);
  for (const PntNode* p = first; p; p = p->next) {
    if (last && last->x == p->x && last->y == p->y) continue;
    PntNode* n = pnt_node_new(p->x, p->y);
    if (last)
      last->next = n;
    else
      poly->pts = n;
    last = n;
  }
}

// For a polygon without points, box_set sorts the inverted limits, so the box spans -GEO_EXTENT to
// GEO_EXTENT.
void poly_update_box(GeoPoly* poly) {
  int32_t xmin, ymin, xmax, ymax;
  pnt_list_box(poly->pts, &xmin, &ymin, &xmax, &ymax);
  if (poly->box)
    box_set(poly->box, xmin, ymin, xmax, ymax);
  else
    poly->box = box_new(xmin, ymin, xmax, ymax);
}

void poly_free(GeoPoly* poly) {
  if (poly->box) box_free(poly->box);
  pnt_list_free(&poly->pts);
  poly->tag = GEO_TAG_FREED;
  give_back(GEO_POOL_POLY, poly);
}

GeoPoly* poly_move_rotate(GeoPoly* poly, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  if (!poly) return nullptr;
  for (PntNode* p = poly->pts; p; p = p->next) {
    // The shift comes before the rotation, so (cx, cy) is a position in the shifted coordinates;
    // swapping the two steps would give another result.
    p->x += dx;
    p->y += dy;
    if (angle != 0) geo_rotate_about(cx, cy, p->x, p->y, angle);
  }
  poly_update_box(poly);
  return poly;
}

GeoPoly* poly_copy(const GeoPoly* poly) {
  if (!poly) return nullptr;
  GeoPoly* copy = poly_new();
  poly_copy_points(copy, poly->pts);
  poly_update_box(copy);
  return copy;
}

// ---- polygon lists ----

PolyListNode* poly_list_push(PolyListNode** head, GeoPoly* poly) {
  auto* n = static_cast<PolyListNode*>(take(GEO_POOL_POLY_LIST));
  // The node takes over the polygon, and freeing the node frees it too, so a polygon must not sit
  // in two lists.
  n->poly = poly;
  n->next = *head;
  *head = n;
  return n;
}

PolyListNode** poly_list_append(PolyListNode** head, GeoPoly* poly) {
  PolyListNode** link = head;
  while (*link) link = &(*link)->next;
  auto* n = static_cast<PolyListNode*>(take(GEO_POOL_POLY_LIST));
  n->poly = poly;
  n->next = nullptr;
  *link = n;
  // Returns the link that now holds the new node. Passed as head of the next append, it avoids
  // walking the list from the start again.
  return link;
}

void poly_list_node_free(PolyListNode* node) {
  if (node->poly) poly_free(node->poly);
  give_back(GEO_POOL_POLY_LIST, node);
}

void poly_list_free(PolyListNode** head) {
  PolyListNode* p = *head;
  *head = nullptr;
  while (p) {
    // Read before the node goes back to its pool, after which its contents must not be used.
    PolyListNode* next = p->next;
    poly_list_node_free(p);
    p = next;
  }
}

void poly_list_move_rotate(PolyListNode* first, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  for (PolyListNode* p = first; p; p = p->next) poly_move_rotate(p->poly, cx, cy, dx, dy, angle);
}

PolyListNode* poly_list_copy(const PolyListNode* first) {
  PolyListNode* head = nullptr;
  // Pushing at the front reverses the order: a list A, B, C is copied as C, B, A. The polygons are
  // copied in full, and a node without one yields a node without one.
  for (const PolyListNode* p = first; p; p = p->next) poly_list_push(&head, poly_copy(p->poly));
  return head;
}
