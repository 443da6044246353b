// Trace expansion (module Zavivu8 of the router's helpers).
#include "core/copper/trace_expand.h"

#include <cmath>
#include <cstdio>

#include "core/board/board_texts.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/area_search.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/angles.h"
#include "libs/graph/stroke_font.h"

namespace {

using i128 = __int128;
using real = long double;

// What one obstacle did to S: nothing, moved the first end t1, moved the second end t2, or failed
// the call. note() uses the answer to pick which limit records to write.
enum class Answer { kNone, kFirst, kSecond, kFail };

// The state of one call. Once trc_expand has set it up, t1 <= tp <= t2 holds to the end: t1 only
// moves up, to at most tp, and t2 only moves down, to at least tp. limit[] points into pad[] and
// trc[] of the same object, so a copied struct would still point at its source.
struct ExpandState {
  uint8_t kind;          // S's kind
  // The constant that fixes S's line: y for horizontal, x for vertical, x - y for a rising
  // diagonal and x + y for a falling one.
  int64_t key;           // S's key
  int64_t t1, t2;        // S's ends along t (x; y for vertical S)
  int64_t tp;            // P along t
  int32_t px, py;        // P
  int32_t layer;         // S's layer
  uint32_t net;          // S's net
  int32_t w, k;          // width and clearance of S's trace code
  int32_t strict;        // any obstacle near S fails
  bool failed;           // the call failed
  void* limit[2];        // limit records: the copies below, or null
  int32_t limit_kind[2]; // EXPAND_LIMIT_*
  PadHandle pad[2];      // copy of a limiting pin or via
  TrcHandle trc[2];      // copy of a limiting trace element
};
// Visitors are handed just the object that was found, so everything else they need travels here.
// Only one call can be under way at a time.
ExpandState g_exp;

int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }

// ---- S's line: p(t) = A + t D ----

void line_of(int64_t* ax, int64_t* ay, int64_t* dx, int64_t* dy) {
  // D has a component of 1 along t for each kind, so t is a board coordinate and needs no scaling.
  // A rising diagonal with key 30 has A = (0, -30); t = 100 gives (100, 70), and 100 - 70 is the
  // key again.
  switch (g_exp.kind) {
    case TRC_HORZ: *ax = 0, *ay = g_exp.key, *dx = 1, *dy = 0; break;
    case TRC_VERT: *ax = g_exp.key, *ay = 0, *dx = 0, *dy = 1; break;
    case TRC_DIAG_UP: *ax = 0, *ay = -g_exp.key, *dx = 1, *dy = 1; break;
    default: *ax = 0, *ay = g_exp.key, *dx = 1, *dy = -1; break;
  }
}

void point_at(int64_t t, int64_t* x, int64_t* y) {
  int64_t ax, ay, dx, dy;
  line_of(&ax, &ay, &dx, &dy);
  *x = ax + t * dx, *y = ay + t * dy;
}

// Inverse of point_at for points on S's line. For a point off the line it returns the coordinate
// without complaint, which is why p_on_s compares the key as well.
int64_t t_of(int64_t x, int64_t y) { return g_exp.kind == TRC_VERT ? y : x; }

// ---- keep-out regions: points closer than c to a segment or a box ----

struct Region {
  // A capsule is a segment with round ends, a round box has its corners rounded by c, and a box is
  // widened by c with square corners.
  enum Shape { kCapsule, kRoundBox, kBox } shape;
  int64_t x1, y1, x2, y2;  // segment ends, or box corners (x1 <= x2, y1 <= y2)
  int64_t c;               // distance
};

i128 sq(i128 v) { return v * v; }

// Strictly inside: a point at exactly distance c is free. region_span uses the same open bounds,
// so an end may come to rest exactly on the boundary.
bool inside(const Region& r, int64_t x, int64_t y) {
  const i128 c2 = sq(r.c);
  if (r.shape == Region::kBox) return x > r.x1 - r.c && x < r.x2 + r.c && y > r.y1 - r.c && y < r.y2 + r.c;
  if (r.shape == Region::kRoundBox) {
    // Distance past the box on each axis, 0 while level with it. Only a point past a corner has
    // both parts non-zero, which is what rounds the corners.
    const i128 dx = x < r.x1 ? r.x1 - x : (x > r.x2 ? x - r.x2 : 0);
    const i128 dy = y < r.y1 ? r.y1 - y : (y > r.y2 ? y - r.y2 : 0);
    return sq(dx) + sq(dy) < c2;
  }
  // dot / len2 is the position of the point's foot along the segment: at or before 0 the first end
  // is nearest, at or after 1 the second. A segment of zero length has dot = 0 and ends at the
  // first test, so it acts as a disc and the division below is not reached.
  const i128 vx = r.x2 - r.x1, vy = r.y2 - r.y1, wx = x - r.x1, wy = y - r.y1;
  const i128 dot = wx * vx + wy * vy, len2 = vx * vx + vy * vy;
  if (dot <= 0) return sq(wx) + sq(wy) < c2;
  if (dot >= len2) return sq(x - r.x2) + sq(y - r.y2) < c2;
  const i128 cross = wx * vy - wy * vx;
  // cross^2 < c^2 len2, compared without overflow through the quotient
  const i128 lhs = cross < 0 ? -cross : cross;
  // The rounded quotient only decides points more than one unit from the boundary; the rest fall
  // through to the integer comparison.
  const real d = static_cast<real>(lhs) / std::sqrt(static_cast<real>(len2));
  if (d + 1 < static_cast<real>(r.c)) return true;
  if (d - 1 > static_cast<real>(r.c)) return false;
  // near the boundary: exact in 128 bits (both sides stay below 2^126 here)
  return sq(lhs) < c2 * len2;
}

struct Span {
  real lo, hi;  // open interval along t; empty when lo >= hi
};

// Widens s to span both pieces, also across a gap. That gives the true union here because the
// pieces belong to one convex region, which a line crosses in a single interval.
void take(Span* s, Span piece) {
  if (piece.lo >= piece.hi) return;
  if (s->lo >= s->hi) {
    *s = piece;
    return;
  }
  if (piece.lo < s->lo) s->lo = piece.lo;
  if (piece.hi > s->hi) s->hi = piece.hi;
}

// t where a < A + t D < b along one axis.
Span axis_span(real a0, real d, real lo, real hi) {
  // Stands for unbounded. It does not reach the rounding in blocked(): D is never zero, so when
  // one axis of a meet() is unbounded the other is finite.
  constexpr real kInf = 1e30L;
  // The line runs parallel to these bounds, so either all of it lies between them or none does.
  if (d == 0) return (a0 > lo && a0 < hi) ? Span{-kInf, kInf} : Span{0, 0};
  real t1 = (lo - a0) / d, t2 = (hi - a0) / d;
  if (t1 > t2) std::swap(t1, t2);
  return {t1, t2};
}

// The result has lo >= hi when the two do not overlap; take() drops such a piece.
Span meet(Span a, Span b) { return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi}; }

Span rect_span(real x1, real y1, real x2, real y2) {
  int64_t ax, ay, dx, dy;
  line_of(&ax, &ay, &dx, &dy);
  return meet(axis_span(ax, dx, x1, x2), axis_span(ay, dy, y1, y2));
}

// Solves |A + tD - centre| = c for t. With S on y = 0, the centre at (100, 30) and c = 50, b is
// -200, cc is 8400 and the root is 80, giving 60 to 140. A line that just touches the circle gives
// an empty span, as the distance c itself is free.
Span disc_span(real cx, real cy, real c) {
  int64_t ax, ay, dx, dy;
  line_of(&ax, &ay, &dx, &dy);
  const real a = dx * dx + dy * dy, ex = ax - cx, ey = ay - cy;
  const real b = 2 * (dx * ex + dy * ey), cc = ex * ex + ey * ey - c * c;
  const real disc = b * b - 4 * a * cc;
  if (disc <= 0) return {0, 0};
  const real root = std::sqrt(disc);
  return {(-b - root) / (2 * a), (-b + root) / (2 * a)};
}

// The band along the segment (ends excluded), within c of its line.
Span slab_span(const Region& r) {
  int64_t ax, ay, dx, dy;
  line_of(&ax, &ay, &dx, &dy);
  const real vx = r.x2 - r.x1, vy = r.y2 - r.y1, len2 = vx * vx + vy * vy;
  // Without a direction there is no band; the end discs in region_span cover this case alone.
  if (len2 == 0) return {0, 0};
  // along: 0 < (p - e1).v < len2; across: |(p - e1) x v| < c |v|
  const real along0 = (ax - r.x1) * vx + (ay - r.y1) * vy, along_d = dx * vx + dy * vy;
  const real across0 = (ax - r.x1) * vy - (ay - r.y1) * vx, across_d = dx * vy - dy * vx;
  const real lim = r.c * std::sqrt(len2);
  return meet(axis_span(along0, along_d, 0, len2), axis_span(across0, across_d, -lim, lim));
}

// Builds the region from simple pieces: two end discs and the band for a capsule, two boxes each
// widened on one axis plus four corner discs for a round box.
Span region_span(const Region& r) {
  Span s{0, 0};
  const real c = static_cast<real>(r.c);
  switch (r.shape) {
    case Region::kCapsule:
      take(&s, disc_span(r.x1, r.y1, c));
      take(&s, disc_span(r.x2, r.y2, c));
      take(&s, slab_span(r));
      break;
    case Region::kRoundBox:
      take(&s, rect_span(r.x1 - c, r.y1, r.x2 + c, r.y2));
      take(&s, rect_span(r.x1, r.y1 - c, r.x2, r.y2 + c));
      take(&s, disc_span(r.x1, r.y1, c));
      take(&s, disc_span(r.x1, r.y2, c));
      take(&s, disc_span(r.x2, r.y1, c));
      take(&s, disc_span(r.x2, r.y2, c));
      break;
    case Region::kBox: take(&s, rect_span(r.x1 - c, r.y1 - c, r.x2 + c, r.y2 + c)); break;
  }
  return s;
}

bool blocks_at(const Region& r, int64_t t) {
  int64_t x, y;
  point_at(t, &x, &y);
  return inside(r, x, y);
}

// ---- applying an interval ----

// Copies by value, so that no pool holds them and nothing needs freeing.
void record(int end, void* object, int32_t kind) {
  // Cleared first, so an obstacle without an object wipes what an earlier one left at this end. A
  // record therefore does not name an obstacle that a later one has overtaken.
  g_exp.limit[end] = nullptr;
  g_exp.limit_kind[end] = EXPAND_LIMIT_NONE;
  if (!object) return;
  if (kind == EXPAND_LIMIT_PAD) {
    g_exp.pad[end] = *static_cast<const PadHandle*>(object);
    g_exp.limit[end] = &g_exp.pad[end];
  } else {
    g_exp.trc[end] = *static_cast<const TrcHandle*>(object);
    g_exp.limit[end] = &g_exp.trc[end];
  }
  g_exp.limit_kind[end] = kind;
}

// The obstacle the records name: a pad, a straight trace, or nothing.
struct Obstacle {
  const void* object;  // PadHandle or TrcHandle, null for the others
  int32_t kind;        // EXPAND_LIMIT_*
};

// kNone leaves both records as they are; kFail writes the same obstacle to both ends.
void note(Answer a, const Obstacle& o) {
  void* obj = const_cast<void*>(o.object);
  if (a == Answer::kFirst || a == Answer::kFail) record(0, obj, o.kind);
  if (a == Answer::kSecond || a == Answer::kFail) record(1, obj, o.kind);
}

// The blocked interval [b1, b2] of the region along S's line, its bounds
// the nearest points outside; false when the region misses S.
bool blocked(const Region& r, int64_t* b1, int64_t* b2) {
  const Span s = region_span(r);
  if (s.lo >= s.hi) return false;
  *b1 = std::llround(s.lo), *b2 = std::llround(s.hi);
  // Rounding can put a bound back inside the region by a fraction of a unit. Stepping outwards
  // tests the integer point itself with inside(), so the bound that becomes an end of S is a point
  // that passed the exact test.
  for (int i = 0; i < 2 && blocks_at(r, *b1); ++i) --*b1;
  for (int i = 0; i < 2 && blocks_at(r, *b2); ++i) ++*b2;
  // Strict on both sides: a region whose nearest free point is already an end of S takes nothing
  // from it.
  return *b2 > g_exp.t1 && *b1 < g_exp.t2;
}

bool meets_s(const Region& r) {
  int64_t b1, b2;
  return blocked(r, &b1, &b2);
}

// Cuts S back to the side of the interval that holds P. With S from 0 to 200 and 60 to 140
// blocked, P at 20 moves t2 to 60, P at 150 moves t1 to 140, and P at 100 fails. P exactly on a
// bound is still free.
Answer expand_apply(const Region& r) {
  int64_t b1, b2;
  if (!blocked(r, &b1, &b2)) return Answer::kNone;  // S keeps its distance
  if (g_exp.strict) return Answer::kFail;
  const bool open1 = b1 < g_exp.t1, open2 = b2 > g_exp.t2;
  // An interval that runs past an end of S counts as reaching P from that side without looking at
  // its bound there.
  if ((open1 || b1 < g_exp.tp) && (open2 || b2 > g_exp.tp)) return Answer::kFail;
  if (!open1 && b1 >= g_exp.tp) {
    if (b1 < g_exp.t2) {
      g_exp.t2 = b1;
      return Answer::kSecond;
    }
    return Answer::kNone;
  }
  if (!open2 && b2 > g_exp.t1 && b2 <= g_exp.tp) {
    g_exp.t1 = b2;
    return Answer::kFirst;
  }
  return Answer::kNone;
}

// One obstacle: fails the call when P lies in its keep-out, else applies
// its interval. close_records: what a P inside does to the records.
enum class OnClose { kKeep, kBoth, kClear };

void obstacle(const Region& r, const Obstacle& o, OnClose on_close) {
  if (g_exp.failed) return;
  // Tested before the interval so that on_close can decide about the records. A failure found by
  // expand_apply instead, through strict or an interval around P, writes both records whatever
  // on_close says.
  if (inside(r, g_exp.px, g_exp.py)) {
    g_exp.failed = true;
    if (on_close == OnClose::kBoth) note(Answer::kFail, o);
    if (on_close == OnClose::kClear) note(Answer::kFail, Obstacle{nullptr, EXPAND_LIMIT_NONE});
    return;
  }
  const Answer a = expand_apply(r);
  if (a == Answer::kFail) g_exp.failed = true;
  note(a, o);
}

// ---- distances ----

int32_t straight_c(const TrcHandle* h) {
  // Centre line to centre line: the larger clearance plus half of both widths, rounded up.
  // Clearances 8 and 6 with widths 10 and 5 give 8 + 8 = 16; curve_c rounds down and gives 15.
  return max32(trc_elem_clearance(h), g_exp.k) + (g_exp.w + trc_elem_width(h) + 1) / 2;
}
int32_t curve_c(const TrcHandle* h) {
  return max32(trc_elem_clearance(h), g_exp.k) + (g_exp.w + trc_elem_width(h)) / 2;
}
int32_t outline_c() {
  // The outline layer's number doubles as the trace code whose width and clearance apply to the
  // outline.
  return max32(trc_code_clearance(TRC_LAYER_OUTLINE), g_exp.k) + (trc_code_width(TRC_LAYER_OUTLINE) + g_exp.w + 1) / 2;
}

// How far from S the pad scans look. It has to reach at least as far as the largest distance
// pad_visit can ask for, or a pad would go unseen.
int32_t pad_search_distance() {
  const int r = pad_row_of_layer(g_exp.layer);
  const PadStackEntry* row = tec_pad_row(r);
  if (!row) return 0;
  const PadStackEntry& m = row[TEC_MAX_ENTRY];
  // The row's reach: its widest, its tallest half and its drills, so that a
  // pad taller than wide is found beside the segment too.
  return max32(m.clearance, g_exp.k) + (g_exp.w + 1) / 2 + max32(max32(m.x1, m.x2), pad_row_reach(r));
}

// Built from the largest clearance and width in the trace table, so one distance serves every
// trace code.
int32_t trace_search_distance() {
  const TraceSizeTable* t = tec_trace_table();
  return (t ? t->max_clearance : 0) + ((t ? t->max_width : 0) + g_exp.w + 1) / 2;
}

// ---- visitors ----

Region capsule_of(const TrcHandle* h, int32_t c) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  return {Region::kCapsule, x1, y1, x2, y2, c};
}

int pad_visit(PadHandle* p) {
  if (g_exp.failed) return 1;
  // A pad of S's own net is passed over only when pad_on_layer accepts it on S's layer; otherwise
  // it keeps its distance like a foreign one.
  if (p->rec->net == g_exp.net && pad_on_layer(p, g_exp.layer, 1)) return 0;
  int32_t x1, y1, x2, y2, radius, clearance;
  pad_box(p, g_exp.layer, &x1, &y1, &x2, &y2, &radius, &clearance);
  // The corner radius goes into the distance, so the box handed on is the pad's core without it.
  // Clearances 8 and 6, a trace width of 10 and a radius of 20 give 8 + 5 + 20 = 33.
  const int32_t c = max32(clearance, g_exp.k) + (g_exp.w + 1) / 2 + radius;
  // A core shrunk to a point is a round pad, handled as a capsule of zero length. Its rotation
  // does not matter, so the test below leaves it out.
  const bool round = x1 == x2 && y1 == y2;
  const Region r = round ? Region{Region::kCapsule, x1, y1, x1, y1, c} : Region{Region::kRoundBox, x1, y1, x2, y2, c};
  const Obstacle o{p, EXPAND_LIMIT_PAD};
  if (!round && p->rec->rotation % 2880 != 0) {
    // a pad turned off the 45-degree steps near S has no keep-out rule
    if (inside(r, g_exp.px, g_exp.py) || meets_s(r)) g_exp.failed = true;
    return g_exp.failed ? 1 : 0;
  }
  obstacle(r, o, OnClose::kKeep);
  return g_exp.failed ? 1 : 0;
}

int straight_visit(TrcHandle* h) {
  if (g_exp.failed) return 1;
  // Copper of the same net may touch S.
  if (h->rec->net == g_exp.net) return 0;
  obstacle(capsule_of(h, straight_c(h)), Obstacle{h, EXPAND_LIMIT_TRACE}, OnClose::kBoth);
  return g_exp.failed ? 1 : 0;
}

// Keep-out of an arc: its chords, each widened by the chord's sagitta so
// that the keep-out of the true arc lies inside theirs.
void arc_obstacle(const GeoArc* a, int32_t c) {
  // Angles run 11520 to half a turn, and half is half of one chord's angle in radians. For a full
  // circle that is 2.81 degrees; with a radius of 10000 the sagitta is 12.05, so grow becomes 13 +
  // 2 = 15.
  constexpr int kSteps = 64;
  const int32_t sweep = a->end - a->start;
  const real half = static_cast<real>(sweep) / kSteps / 2 * (3.14159265358979323846L / 11520);
  const int32_t grow = static_cast<int32_t>(std::ceil(a->r * (1 - std::cos(half)))) + 2;
  int32_t px = 0, py = 0;
  geo_polar_pnt(a->cx, a->cy, a->r, a->start, &px, &py);
  for (int i = 1; i <= kSteps && !g_exp.failed; ++i) {
    int32_t qx, qy;
    // Each angle is worked out from the start and not from the previous one, so rounding does not
    // add up and the last chord ends exactly at a->end. The product is taken in 64 bits because
    // sweep * 64 could overflow 32.
    geo_polar_pnt(a->cx, a->cy, a->r, a->start + static_cast<int32_t>(int64_t{sweep} * i / kSteps), &qx, &qy);
    obstacle(Region{Region::kCapsule, px, py, qx, qy, c + grow}, Obstacle{nullptr, EXPAND_LIMIT_NONE},
             OnClose::kClear);
    px = qx, py = qy;
  }
}

int curve_visit(TrcHandle* h) {
  if (g_exp.failed) return 1;
  const uint8_t k = h->kind & 0x7F;
  if (k == TRC_VECTOR) {
    obstacle(capsule_of(h, curve_c(h)), Obstacle{nullptr, EXPAND_LIMIT_NONE}, OnClose::kClear);
  } else if (k == TRC_ARC && h->rec->net != g_exp.net) {
    arc_obstacle(static_cast<const TrcArcRec*>(h->rec)->arc, curve_c(h));
  }
  return g_exp.failed ? 1 : 0;
}

int outline_visit(TrcHandle* h) {
  // The net is not looked at: the outline keeps S away whatever net it carries.
  if (g_exp.failed) return 1;
  const uint8_t k = h->kind & 0x7F;
  if (k == TRC_ARC)
    arc_obstacle(static_cast<const TrcArcRec*>(h->rec)->arc, outline_c());
  else if (k & (TRC_STRAIGHT | TRC_VECTOR))
    obstacle(capsule_of(h, outline_c()), Obstacle{nullptr, EXPAND_LIMIT_NONE}, OnClose::kClear);
  return g_exp.failed ? 1 : 0;
}

void text_visit(TextRec* t) {
  if (g_exp.failed || txt_layer(t) != g_exp.layer) return;
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), txt_draw_angle(t), 0, &x1, &y1, &x2,
                     &y2);
  // Only S's own clearance and half its width count, since a text brings no clearance. The pen
  // width is already passed to the box calculation.
  const int32_t c = g_exp.k + (g_exp.w + 1) / 2;
  obstacle(Region{Region::kBox, x1, y1, x2, y2, c}, Obstacle{nullptr, EXPAND_LIMIT_NONE}, OnClose::kClear);
}

// ---- the visiting order ----

void s_ends(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // Reads the current t1 and t2. Visitors shorten S during a scan, so callers fetch the ends again
  // before the next one instead of keeping old values.
  int64_t ax, ay, bx, by;
  point_at(g_exp.t1, &ax, &ay);
  point_at(g_exp.t2, &bx, &by);
  *x1 = static_cast<int32_t>(ax), *y1 = static_cast<int32_t>(ay);
  *x2 = static_cast<int32_t>(bx), *y2 = static_cast<int32_t>(by);
}

// P moved one unit back along S.
void p_back(int32_t* x, int32_t* y) {
  int64_t bx, by;
  point_at(g_exp.tp - 1, &bx, &by);
  *x = static_cast<int32_t>(bx), *y = static_cast<int32_t>(by);
}

void visit_pads() {
  const int32_t d = pad_search_distance();
  // Bit 0 stands for layer 1; the range check in trc_expand keeps the shift within 0 to 31.
  const uint32_t mask = 1u << (g_exp.layer - 1);
  int32_t x1, y1, x2, y2, bx, by;
  s_ends(&x1, &y1, &x2, &y2);
  // Both scans work outwards from P, so near pads shorten S before far ones are met.
  pad_scan_plus(g_exp.px, g_exp.py, x2, y2, d, g_exp.kind, mask, pad_visit);
  if (g_exp.failed) return;
  s_ends(&x1, &y1, &x2, &y2);
  p_back(&bx, &by);
  pad_scan_minus(bx, by, x1, y1, d, g_exp.kind, mask, pad_visit);
}

uint8_t perpendicular_kind() {
  switch (g_exp.kind) {
    case TRC_HORZ: return TRC_VERT;
    case TRC_VERT: return TRC_HORZ;
    case TRC_DIAG_UP: return TRC_DIAG_DOWN;
    default: return TRC_DIAG_UP;
  }
}

// Scans from P towards each end in turn. back_one starts the second scan one unit behind P, so
// that the two do not both start at P.
void scan_both(uint8_t kind, bool back_one) {
  if (g_exp.failed) return;
  const int32_t d = trace_search_distance();
  int32_t x1, y1, x2, y2, bx = g_exp.px, by = g_exp.py;
  s_ends(&x1, &y1, &x2, &y2);
  trc_scan_plus(g_exp.px, g_exp.py, x2, y2, d, d, g_exp.layer, kind, straight_visit);
  if (g_exp.failed) return;
  s_ends(&x1, &y1, &x2, &y2);
  if (back_one) p_back(&bx, &by);
  trc_scan_minus(bx, by, x1, y1, d, d, g_exp.layer, kind, straight_visit);
}

void scan_own_kind() {
  if (g_exp.failed) return;
  const int32_t d = trace_search_distance();
  int32_t x1, y1, x2, y2;
  s_ends(&x1, &y1, &x2, &y2);
  trc_scan_plus(x1, y1, x2, y2, d, d, g_exp.layer, g_exp.kind, straight_visit);
  if (g_exp.failed) return;
  s_ends(&x1, &y1, &x2, &y2);
  // S moved one unit to its other side
  const int32_t ox = g_exp.kind == TRC_HORZ ? 0 : -1;
  // The shift must leave S's line: y for a horizontal S, x for the other three kinds, where a step
  // in x alone changes the key.
  const int32_t oy = g_exp.kind == TRC_HORZ ? -1 : 0;
  trc_scan_minus(x1 + ox, y1 + oy, x2 + ox, y2 + oy, d, d, g_exp.layer, g_exp.kind, straight_visit);
}

// On success the ends are the nearest bounds on either side of P, in whatever order the obstacles
// came. The order does settle the records: of two obstacles with the same bound the first is
// named, because the second no longer meets the shortened S.
void visit_all() {
  visit_pads();
  scan_both(perpendicular_kind(), true);
  const bool orthogonal = g_exp.kind == TRC_HORZ || g_exp.kind == TRC_VERT;
  scan_both(orthogonal ? TRC_DIAG_UP : TRC_HORZ, false);
  scan_both(orthogonal ? TRC_DIAG_DOWN : TRC_VERT, false);
  scan_own_kind();
  int32_t x1, y1, x2, y2;
  if (!g_exp.failed) {
    s_ends(&x1, &y1, &x2, &y2);
    trc_sweep(x1, y1, x2, y2, SWEEP_SEGMENT, trace_search_distance(), g_exp.layer, TRC_VECTOR | TRC_ARC,
              curve_visit);
  }
  if (!g_exp.failed) {
    s_ends(&x1, &y1, &x2, &y2);
    // The outline lies on a layer of its own, so it needs a separate sweep with its own distance.
    trc_sweep(x1, y1, x2, y2, SWEEP_SEGMENT, outline_c(), TRC_LAYER_OUTLINE, TRC_TRACES, outline_visit);
  }
  if (!g_exp.failed) txt_walk(text_visit);
}

// Needs g_exp.kind and g_exp.key set beforehand. The ends of S count as on it.
bool p_on_s(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t lo = g_exp.kind == TRC_VERT ? (y1 < y2 ? y1 : y2) : (x1 < x2 ? x1 : x2);
  const int64_t hi = g_exp.kind == TRC_VERT ? (y1 < y2 ? y2 : y1) : (x1 < x2 ? x2 : x1);
  int64_t key;
  switch (g_exp.kind) {
    case TRC_HORZ: key = py; break;
    case TRC_VERT: key = px; break;
    case TRC_DIAG_UP: key = int64_t{px} - py; break;
    default: key = int64_t{px} + py; break;
  }
  const int64_t t = t_of(px, py);
  return key == g_exp.key && t >= lo && t <= hi;
}

// Integer division truncates towards zero, which would round negative coordinates the wrong way:
// -60 / 25 is -2, the floor is -3.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The next multiple of grid above (up) or below v.
int32_t snap_inwards(int32_t v, int32_t other, int32_t grid) {
  // Moves v towards other, so a snapped end gives up length and does not grow back into a
  // keep-out. On a grid of 25, 60 becomes 75 when other is 200 and 50 when it is 0; -60 towards
  // 200 becomes -50.
  if (v % grid == 0) return v;
  const int64_t f = floor_div(v, grid) * grid;
  return static_cast<int32_t>(v < other ? f + grid : f);
}

}  // namespace

int32_t trc_expand(int32_t px, int32_t py, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t layer,
                   uint32_t net, uint8_t code, int32_t strict) {
  // Drops the records of the previous call at once, so a call that returns early below leaves
  // none.
  g_exp = ExpandState{};
  if (trc_expand_clip(x1, y1, x2, y2)) return 0;
  // Taken after the clip, since the clip gets pointers to the ends and may change them.
  const uint8_t kind = trc_kind_of(*x1, *y1, *x2, *y2);
  if (kind == TRC_VECTOR || kind == TRC_ARC) {
    std::fprintf(stderr, " function %s in file %s at line %d not implemented.\n", "trc_expand", __FILE__, 315);
    return 0;
  }
  if (layer < 1 || layer > 32) return 0;
  g_exp.kind = kind;
  switch (kind) {
    case TRC_HORZ: g_exp.key = *y1; break;
    case TRC_VERT: g_exp.key = *x1; break;
    case TRC_DIAG_UP: g_exp.key = int64_t{*x1} - *y1; break;
    default: g_exp.key = int64_t{*x1} + *y1; break;
  }
  // Relies on kind and key set just above; the rest of the state is filled in only once P is known
  // to lie on S.
  if (!p_on_s(px, py, *x1, *y1, *x2, *y2)) return 0;
  const int64_t ta = t_of(*x1, *y1), tb = t_of(*x2, *y2);
  g_exp.t1 = ta < tb ? ta : tb;
  g_exp.t2 = ta < tb ? tb : ta;
  g_exp.tp = t_of(px, py);
  g_exp.px = px, g_exp.py = py;
  g_exp.layer = layer;
  g_exp.net = net;
  g_exp.w = trc_code_width(code);
  g_exp.k = trc_code_clearance(code);
  g_exp.strict = strict;
  visit_all();
  // Written back on failure too, so a caller that needs its original segment after a 0 must keep a
  // copy.
  s_ends(x1, y1, x2, y2);
  return g_exp.failed ? 0 : 1;
}

// Hands out pointers into the module state. The next trc_expand or trc_expand_reset clears what
// they point at.
void trc_expand_state_get(void** first, int32_t* first_kind, void** second, int32_t* second_kind) {
  *first = g_exp.limit[0];
  *first_kind = g_exp.limit_kind[0];
  *second = g_exp.limit[1];
  *second_kind = g_exp.limit_kind[1];
}

void trc_expand_reset() { g_exp = ExpandState{}; }

void trc_snap_ends(int32_t fx1, int32_t fy1, int32_t fx2, int32_t fy2, int32_t* x1, int32_t* y1, int32_t* x2,
                   int32_t* y2, int32_t grid) {
  if (grid <= 0) return;
  if (fx1 == fx2) {
    // An end that still has its former value stays put even when it is off the grid; only ends the
    // expansion moved are snapped.
    if (*y1 != fy1) *y1 = snap_inwards(*y1, *y2, grid);
    if (*y2 != fy2) *y2 = snap_inwards(*y2, *y1, grid);
    return;
  }
  if (fy1 == fy2) {
    if (*x1 != fx1) *x1 = snap_inwards(*x1, *x2, grid);
    if (*x2 != fx2) *x2 = snap_inwards(*x2, *x1, grid);
    return;
  }
  const int64_t dx = int64_t{fx2} - fx1, dy = int64_t{fy2} - fy1;
  // Any other slope has no simple grid step along its line, so the ends are left as they are.
  if (dx != dy && dx != -dy) return;
  const bool rising = dx == dy;
  const int64_t key = rising ? int64_t{fx1} - fy1 : int64_t{fx1} + fy1;
  auto snap_end = [&](int32_t* x, int32_t* y, int32_t fx, int32_t fy, int32_t ox, int32_t oy) {
    // One coordinate goes onto the grid and the other follows from the key, which keeps the end on
    // the former line. For (0, 0) to (200, 200) on a grid of 25, a first end moved to (60, 60)
    // becomes (75, 75).
    if (*x != fx && *x % grid != 0) {
      *x = snap_inwards(*x, ox, grid);
      *y = static_cast<int32_t>(rising ? *x - key : key - *x);
    } else if (*y != fy && *y % grid != 0) {
      *y = snap_inwards(*y, oy, grid);
      *x = static_cast<int32_t>(rising ? *y + key : key - *y);
    }
  };
  snap_end(x1, y1, fx1, fy1, *x2, *y2);
  snap_end(x2, y2, fx2, fy2, *x1, *y1);
}
