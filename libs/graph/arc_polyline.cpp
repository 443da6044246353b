#include "libs/graph/arc_polyline.h"

#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"
#include "libs/records/memory.h"

namespace {

// The automatic step: about sqrt(72,000 / r) degrees, 12 to 90 degrees.
int32_t auto_step(int32_t r) {
  if (r == 0) return ANGLE_90;
  int64_t k = (geo_sqrt100(72000 / r) + 50) / 100;
  int64_t q = 64 * k;
  if (q > ANGLE_90) q = ANGLE_90;
  if (q <= 768) q = 768;
  return (int32_t)q;
}

// A coordinate offset v (scaled by 10,000) in whole units, rounded to the
// nearest unit when the fraction is at least a half, else one unit away from
// the centre (outward) or towards it: the polyline never crosses the circle.
int32_t round_offset(int64_t v, bool outward) {
  int64_t m = v % 10000;
  int64_t q = v >= 0 ? (v + 5000) / 10000 : (v - 4999) / 10000;
  if (m >= 5000 || m <= -5000) return (int32_t)q;
  if (outward) return (int32_t)(v >= 0 ? q + 1 : q - 1);
  return (int32_t)(v >= 0 ? q - 1 : q + 1);
}

void polar(const GeoArc* arc, int64_t radius, int32_t angle, bool outward, int32_t* xy) {
  xy[0] = arc->cx + round_offset(radius * geo_cos(angle), outward);
  xy[1] = arc->cy + round_offset(radius * geo_sin(angle), outward);
}

int32_t clamp(int32_t v, int64_t lo, int64_t hi) { return (int32_t)(v < lo ? lo : v > hi ? hi : v); }

// The sine table keeps the distance for steps of 22.5, 45 or 90 degrees
// that start at a multiple of the step, as the circles, half circles and
// quarters of the outlines do (their points lie at the odd multiples of
// 11.25, 22.5 or 45 degrees); elsewhere its error (up to 1.3e-4 of the
// radius) passes the margin. Steps over 90 degrees, which no outline uses,
// keep it too.
bool table_holds(int32_t start, int32_t sweep, int32_t q) {
  return ((q == 1440 || q == 2880 || q == ANGLE_90) && start % q == 0 && sweep % q == 0) || q > ANGLE_90;
}

// The largest angle between two neighbouring points: the first step is h,
// the middle ones q, the last what is left of the sweep.
int32_t widest_step(int32_t sweep, int32_t q, int32_t h, int32_t c) {
  if (c == 2) return sweep;
  int32_t last = sweep - h - (c - 3) * q;
  int32_t w = h > last ? h : last;
  return c > 3 && q > w ? q : w;
}

// x 2^30 to whole units, away from the centre or towards it.
int32_t round30(int64_t v, bool outward) {
  const int64_t up = outward ? (int64_t{1} << 30) - 1 : 0;
  return (int32_t)(v >= 0 ? (v + up) >> 30 : -((-v + up) >> 30));
}

void polar30(const GeoArc* arc, int64_t radius, int32_t angle, bool outward, int32_t* xy) {
  xy[0] = arc->cx + round30(radius * geo_cos30(angle), outward);
  xy[1] = arc->cy + round30(radius * geo_sin30(angle), outward);
}

}  // namespace

int arc_to_polyline(const GeoArc* arc, int32_t a, int32_t n, int32_t** outer, int32_t** inner, int32_t* count) {
  int32_t sweep = arc->end - arc->start;
  // An end before the start (a wrapped angle) or beyond a full turn is no
  // arc: its step count would ask for a huge allocation.
  if (sweep <= 0 || sweep > ANGLE_FULL) return 0;
  int32_t q = n != 0 ? sweep / n : auto_step(arc->r);
  if (q == 0) q = sweep;
  int32_t h = (q + 1) >> 1;
  int32_t c = (sweep + (q >> 1)) / q + 2;
  if ((int64_t)(c - 3) * q + (q >> 1) >= sweep) --c;
  const bool table = table_holds(arc->start, sweep, q);
  int64_t r_out, r_in, r_last;
  if (table) {
    int64_t cos_h = geo_cos(h);
    int64_t num = ((int64_t)arc->r + a) * 10000;
    int64_t half = (num >= 0) == (cos_h >= 0) ? cos_h / 2 : -cos_h / 2;
    r_out = (num + half) / cos_h + 4;
    r_in = a + 1 < arc->r ? (int64_t)arc->r - a - 2 : 0;
    r_last = (r_in * cos_h + 5000) / 10000 - 4;
  } else {
    // Exact directions: with m = 4 + (r + a) / 2^28, every outer edge lies
    // between r + a + 2 and r + a + m + 3 from the centre (the widest step
    // sets the radius), and no inner point lies farther than r - a - m + 1.
    int64_t m = 4 + (((int64_t)arc->r + a) >> 28);
    int32_t w = widest_step(sweep, q, h, c);
    int64_t cos_half_w = (int64_t)geo_isqrt((uint64_t)((int64_t{1} << 30) + geo_cos30(w)) << 29);
    r_out = geo_ceil_div((((int64_t)arc->r + a + m) << 30), cos_half_w - 2);
    r_in = (int64_t)arc->r > a + m ? (int64_t)arc->r - a - m : 0;
    r_last = ((r_in * geo_cos30(h)) >> 30) - 4;
  }
  auto place = [&](int64_t radius, int32_t angle, bool outward, int32_t* xy) {
    if (table)
      polar(arc, radius, angle % ANGLE_FULL, outward, xy);
    else
      polar30(arc, radius, angle, outward, xy);
  };
  int32_t* out_p = outer ? static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * 2 * (size_t)c)) : nullptr;
  int32_t* in_p = inner ? static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * 2 * (size_t)c)) : nullptr;
  if ((outer && !out_p) || (inner && !in_p)) {
    if (out_p) mem_free(out_p);
    if (in_p) mem_free(in_p);
    return 0;
  }
  if (outer) {
    int32_t* p = out_p;
    for (int32_t k = 0; k < c; ++k) {
      int32_t angle = k == 0 ? arc->start : k == c - 1 ? arc->start + sweep : arc->start + h + (k - 1) * q;
      place(r_out, angle, true, p + 2 * k);
      p[2 * k] = clamp(p[2 * k], (int64_t)arc->cx - r_out, (int64_t)arc->cx + r_out);
      p[2 * k + 1] = clamp(p[2 * k + 1], (int64_t)arc->cy - r_out, (int64_t)arc->cy + r_out);
    }
    *outer = p;
  }
  if (inner) {
    int32_t* p = in_p;
    for (int32_t k = 0; k < c - 1; ++k) {
      int32_t angle = k == 0 ? arc->start : arc->start + h + (k - 1) * q;
      place(r_in, angle, false, p + 2 * (c - 1 - k));
    }
    place(r_last, arc->end, false, p);
    *inner = p;
  }
  *count = c;
  return 1;
}
