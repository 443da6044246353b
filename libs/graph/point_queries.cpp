/*
 * Answers geometric questions in whole board units: where lines cross, which point of a segment,
 * arc or outline is nearest, and whether a point lies inside polygons. Distance queries find a
 * nearest point first and measure to that rounded point, so they inherit its rounding. Polygon
 * distance runs the even-odd test, then scans the edges through a temporary segment. Products that
 * can outgrow 64 bits go through geo_mul_div or BigNum, and crossings are range-checked before
 * they are narrowed. Nothing here allocates pool objects or keeps state between calls.
 */
#include "libs/graph/point_queries.h"

#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"

namespace {

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

int sign_of(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The cross term of the segment's line, x2 * y1 - x1 * y2, taken from the
// points so that it is right for every kind.
int64_t cross_of(const GeoSeg* s) {
  // With coordinates up to 1e9 each product stays within 1e18, so the difference fits in 64 bits.
  return static_cast<int64_t>(s->x2) * s->y1 - static_cast<int64_t>(s->x1) * s->y2;
}

bool is_end(int32_t x, int32_t y, const GeoSeg* s) {
  return (x == s->x1 && y == s->y1) || (x == s->x2 && y == s->y2);
}

// Both ends of a strictly on the same side of b's line.
bool one_sided(const GeoSeg* a, const GeoSeg* b) {
  int s1 = seg_side(a->x1, a->y1, b);
  // An end exactly on b's line has side 0 and makes this false, so a segment that merely touches
  // the line is not one-sided.
  return s1 != 0 && s1 == seg_side(a->x2, a->y2, b);
}

// Angular distance from a to b, either way round, 0 .. 11,520.
int32_t angle_gap(int32_t a, int32_t b) {
  // The remainder keeps the sign of a - b, hence the correction below. For a = 100 and b = 22,940
  // it is -22,840, which becomes 200, the short way across angle 0.
  int32_t d = (a - b) % ANGLE_FULL;
  if (d < 0) d += ANGLE_FULL;
  return d > ANGLE_180 ? ANGLE_FULL - d : d;
}

// The x where the edge p-q meets the horizontal line at y (the edge is not
// horizontal), measured from its x-ordered first end as the segment
// queries do; false when it does not fit.
bool edge_x_at(const PntNode* p, const PntNode* q, int32_t y, int32_t* x_out) {
  const PntNode* a = p;
  const PntNode* b = q;
  // Ordering the ends gives an edge the same rounded x whichever way the outline runs along it.
  if (q->x < p->x || (q->x == p->x && q->y < p->y)) {
    a = q;
    b = p;
  }
  if (a->x == b->x) {
    *x_out = a->x;
    return true;
  }
  int64_t x = a->x + geo_mul_div(static_cast<int64_t>(y) - a->y, static_cast<int64_t>(b->x) - a->x,
                                 static_cast<int64_t>(b->y) - a->y);
  if (!fits32(x)) return false;
  *x_out = static_cast<int32_t>(x);
  return true;
}

// Even-odd test of a point against the outline closed from the last point of
// `first` back to it, with the outline's extent given. 1 inside, 0 outside,
// 2 on the border.
int pip_core(int32_t x, int32_t y, const PntNode* first, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  // The extent must cover all the points, since a point outside it is answered without looking at
  // the edges.
  if (!first || x < xmin || x > xmax || y < ymin || y > ymax) return 0;
  int crossings = 0;
  // The ray runs from the point towards smaller x: edges wholly to the right are skipped, and
  // crossings left of the point are counted.
  for (const PntNode* p = first; p; p = p->next) {
    const PntNode* q = p->next ? p->next : first;
    int32_t lo = p->y < q->y ? p->y : q->y, hi = p->y < q->y ? q->y : p->y;
    if (y < lo || y > hi) continue;
    if ((p->x < q->x ? p->x : q->x) > x) continue;
    // A horizontal edge can only report the border; it never counts as a crossing. Its start
    // vertex is left to the edge that ends there, as for sloping edges.
    if (p->y == q->y) {
      if (x > (p->x < q->x ? q->x : p->x) || x == p->x) continue;
      return 2;
    }
    if (y == p->y) continue;  // that vertex belongs to the edge before
    int32_t xc;
    if (!edge_x_at(p, q, y, &xc)) continue;
    if (xc == x) return 2;
    if (xc > x) continue;
    if (y == q->y) {
      // A vertex on the ray counts when the outline goes on to the other
      // side; a run of points on the ray's line is stepped over.
      const PntNode* r = q;
      do {
        r = r->next ? r->next : first;
      } while (r->y == y && r != q);
      // With p at y = 0 and the vertex at y = 5, a next point at y = 9 means the outline crosses
      // the ray, while one at y = 0 means it only touches, and counting it would flip the parity.
      if ((r->y > y) == (p->y > y)) continue;
    }
    ++crossings;
  }
  return crossings & 1;
}

}  // namespace

// Squared gap between the extents of two segments, 0 when they overlap or touch. It is a lower
// bound for the real squared distance, so callers can use it to skip edges. From the point (0, 0)
// to the edge (3, 4)-(10, 9) the gaps are 3 and 4, giving 25.
int64_t extent_gap2(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PntNode* p, const PntNode* q) {
  auto gap = [](int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2) {
    return lo2 > hi1 ? lo2 - hi1 : (lo1 > hi2 ? lo1 - hi2 : 0);
  };
  int64_t gx = gap(x1 < x2 ? x1 : x2, x1 < x2 ? x2 : x1, p->x < q->x ? p->x : q->x, p->x < q->x ? q->x : p->x);
  int64_t gy = gap(y1 < y2 ? y1 : y2, y1 < y2 ? y2 : y1, p->y < q->y ? p->y : q->y, p->y < q->y ? q->y : p->y);
  return gx * gx + gy * gy;
}

namespace {

int pip_list(int32_t x, int32_t y, const PntNode* first) {
  int32_t xmin, ymin, xmax, ymax;
  pnt_list_box(first, &xmin, &ymin, &xmax, &ymax);
  return pip_core(x, y, first, xmin, ymin, xmax, ymax);
}

int pip_poly(int32_t x, int32_t y, const GeoPoly* poly) {
  // A stored box is used as it stands. After poly_copy_points it must be updated first, or new
  // points outside the old box test as outside.
  if (!poly->box) return pip_list(x, y, poly->pts);
  return pip_core(x, y, poly->pts, poly->box->x1, poly->box->y1, poly->box->x2, poly->box->y2);
}

}  // namespace

// ---- lines and crossings ----

bool seg_y_at_x(const GeoSeg* a, const GeoSeg* b, int32_t* y_out) {
  // Only a's x1 is used, so a is meant to be vertical. A vertical b has no single y at that x.
  if (b->dx == 0) return false;
  int64_t y = b->y1 + geo_mul_div(static_cast<int64_t>(a->x1) - b->x1, b->dy, b->dx);
  if (!fits32(y)) return false;
  *y_out = static_cast<int32_t>(y);
  return true;
}

bool seg_x_at_y(const GeoSeg* a, const GeoSeg* b, int32_t* x_out) {
  if (b->dy == 0) return false;
  int64_t x = b->x1 + geo_mul_div(static_cast<int64_t>(a->y1) - b->y1, b->dx, b->dy);
  if (!fits32(x)) return false;
  *x_out = static_cast<int32_t>(x);
  return true;
}

bool seg_line_intersect(const GeoSeg* a, const GeoSeg* b, int32_t* x_out, int32_t* y_out) {
  // Zero means parallel, and coincident lines are refused too. Each product is at most 4e18 for
  // usable coordinates, so the difference fits in 64 bits.
  int64_t d = static_cast<int64_t>(a->dx) * b->dy - static_cast<int64_t>(a->dy) * b->dx;
  if (d == 0) return false;
  int64_t x, y;
  // Measured from a's first end, a's cross term is 0 and b's is small, so
  // the quotients usually fit in 64 bits; the result is the same.
  int64_t bx1 = static_cast<int64_t>(b->x1) - a->x1, by1 = static_cast<int64_t>(b->y1) - a->y1;
  int64_t bx2 = static_cast<int64_t>(b->x2) - a->x1, by2 = static_cast<int64_t>(b->y2) - a->y1;
  int64_t p1, p2, cb, nx, ny;
  // INT64_MIN is excluded because cb is negated next. For (0, 0)-(4, 4) and (0, 4)-(4, 0), cb is
  // 16 and d is -32, so both quotients are -64 / -32 = 2 and the lines meet at (2, 2).
  if (!__builtin_mul_overflow(bx2, by1, &p1) && !__builtin_mul_overflow(bx1, by2, &p2) &&
      !__builtin_sub_overflow(p1, p2, &cb) && cb != INT64_MIN &&
      !__builtin_mul_overflow(-cb, static_cast<int64_t>(a->dx), &nx) &&
      !__builtin_mul_overflow(-cb, static_cast<int64_t>(a->dy), &ny)) {
    x = a->x1 + geo_round_div(nx, d);
    y = a->y1 + geo_round_div(ny, d);
  } else {
    int64_t ca = cross_of(a);
    cb = cross_of(b);
    BigNum wx = big_sub(big_mul(ca, b->dx), big_mul(cb, a->dx));
    BigNum wy = big_sub(big_mul(ca, b->dy), big_mul(cb, a->dy));
    if (!big_to_int64(big_div(wx, d), &x) || !big_to_int64(big_div(wy, d), &y)) return false;
  }
  if (!fits32(x) || !fits32(y)) return false;
  *x_out = static_cast<int32_t>(x);
  *y_out = static_cast<int32_t>(y);
  return true;
}

// With check the segments themselves must meet; without it their endless lines are crossed, which
// corner building in outline growth relies on.
int seg_intersect(const GeoSeg* a, const GeoSeg* b, int32_t* x_out, int32_t* y_out, bool check) {
  if (check && (b->x2 < a->x1 || a->x2 < b->x1 || b->ymax < a->ymin || a->ymax < b->ymin)) return 0;
  int32_t x = 0, y = 0;
  bool ok = true;
  // Parallel axis-aligned segments report no crossing even when they overlap.
  if ((a->kind == SEG_HORZ && b->kind == SEG_HORZ) || (a->kind == SEG_VERT && b->kind == SEG_VERT)) return 0;
  // An axis-parallel segment supplies its own coordinate exactly, so only the other one is
  // rounded.
  if (a->kind == SEG_HORZ) {
    y = a->y1;
    if (b->kind == SEG_VERT)
      x = b->x1;
    else
      ok = seg_x_at_y(a, b, &x);
  } else if (a->kind == SEG_VERT) {
    x = a->x1;
    if (b->kind == SEG_HORZ)
      y = b->y1;
    else
      ok = seg_y_at_x(a, b, &y);
  } else if (b->kind == SEG_HORZ) {
    y = b->y1;
    // The arguments are swapped because the first segment supplies the fixed coordinate, here b's
    // y.
    ok = seg_x_at_y(b, a, &x);
  } else if (b->kind == SEG_VERT) {
    x = b->x1;
    ok = seg_y_at_x(b, a, &y);
  } else {
    ok = seg_line_intersect(a, b, &x, &y);
  }
  // The outputs stay untouched up to here, but a crossing that fails the check below has already
  // been written to them.
  if (!ok) return 0;
  *x_out = x;
  *y_out = y;
  if (check) return seg_intersect_valid(x, y, a, b) ? 1 : 0;
  return 1;
}

bool seg_intersect_valid(int32_t x, int32_t y, const GeoSeg* a, const GeoSeg* b) {
  // The extent tests are inclusive, so a crossing at an end passes them.
  if (!seg_box_contains_pnt(x, y, a) || !seg_box_contains_pnt(x, y, b)) return false;
  bool end_a = is_end(x, y, a), end_b = is_end(x, y, b);
  if (!end_a && !end_b) return true;
  // Rounding can move a near miss onto an end of a. If both ends of a lie strictly on one side of
  // b, there is no real crossing; an end that truly touches b has side 0 and is kept.
  if (end_a && one_sided(a, b)) return false;
  if (end_b && one_sided(b, a)) return false;
  return true;
}

bool seg_box_contains_pnt(int32_t x, int32_t y, const GeoSeg* seg) {
  // The x ends are ordered but y1 may exceed y2, so the y test needs ymin and ymax.
  return seg->x1 <= x && x <= seg->x2 && seg->ymin <= y && y <= seg->ymax;
}

// The sign compares x for flat sloping segments and y for steep, diagonal or horizontal ones. It
// is therefore only meaningful against another result for the same segment, as in one_sided.
int seg_side(int32_t x, int32_t y, const GeoSeg* seg) {
  if (abs64(seg->dy) < abs64(seg->dx)) {
    if (seg->dy == 0) return sign_of(static_cast<int64_t>(y) - seg->y1);
    // Dividing by the smaller part magnifies small offsets. For (0, 0)-(10, 1) and the point (5,
    // 1), the line's x at y = 1 is 10, so the point is clearly at -1, although it is only half a
    // unit off in y.
    int64_t lx = seg->x1 + geo_mul_div(seg->dx, static_cast<int64_t>(y) - seg->y1, seg->dy);
    return sign_of(x - lx);
  }
  if (seg->dx == 0) return sign_of(static_cast<int64_t>(x) - seg->x1);
  int64_t ly = seg->y1 + geo_mul_div(static_cast<int64_t>(x) - seg->x1, seg->dy, seg->dx);
  return sign_of(y - ly);
}

bool seg_line_contains(int32_t x, int32_t y, const GeoSeg* seg) { return seg_side(x, y, seg) == 0; }

void seg_line_foot(int32_t x, int32_t y, const GeoSeg* seg, int32_t* fx_out, int32_t* fy_out) {
  int64_t fx, fy;
  switch (seg->kind) {
    case SEG_HORZ:
      fx = x;
      fy = seg->y1;
      break;
    case SEG_VERT:
      fx = seg->x1;
      fy = y;
      break;
    case SEG_DIAG_UP:
      // Taking y from the rounded x keeps the foot exactly on the diagonal. From (3, 0) to the
      // diagonal through (0, 0), x is 1.5 rounded up to 2, giving (2, 2), which is as near as (1,
      // 1).
      fx = geo_ceil_div(static_cast<int64_t>(x) + y + seg->x1 - seg->y1, 2);
      fy = fx + seg->y1 - seg->x1;
      break;
    case SEG_DIAG_DOWN:
      fx = geo_floor_div(static_cast<int64_t>(x) - y + seg->x1 + seg->y1, 2);
      fy = static_cast<int64_t>(seg->x1) + seg->y1 - fx;
      break;
    default: {
      int64_t dx = seg->dx, dy = seg->dy;
      // Not zero here: a segment of this kind has both dx and dy nonzero, as zero length counts as
      // horizontal.
      int64_t len2 = dx * dx + dy * dy;
      // The projection measured from the first end gives the same rounded
      // foot with small numbers; the full form serves when they overflow.
      int64_t px = static_cast<int64_t>(x) - seg->x1, py = static_cast<int64_t>(y) - seg->y1;
      int64_t t1, t2, t, nx, ny;
      if (!__builtin_mul_overflow(px, dx, &t1) && !__builtin_mul_overflow(py, dy, &t2) &&
          !__builtin_add_overflow(t1, t2, &t) && !__builtin_mul_overflow(dx, t, &nx) &&
          !__builtin_mul_overflow(dy, t, &ny)) {
        fx = seg->x1 + geo_round_div(nx, len2);
        fy = seg->y1 + geo_round_div(ny, len2);
      } else {
        int64_t c = cross_of(seg);
        int64_t s = dx * x + dy * y;
        big_to_int64(big_div(big_sub(big_mul(dx, s), big_mul(dy, c)), len2), &fx);
        big_to_int64(big_div(big_add(big_mul(dy, s), big_mul(dx, c)), len2), &fy);
      }
      break;
    }
  }
  *fx_out = static_cast<int32_t>(fx);
  *fy_out = static_cast<int32_t>(fy);
}

// ---- nearest points and distances ----

void seg_nearest_pnt(int32_t& x, int32_t& y, const GeoSeg* seg) {
  int32_t fx, fy;
  seg_line_foot(x, y, seg, &fx, &fy);
  // All x are equal on a vertical segment, so only y can tell whether the foot is past an end.
  if (seg->kind == SEG_VERT) {
    if (fy > seg->y2) {
      x = seg->x2;
      y = seg->y2;
    } else if (fy < seg->y1) {
      x = seg->x1;
      y = seg->y1;
    } else {
      x = fx;
      y = fy;
    }
    return;
  }
  const bool first_low = seg->y1 <= seg->y2;
  if (fx > seg->x2) {
    x = seg->x2;
    y = seg->y2;
  } else if (fx < seg->x1) {
    x = seg->x1;
    // The y tests are still needed once x is in range. On (0, 0)-(1, 100) a foot beyond the end at
    // y = 120 has x = 1.2, rounded to 1, and only its y shows that it is past the end.
    y = seg->y1;
  } else if (fy < seg->ymin) {
    x = first_low ? seg->x1 : seg->x2;
    y = seg->ymin;
  } else if (fy > seg->ymax) {
    x = first_low ? seg->x2 : seg->x1;
    y = seg->ymax;
  } else {
    x = fx;
    y = fy;
  }
}

bool arc_angle_contains(int32_t x, int32_t y, const GeoArc* arc, int64_t* dist_out, int32_t* angle_out) {
  geo_dist_angle(arc->cx, arc->cy, x, y, dist_out, angle_out);
  int32_t a = *angle_out;
  // The second test serves arcs that start below 0: on an arc from -1,000 to 1,000 the angle
  // 22,540 matches as -500.
  return (arc->start <= a && a <= arc->end) || (arc->start <= a - ANGLE_FULL && a - ANGLE_FULL <= arc->end);
}

void arc_nearest_pnt(int32_t& x, int32_t& y, const GeoArc* arc) {
  int64_t dist;
  int32_t angle;
  if (arc_angle_contains(x, y, arc, &dist, &angle)) {
    geo_polar_pnt(arc->cx, arc->cy, arc->r, angle, &x, &y);
    return;
  }
  // Both ends lie at the same radius, so the end nearer in angle is also nearer in distance.
  // angle_gap handles negative starts, and a tie goes to the start.
  int32_t a = angle_gap(angle, arc->start) <= angle_gap(angle, arc->end) ? arc->start : arc->end;
  geo_polar_pnt(arc->cx, arc->cy, arc->r, a, &x, &y);
}

int64_t seg_pnt_dist2(int32_t x, int32_t y, const GeoSeg* seg) {
  // The nearest-point routines overwrite the coordinates passed in, so copies keep the original
  // point for the distance.
  int32_t nx = x, ny = y;
  seg_nearest_pnt(nx, ny, seg);
  return geo_dist2(x, y, nx, ny);
}

int64_t arc_pnt_dist2(int32_t x, int32_t y, const GeoArc* arc) {
  int32_t nx = x, ny = y;
  arc_nearest_pnt(nx, ny, arc);
  return geo_dist2(x, y, nx, ny);
}

int64_t poly_pnt_dist2(int32_t x, int32_t y, const GeoPoly* poly) {
  // Points inside or on the border have distance 0. An empty outline gives GEO_NONE instead.
  if (pnt_in_poly(x, y, poly)) return 0;
  const PntNode* first = poly->pts;
  if (!first) return GEO_NONE;
  if (!first->next) return geo_dist2(x, y, first->x, first->y);
  int64_t best = GEO_NONE;
  GeoSeg edge;
  for (const PntNode* p = first; p; p = p->next) {
    const PntNode* q = p->next ? p->next : first;
    // The nearest point lies in the edge's extent, so an edge whose extent
    // is no nearer than the best so far cannot win.
    if (extent_gap2(x, y, x, y, p, q) >= best) continue;
    seg_set(&edge, p->x, p->y, q->x, q->y);
    int64_t d = seg_pnt_dist2(x, y, &edge);
    // The rounded nearest point can coincide with a point that tested as outside; no later edge
    // can beat 0.
    if (d == 0) return 0;
    if (d < best) best = d;
  }
  return best;
}

// ---- point in polygon ----

int pnt_in_poly_test(int32_t x, int32_t y, const GeoPoly* poly, bool border_inside) {
  int r = pip_poly(x, y, poly);
  // The excluded border gives -1, which is nonzero, so a caller must compare with 1 rather than
  // test for truth.
  if (r == 2) return border_inside ? 1 : -1;
  return r;
}

bool pnt_in_poly(int32_t x, int32_t y, const GeoPoly* poly) { return pip_poly(x, y, poly) != 0; }

// Border points give 1, and the strict 0 or 1 is what the parity in pnt_in_poly_list needs.
int pnt_in_pnt_list(int32_t x, int32_t y, const PntNode* first) { return pip_list(x, y, first) != 0 ? 1 : 0; }

int pnt_in_poly_list(int32_t x, int32_t y, const GeoPoly* outline, const PolyListNode* list) {
  int32_t xmin, ymin, xmax, ymax;
  // The outline only supplies the extent for a quick rejection. Its own area counts only if it is
  // also in the list.
  if (outline->box) {
    xmin = outline->box->x1;
    ymin = outline->box->y1;
    xmax = outline->box->x2;
    ymax = outline->box->y2;
  } else {
    pnt_list_box(outline->pts, &xmin, &ymin, &xmax, &ymax);
  }
  if (x < xmin || x > xmax || y < ymin || y > ymax) return 0;
  int inside = 0;
  // A point in the outer polygon and in one hole gives 1 ^ 1 = 0. A hole's border counts as in the
  // hole, so a point there is outside the area.
  for (const PolyListNode* n = list; n; n = n->next)
    if (n->poly) inside ^= pnt_in_pnt_list(x, y, n->poly->pts);
  return inside;
}

// ---- circles ----

int circle_circle_intersect(const GeoCircle* c1, const GeoCircle* c2, int32_t* x1_out, int32_t* y1_out,
                            int32_t* x2_out, int32_t* y2_out) {
  const GeoBox* b1 = c1->box;
  const GeoBox* b2 = c2->box;
  if (b1 && b2 && (b2->x2 < b1->x1 || b1->x2 < b2->x1 || b2->y2 < b1->y1 || b1->y2 < b2->y1)) return 0;
  // Circles with a common centre report nothing, even when identical, and the divisions by d below
  // need distinct centres.
  if (c1->cx == c2->cx && c1->cy == c2->cy) return 0;
  int64_t d = geo_dist(c1->cx, c1->cy, c2->cx, c2->cy);
  int64_t d2 = geo_dist2(c1->cx, c1->cy, c2->cx, c2->cy);
  int64_t r1 = c1->r, r2 = c2->r;
  if (r1 + r2 < d || abs64(r1 - r2) > d) return 0;
  // The quotient a is the distance from the first centre, along the line of centres, to the chord.
  // For radii 5 and 5 at distance 6 it is 36 / 12 = 3.
  BigNum num = big_add(big_sub(big_mul(r1, r1), big_mul(r2, r2)), big_from_int(d2));
  int64_t a = 0;
  big_to_int64(big_div(num, 2 * d), &a);
  // The root comes scaled by 100, so adding 50 rounds it to a whole unit. In the same example 400
  // becomes h = 4, half the chord.
  int64_t h = (geo_sqrt100(r1 * r1 - a * a) + 50) / 100;
  int64_t dx = static_cast<int64_t>(c2->cx) - c1->cx, dy = static_cast<int64_t>(c2->cy) - c1->cy;
  int64_t cx = geo_mul_div(dx, a, d), cy = geo_mul_div(dy, a, d);
  // This is h along the line of centres; the outputs turn it by a quarter turn. With centres (0,
  // 0) and (6, 0) they are (3, 4) and (3, -4), the first on the left seen from c1 to c2.
  int64_t ox = geo_mul_div(h, dx, d), oy = geo_mul_div(h, dy, d);
  *x1_out = static_cast<int32_t>(c1->cx + cx - oy);
  *y1_out = static_cast<int32_t>(c1->cy + cy + ox);
  *x2_out = static_cast<int32_t>(c1->cx + cx + oy);
  *y2_out = static_cast<int32_t>(c1->cy + cy - ox);
  // Touching circles have h = 0; both outputs are then written with the same point and the count
  // is 1.
  return (*x1_out == *x2_out && *y1_out == *y2_out) ? 1 : 2;
}
