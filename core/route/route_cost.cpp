/*
 * Prices lines and nodes for the maze search; lower is better and RT_COST_CEILING rules a choice
 * out. route_node_cost adds the cost already spent along the chain of parent lines to an estimate
 * of what remains to the nearest target of the side. route_line_cost prices a line from its parent
 * chain and returns the estimate beside it. Both rest on route_estimate, which measures against
 * the target lists, and on the penalties in route_params. Positions are given as a key across the
 * line and a run along it.
 */
#include "core/route/route_cost.h"

#include <algorithm>
#include <bit>

#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/via_ops.h"
#include "core/route/route_connect.h"
#include "core/route/route_services.h"
#include "core/services.h"

namespace {
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

uint32_t layer_bit(int32_t layer) { return layer >= 1 && layer <= 32 ? uint32_t{1} << (layer - 1) : 0; }

// For a diagonal line the formula comes to the larger of the two distances: dx = 3 and dy = 1 give
// (2 + 4 + 1) / 2 = 3. Other lines use the sum, here 4.
int64_t metric(int kind, int64_t dx, int64_t dy) {
  if (!rt_is_diag(kind)) return abs64(dx) + abs64(dy);
  return (abs64(dx - dy) + abs64(dx + dy) + 1) / 2;
}

// The point of a kind-k segment [lo, hi] at key nearest to (x, y).
void clamp_on(int k, int32_t key, int32_t lo, int32_t hi, int32_t x, int32_t y, int32_t* px, int32_t* py) {
  int32_t r = std::clamp(rt_run_of(k, x, y), std::min(lo, hi), std::max(lo, hi));
  // On a diagonal, key and run must be both even or both odd to give whole coordinates. The step
  // goes up, except at the upper end, where it goes back.
  if (rt_is_diag(k) && ((int64_t{r} - key) & 1)) r += r < hi ? 1 : -1;  // stay on a lattice point
  rt_point_of(k, key, r, px, py);
}

// The narrowest span over both layers, its mask and its default via code.
struct SpanInfo {
  int span;
  uint32_t mask;
  uint8_t code;
};
// A negative span means that no via type links the two layers; mask and code then stay 0.
SpanInfo span_of(int32_t a, int32_t b) {
  SpanInfo s{via_span_for_mask(layer_bit(a) | layer_bit(b)), 0, 0};
  if (s.span >= 0) {
    s.mask = static_cast<uint32_t>(via_span_layer_mask(s.span));
    s.code = static_cast<uint8_t>(via_code_of_span(s.span));
  }
  return s;
}

// A shift by 32 would be undefined, so a full board is handled apart. Four layers give 0xF.
uint32_t board_mask() { return lay_count() >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << lay_count()) - 1; }
}  // namespace

// Rounds to the nearest multiple with halves away from zero: at grid 10, 15 becomes 20 and -15
// becomes -20. A grid of 0 or less leaves the value as it is.
int32_t route_grid_round(int32_t a, int32_t g) {
  if (g <= 0) return a;
  int64_t q = a / g, r = a % g;
  if (2 * abs64(r) >= g) q += a < 0 ? -1 : 1;
  return static_cast<int32_t>(q * g);
}

int64_t rt_run_length(int k, int64_t d) {
  d = abs64(d);
  // A run difference on a diagonal is the true length times the square root of 2, so it is scaled
  // back: 1000 gives 1414, halved to 707.
  if (rt_is_diag(k)) d = static_cast<int64_t>(static_cast<uint64_t>((d * 14142 + 5000) / 10000) >> 1);
  return d;
}

// Price of turning from p into n at run g of p, with (tx, ty) as the point aimed at.
int64_t route_bend_cost(const RtLine* n, int32_t g, const RtLine* p, int32_t tx, int32_t ty) {
  const int nk = rt_line_kind(n), pk = rt_line_kind(p);
  const int64_t bend = route_params.bend_penalty;
  // A turn between straight and diagonal is cheap only if the aim lies further on in the direction
  // of travel. With a penalty of 10, origin 0 and a turn at 100, an aim at 150 costs 5 and one at
  // 80 costs 160. At the origin there is no direction of travel yet, so the rule below applies.
  if (rt_is_diag(nk) != rt_is_diag(pk) && g != p->origin) {
    const int32_t t = rt_run_of(pk, tx, ty);
    const bool beyond = g < p->origin ? t < g : t > g;
    return beyond ? bend / 2 : 16 * bend;
  }
  const int32_t dir = route_layer_dir(n->layer);
  // Doubles the price for a diagonal on a horizontal or vertical layer, and for a straight line on
  // a diagonal layer.
  const bool against = rt_is_diag(nk) ? dir == 1 || dir == 2 : dir == 4 || dir == 8;
  return against ? 4 * bend : 2 * bend;
}

// Cost of following the chain to (x, y) on the parent and turning into n there. Adds the parent's
// stored cost, its own turn weighed with (x, y) as the aim, the length run from its origin and the
// new turn. A via at that point is not included; callers add it on a layer change.
int64_t route_chain_cost(const RtLine* n, const CNODE* parent, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  const RtLine* p = rt_line(parent);
  const int pk = rt_line_kind(p);
  int64_t c = p->cost;
  if (p->parent) {
    const RtLine* g = rt_line(p->parent);
    c += route_bend_cost(p, route_line_crossing(g, p->key, pk), g, x, y);
  }
  const int32_t gp = rt_run_of(pk, x, y);
  const int64_t length = rt_run_length(pk, int64_t{gp} - p->origin);
  return c + length * route_params.length_weight + route_bend_cost(n, gp, p, tx, ty);
}

int64_t route_segment_cost(const RtLine* n, const CNODE* parent, int32_t a, int32_t b, int flag) {
  const int nk = rt_line_kind(n);
  int32_t r = n->origin;
  if (parent) {
    const RtLine* p = rt_line(parent);
    r = route_line_crossing(n, p->key, rt_line_kind(p));
  }
  const int64_t d = abs64(int64_t{rt_run_of(nk, a, b)} - r);
  if (d > 0) return rt_run_length(nk, d) * route_params.length_weight;
  // A point with no distance to run costs as much as 16 vias unless flag is set.
  return flag ? 0 : 16 * int64_t{route_params.via_penalty};
}

// The cost of joining a pin or via at the point, or -1 when none can be joined.
static int64_t join_cost(int32_t x, int32_t y, const SpanInfo& s) {
  PadHandle* at = pad_find_at(x, y, pad_search_margin(), 0);
  if (!at) return -1;
  // A via built on the stack only to ask via_can_join; it never enters the pad store.
  PadRec rec{nullptr, route_net, s.code, PAD_PIN_VIA, s.mask & board_mask(), 0,
             static_cast<uint8_t>(s.span < 0 ? 0 : s.span), static_cast<uint8_t>(via_get_shift())};
  PadHandle via{PAD_HANDLE_MARK, x, y, PAD_DETACHED, &rec};
  const bool join = via_can_join(at, &via) != 0;
  const bool covers = (at->rec->layers & s.mask) == s.mask;
  pad_handle_free(at);
  // A pin already present on all layers of the span costs nothing, otherwise half a via.
  return !join ? -1 : covers ? 0 : route_params.via_penalty / 2;
}

int64_t route_via_cost(int32_t x, int32_t y, int32_t la, int32_t lb) {
  const SpanInfo s = span_of(la, lb);
  if (int64_t j = join_cost(x, y, s); j >= 0) return j;
  const int32_t n = std::max<int32_t>(lay_count(), 1);
  // Grows with the layers spanned, as a share of the board's. With a factor of 1, a penalty of 100
  // and four layers, a span of two costs 25 and one of all four 75. Room is not tested here.
  return (int64_t{route_via_levels_k} + std::popcount(s.mask) - 2) * route_params.via_penalty / n;
}

// The variant that also asks whether the via can be placed. Vias switched off, no span for the two
// layers or a failed pad check all give the ceiling.
int64_t route_via_cost_strict(int32_t x, int32_t y, int32_t la, int32_t lb) {
  if (route_get_no_vias()) return RT_COST_CEILING;
  const SpanInfo s = span_of(la, lb);
  if (s.span < 0) return RT_COST_CEILING;
  // A pin or via of the net that the via joins needs no room of its own.
  if (int64_t j = join_cost(x, y, s); j >= 0) return j;
  int32_t dx = 0, dy = 0;
  pad_diag_offset(via_get_shift(), &dx, &dy, s.code);
  if (!pad_check_at(x + dx, y + dy, route_net, s.code, static_cast<int16_t>(dsg_via_rotation()),
                    s.mask & board_mask(), static_cast<uint8_t>(s.span), 0))
    return RT_COST_CEILING;
  return route_via_cost(x, y, la, lb);
}

// Guesses the bends and vias still needed, where a and b are the x and y distances to the target.
int64_t route_target_term(int64_t d, int64_t a, int64_t b, int k, int32_t m, int on_target, int bus_ok) {
  const int64_t bend = route_params.bend_penalty, via = route_params.via_penalty;
  const bool orth = !rt_is_diag(k);
  // Within 2.54 mm only a wrong layer (one via) or a barred bus side (one bend) counts.
  if (d <= 2540000) {
    if (!on_target) return via;
    return !route_bus_layer || bus_ok ? 0 : bend;
  }
  const int32_t dir = route_layer_dir(m);
  // Far apart both ways, a straight line pays double what a diagonal does. Far apart one way only,
  // the price is halved for a diagonal or a layer running that way. The last case is a sum above
  // the limit with neither part above it, such as 2 mm and 2 mm.
  if (a > 2540000 && b > 2540000) return orth ? 2 * (bend + via) : bend + via;
  if (a > 2540000) return orth && dir != 1 ? bend + via : (bend + via) / 2;
  if (b > 2540000) return orth && dir != 2 ? bend + via : (bend + via) / 2;
  return bend;
}

// Returns the distance and both nearest points: (px, py) on the stub, (qx, qy) on the target.
int64_t route_nearest_pt(const RtTarget* t, const RtStub* stub, int32_t* px, int32_t* py, int32_t* qx,
                         int32_t* qy) {
  const int nk = rt_line_kind(&stub->rec);
  const int32_t key = stub->rec.key, lo = stub->start, hi = stub->rec.end;
  if (t->kind == 0) {
    *qx = t->x, *qy = t->y;
    clamp_on(nk, key, lo, hi, t->x, t->y, px, py);
    return metric(nk, int64_t{*px} - *qx, int64_t{*py} - *qy);
  }
  // A trace piece: the best of the end points projected each way.
  const int tk = t->kind;
  const int32_t tkey = rt_key_of(tk, t->x, t->y), t0 = rt_run_of(tk, t->x, t->y), t1 = t->third;
  int32_t ends[4][2];
  rt_point_of(tk, tkey, t0, &ends[0][0], &ends[0][1]);
  rt_point_of(tk, tkey, t1, &ends[1][0], &ends[1][1]);
  rt_point_of(nk, key, lo, &ends[2][0], &ends[2][1]);
  rt_point_of(nk, key, hi, &ends[3][0], &ends[3][1]);
  int64_t best = INT64_MAX;
  auto consider = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int64_t d = metric(nk, int64_t{ax} - bx, int64_t{ay} - by);
    if (d < best) best = d, *px = ax, *py = ay, *qx = bx, *qy = by;
  };
  // Two separate pieces are closest at an end of one of them, so each end is projected onto the
  // other piece. On equal distances the first pair found is kept.
  for (int i = 0; i < 2; ++i) {
    int32_t x, y;
    clamp_on(nk, key, lo, hi, ends[i][0], ends[i][1], &x, &y);
    consider(x, y, ends[i][0], ends[i][1]);
    clamp_on(tk, tkey, t0, t1, ends[2 + i][0], ends[2 + i][1], &x, &y);
    consider(ends[2 + i][0], ends[2 + i][1], x, y);
  }
  // Parallel pieces have no crossing. Otherwise a crossing within both gives distance 0.
  if (tk != nk) {  // a crossing inside both extents
    RtLine tl{};
    tl.key = tkey;
    tl.dir = rt_dir_of_kind(tk);
    const int32_t on_n = route_line_crossing(&stub->rec, tkey, tk), on_t = route_line_crossing(&tl, key, nk);
    if (on_n >= lo && on_n <= hi && on_t >= std::min(t0, t1) && on_t <= std::max(t0, t1)) {
      int32_t x, y;
      rt_point_of(nk, key, on_n, &x, &y);
      consider(x, y, x, y);
    }
  }
  return best;
}

RtEstimate route_estimate(const RtStub* stub, int side) {
  // The target stays null for an empty list, or when everything is at least this far away; callers
  // must test it.
  RtEstimate e{2147483647, 0, 0, 0, 0, nullptr};
  const uint32_t bit = layer_bit(stub->rec.layer);
  for (RtTarget* t = route_target_list(side); t; t = t->next) {
    int32_t px, py, qx, qy;
    const int64_t d = route_nearest_pt(t, stub, &px, &py, &qx, &qy);
    if (d < e.distance) e = {d, px, py, qx, qy, t};
    if (!(t->layers & bit)) continue;
    bool touch = d == 0;
    // A line ending short of a pin's centre still counts as touching if the pad found there is the
    // target's own. The distance then becomes 0 and the walk stops.
    if (!touch && t->kind == 0 && d <= pad_search_margin()) {
      if (PadHandle* p = pad_find_at(px, py, static_cast<int32_t>(d), stub->rec.layer)) {
        touch = p->x == t->x && p->y == t->y;
        pad_handle_free(p);
      }
    }
    if (touch) return {0, px, py, qx, qy, t};
  }
  return e;
}

void route_line_cross_pt(const RtLine* a, const RtLine* b, int32_t* x, int32_t* y) {
  rt_point_of(rt_line_kind(a), a->key, route_line_crossing(a, b->key, rt_line_kind(b)), x, y);
}

int64_t route_line_cost(RtStub* stub, int side, RtEstimate* est) {
  *est = route_estimate(stub, side);
  // A start line keeps the cost it was given, which is that of its via if it has one. The estimate
  // is filled in all the same.
  if (!stub->rec.parent) return stub->rec.cost;
  const RtLine* p = rt_line(stub->rec.parent);
  int32_t cx, cy;
  route_line_cross_pt(&stub->rec, p, &cx, &cy);
  int64_t c = route_chain_cost(&stub->rec, stub->rec.parent, cx, cy, est->px, est->py);
  if (p->layer != stub->rec.layer) c += route_via_cost(cx, cy, p->layer, stub->rec.layer);
  stub->rec.cost = c;
  return c;
}

int64_t route_node_cost(const CNODE* line, int32_t p, int k, int32_t m, int side) {
  const RtLine* l = rt_line(line);
  const int32_t r = route_line_crossing(l, p, k);
  // The stored node's key is the lower end of its line, so a crossing outside [key, end] is not on
  // it.
  if (r < line->key || r > l->end) return RT_COST_CEILING;
  int32_t nx, ny;
  rt_node_point(l, p, k, &nx, &ny);
  RtStub stub{};
  stub.rec.key = p;
  stub.rec.dir = rt_dir_of_kind(k);
  stub.rec.layer = static_cast<uint8_t>(m);
  stub.rec.origin = rt_run_of(k, nx, ny);
  route_line_limits(k, m, p, stub.rec.origin, &stub.start, &stub.rec.end);
  const RtEstimate e = route_estimate(&stub, side);
  if (!e.target) return RT_COST_CEILING;
  const int64_t a = abs64(int64_t{e.px} - e.qx), b = abs64(int64_t{e.py} - e.qy);
  int bus_ok = 1;
  if (route_bus_layer) {
    const bool horizontal = route_layer_dir(route_bus_layer) == 1;
    // A positive difference puts the target above the line, or to its right on a vertical bus
    // layer, and needs the above side to be open. Level with the target, either setting will do.
    const int64_t diff = horizontal ? int64_t{e.qy} - e.py : int64_t{e.qx} - e.px;
    bus_ok = diff > 0 ? route_bus_side_above(side) != 0 : diff < 0 ? route_bus_side_below(side) != 0 : 1;
  }
  const int on_target = (e.target->layers & layer_bit(m)) != 0;
  // What remains comes first: the target term, the weighted distance and the run along the new
  // line. The chain so far and the via at the node follow.
  int64_t cost = route_target_term(e.distance, a, b, k, m, on_target, bus_ok);
  cost += route_params.distance_weight * e.distance;
  cost += route_segment_cost(&stub.rec, nullptr, e.px, e.py, 0);
  cost += route_chain_cost(&stub.rec, line, nx, ny, e.px, e.py);
  if (l->layer != m) cost += route_via_cost(nx, ny, l->layer, m);
  return cost;
}
