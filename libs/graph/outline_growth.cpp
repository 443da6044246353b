#include "libs/graph/outline_growth.h"

#include <vector>

#include "libs/graph/angles.h"
#include "libs/graph/arc_polyline.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/wide_math.h"
#include "libs/records/memory.h"

namespace {

struct Pt {
  int32_t x, y;
};

struct OutlineState {
  PntNode* pts;   // points of the outline being built
  PntNode* last;  // its last point, null while it is empty
} g_outline;

void add_pnt(int32_t x, int32_t y) { g_outline.last = pnt_list_insert(&g_outline.pts, g_outline.last, x, y); }

GeoPoly* finish() {
  GeoPoly* poly = poly_new_from_list(g_outline.pts);
  pnt_list_free(&g_outline.pts);
  g_outline.last = nullptr;
  return poly;
}

// Appends the n middle points of the circumscribed polyline of the arc of
// radius r around (cx, cy) from start over sweep: its exact end points are
// left out.
void add_round(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t n) {
  GeoArc* arc = arc_new(cx, cy, r, start, sweep);
  int32_t* outer = nullptr;
  int32_t count = 0;
  if (arc_to_polyline(arc, 0, n, &outer, nullptr, &count)) {
    for (int32_t k = 1; k + 1 < count; ++k) add_pnt(outer[2 * k], outer[2 * k + 1]);
    mem_free(outer);
  }
  arc_free(arc);
}

void add_array(const int32_t* xy, int32_t count) {
  for (int32_t k = 0; k < count; ++k) add_pnt(xy[2 * k], xy[2 * k + 1]);
}

}  // namespace

namespace {

// The stadium of an any-angle segment, from its exact direction rather than
// a table angle: the eight points lie at the angles of the axis-parallel
// stadium's round ends (22.5 and 67.5 degrees either side of the direction
// at the second end, of its reverse at the first), at a radius that keeps
// every edge between d + 2 and d + 5 + d / 2^19 from the segment.
GeoPoly* any_angle_stadium(const GeoSeg* seg, int32_t d) {
  int64_t dx = (int64_t)seg->x2 - seg->x1, dy = (int64_t)seg->y2 - seg->y1;
  // Scaled until the larger part reaches 2^30, the floor root is within
  // 2^-30 of the length relatively; the sum of squares stays below 2^64.
  while ((dx < 0 ? -dx : dx) < (int64_t{1} << 30) && (dy < 0 ? -dy : dy) < (int64_t{1} << 30)) {
    dx *= 2;
    dy *= 2;
  }
  int64_t len = (int64_t)geo_isqrt((uint64_t)(dx * dx) + (uint64_t)(dy * dy));
  // cos and sin of 22.5 degrees x 10^6: every edge of the exact points lies
  // at least 0.923879 R from the segment, at most 0.92388 R.
  constexpr int64_t kC = 923880, kS = 382683;
  const int64_t r = geo_ceil_div(((int64_t)d + 3) * 1000000, 923879);
  static constexpr int64_t kDir[8][2] = {{kS, -kC}, {kC, -kS}, {kC, kS},   {kS, kC},
                                         {-kS, kC}, {-kC, kS}, {-kC, -kS}, {-kS, -kC}};
  for (int k = 0; k < 8; ++k) {
    const int64_t a = kDir[k][0], b = kDir[k][1];
    const int32_t cx = k < 4 ? seg->x2 : seg->x1, cy = k < 4 ? seg->y2 : seg->y1;
    add_pnt(cx + (int32_t)geo_mul_div(r, a * dx - b * dy, 1000000 * len),
            cy + (int32_t)geo_mul_div(r, a * dy + b * dx, 1000000 * len));
  }
  return finish();
}

}  // namespace

GeoPoly* seg_to_outline(const GeoSeg* seg, int32_t d) {
  // Axis-parallel and diagonal segments have exact table angles, and the
  // table's half circles at those angles keep d.
  if (seg->kind == SEG_ANY) return any_angle_stadium(seg, d);
  int32_t base;
  if (seg->kind == SEG_VERT)
    base = 0;
  else if (seg->kind == SEG_HORZ)
    base = -ANGLE_90;
  else
    base = geo_angle(seg->dy, seg->dx) - ANGLE_90;
  add_round(seg->x2, seg->y2, d, base, ANGLE_180, 4);
  add_round(seg->x1, seg->y1, d, base + ANGLE_180, ANGLE_180, 4);
  return finish();
}

GeoPoly* circle_to_poly(int32_t cx, int32_t cy, int32_t r) {
  add_round(cx, cy, r, 0, ANGLE_FULL, r < 121 ? 8 : 16);
  return finish();
}

GeoPoly* arc_to_outline(const GeoArc* arc, int32_t d) {
  int32_t sx, sy, ex, ey;
  arc_end_pnts(arc, &sx, &sy, &ex, &ey);
  // The arc's end points, and the arc as the checks measure it, come from
  // the sine table and lie up to 1.32e-4 r off the true circle: the band,
  // its round ends and the circle are grown by that much more.
  const int32_t g = d + arc->r / GEO_TABLE_SLACK;
  // An arc that nearly closes becomes a disc, and so does one whose band
  // would reach its centre (its inner edge would come within r of the arc);
  // a short arc whose ends are close because it is short keeps its band.
  const bool closes = arc->end - arc->start >= ANGLE_180 && geo_dist2(sx, sy, ex, ey) <= 4 * (int64_t)d * d;
  if (closes || arc->r <= g) return circle_to_poly(arc->cx, arc->cy, arc->r + g);
  int32_t *outer = nullptr, *inner = nullptr;
  int32_t count = 0;
  add_round(sx, sy, g, arc->start - ANGLE_180, ANGLE_180, 4);
  if (arc_to_polyline(arc, g, 0, &outer, &inner, &count)) add_array(outer, count);
  add_round(ex, ey, g, arc->end, ANGLE_180, 4);
  if (inner) add_array(inner, count);
  if (outer) mem_free(outer);
  if (inner) mem_free(inner);
  return finish();
}

GeoPoly* box_to_outline(const GeoBox* box, int32_t d) {
  add_round(box->x2, box->y2, d, 0, ANGLE_90, 2);
  add_round(box->x1, box->y2, d, ANGLE_90, ANGLE_90, 2);
  add_round(box->x1, box->y1, d, ANGLE_180, ANGLE_90, 2);
  add_round(box->x2, box->y1, d, ANGLE_270, ANGLE_90, 2);
  return finish();
}

namespace {

// Length of (dx, dy) times 100: exact for axis-parallel steps.
int64_t len100(int64_t dx, int64_t dy) {
  if (dx == 0) return 100 * (dy < 0 ? -dy : dy);
  if (dy == 0) return 100 * (dx < 0 ? -dx : dx);
  return geo_sqrt100(dx * dx + dy * dy);
}

// v times the unit vector (nx, ny) / (len / 100), each part rounded.
Pt scaled(int64_t v, int64_t nx, int64_t ny, int64_t len) {
  return {(int32_t)geo_mul_div(100 * v, nx, len), (int32_t)geo_mul_div(100 * v, ny, len)};
}

// The edge from p to q moved by v to the side away from the polygon, probed
// two units from its midpoint on the left (probe_left) or the right.
void move_edge(const GeoPoly* poly, Pt p, Pt q, int64_t v, bool probe_left, Pt* p_out, Pt* q_out) {
  int64_t dx = (int64_t)q.x - p.x, dy = (int64_t)q.y - p.y;
  int64_t len = len100(dx, dy);
  int64_t nx = probe_left ? -dy : dy, ny = probe_left ? dx : -dx;
  Pt probe = scaled(2, nx, ny, len);
  int32_t mx = (int32_t)geo_round_div((int64_t)p.x + q.x, 2), my = (int32_t)geo_round_div((int64_t)p.y + q.y, 2);
  bool inside = pnt_in_poly(mx + probe.x, my + probe.y, poly);
  Pt off = scaled(inside ? -v : v, nx, ny, len);
  *p_out = {p.x + off.x, p.y + off.y};
  *q_out = {q.x + off.x, q.y + off.y};
}

bool line_meet(Pt a1, Pt a2, Pt b1, Pt b2, Pt* x) {
  GeoSeg s1, s2;
  seg_set(&s1, a1.x, a1.y, a2.x, a2.y);
  seg_set(&s2, b1.x, b1.y, b2.x, b2.y);
  return seg_intersect(&s1, &s2, &x->x, &x->y, false) != 0;
}

// True when (x - c1) * 100 / (c1 - a) is not negative (truncating): x lies
// at or beyond c1 on the way from a.
bool ahead(int32_t x, int32_t c1, int32_t a) {
  if (c1 == a) return true;
  return ((int64_t)x - c1) * 100 / ((int64_t)c1 - a) >= 0;
}

bool in_extent(Pt x, Pt p, Pt q) {
  GeoSeg s;
  seg_set(&s, p.x, p.y, q.x, q.y);
  return seg_box_contains_pnt(x.x, x.y, &s);
}

int corner_pieces(const GeoPoly* poly, Pt a, Pt c, Pt e, int64_t v, Pt* out) {
  Pt a1, c1, c2, e1, x;
  move_edge(poly, a, c, v, true, &a1, &c1);
  move_edge(poly, c, e, v, false, &c2, &e1);
  if (!line_meet(a1, c1, c2, e1, &x)) {
    out[0] = c1;
    return 1;
  }
  if (ahead(x.x, c1.x, a1.x) && ahead(x.y, c1.y, a1.y)) {
    if (geo_dist2(c1.x, c1.y, c2.x, c2.y) <= v * v) {
      out[0] = x;
      return 1;
    }
    int64_t wx = (int64_t)c1.x + c2.x - 2 * (int64_t)c.x, wy = (int64_t)c1.y + c2.y - 2 * (int64_t)c.y;
    int64_t k = wx * wx + wy * wy;
    if (k == 0) {
      out[0] = x;
      return 1;
    }
    // M at distance v from C on the bisector, from the exact length of the
    // bisector (its floor root puts M at v or a hair beyond).
    int64_t wlen = (int64_t)geo_isqrt((uint64_t)k);
    Pt m{(int32_t)(c.x + geo_mul_div(wx, v, wlen)), (int32_t)(c.y + geo_mul_div(wy, v, wlen))};
    Pt m2{(int32_t)(m.x - wy), (int32_t)(m.y + wx)};
    if (!line_meet(m, m2, a1, c1, &out[0]) || !line_meet(m, m2, c2, e1, &out[1])) {
      out[0] = x;
      return 1;
    }
    return 2;
  }
  if (in_extent(x, a1, c1) && in_extent(x, c2, e1)) {
    out[0] = x;
    return 1;
  }
  return 0;
}

}  // namespace

GeoPoly* poly_grow(const GeoPoly* poly, int32_t d) {
  std::vector<Pt> pts;
  for (const PntNode* p = poly->pts; p; p = p->next)
    if (pts.empty() || pts.back().x != p->x || pts.back().y != p->y) pts.push_back({p->x, p->y});
  while (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  size_t n = pts.size();
  if (n < 2) return nullptr;
  // Moved by d + 4: the moved edges round to whole units, and the cut and
  // the check round again.
  int64_t v = (int64_t)d + 4, d2 = (int64_t)d * d;
  for (size_t step = 1; step <= n; ++step) {
    size_t i = step % n;
    Pt out[2];
    int got = corner_pieces(poly, pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], v, out);
    for (int k = 0; k < got; ++k)
      if (poly_pnt_dist2(out[k].x, out[k].y, poly) >= d2) add_pnt(out[k].x, out[k].y);
  }
  return finish();
}
