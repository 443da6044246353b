/*
 * Finds places on or near a route line where a via joining two layers can stand, and returns them
 * as a linked list of route points. via_expand starts up to four cursors at the given point and
 * runs them down and up the line; at each stop, probe sends edges out across the line in both
 * directions. search_strip then feeds nearby pads, traces, outline and texts to visitors, which
 * push edges and cursors alike out of the intervals they block. The visitors are plain functions,
 * so the running search reaches them through g_s, g_trace_row and g_box, which must be set before
 * a walk starts.
 */
#include "core/route/via_expand.h"

#include <algorithm>
#include <cstdlib>

#include "core/board/board_texts.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/route_connect.h"
#include "core/route/route_lines.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/stroke_font.h"
#include "libs/graph/wide_math.h"

namespace {
constexpr int32_t kProbe = 2540000;  // how far across the line a via may stand
constexpr int64_t kNone = RT_UNSET;
// A quarter of the int64 range: large enough to act as infinity for distances and bounds, with
// headroom so that adding or subtracting a reach does not overflow.
constexpr int64_t kFar = INT64_MAX / 4;

// Layer 3 gives 0x4. A layer outside 1 to 32 gives 0, so mask tests with it fail and no shift goes
// out of range.
uint32_t layer_bit(int32_t layer) { return layer >= 1 && layer <= 32 ? uint32_t{1} << (layer - 1) : 0; }

// Division truncates towards zero, so a negative value with a remainder needs one more step down:
// -7 on a grid of 5 gives -10, not -5.
int64_t floor_to(int64_t v, int64_t g) {
  int64_t q = v / g;
  if (v % g != 0 && v < 0) --q;
  return q * g;
}
int64_t ceil_to(int64_t v, int64_t g) { return -floor_to(-v, g); }

// The smallest c with c * c >= v.
int64_t ceil_sqrt(int64_t v) {
  if (v <= 0) return 0;
  // The integer root rounds down, so anything but a perfect square goes one up: 9 gives 3, 10
  // gives 4. Rounding up keeps a blocked interval from coming out too short.
  int64_t r = static_cast<int64_t>(geo_isqrt(static_cast<uint64_t>(v)));
  return r * r == v ? r : r + 1;
}

// Squares in 128 bits and caps the sum at kFar, so far apart points still compare as far instead
// of wrapping round.
int64_t sat_sq(int64_t dx, int64_t dy) {
  const __int128 s = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
  return s > kFar ? kFar : static_cast<int64_t>(s);
}

int64_t box_dist2(int64_t x, int64_t y, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = x < x1 ? x1 - x : (x > x2 ? x - x2 : 0);
  const int64_t dy = y < y1 ? y1 - y : (y > y2 ? y - y2 : 0);
  return sat_sq(dx, dy);
}

// A cursor along the route line or an edge along the probe line.
struct Mover {
  int64_t pos;
  // The grid this mover lands on when it is pushed. Movers on different grids run side by side
  // over the same obstacles.
  int64_t grid;
  int dir;  // -1 down, 1 up
  bool on;  // takes part (not stopped, not ignored)
  bool moved;
};

// The open interval (b1, b2) of a line that an obstacle blocks moves the
// movers inside it to the grid position just outside.
void block(Mover& m, int64_t b1, int64_t b2) {
  if (!m.on) return;
  // The bounds are rounded outwards, so the landing place is both on the grid and clear. With grid
  // 100 and the interval (130, 370), a mover at 200 goes to 100 downwards or to 400 upwards. A
  // mover already on either bound stays.
  const int64_t lo = floor_to(b1, m.grid), hi = ceil_to(b2, m.grid);
  if (lo < m.pos && m.pos < hi) {
    m.pos = m.dir < 0 ? lo : hi;
    m.moved = true;
  }
}

// A joinable point of the own net: a mover inside moves onto the point's
// own position when that lies ahead of it, and stays when it is there.
void block_join(Mover& m, int64_t b1, int64_t b2, int64_t own) {
  // Standing on the point's own position is allowed although copper is there, since the via joins
  // it. Without this exit the mover would be pushed off again when a later strip meets the same
  // pad.
  if (!m.on || m.pos == own) return;
  if (b1 < m.pos && m.pos < b2 && (m.dir < 0 ? own < m.pos : own > m.pos)) {
    m.pos = own;
    m.moved = true;
    return;
  }
  block(m, b1, b2);
}

// State of one via_expand call. Route coordinates equal board coordinates for straight kinds; for
// diagonal kinds they are x - y and x + y, which makes a diagonal line one with a constant
// coordinate. The via handle points at rec in the same object, so a copied Search would still
// refer to the old one.
struct Search {
  int32_t kind;
  bool diag, along_x;
  int32_t sdx, sdy;  // via shift in route coordinates
  // G is the via grid and H the routing grid; via_expand makes H a multiple of G before the search
  // begins.
  int64_t G, H;
  uint32_t net, mask;
  PadRec rec;
  PadHandle via;
  // Via reach and clearance by pad row, and its drill reach. Rows 1 and 2 are those layers; row 0
  // stands for layers 3 and up.
  int32_t R[3], C[3], D;
  int row_first;  // 1 on boards of fewer than 3 layers, else 0
  // The constant coordinate of the route line; lo and hi limit the coordinate that runs along it.
  int32_t L;
  int64_t lo, hi;
  // H sits at the even indexes here but at the odd ones in edge, so index tests cannot be carried
  // from one array to the other.
  Mover cur[4];   // down H, down G, up H, up G
  int32_t p;      // walk position of the probe
  Mover edge[4];  // down G, down H, up G, up H

  // Board point of the via centre for route point (a, b).
  void board(int64_t a, int64_t b, int64_t* x, int64_t* y) const {
    // The shift is added before turning back to board coordinates, so positions along a line are
    // those of the route point while distances are measured from the via's real centre. Diagonal
    // example without shift: board (7, 3) is route (4, 10), and back (14 >> 1, 6 >> 1) = (7, 3).
    a += sdx, b += sdy;
    if (diag) {
      *x = (a + b) >> 1;
      *y = (b - a) >> 1;
    } else {
      *x = a, *y = b;
    }
  }
  // Route coordinates of a board point (no shift).
  void route(int64_t x, int64_t y, int64_t* a, int64_t* b) const {
    if (diag) {
      *a = x - y, *b = x + y;
    } else {
      *a = x, *b = y;
    }
  }
  // Via centre at position t of the route line (probe false) or of the
  // probe line (probe true).
  void at(bool probe, int64_t t, int64_t* x, int64_t* y) const {
    // The probe line crosses the route line, so the coordinate that varies on one is the constant
    // one on the other.
    const bool first = along_x != probe;  // t is the first coordinate
    const int64_t c = probe ? p : L;
    board(first ? t : c, first ? c : t, x, y);
  }
  // Along coordinate on the line of a board point, without the via shift.
  int64_t along(bool probe, int64_t x, int64_t y) const {
    int64_t a, b;
    route(x, y, &a, &b);
    return along_x != probe ? a - sdx : b - sdy;
  }
  // The along range on the line of a board box grown by k, with room.
  void range(bool probe, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t k, int64_t* r1, int64_t* r2) const {
    int64_t lo_ = kFar, hi_ = -kFar;
    for (int64_t x : {x1 - k, x2 + k})
      for (int64_t y : {y1 - k, y2 + k}) {
        const int64_t t = along(probe, x, y);
        lo_ = std::min(lo_, t), hi_ = std::max(hi_, t);
      }
    *r1 = lo_ - k - 4, *r2 = hi_ + k + 4;
  }
};
Search* g_s;

// The open interval of t in (r1, r2) where the convex f stays below k2.
template <class F>
bool convex_block(F f, int64_t r1, int64_t r2, int64_t k2, int64_t* b1, int64_t* b2) {
  // The first bisection follows the slope to the lowest point of f. If even that is not below k2,
  // nothing is blocked. Otherwise two more bisections, one to each side, close in on the
  // crossings. The returned ends themselves are clear, which is why the interval is open.
  int64_t a = r1, b = r2;
  while (a < b) {
    const int64_t m = a + (b - a) / 2;
    if (f(m + 1) < f(m))
      a = m + 1;
    else
      b = m;
  }
  const int64_t tm = a;
  if (f(tm) >= k2) return false;
  a = r1, b = tm;  // f(a) >= k2 > f(b)
  while (b - a > 1) {
    const int64_t m = a + (b - a) / 2;
    (f(m) >= k2 ? a : b) = m;
  }
  *b1 = a;
  a = tm, b = r2;  // f(a) < k2 <= f(b)
  while (b - a > 1) {
    const int64_t m = a + (b - a) / 2;
    (f(m) >= k2 ? b : a) = m;
  }
  *b2 = b;
  return true;
}

// Where the via centre on the line comes nearer than k to the board box.
bool box_block(const Search& s, bool probe, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t k, int64_t* b1,
               int64_t* b2) {
  if (!s.diag) {
    // On a straight line the blocked stretch has a closed form: d is the gap between line and box
    // across the line, and Pythagoras gives how far the stretch runs past the box. With k = 500
    // and d = 300 it extends 400 beyond each end. A gap of exactly k does not block.
    const bool first = s.along_x != probe;
    const int64_t c = (probe ? s.p : s.L) + (first ? s.sdy : s.sdx);
    const int64_t c1 = first ? y1 : x1, c2 = first ? y2 : x2;
    const int64_t a1 = (first ? x1 : y1) - (first ? s.sdx : s.sdy), a2 = (first ? x2 : y2) - (first ? s.sdx : s.sdy);
    const int64_t d = c < c1 ? c1 - c : (c > c2 ? c - c2 : 0);
    if (d >= k) return false;
    const int64_t h = ceil_sqrt(k * k - d * d);
    *b1 = a1 - h, *b2 = a2 + h;
    return true;
  }
  int64_t r1, r2;
  s.range(probe, x1, y1, x2, y2, k, &r1, &r2);
  auto f = [&](int64_t t) {
    int64_t x, y;
    s.at(probe, t, &x, &y);
    return box_dist2(x, y, x1, y1, x2, y2);
  };
  return convex_block(f, r1, r2, k * k, b1, b2);
}

// Both lines, every mover of each.
void block_both(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t k, int64_t widen = 0) {
  // The same obstacle is tested against both lines: on the probe line it moves the edges, and on
  // the route line it moves the cursors, which sets where the next probe will be made.
  Search& s = *g_s;
  int64_t b1, b2;
  if (box_block(s, true, x1, y1, x2, y2, k, &b1, &b2))
    for (Mover& m : s.edge) block(m, b1 - widen, b2 + widen);
  if (box_block(s, false, x1, y1, x2, y2, k, &b1, &b2))
    for (Mover& m : s.cur) block(m, b1 - widen, b2 + widen);
}

// ---- pins and vias ----

int32_t row_layer(int r) { return r == 0 ? 3 : r; }

bool pad_on_row(const PadHandle* pad, uint32_t mask, int r) {
  // Rows 1 and 2 are single layers; row 0 is present as soon as one layer from 3 up is shared by
  // pad and mask.
  if (r != 0) return (mask & layer_bit(r)) && pad_on_layer(pad, r, 1);
  for (int32_t n = 3; n <= lay_count(); ++n)
    if ((mask & layer_bit(n)) && pad_on_layer(pad, n, 1)) return true;
  return false;
}

// Pushes the movers off one pad or via. The needed distance k is the largest over the pad rows,
// and one box covering the rows is used, so the result holds for the worst layer. A pad that
// shares no layer with the via is passed over.
int pad_visit(PadHandle* pad) {
  Search& s = *g_s;
  bool shares = false;
  for (int32_t n = 1; n <= lay_count() && !shares; ++n)
    shares = (s.mask & layer_bit(n)) && pad_on_layer(pad, n, 1);
  if (!shares) return 0;
  const bool same = pad->rec->net == s.net;
  const PadSideSettings* st = pad_side_settings();
  const bool letter = st && (st->letter == 'H' || st->letter == 'V');
  int64_t k = 0, radius = 0, widen = 0;
  int64_t bx1 = kFar, by1 = kFar, bx2 = -kFar, by2 = -kFar;  // with stretch
  int64_t cx1 = kFar, cy1 = kFar, cx2 = -kFar, cy2 = -kFar;  // copper
  bool widen_set = false;
  for (int r = s.row_first; r <= 2; ++r) {
    int32_t x1, y1, x2, y2, rad, clr;
    pad_box(pad, row_layer(r), &x1, &y1, &x2, &y2, &rad, &clr);
    cx1 = std::min<int64_t>(cx1, x1), cy1 = std::min<int64_t>(cy1, y1);
    cx2 = std::max<int64_t>(cx2, x2), cy2 = std::max<int64_t>(cy2, y2);
    radius = std::max<int64_t>(radius, rad);
    int64_t stretch = 0;
    // The side setting lengthens the pad box along the axis of its letter, on rows 1 and 2 only.
    // For other nets the length also enters k below, and the first such row sets the widening of
    // the blocked interval.
    if (r != 0 && st && st->length[r] != 0 && pad_on_row(pad, s.mask, r) && (s.mask & layer_bit(r))) {
      stretch = st->length[r];
      if (st->letter == 'H') x1 -= st->length[r], x2 += st->length[r];
      if (st->letter == 'V') y1 -= st->length[r], y2 += st->length[r];
      if (!widen_set && letter) widen = stretch, widen_set = true;
    }
    bx1 = std::min<int64_t>(bx1, x1), by1 = std::min<int64_t>(by1, y1);
    bx2 = std::max<int64_t>(bx2, x2), by2 = std::max<int64_t>(by2, y2);
    // On the own net no clearance is needed, but the copper of each must stay off the drill reach
    // of the other. Other nets need both reaches plus the larger of the two clearances.
    const int64_t kr = same ? std::max<int64_t>(rad + s.D, int64_t{s.R[r]} + pad_drill_reach(pad->rec->code))
                            : int64_t{s.R[r]} + std::max(s.C[r], clr) + rad + stretch;
    k = std::max(k, kr);
  }
  if (s.diag) widen = 0;
  const bool join = same && via_can_join(pad, &s.via);
  int32_t px, py;
  pad_centre(pad, &px, &py);
  for (bool probe : {true, false}) {
    int64_t b1, b2, c1, c2;
    const bool near = box_block(s, probe, bx1, by1, bx2, by2, k, &b1, &b2);
    // A line through the copper of a point the via may join.
    if (join && box_block(s, probe, cx1, cy1, cx2, cy2, radius + 1, &c1, &c2)) {
      if (!near) b1 = c1, b2 = c2;
      const int64_t own = s.along(probe, px, py);
      for (Mover& m : probe ? s.edge : s.cur) block_join(m, b1, b2, own);
    } else if (near) {
      for (Mover& m : probe ? s.edge : s.cur) block(m, b1 - widen, b2 + widen);
    }
  }
  return 0;
}
// ---- traces, outline, texts ----

int32_t g_trace_row;

void trace_block(TrcHandle* h, int64_t k) {
  Search& s = *g_s;
  if (h->kind == TRC_ARC) {
    // Pushed a grid step at a time until the via stands clear of the arc.
    const int64_t k2 = k * k;
    for (bool probe : {true, false})
      for (Mover& m : probe ? s.edge : s.cur) {
        if (!m.on) continue;
        // One grid step past the searched range. It ends the loop on an arc that never lets go,
        // and a mover left there fails the later range test. Stepping is needed because the
        // distance to an arc is not convex along a line, so convex_block cannot be used.
        const int64_t stop = probe ? (m.dir < 0 ? s.L - kProbe - m.grid : s.L + kProbe + m.grid)
                                   : (m.dir < 0 ? s.lo - m.grid : s.hi + m.grid);
        for (;;) {
          int64_t x, y;
          s.at(probe, m.pos, &x, &y);
          if (trc_pnt_dist2(h, static_cast<int32_t>(x), static_cast<int32_t>(y)) >= k2) break;
          if (m.dir < 0 ? m.pos <= stop : m.pos >= stop) break;
          m.pos = m.dir < 0 ? floor_to(m.pos - 1, m.grid) : ceil_to(m.pos + 1, m.grid);
          m.moved = true;
        }
      }
    return;
  }
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  const int64_t bx1 = std::min(x1, x2), by1 = std::min(y1, y2), bx2 = std::max(x1, x2), by2 = std::max(y1, y2);
  if (x1 == x2 || y1 == y2) {  // a box of no width
    block_both(bx1, by1, bx2, by2, k);
    return;
  }
  for (bool probe : {true, false}) {
    int64_t r1, r2, b1, b2;
    s.range(probe, bx1, by1, bx2, by2, k, &r1, &r2);
    // The distance to a slanted straight element is convex along any line, so the bisections apply
    // on both lines, diagonal or not.
    auto f = [&](int64_t t) {
      int64_t x, y;
      s.at(probe, t, &x, &y);
      return trc_pnt_dist2(h, static_cast<int32_t>(x), static_cast<int32_t>(y));
    };
    if (convex_block(f, r1, r2, k * k, &b1, &b2))
      for (Mover& m : probe ? s.edge : s.cur) block(m, b1, b2);
  }
}

int trace_visit(TrcHandle* h) {
  Search& s = *g_s;
  // Traces of the own net do not hinder the via, as touching them makes no short.
  if (h->rec->net == s.net) return 0;
  const uint8_t code = h->rec->code & 0x3F;
  const int r = g_trace_row;
  // Half the width is rounded up, so a trace 25 wide counts as 13 on each side.
  const int64_t k = int64_t{s.R[r]} + (trc_code_width(code) + 1) / 2 + std::max(trc_code_clearance(code), s.C[r]);
  trace_block(h, k);
  return 0;
}

int outline_visit(TrcHandle* h) {
  Search& s = *g_s;
  const uint8_t code = h->rec->code & 0x3F;
  trace_block(h, int64_t{s.R[0]} + (trc_code_width(code) + 1) / 2 + std::max(trc_code_clearance(code), s.C[0]));
  return 0;
}

int64_t g_box[4];

void text_visit(TextRec* t) {
  Search& s = *g_s;
  if (t->layer < 1 || t->layer > 32 || !(s.mask & layer_bit(t->layer))) return;
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), txt_draw_angle(t), 4, &x1, &y1,
                     &x2, &y2);
  const int64_t k = int64_t{s.R[1]} + s.C[1];
  // Texts are walked for the whole board, so those out of reach of the strip held in g_box are
  // dropped here.
  if (x2 + k < g_box[0] || x1 - k > g_box[2] || y2 + k < g_box[1] || y1 - k > g_box[3]) return;
  block_both(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), k);
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); }

// Obstacles near the probe line between probe values v1 and v2.
void search_strip(Search& s, int64_t v1, int64_t v2) {
  int64_t ax, ay, bx, by;
  s.at(true, v1, &ax, &ay);
  s.at(true, v2, &bx, &by);
  const int64_t x1 = std::min(ax, bx), y1 = std::min(ay, by), x2 = std::max(ax, bx), y2 = std::max(ay, by);
  // Pins and vias.
  const PadSideSettings* st = pad_side_settings();
  const int64_t s1 = st ? st->length[1] : 0, s2 = st ? st->length[2] : 0;
  const int64_t extent = std::max({pad_max_x1(), pad_max_x2(), pad_max_y()});
  // The window must be at least as wide as the largest distance pad_visit can ask for, or a
  // blocking pad would not be visited. A new term in its k therefore has to be added here too.
  const int64_t wp = std::max({int64_t{s.R[0]}, s.R[1] + s1, s.R[2] + s2}) + extent + pad_max_clearance() +
                     pad_drill_reach(TEC_MAX_ENTRY);
  pad_search_window(clamp32(x1), clamp32(y1), clamp32(x2), clamp32(y2), 1, clamp32(wp), 0, pad_visit);
  // Trace elements of other nets on every layer of the via.
  const TraceSizeTable* tt = tec_trace_table();
  const int32_t max_w = tt ? tt->max_width : 0, max_c = tt ? tt->max_clearance : 0;
  constexpr uint8_t kKinds = TRC_TRACES;
  int64_t wo = 0;
  for (int32_t n = 1; n <= lay_count(); ++n) {
    if (!(s.mask & layer_bit(n))) continue;
    const int r = pad_row_of_layer(n);
    g_trace_row = r;
    // Uses the board's largest trace width and clearance, so it is no smaller than the k
    // trace_visit works out for a single trace on this row.
    const int64_t w = s.R[r] + (max_w + 1) / 2 + std::max(max_c, s.C[r]);
    trc_sweep(clamp32(x1), clamp32(y1), clamp32(x2), clamp32(y2), SWEEP_WINDOW, clamp32(w), n, kKinds, trace_visit);
    if (tt) wo = std::max<int64_t>(wo, s.R[r] + (tt->outline_width + 1) / 2 + std::max(tt->outline_clearance, s.C[r]));
  }
  // The board outline.
  trc_sweep(clamp32(x1), clamp32(y1), clamp32(x2), clamp32(y2), SWEEP_WINDOW, clamp32(wo), TRC_LAYER_OUTLINE, kKinds,
            outline_visit);
  // Board texts on the via's layers.
  g_box[0] = x1, g_box[1] = y1, g_box[2] = x2, g_box[3] = y2;
  txt_walk(text_visit);
}

bool inside(const Search& s, const Mover& m) { return m.pos >= s.L - kProbe && m.pos <= s.L + kProbe; }

// One probe across the route line at p; true when a candidate on the line
// was added.
bool probe(Search& s, int32_t p, RtPnt** list) {
  s.p = p;
  const bool on_h = floor_to(p, s.H) == p;
  const int64_t g[4] = {s.G, s.H, s.G, s.H};
  // Edges start on the route line itself. Those on the routing grid take part only when p lies on
  // that grid too, since otherwise the point would be off it in one coordinate.
  for (int i = 0; i < 4; ++i) s.edge[i] = Mover{s.L, g[i], i < 2 ? -1 : 1, on_h || (i & 1) == 0, false};
  int64_t lo = s.L, hi = s.L;  // searched so far
  search_strip(s, s.L, s.L);
  // An edge pushed outwards enters ground not looked at yet, so each round searches just the added
  // stretch on either side. The loop ends when no edge still within kProbe has moved.
  for (;;) {
    bool active[2] = {false, false};
    int64_t want_lo = lo, want_hi = hi;
    for (int i = 0; i < 4; ++i) {
      Mover& e = s.edge[i];
      if (!e.on || !e.moved || !inside(s, e)) continue;
      active[i / 2] = true;
      if (i < 2)
        want_lo = std::min(want_lo, e.pos);
      else
        want_hi = std::max(want_hi, e.pos);
    }
    if (!active[0] && !active[1]) break;
    for (Mover& e : s.edge) e.moved = false;
    if (want_lo < lo) search_strip(s, want_lo, lo);
    if (want_hi > hi) search_strip(s, hi, want_hi);
    lo = want_lo, hi = want_hi;
  }
  // Prefers the edge on the routing grid and falls back to the one on the via grid; kNone when
  // neither ended within kProbe.
  auto candidate = [&](int hi_edge, int via_edge) {
    const Mover& a = s.edge[hi_edge];
    if (on_h && inside(s, a)) return a.pos;
    const Mover& b = s.edge[via_edge];
    return inside(s, b) ? b.pos : kNone;
  };
  const int64_t down = candidate(1, 0), up = candidate(3, 2);
  auto add = [&](int64_t v) {
    RtPnt* n = route_pnt_new(s.along_x ? p : static_cast<int32_t>(v), s.along_x ? static_cast<int32_t>(v) : p);
    n->next = *list;
    *list = n;
  };
  // The lower point is left out when the upper edge still stands on the line and the lower does
  // not. When neither edge moved, both equal L and a single point is added.
  if (down != kNone && !(down != s.L && up == s.L)) {
    add(down);
    if (down == s.L) return true;
  }
  if (up != kNone && up != down) {
    add(up);
    return up == s.L;
  }
  return false;
}

// Reach and clearance of the via per pad row.
void via_rows(Search& s) {
  for (int r = 0; r < 3; ++r) s.R[r] = s.C[r] = 0;
  for (int r = s.row_first; r <= 2; ++r) {
    int32_t x1, y1, x2, y2, rad, clr;
    pad_box(&s.via, row_layer(r), &x1, &y1, &x2, &y2, &rad, &clr);
    const int64_t dx = std::max(std::abs(int64_t{x1} - s.via.x), std::abs(int64_t{x2} - s.via.x));
    const int64_t dy = std::max(std::abs(int64_t{y1} - s.via.y), std::abs(int64_t{y2} - s.via.y));
    // Distance from the centre to the farthest corner. It is exact when the box has no extent in
    // one axis; otherwise the root comes in hundredths and is rounded to the nearest unit.
    const int64_t far = dx == 0 || dy == 0 ? dx + dy : (geo_sqrt100(dx * dx + dy * dy) + 50) / 100;
    s.R[r] = static_cast<int32_t>(rad + far);
    s.C[r] = clr;
  }
  s.D = pad_drill_reach(s.rec.code);
}
}  // namespace

RtPnt* via_expand(int32_t x, int32_t y, int32_t lo, int32_t hi, int32_t layer_a, int32_t layer_b, int32_t kind,
                  uint32_t net, int32_t via_grid) {
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) {
    rt_not_implemented("via_expand", __FILE__, __LINE__);
    return nullptr;
  }
  const int span = via_span_for_mask(layer_bit(layer_a) | layer_bit(layer_b));
  if (span < 0) return nullptr;
  Search s{};
  s.kind = kind;
  s.diag = kind == 4 || kind == 8;
  s.along_x = kind == 1 || kind == 8;
  s.net = net;
  const uint8_t code = static_cast<uint8_t>(via_code_of_span(span));
  // With 32 layers the shift would equal the width of the type, which is undefined, hence the
  // separate case.
  const uint32_t board = lay_count() >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << lay_count()) - 1;
  s.mask = static_cast<uint32_t>(via_span_layer_mask(span)) & board;
  const int32_t g = std::max(via_grid, 1);
  int32_t h = route_grid();
  const bool replaced = h % g != 0;
  // The routing grid must be a multiple of the via grid. If it is not, a replacement is set for
  // this call and the start is moved to the nearest via grid point, an exact half going down: with
  // g = 100, 150 becomes 100 and 151 becomes 200. A return added below must first lift the
  // override.
  if (replaced) {
    h = s.diag ? 2 * g : g;
    route_grid_override(h);
    x = static_cast<int32_t>(floor_to(x, g) + (x - floor_to(x, g) > g / 2 ? g : 0));
    y = static_cast<int32_t>(floor_to(y, g) + (y - floor_to(y, g) > g / 2 ? g : 0));
  }
  s.G = g, s.H = h;
  const int32_t shift = via_get_shift();
  int32_t dx = 0, dy = 0;
  if (shift) pad_diag_offset(shift, &dx, &dy, code);
  // The shift turned into route coordinates by the same x - y and x + y rule as the points.
  s.sdx = s.diag ? dx - dy : dx;
  s.sdy = s.diag ? dx + dy : dy;
  const int32_t p0 = s.along_x ? x : y;
  s.L = s.along_x ? y : x;
  s.lo = lo, s.hi = hi;
  s.rec = PadRec{nullptr, net, code, PAD_PIN_VIA, s.mask, static_cast<int16_t>(dsg_via_rotation()),
                 static_cast<uint8_t>(span), static_cast<uint8_t>(shift)};
  int64_t vx, vy;
  s.board(s.along_x ? p0 : s.L, s.along_x ? s.L : p0, &vx, &vy);
  s.via = PadHandle{PAD_HANDLE_MARK, static_cast<int32_t>(vx), static_cast<int32_t>(vy), PAD_DETACHED, &s.rec};
  s.row_first = lay_count() < 3 ? 1 : 0;
  via_rows(s);

  // The previous search is put back at the end, so a call made during another one leaves the outer
  // search usable.
  Search* outer = g_s;
  g_s = &s;
  const bool two = s.G != s.H;
  const int64_t grids[4] = {s.H, s.G, s.H, s.G};
  // With equal grids the G cursors would only repeat the H ones, so they stay off.
  for (int i = 0; i < 4; ++i) s.cur[i] = Mover{p0, grids[i], i < 2 ? -1 : 1, two || (i & 1) == 0, false};
  RtPnt* list = nullptr;
  // Stopping an H cursor also stops the G cursor of its direction. When the downward one stops,
  // upward cursors at the same position stop as well, as that place has just been probed.
  auto stop = [&](int i) {
    s.cur[i].on = false;
    if (i == 0) {
      s.cur[1].on = false;
      for (int u : {2, 3})
        if (s.cur[u].pos == s.cur[0].pos) s.cur[u].on = false;
    }
    if (i == 2) s.cur[3].on = false;
  };
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < 4 && !again; ++i) {
      Mover& c = s.cur[i];
      if (!c.on) continue;
      if (c.dir < 0 ? c.pos < lo : c.pos > hi) {
        stop(i);
      } else {
        // The position is copied because the probe itself pushes the cursors. A cursor ends when a
        // point on the line was found or when nothing moved it, since a further probe at the same
        // place would give the same result.
        const int64_t before = c.pos;
        for (Mover& m : s.cur) m.moved = false;
        const bool found = probe(s, static_cast<int32_t>(before), &list);
        if (found || c.pos == before) stop(i);
      }
      if (i == 2 && !c.on) again = true;
    }
    for (const Mover& m : s.cur) again = again || m.on;
  }
  g_s = outer;
  if (replaced) route_grid_override(0);
  return list;
}
