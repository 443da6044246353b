#include "core/route/route_nodes.h"

#include <algorithm>

#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_expand.h"
#include "core/copper/trace_store.h"
#include "core/route/route_connect.h"
#include "core/route/route_cost.h"
#include "core/route/route_services.h"
#include "core/route/route_tree.h"
#include "core/route/via_expand.h"

namespace {
int perpendicular(int k) { return k == 1 ? 2 : k == 2 ? 1 : k == 4 ? 8 : 4; }

int32_t snap_down(int64_t v, int32_t g) {
  int64_t q = v / g;
  if (v % g != 0 && v < 0) --q;
  return static_cast<int32_t>(q * g);
}
int32_t snap_up(int64_t v, int32_t g) {
  int64_t q = v / g;
  if (v % g != 0 && v > 0) ++q;
  return static_cast<int32_t>(q * g);
}

// The key of kind k through the point of the line at running coordinate r.
int32_t key_at(const RtLine* l, int32_t r, int k) {
  int32_t x, y;
  rt_point_of(rt_line_kind(l), l->key, r, &x, &y);
  return rt_key_of(k, x, y);
}

// Direction class of an end obstacle: all four kinds for a pin or via.
int obstacle_class(const void* handle, int32_t type) {
  if (type == EXPAND_LIMIT_TRACE) return static_cast<const TrcHandle*>(handle)->kind & TRC_STRAIGHT;
  return 15;
}
}  // namespace

int64_t route_diag_scale(int64_t d) { return (d * 14142 + 9999) / 10000; }

int route_obstacle_box(const void* handle, int32_t type, int32_t layer, int kind, int32_t edges[4]) {
  if (!handle || type == 0) return 0;
  int64_t x1, y1, x2, y2, keep;
  bool rotated_src = false;
  if (type == EXPAND_LIMIT_TRACE) {
    const TrcHandle* t = static_cast<const TrcHandle*>(handle);
    if (t->layer != layer) return 0;
    int32_t a, b, c, d;
    trc_get_ends(t, &a, &b, &c, &d);
    keep = route_half_width + (trc_code_width(t->rec->code) + 1) / 2 +
           std::max(trc_code_clearance(t->rec->code), route_clearance);
    rotated_src = (t->kind & TRC_STRAIGHT) == 4 || (t->kind & TRC_STRAIGHT) == 8;
    if (rotated_src || rt_is_diag(kind)) {
      x1 = int64_t{a} - b, y1 = int64_t{a} + b, x2 = int64_t{c} - d, y2 = int64_t{c} + d;
      keep = route_diag_scale(keep);
    } else {
      x1 = a, y1 = b, x2 = c, y2 = d;
    }
  } else {
    const PadHandle* p = static_cast<const PadHandle*>(handle);
    if (!pad_on_layer(p, layer, 1)) return 0;
    int32_t a, b, c, d, radius = 0, clearance = 0;
    pad_box(p, layer, &a, &b, &c, &d, &radius, &clearance);
    keep = route_half_width + std::max(clearance, route_clearance) + radius;
    if (rt_is_diag(kind)) {
      // The rotated box around the pad's box.
      int64_t us[4] = {int64_t{a} - b, int64_t{a} - d, int64_t{c} - b, int64_t{c} - d};
      int64_t vs[4] = {int64_t{a} + b, int64_t{a} + d, int64_t{c} + b, int64_t{c} + d};
      x1 = *std::min_element(us, us + 4), x2 = *std::max_element(us, us + 4);
      y1 = *std::min_element(vs, vs + 4), y2 = *std::max_element(vs, vs + 4);
      keep = route_diag_scale(keep);
    } else {
      x1 = a, y1 = b, x2 = c, y2 = d;
    }
  }
  const int32_t g = route_grid();
  edges[0] = snap_down(std::min(x1, x2) - keep, g);
  edges[1] = snap_down(std::min(y1, y2) - keep, g);
  edges[2] = snap_up(std::max(x1, x2) + keep, g);
  edges[3] = snap_up(std::max(y1, y2) + keep, g);
  return 1;
}

namespace {
// Where a line entered through a via against its layer's direction turns
// back: past the keep-out box of the parent's obstacle at end e (the box's
// far edge along the line, for orthogonal lines and node kinds), else at
// the line's own end.
int32_t edge_past_parent_obstacle(const CNODE* h, int k, int e, int32_t own_end) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  if (!l->parent || rt_is_diag(lk) || rt_is_diag(k) || k == lk) return own_end;
  const RtLine* p = rt_line(l->parent);
  int32_t box[4];
  if (!route_obstacle_box(p->end_handle[e], p->end_type[e], p->layer, lk, box)) return own_end;
  const int32_t edge = lk == 1 ? (e == 1 ? box[2] : box[0]) : (e == 1 ? box[3] : box[1]);
  return edge >= h->key && edge <= l->end ? edge : own_end;
}
}  // namespace

void route_line_nodes(CNODE* h, int side) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  const int32_t dir = route_layer_dir(l->layer);
  int k;
  if (l->parent) {
    k = rt_line_kind(rt_line(l->parent));
    if (rt_is_diag(k) && (dir == 1 || dir == 2)) k = lk != 1 ? 1 : 2;
    else if (!rt_is_diag(k) && (dir == 4 || dir == 8)) k = lk == 8 ? 4 : 8;
  } else {
    k = dir == lk ? perpendicular(lk) : dir;
  }
  if (k == lk) k = perpendicular(lk);
  if (lk == dir || route_params.free_direction) {
    RtStub stub{*l, h->key};
    const RtEstimate e = route_estimate(&stub, side);
    if (e.target) route_target_nodes(h, rt_run_of(lk, e.px, e.py), k, side);
    if (route_params.free_direction) route_node_at(h, h->key, k, side);
    return;
  }
  if (l->origin == h->key) {
    route_node_at(h, edge_past_parent_obstacle(h, k, 1, l->end), k, side);
  } else if (l->origin == l->end) {
    route_node_at(h, edge_past_parent_obstacle(h, k, 0, h->key), k, side);
  } else {
    route_node_at(h, h->key, k, side);
    route_node_at(h, l->end, k, side);
  }
}

void route_node_at(CNODE* h, int32_t position, int kind, int side) {
  const RtLine* l = rt_line(h);
  int32_t x, y;
  rt_point_of(rt_line_kind(l), l->key, position, &x, &y);
  const int32_t key = rt_key_of(kind, x, y);
  int32_t layer = l->layer;
  if (l->parent) {
    const int32_t pl = rt_line(l->parent)->layer;
    if (pl != l->layer && route_via_cost_strict(x, y, l->layer, pl) >= RT_COST_CEILING) return;
    layer = pl;
  }
  int32_t lower, upper;
  route_line_limits(kind, layer, key, rt_run_of(kind, x, y), &lower, &upper);
  route_node_add(h, key, lower, upper, layer, kind, side);
}

namespace {
// The extent [lower, upper] of a future line of kind k and key crossing
// bus line l, ended at l on each side the tree's bus side values do not
// allow (above: larger keys of l's kind).
void bus_cut(const RtLine* l, int k, int32_t key, int side, int32_t* lower, int32_t* upper) {
  int32_t x, y;
  rt_node_point(l, key, k, &x, &y);
  const int32_t rx = rt_run_of(k, x, y);
  int32_t ux, uy;
  rt_point_of(k, key, rx + 2, &ux, &uy);
  const bool up_is_higher = rt_key_of(rt_line_kind(l), ux, uy) > l->key;
  if (!route_bus_side_above(side)) (up_is_higher ? *upper : *lower) = rx;
  if (!route_bus_side_below(side)) (up_is_higher ? *lower : *upper) = rx;
  if (*lower > *upper) *lower = *upper = rx;
}

// A quiet node of kind k at key on bus line h with the initial extent of
// its line, cut at h when asked; 1 when the node could be placed.
int bus_node(CNODE* h, int32_t key, int k, int side, bool cut) {
  const RtLine* l = rt_line(h);
  const int32_t r = route_line_crossing(l, key, k);
  if (r < h->key || r > l->end) return 0;
  int32_t x, y, lower, upper;
  rt_node_point(l, key, k, &x, &y);
  route_line_limits(k, l->layer, key, rt_run_of(k, x, y), &lower, &upper);
  if (cut) bus_cut(l, k, key, side, &lower, &upper);
  const int64_t c = route_node_cost(h, key, k, l->layer, side);
  if (c >= RT_COST_CEILING) return 0;
  return route_node_insert(h, key, lower, upper, l->layer, k, c, side, 1);
}

// Without bus nodes: one node half-way from the origin towards the
// target's projection t, and for an orthogonal line the diagonal ones
// towards the allowed sides.
void bus_step_nodes(CNODE* h, int32_t t, int kind, int side) {
  const RtLine* l = rt_line(h);
  if (t == l->origin) return;
  const int64_t far = t < l->origin ? h->key : l->end;
  const int32_t at = route_grid_round(static_cast<int32_t>((l->origin + far + 1) >> 1), route_grid());
  if (at < h->key || at > l->end) return;
  int32_t x, y;
  rt_point_of(rt_line_kind(l), l->key, at, &x, &y);
  auto place = [&](int k) {
    const int32_t key = rt_key_of(k, x, y);
    int32_t lower, upper;
    route_line_limits(k, l->layer, key, rt_run_of(k, x, y), &lower, &upper);
    bus_cut(l, k, key, side, &lower, &upper);
    route_node_add(h, key, lower, upper, l->layer, k, side);
  };
  place(kind);
  if (rt_is_diag(rt_line_kind(l))) return;
  if (route_bus_side_below(side) && kind != 4) place(4);
  if (route_bus_side_above(side) && kind != 8) place(8);
}

// Diagonal lines past the corners of end obstacle e of orthogonal line h
// that face the line's origin, each tangent to the keep-out box there,
// where they leave h between its origin and the obstacle.
void diagonal_corner_nodes(CNODE* h, int e, int cls, int side) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  int32_t box[4];
  if (!route_obstacle_box(l->end_handle[e], l->end_type[e], l->layer, lk, box)) return;
  const int toward = e == 1 ? -1 : 1;  // side of the box facing the origin, along h
  for (const int across : {-1, 1}) {
    const int sx = lk == 1 ? toward : across, sy = lk == 1 ? across : toward;
    const int32_t cx = sx < 0 ? box[0] : box[2], cy = sy < 0 ? box[1] : box[3];
    const int kd = sx * sy < 0 ? 4 : 8;  // the diagonal that only touches the box at this corner
    if (!(cls & kd)) continue;
    const int32_t key = rt_key_of(kd, cx, cy);
    const int32_t r = route_line_crossing(l, key, kd);
    if (r < h->key || r > l->end || (e == 1 ? r < l->origin : r > l->origin)) continue;
    int32_t x, y, lower, upper;
    rt_node_point(l, key, kd, &x, &y);
    route_line_limits(kd, l->layer, key, rt_run_of(kd, x, y), &lower, &upper);
    route_node_add_quiet(h, key, lower, upper, l->layer, kd, side);
  }
}

}  // namespace

int route_bus_nodes(CNODE* h, int kind, int side) {
  RtLine* l = rt_line(h);
  if (!l->parent) {
    // A start line: corner nodes at its own obstacles.
    int lower_gave = 0;
    for (int e = 0; e < 2; ++e) {
      int32_t box[4];
      if (!(obstacle_class(l->end_handle[e], l->end_type[e]) & kind)) continue;
      if (!route_obstacle_box(l->end_handle[e], l->end_type[e], l->layer, kind, box)) continue;
      const bool first_axis = kind == 2 || kind == 4;
      for (int32_t key : {first_axis ? box[0] : box[1], first_axis ? box[2] : box[3]})
        if (bus_node(h, key, kind, side, true) && e == 0) lower_gave = 1;
    }
    return lower_gave;
  }
  const RtLine* p = rt_line(l->parent);
  if (!p->parent) return 0;
  const RtLine* g = rt_line(p->parent);
  // The grandparent's obstacle nearer to the parent's far end: the path
  // passes it on this line and may turn back behind it.
  const int32_t pstart = l->parent->key;
  const int32_t pfar = std::abs(int64_t{p->end} - p->origin) >= std::abs(int64_t{pstart} - p->origin) ? p->end : pstart;
  int32_t fx, fy;
  rt_point_of(rt_line_kind(p), p->key, pfar, &fx, &fy);
  int best = -1;
  int64_t best_d = 0;
  for (int e = 0; e < 2; ++e) {
    if (!g->end_handle[e]) continue;
    int32_t ex, ey;
    rt_point_of(rt_line_kind(g), g->key, e == 0 ? p->parent->key : g->end, &ex, &ey);
    const int64_t d = std::abs(int64_t{ex} - fx) + std::abs(int64_t{ey} - fy);
    if (best < 0 || d < best_d) best = e, best_d = d;
  }
  int placed = 0;
  int32_t box[4];
  if (best >= 0 && route_obstacle_box(g->end_handle[best], g->end_type[best], l->layer, kind, box)) {
    const bool first_axis = kind == 2 || kind == 4;
    const int32_t lo = first_axis ? box[0] : box[1], hi = first_axis ? box[2] : box[3];
    // The edge on the far side of the obstacle from this line's origin.
    const int32_t rl = route_line_crossing(l, lo, kind), rh = route_line_crossing(l, hi, kind);
    const int32_t key = std::abs(int64_t{rl} - l->origin) > std::abs(int64_t{rh} - l->origin) ? lo : hi;
    placed = bus_node(h, key, kind, side, false);
  }
  if (!placed) {
    // Beyond this line's reach: its own obstacles, as a start line seen
    // from the other side.
    CNODE* parent = l->parent;
    l->parent = nullptr;
    const int32_t a = route_bus_side_above(side), b = route_bus_side_below(side);
    route_bus_side_set_above(b, side);
    route_bus_side_set_below(a, side);
    route_bus_nodes(h, kind, side);
    route_bus_side_set_above(a, side);
    route_bus_side_set_below(b, side);
    l->parent = parent;
  }
  return 1;
}

void route_target_nodes(CNODE* h, int32_t t, int kind, int side) {
  const RtLine* l = rt_line(h);
  const int32_t g = route_grid();
  if (!route_bus_layer) {
    for (int e = 0; e < 2; ++e) {
      const int cls = obstacle_class(l->end_handle[e], l->end_type[e]);
      int32_t box[4];
      if ((cls & kind) && route_obstacle_box(l->end_handle[e], l->end_type[e], l->layer, kind, box)) {
        // Keys of kind-k lines passing along the box: its two edges across L.
        const bool first_axis = kind == 2 || kind == 4;  // key is the box's first coordinate
        for (int32_t key : {first_axis ? box[0] : box[1], first_axis ? box[2] : box[3]}) {
          int32_t x, y, lower, upper;
          rt_node_point(l, key, kind, &x, &y);
          route_line_limits(kind, l->layer, key, rt_run_of(kind, x, y), &lower, &upper);
          route_node_add_quiet(h, key, lower, upper, l->layer, kind, side);
        }
      }
      if (route_params.free_direction && !rt_is_diag(rt_line_kind(l)) && (cls & 12)) diagonal_corner_nodes(h, e, cls, side);
    }
  }
  t = route_grid_round(t, g);
  if (t > l->end) {
    t -= g;
    if (t < h->key) t = l->end;
  }
  if (t < h->key) {
    t += g;
    if (t > l->end) t = h->key;
  }
  if (route_bus_layer) {
    if (!route_bus_nodes(h, kind, side)) bus_step_nodes(h, t, kind, side);
    return;
  }
  const int32_t key = key_at(l, t, kind);
  int32_t x, y;
  rt_node_point(l, key, kind, &x, &y);
  for (int32_t m = 1; m <= lay_count(); ++m) {
    const int32_t dir = route_layer_dir(m);
    if (!dir || (!route_params.free_direction && dir != kind)) continue;
    int32_t lower, upper;
    route_line_limits(kind, m, key, rt_run_of(kind, x, y), &lower, &upper);
    RtPnt* cands = route_via_cands(h, t, m);
    place_via_pnts(cands, h, t, lower, upper, m, kind, side, 3);
    route_pnt_free_list(cands);
  }
}

RtPnt* route_via_cands(const CNODE* h, int32_t position, int32_t layer) {
  return route_via_cands_in(h, position, layer, h->key, rt_line(h)->end);
}

RtPnt* route_via_cands_in(const CNODE* h, int32_t position, int32_t layer, int32_t lo, int32_t hi) {
  if (route_get_no_vias()) return nullptr;
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  int32_t x, y;
  rt_point_of(lk, l->key, position, &x, &y);
  if (layer == l->layer) return route_pnt_new(x, y);
  lo = std::max(lo, h->key), hi = std::min(hi, l->end);
  if (lo > hi) return nullptr;
  const int32_t grid = route_option_get(RT_OPT_0X40) ? route_get_via_grid() : route_grid();
  if (rt_is_diag(lk)) {
    // Rotated coordinates: the walk runs along the line's running coordinate.
    RtPnt* list = via_expand(x - y, x + y, lo, hi, l->layer, layer, lk, route_net, grid);
    for (RtPnt* p = list; p; p = p->next) {
      const int32_t u = p->x, v = p->y;
      p->x = static_cast<int32_t>((int64_t{u} + v) >> 1);
      p->y = static_cast<int32_t>((int64_t{v} - u) >> 1);
    }
    return list;
  }
  return via_expand(x, y, lo, hi, l->layer, layer, lk, route_net, grid);
}

int place_via_pnts(RtPnt* cands, CNODE* h, int32_t a, int32_t lower, int32_t upper, int32_t layer, int kind,
                   int side, int flags) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  if (kind == lk) {
    rt_not_implemented("place_via_pnts", __FILE__, __LINE__);
    return 0;
  }
  int made = 0;
  for (RtPnt* c = cands; c; c = c->next) {
    if (rt_key_of(lk, c->x, c->y) != l->key) continue;
    const int32_t r = rt_run_of(lk, c->x, c->y);
    if (!(r == a || (r < a && (flags & 1)) || (r > a && (flags & 2)))) continue;
    made |= route_node_add(h, rt_key_of(kind, c->x, c->y), lower, upper, layer, kind, side);
  }
  return made;
}

namespace {
// The edges' via points on line q: for each edge not yet placed, nodes of
// kind k on layer m where via candidates of q stand at the edge's crossing,
// below a lower edge and above an upper one.
void route_via_project_line(CNODE* q, const int32_t edges[2], bool done[2], int32_t m, int k, int side) {
  const RtLine* ql = rt_line(q);
  for (int i = 0; i < 2; ++i) {
    if (done[i]) continue;
    const int32_t r = route_line_crossing(ql, edges[i], k);
    if (r < q->key || r > ql->end) continue;
    int32_t x, y, lower, upper;
    rt_node_point(ql, edges[i], k, &x, &y);
    route_line_limits(k, m, edges[i], rt_run_of(k, x, y), &lower, &upper);
    RtPnt* cands = route_via_cands(q, r, m);
    done[i] = place_via_pnts(cands, q, r, lower, upper, m, k, side, i == 0 ? 1 : 2) != 0;
    route_pnt_free_list(cands);
  }
}
}  // namespace

void route_via_project(const RtNode* node, CNODE* h, int side) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  if (lk != route_layer_dir(l->layer) && !route_params.free_direction) return;
  CNODE* parent = node->line;
  const RtLine* p = rt_line(parent);
  const int pk = rt_line_kind(p);
  if (pk == lk) return;
  // The neighbours looked at are the lines beside the parent that the new
  // line crosses.
  int32_t x1, y1, x2, y2;
  route_line_ends(h, &x1, &y1, &x2, &y2);
  const int32_t kmin = std::min(rt_key_of(pk, x1, y1), rt_key_of(pk, x2, y2));
  const int32_t kmax = std::max(rt_key_of(pk, x1, y1), rt_key_of(pk, x2, y2));
  for (int32_t m = 1; m <= lay_count(); ++m) {
    const int32_t dir = route_layer_dir(m);
    if (!dir || (!route_params.free_direction && dir != lk)) continue;
    for (int e = 0; e < 2; ++e) {
      int32_t box[4];
      if (!route_obstacle_box(l->end_handle[e], l->end_type[e], m, lk, box)) continue;
      // Lines of L's kind passing the obstacle on either side.
      const bool first_axis = lk == 2 || lk == 4;
      const int32_t edges[2] = {first_axis ? box[0] : box[1], first_axis ? box[2] : box[3]};
      bool done[2] = {false, false};
      route_via_project_line(parent, edges, done, m, lk, side);
      auto visit = [&](CNODE* q) {
        const RtLine* ql = rt_line(q);
        if (ql->key < kmin || ql->key > kmax) return 0;
        if (ql->cost < RT_COST_CEILING) route_via_project_line(q, edges, done, m, lk, side);
        return done[0] && done[1] ? 0 : 1;
      };
      if (!(done[0] && done[1])) route_lines_below(p->key, pk, p->layer, side, visit);
      if (!(done[0] && done[1])) route_lines_above(p->key, pk, p->layer, side, visit);
    }
  }
}
