/*
 * Prepares one ratsnest connection for the search and then starts it. route_connection lays an
 * anchor target for each end and chooses a bus layer or a plain window. It then floods the copper
 * of the second end as side 0 and that of the first end as side 1. Copper met on the way may give
 * start lines to its own side and targets to the list the other side aims at. Anchors, bus sides
 * and flood flags are file-level state, so one connection has to be finished before the next
 * begins.
 */
#include "core/route/route_connect.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/route_cleanup.h"
#include "core/route/route_cost.h"
#include "core/route/route_lines.h"
#include "core/route/route_order.h"
#include "core/route/route_search.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/records/record_pool.h"

namespace {
RtTarget* g_list[2] = {};  // anchors of list A (first end) and list B (second end)
// Indexed by side. route_node_cost reads them as yes or no: may this side come at a target lying
// above it, or below it, on the bus layer.
int32_t g_bus_above[2] = {}, g_bus_below[2] = {};
int g_first_line = 0;      // a start line of the current flood side exists
bool g_made[2] = {};       // the flood of a side made a start line
// Records the flood marked; cleared after it, so a connection costs the
// copper it floods, not the size of the board.
std::vector<TrcRec*> g_marked_trcs;
std::vector<PadRec*> g_marked_pads;

// Both flood functions skip a record whose visit bit is set, so a bit left on would hide that
// copper from the next connection. The lists hold bare record pointers and must be emptied
// together with the bits.
void clear_flood_marks() {
  for (TrcRec* r : g_marked_trcs) r->flags &= static_cast<uint8_t>(~RAT_TRC_VISIT);
  for (PadRec* r : g_marked_pads) r->shift &= static_cast<uint8_t>(~RAT_PAD_VISIT);
  g_marked_trcs.clear();
  g_marked_pads.clear();
}

// Layer 1 is bit 0, so layer 3 gives 0x4. A number outside 1 to 32 gives 0, which matches no layer
// mask and avoids an undefined shift.
uint32_t layer_bit(int32_t layer) { return layer >= 1 && layer <= 32 ? uint32_t{1} << (layer - 1) : 0; }

// The anchor of one end: the pin or via there, else the straight trace
// element within 1 nm on the end's layer.
RtTarget* anchor_at(int32_t x, int32_t y, int32_t layer, PadHandle** pad, TrcHandle** trace) {
  *pad = pad_get_at(x, y);
  *trace = nullptr;
  // A pin or via wins over a trace. Whichever handle is found goes back to the caller, who frees
  // it after the floods.
  if (*pad) {
    int32_t cx, cy;
    pad_centre(*pad, &cx, &cy);
    return route_target_new(cx, cy, cy, 0, (*pad)->rec->layers);
  }
  *trace = trc_find_at(x, y, 1, layer, 3);
  if (*trace) {
    const TrcHandle* t = *trace;
    const int k = t->kind & TRC_STRAIGHT;
    int32_t sx, sy;
    rt_point_of(k, t->key, t->start, &sx, &sy);
    // For a trace piece the third value is the run coordinate of its far end. For a point target
    // it is only filler, as route_nearest_pt reads it for a nonzero kind alone.
    return route_target_new(sx, sy, static_cast<const TrcLineRec*>(t->rec)->end, static_cast<uint8_t>(k),
                            layer_bit(t->layer));
  }
  // With no copper here the search still has a point to aim at, but flood_end finds nothing to
  // flood, so this end makes no start line and the connection ends with 1.
  return route_target_new(x, y, y, 0, layer_bit(layer));
}

void flood_end(PadHandle* pad, TrcHandle* trace, int side) {
  if (pad)
    route_flood_pad(pad, side);
  else if (trace)
    route_flood_trace(trace, side);
}

// Rounds r, which must lie in [lo, hi], to the grid without leaving that range; when no grid point
// fits, a bound is taken. With grid 10 and range 12 to 18, 17 rounds to 20, steps back to 10, and
// ends at 18, while 13 ends at 12.
int32_t snap_into(int32_t r, int32_t lo, int32_t hi) {
  const int32_t g = route_grid();
  int32_t s = route_grid_round(r, g);
  if (s > hi) {
    s -= g;
    if (s < lo) s = hi;
  }
  if (s < lo) {
    s += g;
    if (s > hi) s = lo;
  }
  return s;
}
}  // namespace

RtTarget* route_target_new(int32_t x, int32_t y, int32_t third, uint8_t kind, uint32_t layers) {
  RtTarget* t = static_cast<RtTarget*>(rt_get(rt_flood_pool()));
  *t = RtTarget{nullptr, x, y, third, kind, layers};
  return t;
}

// The node goes to the list of the opposite index: copper flooded for side 0 is what side 1 has to
// reach. It is linked in behind the head, so the anchor stays first; in an empty list the node
// becomes the head itself.
RtTarget* route_target_add(int32_t x, int32_t y, int32_t third, uint8_t kind, uint32_t layers, int side) {
  RtTarget* anchor = g_list[side == 0 ? 1 : 0];
  RtTarget* t = route_target_new(x, y, third, kind, layers);
  if (!anchor) {
    g_list[side == 0 ? 1 : 0] = t;
    return t;
  }
  t->next = anchor->next;
  anchor->next = t;
  return t;
}

RtTarget* route_target_list(int side) { return g_list[side == 0 ? 0 : 1]; }

// Walking the links instead of the nodes makes the head an ordinary case. A node that is not in
// this side's list is left alone and does not go back to the pool.
void route_target_remove(RtTarget* node, int side) {
  RtTarget** at = &g_list[side == 0 ? 0 : 1];
  while (*at && *at != node) at = &(*at)->next;
  if (!*at) return;
  *at = node->next;
  rt_put(rt_flood_pool(), node);
}

void route_target_free_all() {
  for (RtTarget*& head : g_list)
    while (head) {
      // The link is read before the node returns to the pool. As head is a reference, each list
      // ends up null.
      RtTarget* next = head->next;
      rt_put(rt_flood_pool(), head);
      head = next;
    }
}

// Points come from the second pool and must go back through route_pnt_free; targets belong to the
// first.
RtPnt* route_pnt_new(int32_t x, int32_t y) {
  RtPnt* p = static_cast<RtPnt*>(rt_get(rt_flood_pool2()));
  *p = RtPnt{nullptr, x, y};
  return p;
}

void route_pnt_free(RtPnt* node) { rt_put(rt_flood_pool2(), node); }

void route_pnt_free_list(RtPnt* list) {
  while (list) {
    RtPnt* next = list->next;
    route_pnt_free(list);
    list = next;
  }
}

int32_t route_bus_side_above(int side) { return g_bus_above[side ? 1 : 0]; }
int32_t route_bus_side_below(int side) { return g_bus_below[side ? 1 : 0]; }
// The setters hand back the previous value, so a caller can change a side for a while and restore
// it.
int32_t route_bus_side_set_above(int32_t value, int side) { return std::exchange(g_bus_above[side ? 1 : 0], value); }
int32_t route_bus_side_set_below(int32_t value, int side) { return std::exchange(g_bus_below[side ? 1 : 0], value); }

// Looks for a layer that holds both pins and runs along the longer distance between them. When
// there is none it returns 0 before any state is changed, so the caller can fall back on
// route_window_setup.
int32_t route_bus_setup(PadHandle* a, PadHandle* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ma,
                        int32_t mb) {
  // Equal distances count as vertical (2). The differences are taken in 64 bits because two int32
  // coordinates can lie further apart than int32 holds.
  const int dir = std::abs(int64_t{y2} - y1) < std::abs(int64_t{x2} - x1) ? 1 : 2;
  int32_t layer = 0;
  for (int32_t i = 1; i <= lay_count() && !layer; ++i) {
    const int32_t d = route_layer_dir(i);
    if ((d == dir || (route_params.free_direction && d)) && pad_on_layer(a, i, 0) && pad_on_layer(b, i, 0))
      layer = i;
  }
  if (!layer) return 0;
  g_bus_above[1] = ma, g_bus_below[1] = mb;
  route_bus_layer = layer;
  int32_t* w = route_conn_window;
  w[0] = std::min(x1, x2), w[1] = std::min(y1, y2), w[2] = std::max(x1, x2), w[3] = std::max(y1, y2);
  // Pins in or nearly in one row would leave a window without height. Two pins at y = 0 get a
  // window from -1270000 to 1270000, which is 1.27 mm to each side.
  if (dir == 1 && std::abs(int64_t{y2} - y1) <= 1270000) w[1] -= 1270000, w[3] += 1270000;
  if (dir == 2 && std::abs(int64_t{x2} - x1) <= 1270000) w[0] -= 1270000, w[2] += 1270000;
  const bool across = dir == 1 ? y1 != y2 : x1 != x2;
  // Side 1 already holds ma above and mb below. Pins in line, or both marked, give side 0 the same
  // pair swapped. Otherwise only one of its entries can be set: for a horizontal run with y1 < y2
  // and only ma marked, above becomes ma and below 0.
  if (across && (ma == 0 || mb == 0)) {
    const bool first_lower = dir == 1 ? y1 < y2 : x1 < x2;
    g_bus_above[0] = first_lower ? ma : 0;
    g_bus_below[0] = first_lower ? 0 : mb;
  } else {
    g_bus_above[0] = mb, g_bus_below[0] = ma;
  }
  route_strategy_set('B');
  return 1;
}

void route_window_setup(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  route_bus_layer = 0;
  route_strategy_set(0);
  // Half the outline's width plus its clearance keeps the window off the board edge.
  const int32_t margin = trc_code_width(TRC_LAYER_OUTLINE) / 2 + trc_code_clearance(TRC_LAYER_OUTLINE);
  int32_t bx1, by1, bx2, by2;
  brd_extents_get(&bx1, &by1, &bx2, &by2);
  const int32_t lx = std::min(bx1, bx2) + margin, ly = std::min(by1, by2) + margin;
  const int32_t hx = std::max(bx1, bx2) - margin, hy = std::max(by1, by2) - margin;
  int32_t* w = route_conn_window;
  if (route_params.free_direction) {
    w[0] = lx, w[1] = ly, w[2] = hx, w[3] = hy;
    return;
  }
  // Each side grows by half the summed x and y distance, then is cut to the board. Ends at (0, 0)
  // and (10 mm, 4 mm) give 7 mm, so x runs from -7 to 17 mm and y from -7 to 11 mm before the cut.
  const int64_t grow = (std::abs(int64_t{x2} - x1) + std::abs(int64_t{y2} - y1)) / 2;
  w[0] = static_cast<int32_t>(std::max<int64_t>(lx, std::min(x1, x2) - grow));
  w[1] = static_cast<int32_t>(std::max<int64_t>(ly, std::min(y1, y2) - grow));
  w[2] = static_cast<int32_t>(std::min<int64_t>(hx, std::max(x1, x2) + grow));
  w[3] = static_cast<int32_t>(std::min<int64_t>(hy, std::max(y1, y2) + grow));
}

void route_flood_trace(const TrcHandle* t, int side) {
  if (!t || (t->rec->flags & RAT_TRC_VISIT)) return;
  route_trace_starts(t, side);
  // The mark has to be set before the recursion below, or a closed loop of copper would be
  // followed for ever.
  t->rec->flags |= RAT_TRC_VISIT;
  g_marked_trcs.push_back(t->rec);
  ConnNode* pads = conn_pads_at_trace(t);
  for (ConnNode* n = pads; n; n = n->next) route_flood_pad(n->pad, side);
  conn_pad_list_free(pads);
  ConnNode* traces = conn_traces_at_trace(t);
  for (ConnNode* n = traces; n; n = n->next) route_flood_trace(n->trc, side);
  conn_list_free(traces);
}

void route_flood_pad(const PadHandle* p, int side) {
  if (!p || (p->rec->shift & RAT_PAD_VISIT)) return;
  route_pad_starts(p, side);
  // In bus routing the flood stops at the end pin: only the pin itself gives start lines, and it
  // is not marked.
  if (route_bus_layer) return;
  p->rec->shift |= RAT_PAD_VISIT;
  g_marked_pads.push_back(p->rec);
  for (int32_t i = 1; i <= lay_count(); ++i) {
    if (!(p->rec->layers & layer_bit(i))) continue;
    ConnNode* traces = conn_traces_at_pad(p, TRC_ALL, i);
    for (ConnNode* n = traces; n; n = n->next) route_flood_trace(n->trc, side);
    conn_list_free(traces);
  }
}

void route_pad_starts(const PadHandle* p, int side) {
  int32_t x, y;
  pad_centre(p, &x, &y);
  // Before the first start line nothing is added, as the anchor already stands for this end. A
  // later pin is added even outside the window, because it can still be aimed at.
  if (g_first_line) route_target_add(x, y, y, 0, p->rec->layers, side);
  if (!route_in_window(x, y)) return;
  // A pad code without a drill is a surface pad, whose start lines are sized from its box.
  const bool surface = tec_drill_table()[p->rec->code] == 0;
  if (route_bus_layer) {
    route_start_line(x, y, side, route_bus_layer, route_bus_layer, surface, p);
    return;
  }
  for (int32_t i = 1; i <= lay_count(); ++i)
    if (pad_on_layer(p, i, 0)) route_start_line(x, y, side, i, i, surface, p);
}

void route_trace_starts(const TrcHandle* t, int side) {
  const int k = t->kind & TRC_STRAIGHT;
  if (k != 1 && k != 2 && k != 4 && k != 8) return;
  const int32_t end = static_cast<const TrcLineRec*>(t->rec)->end;
  // Only horizontal and vertical pieces are added as targets here; a diagonal one can still be the
  // anchor.
  if (g_first_line && !rt_is_diag(k)) {
    int32_t sx, sy;
    rt_point_of(k, t->key, t->start, &sx, &sy);
    route_target_add(sx, sy, end, static_cast<uint8_t>(k), layer_bit(t->layer), side);
  }
  // A temporary line lying on the trace lets route_estimate find the trace point nearest to the
  // other end. Start lines leave from that point, snapped to the grid, and from the trace's start
  // when there is no target.
  RtStub stub{};
  stub.rec.key = t->key;
  stub.rec.dir = rt_dir_of_kind(k);
  stub.rec.layer = static_cast<uint8_t>(t->layer);
  stub.start = t->start;
  stub.rec.end = end;
  const RtEstimate e = route_estimate(&stub, side);
  const int32_t r = snap_into(e.target ? rt_run_of(k, e.px, e.py) : t->start, t->start, end);
  int32_t x, y;
  rt_point_of(k, t->key, r, &x, &y);
  if (!route_in_window(x, y)) return;
  // Other layers are tried too, each at the price of a via at the start point.
  for (int32_t i = 1; i <= lay_count(); ++i) route_start_line(x, y, side, i, t->layer, 0, nullptr);
}

// Makes one start line through (a, b). It gives up silently when the layer has no direction, the
// via does not fit or the line has no room, so callers can try every layer blindly.
void route_start_line(int32_t a, int32_t b, int side, int32_t layer, int32_t from_layer, int use_pad_box,
                      const PadHandle* pad) {
  const int with_nodes = route_option_get(RT_OPT_0X40) || !g_first_line || route_get_no_vias();
  const int32_t ldir = route_layer_dir(layer);
  if (!ldir) return;
  int64_t cost = 0;
  if (layer != from_layer) {
    cost = route_via_cost_strict(a, b, from_layer, layer);
    if (cost >= RT_COST_CEILING) return;
  }
  int kind = ldir;
  int32_t lower, upper;
  if (use_pad_box && pad) {
    int32_t x1, y1, x2, y2, radius = 0, clearance = 0;
    pad_box(pad, layer, &x1, &y1, &x2, &y2, &radius, &clearance);
    const int64_t w = std::abs(int64_t{x2} - x1), h = std::abs(int64_t{y2} - y1);
    // The line follows the longer side of the pad. On a square pad it takes the layer's direction
    // if that is 1 or 2, else vertical.
    kind = w > h ? 1 : h > w ? 2 : (ldir == 1 || ldir == 2) ? ldir : 2;
    const int64_t grow = int64_t{radius} + 635000;
    const int64_t lo = (kind == 1 ? std::min(x1, x2) : std::min(y1, y2)) - grow;
    const int64_t hi = (kind == 1 ? std::max(x1, x2) : std::max(y1, y2)) + grow;
    // Rounds outwards to multiples of 635000. Division truncates towards zero, hence the separate
    // forms for negative values. A box from 0 to 1000000 with radius 0 gives -635000 and 1905000.
    lower = static_cast<int32_t>((lo >= 0 ? lo / 635000 : (lo - 634999) / 635000) * 635000);
    upper = static_cast<int32_t>((hi >= 0 ? (hi + 634999) / 635000 : hi / 635000) * 635000);
    // Only a line along the layer's direction is extended to its full limits; one running across
    // it stays close to the pad.
    if (kind == ldir) {
      int32_t il, iu;
      route_line_limits(kind, layer, rt_key_of(kind, a, b), rt_run_of(kind, a, b), &il, &iu);
      lower = std::min(lower, il), upper = std::max(upper, iu);
    }
    if (!g_first_line) route_clear_at_pin(pad, layer, kind);
  } else {
    route_line_limits(kind, layer, rt_key_of(kind, a, b), rt_run_of(kind, a, b), &lower, &upper);
  }
  RtStub stub{};
  stub.rec.key = rt_key_of(kind, a, b);
  stub.rec.origin = rt_run_of(kind, a, b);
  // The low six bits carry the layer the via comes from, or 0 when the line starts without one.
  stub.rec.dir = static_cast<uint8_t>(rt_dir_of_kind(kind) | (layer != from_layer ? from_layer & 0x3F : 0));
  stub.rec.layer = static_cast<uint8_t>(layer);
  stub.rec.cost = cost;
  CNODE* existing = find_store(stub.rec.key, stub.rec.origin, kind, layer, side);
  if (!existing) {
    int32_t lo = lower, hi = upper;
    if (!route_line_room(stub.rec.origin, stub.rec.key, &lo, &hi, kind, layer, 0, &stub)) {
      // One more attempt after moving router-made elements away from the pin, for the first line
      // of a side only. A surface pad has had its clearing above. The limits are reset because the
      // failed call may have changed them.
      if (g_first_line || use_pad_box || !pad_exists_at(a, b)) return;
      PadHandle* at = pad_get_at(a, b);
      route_clear_at_pin(at, layer, kind);
      pad_handle_free(at);
      lo = lower, hi = upper;
      if (!route_line_room(stub.rec.origin, stub.rec.key, &lo, &hi, kind, layer, 0, &stub)) return;
    }
    stub.start = lo;
    stub.rec.end = hi;
  } else {
    stub.start = existing->key;
    stub.rec.end = rt_line(existing)->end;
  }
  // From here on the flood collects targets and no longer clears copper at pins.
  g_first_line = 1;
  g_made[side ? 1 : 0] = true;
  const RtEstimate e = route_estimate(&stub, side);
  int32_t px = a, py = b;
  if (e.target) px = e.px, py = e.py;
  route_line_create(&stub, px, py, existing, side, with_nodes);
}

int32_t route_connection(RatConn* c, int32_t trace_class) {
  route_conn_box[0] = c->x1, route_conn_box[1] = c->y1, route_conn_box[2] = c->x2, route_conn_box[3] = c->y2;
  route_trace_code = static_cast<uint8_t>(trace_class);
  // Rounded up, so an odd width of 5 counts as 3 and the line is never taken as narrower than it
  // is.
  route_half_width = (tec_trace_width(trace_class) + 1) >> 1;
  route_clearance = tec_trace_clearance(trace_class);
  const int32_t layer1 = c->layer1 & RAT_LAYER_MASK, layer2 = c->layer2 & RAT_LAYER_MASK;
  if (c->x1 == c->x2 && c->y1 == c->y2) {
    // Not routed unless a via was placed: the connection is tried again.
    return route_via_in_place(c->x1, c->y1, layer1, layer2) ? 0 : 5;
  }
  draw_line(c->x1, c->y1, c->x2, c->y2, 0, 15, 3, 1, 1);
  scr_flush();
  PadHandle *pad_a, *pad_b;
  TrcHandle *trc_a, *trc_b;
  // Both anchors must exist before the floods: start lines of side 0 are estimated against list A
  // while it holds nothing else.
  g_list[0] = anchor_at(c->x1, c->y1, layer1, &pad_a, &trc_a);
  g_list[1] = anchor_at(c->x2, c->y2, layer2, &pad_b, &trc_b);
  // Bus routing along a pin row: both ends pins, one end marked.
  const int32_t ma = c->layer1 & RT_END_ROW, mb = c->layer2 & RT_END_ROW;
  if (!(pad_a && pad_b && (ma || mb) && route_bus_setup(pad_a, pad_b, c->x1, c->y1, c->x2, c->y2, ma, mb)))
    route_window_setup(c->x1, c->y1, c->x2, c->y2);
  g_made[0] = g_made[1] = false;
  g_first_line = 0;
  flood_end(pad_b, trc_b, 0);
  // Both trees are needed for a search, so the first end is not flooded when the second made no
  // line. The flag is reset to give side 1 its own first line.
  if (g_made[0]) {
    g_first_line = 0;
    flood_end(pad_a, trc_a, 1);
  }
  clear_flood_marks();
  if (pad_a) pad_handle_free(pad_a);
  if (pad_b) pad_handle_free(pad_b);
  if (trc_a) trc_handle_free(trc_a);
  if (trc_b) trc_handle_free(trc_b);
  if (g_made[0] && g_made[1]) return route_generations();
  route_conn_erase();
  route_conn_release();
  return 1;
}
