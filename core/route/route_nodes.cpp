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
    route_node_at(h, l->end, k, side);
  } else if (l->origin == l->end) {
    route_node_at(h, h->key, k, side);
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

void route_target_nodes(CNODE* h, int32_t t, int kind, int side) {
  const RtLine* l = rt_line(h);
  const int32_t g = route_grid();
  if (!route_bus_layer) {
    for (int e = 0; e < 2; ++e) {
      int32_t box[4];
      if (!(obstacle_class(l->end_handle[e], l->end_type[e]) & kind)) continue;
      if (!route_obstacle_box(l->end_handle[e], l->end_type[e], l->layer, kind, box)) continue;
      // Keys of kind-k lines passing along the box: its two edges across L.
      const bool first_axis = kind == 2 || kind == 4;  // key is the box's first coordinate
      for (int32_t key : {first_axis ? box[0] : box[1], first_axis ? box[2] : box[3]}) {
        int32_t x, y, lower, upper;
        rt_node_point(l, key, kind, &x, &y);
        route_line_limits(kind, l->layer, key, rt_run_of(kind, x, y), &lower, &upper);
        route_node_add_quiet(h, key, lower, upper, l->layer, kind, side);
      }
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
  if (route_bus_layer) return;  // bus node placement is not built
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

void route_via_project(const RtNode* node, CNODE* h, int side) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  if (lk != route_layer_dir(l->layer) && !route_params.free_direction) return;
  CNODE* parent = node->line;
  const RtLine* p = rt_line(parent);
  const int pk = rt_line_kind(p);
  if (pk == lk) return;
  for (int32_t m = 1; m <= lay_count(); ++m) {
    const int32_t dir = route_layer_dir(m);
    if (!dir || (!route_params.free_direction && dir != lk)) continue;
    for (int e = 0; e < 2; ++e) {
      int32_t box[4];
      if (!route_obstacle_box(l->end_handle[e], l->end_type[e], m, lk, box)) continue;
      // Lines of L's kind passing the obstacle on either side, entered from the parent.
      const bool first_axis = lk == 2 || lk == 4;
      for (int32_t key : {first_axis ? box[0] : box[1], first_axis ? box[2] : box[3]}) {
        const int32_t r = route_line_crossing(p, key, lk);
        if (r < parent->key || r > p->end) continue;
        int32_t x, y, lower, upper;
        rt_node_point(p, key, lk, &x, &y);
        route_line_limits(lk, m, key, rt_run_of(lk, x, y), &lower, &upper);
        RtPnt* cands = route_via_cands(parent, r, m);
        place_via_pnts(cands, parent, r, lower, upper, m, lk, side, 3);
        route_pnt_free_list(cands);
      }
    }
  }
}
