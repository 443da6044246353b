/*
 * Finds crossings in two stages: candidates are computed on the whole line or circle, then compact
 * drops those outside the segment's extent or the arc's angle range and keeps the rest at the
 * front. The arc routines filter the circle results further, and arc_poly_intersect runs
 * seg_arc_intersect over the polygon's edges. For a sorted list it first stores the arc in
 * g_cross, which arc_angle_cmp reads, so two listing calls must not overlap.
 */
#include "libs/graph/crossings.h"

#include <cstring>

#include "libs/graph/angles.h"
#include "libs/graph/distances.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/wide_math.h"

namespace {

struct CrossingsState {
  int32_t cx, cy;      // centre of the arc that orders the latest listing
  int32_t start, end;  // its angle range
} g_cross;

// Square root of v rounded to the unit.
int64_t root_unit(int64_t v) { return (geo_sqrt100(v) + 50) / 100; }

// Keeps the points for which keep() holds, the second moved into the first
// when the first goes.
template <typename Keep>
int compact(int n, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, Keep keep) {
  // The count is tested first, so a point the caller has not stored is not examined.
  bool k1 = n >= 1 && keep(*x1, *y1);
  bool k2 = n >= 2 && keep(*x2, *y2);
  if (!k1 && k2) {
    *x1 = *x2;
    *y1 = *y2;
  }
  return (k1 ? 1 : 0) + (k2 ? 1 : 0);
}

// The y of the segment's line at x and the x at y (rounded).
int64_t line_y_at(const GeoSeg* s, int64_t x) { return s->y1 + geo_mul_div(x - s->x1, s->dy, s->dx); }
// Divides by dy, as line_y_at does by dx; seg_box_clip handles horizontal and vertical segments
// before it gets here.
int64_t line_x_at(const GeoSeg* s, int64_t y) { return s->x1 + geo_mul_div(y - s->y1, s->dx, s->dy); }

// One clip point on the vertical line x = bx: moved to the bottom or top
// line when it falls outside the box; false when that misses the box.
bool clip_at(const GeoSeg* s, const GeoBox* box, int32_t bx, int32_t* x, int32_t* y) {
  // Stays in 64 bits until it is known to lie in the box, as a steep line can run far outside it.
  // In a box 0 .. 10 both ways, y = 2x - 4 is at -4 for x = 0 and moves to (2, 0); y = x + 20
  // would meet the top at x = -10 and misses.
  int64_t ly = line_y_at(s, bx);
  if (ly < box->y1 || ly > box->y2) {
    int32_t by = ly < box->y1 ? box->y1 : box->y2;
    int64_t lx = line_x_at(s, by);
    if (lx < box->x1 || lx > box->x2) return false;
    *x = static_cast<int32_t>(lx);
    *y = by;
    return true;
  }
  *x = bx;
  *y = static_cast<int32_t>(ly);
  return true;
}

void* next_of(const void* element) {
  void* next;
  std::memcpy(&next, element, sizeof next);
  return next;
}

void set_next(void* element, void* next) { std::memcpy(element, &next, sizeof next); }

// The angle from the arc's start to the point, a direction past the end being taken a turn lower.
// For the range -5,760 .. 5,760, direction 17,280 becomes -5,760 with key 0, and direction 0 has
// key 5,760.
int32_t list_key(const PntNode* p) {
  int32_t a = geo_angle(static_cast<int64_t>(p->y) - g_cross.cy, static_cast<int64_t>(p->x) - g_cross.cx);
  if (a > g_cross.end) a -= ANGLE_FULL;
  int32_t d = a - g_cross.start;
  return d < 0 ? -d : d;
}

}  // namespace

int arc_pnt_in_range(int32_t x, int32_t y, const GeoArc* arc) {
  int32_t a = geo_angle(static_cast<int64_t>(y) - arc->cy, static_cast<int64_t>(x) - arc->cx);
  // Directions are not negative, so the second test, a turn lower, serves ranges that begin below
  // 0; both ends count as inside.
  return ((arc->start <= a && a <= arc->end) || (arc->start <= a - ANGLE_FULL && a - ANGLE_FULL <= arc->end)) ? 1 : 0;
}

int seg_box_clip(const GeoSeg* seg, const GeoBox* box, int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb,
                 bool bounded) {
  if (seg->kind == SEG_HORZ) {
    if (seg->y1 < box->y1 || seg->y1 > box->y2) return 0;
    *xa = box->x1;
    *ya = seg->y1;
    *xb = box->x2;
    *yb = seg->y1;
  } else if (seg->kind == SEG_VERT) {
    if (seg->x1 < box->x1 || seg->x1 > box->x2) return 0;
    *xa = seg->x1;
    *ya = box->y1;
    *xb = seg->x1;
    *yb = box->y2;
  } else {
    // When only the right point misses, xa and ya have already been written although the result is
    // 0.
    if (!clip_at(seg, box, box->x1, xa, ya) || !clip_at(seg, box, box->x2, xb, yb)) return 0;
  }
  if (!bounded) return 2;
  return compact(2, xa, ya, xb, yb, [seg](int32_t x, int32_t y) { return seg_box_contains_pnt(x, y, seg); });
}

int seg_circle_intersect(const GeoSeg* seg, const GeoCircle* circle, int32_t* x1, int32_t* y1, int32_t* x2,
                         int32_t* y2, bool bounded) {
  if (!circle->box || !seg_box_overlap(seg, circle->box)) return 0;
  const int64_t cx = circle->cx, cy = circle->cy, r2 = static_cast<int64_t>(circle->r) * circle->r;
  if (seg->kind == SEG_HORZ) {
    int64_t off = seg->y1 - cy;
    int64_t h = root_unit(r2 - off * off);
    *x1 = static_cast<int32_t>(cx + h);
    *x2 = static_cast<int32_t>(cx - h);
    *y1 = *y2 = seg->y1;
  } else if (seg->kind == SEG_VERT) {
    int64_t off = seg->x1 - cx;
    int64_t h = root_unit(r2 - off * off);
    *y1 = static_cast<int32_t>(cy + h);
    *y2 = static_cast<int32_t>(cy - h);
    *x1 = *x2 = seg->x1;
  } else {
    int32_t fx, fy;
    // The foot of the perpendicular is the middle of the chord, and (dx, dy) scaled to half its
    // length leads to both ends. With centre and foot at (0, 0), r = 5 and (dx, dy) = (6, 8), len
    // is 10 and the points are (-3, -4) and (3, 4).
    seg_line_foot(circle->cx, circle->cy, seg, &fx, &fy);
    int64_t f2 = geo_dist2(fx, fy, circle->cx, circle->cy);
    if (f2 > r2) return 0;
    int64_t h = root_unit(r2 - f2);
    int64_t len = root_unit(static_cast<int64_t>(seg->dx) * seg->dx + static_cast<int64_t>(seg->dy) * seg->dy);
    int64_t u = geo_mul_div(seg->dx, h, len), v = geo_mul_div(seg->dy, h, len);
    *x1 = static_cast<int32_t>(fx - u);
    *y1 = static_cast<int32_t>(fy - v);
    *x2 = static_cast<int32_t>(fx + u);
    *y2 = static_cast<int32_t>(fy + v);
  }
  // Candidates that round to the same point are one crossing, so compact must not count both.
  const bool same = *x1 == *x2 && *y1 == *y2;
  if (!bounded) return same ? 1 : 2;
  return compact(same ? 1 : 2, x1, y1, x2, y2, [seg](int32_t x, int32_t y) { return seg_box_contains_pnt(x, y, seg); });
}

int seg_arc_intersect(const GeoSeg* seg, const GeoArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                      bool bounded) {
  int n = seg_circle_intersect(seg, arc, x1, y1, x2, y2, bounded);
  return compact(n, x1, y1, x2, y2, [arc](int32_t x, int32_t y) { return arc_pnt_in_range(x, y, arc) != 0; });
}

int arc_arc_intersect(const GeoArc* a1, const GeoArc* a2, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  int n = circle_circle_intersect(a1, a2, x1, y1, x2, y2);
  return compact(n, x1, y1, x2, y2, [a1, a2](int32_t x, int32_t y) {
    return arc_pnt_in_range(x, y, a1) && arc_pnt_in_range(x, y, a2);
  });
}

int arc_poly_intersect(const GeoArc* arc, const GeoPoly* poly, PntNode** list, bool bounded) {
  if (list) {
    *list = nullptr;
    g_cross.cx = arc->cx;
    g_cross.cy = arc->cy;
    g_cross.start = arc->start;
    g_cross.end = arc->end;
  }
  int count = 0;
  GeoSeg edge;
  for (const PntNode* p = poly->pts; p; p = p->next) {
    // The last point joins back to the first; a polygon without points skips the loop and gives 0.
    const PntNode* q = p->next ? p->next : poly->pts;
    seg_set(&edge, p->x, p->y, q->x, q->y);
    int32_t x[2], y[2];
    int n = seg_arc_intersect(&edge, arc, &x[0], &y[0], &x[1], &y[1], bounded);
    for (int i = 0; i < n; ++i) {
      ++count;
      if (list) list_insert_sorted(reinterpret_cast<void**>(list), pnt_node_new(x[i], y[i]), arc_angle_cmp);
    }
  }
  return count;
}

int arc_angle_cmp(const void* listed, const void* added) {
  // Equal keys give 0 and list_insert_sorted walks past them, so crossings at the same angle keep
  // the order in which they were found.
  return list_key(static_cast<const PntNode*>(added)) < list_key(static_cast<const PntNode*>(listed)) ? 1 : 0;
}

void list_insert_sorted(void** head, void* node, int (*cmp)(const void* element, const void* node)) {
  void* prev = nullptr;
  void* cur = *head;
  while (cur && cmp(cur, node) <= 0) {
    prev = cur;
    cur = next_of(cur);
  }
  set_next(node, cur);
  if (prev)
    set_next(prev, node);
  else
    *head = node;
}
