/*
 * Answers distance, closest-point and overlap questions by reducing them to three engines:
 * segment-segment, segment-arc and arc-arc. Each engine first looks for a crossing or a direct
 * geometric answer, then offers candidate pairs of points and keeps the nearest. It writes into
 * its own slot of g_dist and returns a reference to it, so a result has to be read before the same
 * engine runs again. Box functions pick the sides that can matter and hand them to an engine as
 * segments, while polygon functions walk the edges and add point-in-polygon tests, because an area
 * can contain an object that touches no edge.
 */
#include "libs/graph/distances.h"

#include <initializer_list>

#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/wide_math.h"

namespace {

// The last pair an engine found.
struct PairState {
  int64_t dist;    // squared distance, GEO_NONE before a candidate
  int32_t ax, ay;  // point on the first object
  int32_t bx, by;  // point on the second object
  int count;       // crossings reported (2 only for two crossings)
};

// One slot per engine, so a segment-arc call leaves the last segment-segment pair untouched. No
// engine calls another, which keeps a half-filled slot from being overwritten.
struct DistanceState {
  PairState seg_seg;  // segment-segment engine
  PairState seg_arc;  // segment-arc engine (first object: the segment)
  PairState arc_arc;  // arc-arc engine
} g_dist;

int64_t sq(int64_t v) { return v * v; }

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }

bool boxes_apart(const GeoBox* a, const GeoBox* b) {
  return b->x2 < a->x1 || a->x2 < b->x1 || b->y2 < a->y1 || a->y2 < b->y1;
}

bool box_inside(const GeoBox* inner, const GeoBox* outer) {
  return inner->x1 >= outer->x1 && inner->x2 <= outer->x2 && inner->y1 >= outer->y1 && inner->y2 <= outer->y2;
}

bool is_point_box(const GeoBox* b) { return b->x1 == b->x2 && b->y1 == b->y2; }

// Overwrites without comparing and leaves count alone; the engines set count to 1 before they come
// here.
void set_pair(PairState& st, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  st.ax = ax;
  st.ay = ay;
  st.bx = bx;
  st.by = by;
  st.dist = geo_dist2(ax, ay, bx, by);
}

// A candidate replaces the kept pair only when strictly nearer.
void offer(PairState& st, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // GEO_NONE has to exceed every real distance, or the first candidate would be refused. On a tie
  // the earlier candidate stays, so the order of the offers decides which of several equally near
  // points is reported.
  int64_t d = geo_dist2(ax, ay, bx, by);
  if (d < st.dist) set_pair(st, ax, ay, bx, by);
}

// Offers P with its partner N, P being the point on the first object when
// p_first.
void offer_oriented(PairState& st, bool p_first, int32_t px, int32_t py, int32_t nx, int32_t ny) {
  // Keeps the a side on the engine's first object whichever object P came from; report() and the
  // closest-points calls rely on this.
  if (p_first)
    offer(st, px, py, nx, ny);
  else
    offer(st, nx, ny, px, py);
}

// P with its nearest point on the other segment, offered as a candidate.
void offer_on_seg(PairState& st, bool p_first, int32_t px, int32_t py, const GeoSeg* other) {
  // seg_nearest_pnt replaces the coordinates it is given, so it works on copies and P stays intact
  // for the pair.
  int32_t nx = px, ny = py;
  seg_nearest_pnt(nx, ny, other);
  offer_oriented(st, p_first, px, py, nx, ny);
}

// The same pair taken whatever was kept before.
void pair_from(PairState& st, bool p_first, int32_t px, int32_t py, const GeoSeg* other) {
  // With the distance reset, the offer that follows is accepted unconditionally. The shortcuts use
  // this where geometry already fixes the nearest point.
  st.dist = GEO_NONE;
  offer_on_seg(st, p_first, px, py, other);
}

// Parallel segments (the direction cross product is 0).
void parallel_pair(PairState& st, const GeoSeg* s1, const GeoSeg* s2) {
  if (s1->kind == SEG_HORZ && s2->kind == SEG_HORZ) {
    // Relies on x1 <= x2, which seg_set ensures. Where the x ranges overlap, the larger left end
    // is common to both: 0..10 at y 0 against 4..20 at y 3 gives x 4 and the pair (4,0), (4,3),
    // squared distance 9. Without overlap the two facing ends are the pair.
    if (s1->x1 < s2->x2 && s2->x1 < s1->x2) {
      int32_t x = max32(s1->x1, s2->x1);
      set_pair(st, x, s1->y1, x, s2->y1);
    } else if (s2->x1 >= s1->x2) {
      set_pair(st, s1->x2, s1->y2, s2->x1, s2->y1);
    } else {
      set_pair(st, s1->x1, s1->y1, s2->x2, s2->y2);
    }
    return;
  }
  if (s1->kind == SEG_VERT && s2->kind == SEG_VERT) {
    // The same choice along y. For a vertical segment seg_set puts the lower end first, so y1 is
    // ymin and y2 is ymax.
    if (s1->ymin < s2->ymax && s2->ymin < s1->ymax) {
      int32_t y = max32(s1->ymin, s2->ymin);
      set_pair(st, s1->x1, y, s2->x1, y);
    } else if (s2->y1 >= s1->y2) {
      set_pair(st, s1->x2, s1->y2, s2->x1, s2->y1);
    } else {
      set_pair(st, s1->x1, s1->y1, s2->x2, s2->y2);
    }
    return;
  }
  // For two slanted parallels the perpendicular foot of s1's first end on the line of s2 settles
  // the case when it falls within s2. Otherwise the x order of the feet tells which ends face each
  // other, since both segments run left to right.
  int32_t f1x, f1y, f2x, f2y;
  seg_line_foot(s1->x1, s1->y1, s2, &f1x, &f1y);
  if (seg_box_contains_pnt(f1x, f1y, s2)) {
    set_pair(st, s1->x1, s1->y1, f1x, f1y);
    return;
  }
  seg_line_foot(s1->x2, s1->y2, s2, &f2x, &f2y);
  // On a slanted s2 the foot already failed the box test, so it lies beyond s2's right end. All of
  // s1 then continues further right, and its first end faces s2's second.
  if (f1x >= s2->x1) {
    set_pair(st, s1->x1, s1->y1, s2->x2, s2->y2);
  } else if (f2x > s2->x1) {
    // s2's first end lies over s1: its nearest point on s1 is the partner,
    // so the reported point stays on s2.
    pair_from(st, false, s2->x1, s2->y1, s1);
  } else {
    set_pair(st, s1->x2, s1->y2, s2->x1, s2->y1);
  }
}

// Shortcut for a horizontal h against o: a point of h (the first object
// when h_first) with its nearest point on o; false when none applies.
bool horz_pair(PairState& st, const GeoSeg* h, const GeoSeg* o, bool h_first, int32_t mx) {
  // The mx argument is the x where the two carrying lines meet. Against a vertical o it is o's own
  // x, and clamping it to h gives h's nearest point: h from 0 to 10 and o at x 14 give 10. Against
  // any other o the shortcut applies only when the x ranges do not overlap, because then one end
  // of h is nearest to every point of o.
  if (h->kind != SEG_HORZ) return false;
  if (o->kind == SEG_VERT)
    pair_from(st, h_first, min32(max32(mx, h->x1), h->x2), h->y1, o);
  else if (h->x1 >= o->x2)
    pair_from(st, h_first, h->x1, h->y1, o);
  else if (o->x1 >= h->x2)
    pair_from(st, h_first, h->x2, h->y2, o);
  else
    return false;
  return true;
}

// The same for a vertical v lying wholly above or below o.
bool vert_pair(PairState& st, const GeoSeg* v, const GeoSeg* o, bool v_first) {
  // When v is wholly above or below o, the end facing o is nearest to all of o's points, whatever
  // o's slope. Overlapping y ranges return false and leave st unchanged.
  if (v->kind != SEG_VERT) return false;
  if (v->y1 >= o->ymax)
    pair_from(st, v_first, v->x1, v->y1, o);
  else if (o->ymin >= v->y2)
    pair_from(st, v_first, v->x2, v->y2, o);
  else
    return false;
  return true;
}

// Shortcuts for axis-parallel segments, in their fixed order.
bool axis_pair(PairState& st, const GeoSeg* s1, const GeoSeg* s2, int32_t mx) {
  // The first shortcut that applies has already filled st, and the short-circuit stops the later
  // ones from overwriting it. The flag is false whenever s2 supplies the point, so the a side
  // stays on s1.
  return horz_pair(st, s1, s2, true, mx) || horz_pair(st, s2, s1, false, mx) || vert_pair(st, s1, s2, true) ||
         vert_pair(st, s2, s1, false);
}

// Treats the crossing of the carrying lines first, then parallels, then the axis shortcuts, and
// only then the general case. Segments that do not cross have a nearest pair that includes an end
// of one of them, so the four end-to-segment candidates are enough.
const PairState& seg_seg_engine(const GeoSeg* s1, const GeoSeg* s2) {
  PairState& st = g_dist.seg_seg;
  st.dist = GEO_NONE;
  st.count = 1;
  int32_t mx = 0, my = 0;
  bool met = seg_intersect(s1, s2, &mx, &my, false) != 0;
  if (!met) {
    // dx and dy are held to 32 bits by seg_set, so both products and their difference fit in 64
    // bits. Zero means parallel directions, where no single crossing point exists.
    int64_t d = static_cast<int64_t>(s1->dx) * s2->dy - static_cast<int64_t>(s1->dy) * s2->dx;
    if (d == 0) {
      parallel_pair(st, s1, s2);
      return st;
    }
  } else if (seg_box_contains_pnt(mx, my, s1) && seg_box_contains_pnt(mx, my, s2)) {
    set_pair(st, mx, my, mx, my);
    return st;
  }
  if (axis_pair(st, s1, s2, mx)) return st;
  offer_on_seg(st, true, s1->x1, s1->y1, s2);
  offer_on_seg(st, true, s1->x2, s1->y2, s2);
  offer_on_seg(st, false, s2->x1, s2->y1, s1);
  offer_on_seg(st, false, s2->x2, s2->y2, s1);
  return st;
}

// One or two crossings at distance 0; the second crossing rides in the
// first object's slot.
const PairState& set_crossings(PairState& st, int n, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // With one crossing both slots hold the same point. With two, the b slot holds the first
  // crossing and the a slot the second, and count 2 tells report() to read them that way instead
  // of as a pair.
  st.count = n;
  st.dist = 0;
  st.ax = st.bx = x1;
  st.ay = st.by = y1;
  if (n == 2) {
    st.ax = x2;
    st.ay = y2;
  }
  return st;
}

// Arc point nearest to (px, py), offered as a pair with the point.
void offer_on_arc(PairState& st, bool p_first, int32_t px, int32_t py, const GeoArc* arc) {
  int32_t nx = px, ny = py;
  arc_nearest_pnt(nx, ny, arc);
  offer_oriented(st, p_first, px, py, nx, ny);
}

// Takes the segment point nearest to the arc's centre first, then looks for real crossings, then
// compares the four ends. The order matters: the end candidates give the right answer only once a
// crossing and a direct radial gap are ruled out.
const PairState& seg_arc_engine(const GeoSeg* seg, const GeoArc* arc) {
  PairState& st = g_dist.seg_arc;
  st.count = 1;
  int32_t px = arc->cx, py = arc->cy;
  seg_nearest_pnt(px, py, seg);
  int64_t d;
  int32_t angle;
  // If the segment's nearest point to the centre is no closer than the radius, the whole segment
  // stays outside the circle, and within the sweep the gap is purely radial. With radius 5 and d 8
  // the gap is 3 and the stored value 9. It comes from d and not from the points, so rounding of
  // the arc point does not enter it.
  if (arc_angle_contains(px, py, arc, &d, &angle) && d >= arc->r) {
    int32_t qx, qy;
    geo_polar_pnt(arc->cx, arc->cy, arc->r, angle, &qx, &qy);
    st.ax = px;
    st.ay = py;
    st.bx = qx;
    st.by = qy;
    st.dist = d == arc->r ? 0 : sq(d - arc->r);
    return st;
  }
  int32_t x1, y1, x2, y2;
  int n = seg_arc_intersect(seg, arc, &x1, &y1, &x2, &y2, true);
  if (n > 0) return set_crossings(st, n, x1, y1, x2, y2);
  // From here the minimum involves an end: an arc end against the segment or a segment end against
  // the arc. Every offer keeps the segment's point on the a side.
  st.dist = GEO_NONE;
  int32_t sx, sy, ex, ey;
  arc_end_pnts(arc, &sx, &sy, &ex, &ey);
  offer_on_seg(st, false, sx, sy, seg);
  offer_on_seg(st, false, ex, ey, seg);
  offer_on_arc(st, true, seg->x1, seg->y1, arc);
  offer_on_arc(st, true, seg->x2, seg->y2, arc);
  return st;
}

// Crossings win outright. Otherwise the points where the line of centres meets each arc are tried,
// and the ends of both arcs are compared as well, since a sweep may not reach that line.
const PairState& arc_arc_engine(const GeoArc* a1, const GeoArc* a2) {
  PairState& st = g_dist.arc_arc;
  st.count = 1;
  int32_t x1, y1, x2, y2;
  int n = arc_arc_intersect(a1, a2, &x1, &y1, &x2, &y2);
  if (n > 0) return set_crossings(st, n, x1, y1, x2, y2);
  st.dist = GEO_NONE;
  int64_t d = geo_dist(a1->cx, a1->cy, a2->cx, a2->cy);
  // Widened before adding, because two large 32-bit radii could overflow their sum.
  const bool apart = d > static_cast<int64_t>(a1->r) + a2->r;
  if (apart || d < max32(a1->r, a2->r)) {
    int32_t q1x = 0, q1y = 0, q2x = 0, q2y = 0;
    // Each test asks whether the direction to the other centre falls within this arc's own sweep;
    // if not, the point on the line of centres is not part of the arc and stays unused.
    const bool has1 = arc_pnt_in_range(a2->cx, a2->cy, a1) != 0;
    const bool has2 = arc_pnt_in_range(a1->cx, a1->cy, a2) != 0;
    if (has1) {
      int32_t a = geo_angle(static_cast<int64_t>(a2->cy) - a1->cy, static_cast<int64_t>(a2->cx) - a1->cx);
      geo_polar_pnt(a1->cx, a1->cy, a1->r, a, &q1x, &q1y);
    }
    if (has2) {
      int32_t a = geo_angle(static_cast<int64_t>(a1->cy) - a2->cy, static_cast<int64_t>(a1->cx) - a2->cx);
      geo_polar_pnt(a2->cx, a2->cy, a2->r, a, &q2x, &q2y);
    }
    // For separate circles with both sweeps reaching the line of centres, these two points are the
    // minimum and no end can beat them. Radii 5 and 3 with centres 20 apart leave 20 - 5 - 3 = 12,
    // so 144. In the other cases the points are only candidates.
    if (has1 && has2 && apart) {
      set_pair(st, q1x, q1y, q2x, q2y);
      return st;
    }
    if (has1) offer_on_arc(st, true, q1x, q1y, a2);
    if (has2) offer_on_arc(st, false, q2x, q2y, a1);
  }
  int32_t sx, sy, ex, ey;
  arc_end_pnts(a1, &sx, &sy, &ex, &ey);
  offer_on_arc(st, true, sx, sy, a2);
  offer_on_arc(st, true, ex, ey, a2);
  // The end variables are reused, so the first arc's ends must have been offered before this call
  // overwrites them.
  arc_end_pnts(a2, &sx, &sy, &ex, &ey);
  offer_on_arc(st, false, sx, sy, a1);
  offer_on_arc(st, false, ex, ey, a1);
  return st;
}

// The pair as (point on the second-named object, point on the first).
int report(const PairState& st, bool second_is_b, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // Two crossings belong to both objects, so second_is_b plays no part here; the first crossing is
  // read from the b slot, where set_crossings put it.
  if (st.count == 2) {
    *x1 = st.bx;
    *y1 = st.by;
    *x2 = st.ax;
    *y2 = st.ay;
    return 2;
  }
  *x1 = second_is_b ? st.bx : st.ax;
  *y1 = second_is_b ? st.by : st.ay;
  *x2 = second_is_b ? st.ax : st.bx;
  *y2 = second_is_b ? st.ay : st.by;
  return 1;
}

// Uses the polygon's cached box when there is one. Otherwise it walks the points, and an empty
// list then gives inverted limits, so callers have to rule out empty polygons first.
void poly_extent(const GeoPoly* p, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (p->box) {
    *x1 = p->box->x1;
    *y1 = p->box->y1;
    *x2 = p->box->x2;
    *y2 = p->box->y2;
  } else {
    pnt_list_box(p->pts, x1, y1, x2, y2);
  }
}

// Calls fn(edge) for the polygon's edges, the closing edge last, while fn
// returns false; true when fn stopped the walk.
template <typename Fn>
bool for_edges(const GeoPoly* poly, Fn fn) {
  // One segment is refilled for every edge, so fn must not keep the pointer. seg_set may swap the
  // ends, so the edge does not show the polygon's direction. A single point yields one edge of
  // zero length, and an empty polygon yields none and returns false.
  GeoSeg edge;
  for (const PntNode* p = poly->pts; p; p = p->next) {
    const PntNode* q = p->next ? p->next : poly->pts;
    seg_set(&edge, p->x, p->y, q->x, q->y);
    if (fn(&edge)) return true;
  }
  return false;
}

}  // namespace

// ---- points and boxes ----

int64_t box_edge_dist2(int32_t x, int32_t y, const GeoBox* box) {
  // Outside, dx and dy are the gaps on each axis: for a box 0..10 on both axes, (13,14) gives 3
  // and 4, so 25. Inside, both stay 0 and the smallest of the four side distances counts: (3,5)
  // gives 9.
  int64_t dx = 0, dy = 0;
  if (x < box->x1) dx = static_cast<int64_t>(box->x1) - x;
  if (x > box->x2) dx = static_cast<int64_t>(x) - box->x2;
  if (y < box->y1) dy = static_cast<int64_t>(box->y1) - y;
  if (y > box->y2) dy = static_cast<int64_t>(y) - box->y2;
  if (dx || dy) return sq(dx) + sq(dy);
  int64_t m = static_cast<int64_t>(x) - box->x1;
  if (static_cast<int64_t>(box->x2) - x < m) m = static_cast<int64_t>(box->x2) - x;
  if (static_cast<int64_t>(y) - box->y1 < m) m = static_cast<int64_t>(y) - box->y1;
  if (static_cast<int64_t>(box->y2) - y < m) m = static_cast<int64_t>(box->y2) - y;
  return sq(m);
}

int64_t box_inner_margin2(const GeoBox* inner, const GeoBox* outer) {
  // The margins are non-negative only while inner really lies within outer; squaring would hide a
  // negative one, so callers check containment first.
  int64_t m = static_cast<int64_t>(inner->x1) - outer->x1;
  if (static_cast<int64_t>(outer->x2) - inner->x2 < m) m = static_cast<int64_t>(outer->x2) - inner->x2;
  if (static_cast<int64_t>(inner->y1) - outer->y1 < m) m = static_cast<int64_t>(inner->y1) - outer->y1;
  if (static_cast<int64_t>(outer->y2) - inner->y2 < m) m = static_cast<int64_t>(outer->y2) - inner->y2;
  return sq(m);
}

int64_t box_overlap_depth2(const GeoBox* a, const GeoBox* b) {
  if (boxes_apart(a, b)) return 0;
  // Boxes that merely touch share a rectangle of zero width or height and also get 0. An overlap 3
  // wide and 8 high gives 9.
  int64_t w = static_cast<int64_t>(min32(a->x2, b->x2)) - max32(a->x1, b->x1);
  int64_t h = static_cast<int64_t>(min32(a->y2, b->y2)) - max32(a->y1, b->y1);
  return sq(w < h ? w : h);
}

// Boxes that contain one another are measured by their smallest margin, not as 0; only a partial
// overlap gives 0. Boxes shrunk to a point go first, so they never need edges.
int64_t box_box_dist2(GeoBox* a, GeoBox* b) {
  if (is_point_box(a)) {
    if (is_point_box(b)) return geo_dist2(a->x1, a->y1, b->x1, b->y1);
    return box_edge_dist2(a->x1, a->y1, b);
  }
  if (is_point_box(b)) return box_edge_dist2(b->x1, b->y1, a);
  if (boxes_apart(a, b)) {
    box_make_edges(a);
    box_make_edges(b);
    // When the boxes are separated along x, the facing vertical sides hold the nearest points even
    // if the boxes are also separated along y, because those sides include the corners. The y
    // tests therefore only run when the x ranges meet.
    if (b->x2 < a->x1) return seg_seg_dist2(a->left, b->right);
    if (a->x2 < b->x1) return seg_seg_dist2(a->right, b->left);
    if (b->y2 < a->y1) return seg_seg_dist2(a->bottom, b->top);
    return seg_seg_dist2(a->top, b->bottom);
  }
  if (box_inside(a, b)) return box_inner_margin2(a, b);
  if (box_inside(b, a)) return box_inner_margin2(b, a);
  return 0;
}

// ---- segments and arcs against boxes ----

int seg_box_overlap(const GeoSeg* seg, const GeoBox* box) {
  if (box->x2 < seg->x1 || seg->x2 < box->x1 || box->y2 < seg->ymin || seg->ymax < box->y1) return 0;
  if (seg->kind == SEG_HORZ || seg->kind == SEG_VERT) return 1;
  // A slanted segment can miss the box although the extents overlap. The segment is clipped to the
  // common x range and tested at both ends of it.
  const int32_t ends[2] = {max32(seg->x1, box->x1), min32(seg->x2, box->x2)};
  for (int32_t x : ends) {
    int64_t y;
    const int64_t off = static_cast<int64_t>(x) - seg->x1;
    if (seg->kind == SEG_DIAG_UP)
      y = seg->y1 + off;
    else if (seg->kind == SEG_DIAG_DOWN)
      y = seg->y1 - off;
    else
      y = seg->y1 + geo_mul_div(off, seg->dy, seg->dx);
    if (y >= box->y1 && y <= box->y2) continue;
    // The line is outside the box's y range here, so the x where it reaches the nearer horizontal
    // side decides. For (0,0)-(10,20) and a box x 6..10, y 0..4, the line has y 12 at x 6 and
    // reaches y 4 at x 2, left of the box, so there is no overlap.
    const int64_t yoff = static_cast<int64_t>(y < box->y1 ? box->y1 : box->y2) - seg->y1;
    int64_t lx;
    if (seg->kind == SEG_DIAG_UP)
      lx = seg->x1 + yoff;
    else if (seg->kind == SEG_DIAG_DOWN)
      lx = seg->x1 - yoff;
    else
      lx = seg->x1 + geo_mul_div(yoff, seg->dx, seg->dy);
    if (lx < box->x1 || lx > box->x2) return 0;
  }
  return 1;
}

// A segment beyond one side in x is measured against that side alone. When both ranges overlap it
// may cross, or lie inside, so all four sides are compared, and an inner segment gets its distance
// to the nearest one.
int64_t seg_box_dist2(const GeoSeg* seg, GeoBox* box) {
  if (is_point_box(box)) return seg_pnt_dist2(box->x1, box->y1, seg);
  box_make_edges(box);
  if (seg->x1 >= box->x2) return seg_seg_dist2(box->right, seg);
  if (box->x1 >= seg->x2) return seg_seg_dist2(box->left, seg);
  if (seg->ymin < box->y2 && box->y1 < seg->ymax) {
    int64_t best = GEO_NONE;
    for (const GeoSeg* e : {box->top, box->bottom, box->right, box->left}) {
      int64_t d = seg_seg_dist2(seg, e);
      if (d == 0) return 0;
      if (d < best) best = d;
    }
    return best;
  }
  // The y ranges do not overlap at this point, so a segment starting lower than the top must lie
  // below the box or touch its bottom side.
  if (seg->ymin < box->y2) return seg_seg_dist2(box->bottom, seg);
  return seg_seg_dist2(box->top, seg);
}

// An arc whose extent lies within the box overlaps without any crossing test. Otherwise part of
// the arc is outside, and as a continuous curve it can reach the interior only through a side. A
// side beyond the arc's own extent cannot be hit and is skipped.
int arc_box_overlap(const GeoArc* arc, GeoBox* box) {
  const GeoBox* ab = arc->box;
  if (boxes_apart(ab, box)) return 0;
  if (box_inside(ab, box)) return 1;
  box_make_edges(box);
  int32_t x1, y1, x2, y2;
  if (box->x1 >= ab->x1 && seg_arc_intersect(box->left, arc, &x1, &y1, &x2, &y2, true)) return 1;
  if (box->y1 >= ab->y1 && seg_arc_intersect(box->bottom, arc, &x1, &y1, &x2, &y2, true)) return 1;
  if (ab->x2 >= box->x2 && seg_arc_intersect(box->right, arc, &x1, &y1, &x2, &y2, true)) return 1;
  if (ab->y2 >= box->y2 && seg_arc_intersect(box->top, arc, &x1, &y1, &x2, &y2, true)) return 1;
  return 0;
}

int64_t arc_box_dist2(const GeoArc* arc, GeoBox* box) {
  if (is_point_box(box)) return arc_pnt_dist2(box->x1, box->y1, arc);
  const GeoBox* ab = arc->box;
  box_make_edges(box);
  if (boxes_apart(ab, box)) {
    if (box->x2 < ab->x1) return seg_arc_dist2(box->right, arc);
    if (ab->x2 < box->x1) return seg_arc_dist2(box->left, arc);
    if (box->y2 < ab->y1) return seg_arc_dist2(box->top, arc);
    return seg_arc_dist2(box->bottom, arc);
  }
  // The arc touches each side of its own extent box, so the smallest margin between the two boxes
  // equals its distance to the nearest side.
  if (box_inside(ab, box)) return box_inner_margin2(ab, box);
  // The arc's box and the box overlap in part: the arc either crosses the
  // border (anywhere along a side, not only near a corner) or passes
  // outside it, and then its nearest box point lies on one of the sides.
  if (arc_box_overlap(arc, box)) return 0;
  int64_t best = GEO_NONE;
  for (const GeoSeg* e : {box->right, box->left, box->top, box->bottom}) {
    int64_t d = seg_arc_dist2(e, arc);
    if (d < best) best = d;
  }
  return best;
}

// ---- segments, arcs and circles ----

int64_t seg_seg_dist2(const GeoSeg* s1, const GeoSeg* s2) { return seg_seg_engine(s1, s2).dist; }

// Runs the engine once and copies the b side, which is the point on s2, before anything else can
// reuse the slot.
int64_t seg_seg_closest_pnts(const GeoSeg* s1, const GeoSeg* s2, int32_t* x, int32_t* y) {
  const PairState& st = seg_seg_engine(s1, s2);
  *x = st.bx;
  *y = st.by;
  return st.dist;
}

int64_t seg_arc_dist2(const GeoSeg* seg, const GeoArc* arc) { return seg_arc_engine(seg, arc).dist; }

int seg_arc_closest_pnts(const GeoSeg* seg, const GeoArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return report(seg_arc_engine(seg, arc), true, x1, y1, x2, y2);
}

// The engine takes the segment first in both argument orders; the false flag makes report() put
// the segment's point first, as the segment is the second-named object here.
int arc_seg_closest_pnts(const GeoArc* arc, const GeoSeg* seg, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return report(seg_arc_engine(seg, arc), false, x1, y1, x2, y2);
}

int64_t arc_arc_dist2(const GeoArc* a1, const GeoArc* a2) { return arc_arc_engine(a1, a2).dist; }

int arc_arc_closest_pnts(const GeoArc* a1, const GeoArc* a2, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return report(arc_arc_engine(a1, a2), true, x1, y1, x2, y2);
}

// ---- polygons ----

int seg_poly_overlap(const GeoSeg* seg, const GeoPoly* poly) {
  if (!poly->pts) return 0;
  // An end inside settles it cheaply and also covers a segment wholly within the polygon. With
  // both ends outside, the segment can reach the area only by crossing an edge.
  if (pnt_in_poly(seg->x1, seg->y1, poly) || pnt_in_poly(seg->x2, seg->y2, poly)) return 1;
  return for_edges(poly, [seg](const GeoSeg* e) {
           int32_t x, y;
           return seg_intersect(seg, e, &x, &y, true) != 0;
         })
             ? 1
             : 0;
}

// An empty polygon overlaps nothing and has no edges, so the result stays GEO_NONE.
int64_t seg_poly_dist2(const GeoSeg* seg, const GeoPoly* poly) {
  if (seg_poly_overlap(seg, poly)) return 0;
  int64_t best = GEO_NONE;
  GeoSeg edge;
  for (const PntNode* p = poly->pts; p; p = p->next) {
    const PntNode* q = p->next ? p->next : poly->pts;
    // The engine's pair lies in the two extents, so an edge whose extent is
    // no nearer than the best so far cannot win.
    if (extent_gap2(seg->x1, seg->y1, seg->x2, seg->y2, p, q) >= best) continue;
    seg_set(&edge, p->x, p->y, q->x, q->y);
    int64_t d = seg_seg_dist2(seg, &edge);
    if (d < best) best = d;
    if (d == 0) break;
  }
  return best;
}

int64_t arc_poly_dist2(const GeoArc* arc, const GeoPoly* poly) {
  int32_t sx, sy, ex, ey;
  arc_end_pnts(arc, &sx, &sy, &ex, &ey);
  // Catches an arc that lies entirely inside and so meets no edge. With both ends outside, any
  // contact shows up as distance 0 to some edge.
  if (pnt_in_poly(sx, sy, poly) || pnt_in_poly(ex, ey, poly)) return 0;
  int64_t best = GEO_NONE;
  for_edges(poly, [&](const GeoSeg* e) {
    int64_t d = seg_arc_dist2(e, arc);
    if (d < best) best = d;
    return d == 0;
  });
  return best;
}

// Measures the four sides against the polygon's area. A box inside the polygon gives 0, but a
// polygon lying inside the box without touching it gets its distance to the nearest side.
int64_t box_poly_dist2(GeoBox* box, const GeoPoly* poly) {
  box_make_edges(box);
  int64_t best = GEO_NONE;
  for (const GeoSeg* e : {box->bottom, box->top, box->left, box->right}) {
    int64_t d = seg_poly_dist2(e, poly);
    if (d == 0) return 0;
    if (d < best) best = d;
  }
  return best;
}

int box_poly_overlap(GeoBox* box, const GeoPoly* poly) {
  if (box_poly_dist2(box, poly) == 0) return 1;
  const PntNode* f = poly->pts;
  // A polygon wholly inside the box touches no side, so its distance is not 0. Having no contact
  // with the border, it is either all inside or all outside, and one vertex decides.
  if (f && f->x >= box->x1 && f->x <= box->x2 && f->y >= box->y1 && f->y <= box->y2) return 1;
  return pnt_in_poly(box->x1, box->y1, poly) ? 1 : 0;
}

int poly_poly_overlap(const GeoPoly* p1, const GeoPoly* p2) {
  if (!p1->pts || !p2->pts) return 0;
  GeoBox b1{}, b2{};
  poly_extent(p1, &b1.x1, &b1.y1, &b1.x2, &b1.y2);
  poly_extent(p2, &b2.x1, &b2.y1, &b2.x2, &b2.y2);
  // The tests run from cheap to costly: extents, then vertices of each polygon in the other, then
  // every pair of edges.
  if (boxes_apart(&b1, &b2)) return 0;
  for (const PntNode* p = p1->pts; p; p = p->next)
    if (pnt_in_poly(p->x, p->y, p2)) return 1;
  for (const PntNode* p = p2->pts; p; p = p->next)
    if (pnt_in_poly(p->x, p->y, p1)) return 1;
  // Needed for shapes that cross like a plus sign, where neither has a vertex inside the other.
  // Each walk owns its edge segment, so e1 stays valid during the inner one.
  return for_edges(p1, [p2](const GeoSeg* e1) {
           return for_edges(p2, [e1](const GeoSeg* e2) {
             int32_t x, y;
             return seg_intersect(e1, e2, &x, &y, true) != 0;
           });
         })
             ? 1
             : 0;
}

int64_t poly_poly_dist2(const GeoPoly* p1, const GeoPoly* p2) {
  int64_t best = GEO_NONE;
  if (for_edges(p1, [&](const GeoSeg* e) {
        int64_t d = seg_poly_dist2(e, p2);
        if (d < best) best = d;
        return d == 0;
      }))
    return 0;
  // The first walk finds p1 inside p2 or touching it. This one finds p2 lying inside p1, where
  // every edge of p1 is at a positive distance from p2.
  if (for_edges(p2, [p1](const GeoSeg* e) { return seg_poly_overlap(e, p1) != 0; })) return 0;
  return best;
}

void poly_list_for_each_edge(const PolyListNode* list, void (*fn)(int32_t x1, int32_t y1, int32_t x2, int32_t y2)) {
  for (const PolyListNode* n = list; n; n = n->next) {
    if (!n->poly) continue;
    const PntNode* first = n->poly->pts;
    for (const PntNode* p = first; p; p = p->next) {
      const PntNode* q = p->next ? p->next : first;
      // Passes the points in polygon order, without the end swapping of seg_set, so fn sees the
      // direction of each edge.
      fn(p->x, p->y, q->x, q->y);
    }
  }
}
