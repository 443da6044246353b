#include "core/route/route_search.h"

#include <algorithm>
#include <vector>

#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_sections.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/route_connect.h"
#include "core/route/route_cost.h"
#include "core/route/route_lines.h"
#include "core/route/route_nodes.h"
#include "core/route/route_services.h"
#include "core/route/route_tree.h"
#include "core/route/via_expand.h"
#include "core/services.h"

namespace {
uint32_t layer_bit(int32_t layer) { return layer >= 1 && layer <= 32 ? uint32_t{1} << (layer - 1) : 0; }

uint32_t board_mask() { return lay_count() >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << lay_count()) - 1; }

// One straight piece of the path on a layer.
struct Piece {
  int32_t x1, y1, x2, y2;
  int32_t layer;
};

// The pieces of one tree's chain from (x, y) back to its start line, and
// the layer the chain ends on.
struct Chain {
  std::vector<Piece> pieces;
  int32_t from_layer = 0;
};

// How far from a crossing via candidates are looked for, in the running
// coordinate of a line of kind k.
int32_t cand_reach(int k) {
  const int32_t r = std::max<int32_t>(route_clearance, 2540000);
  return rt_is_diag(k) ? 2 * r : r;
}

// Via candidates of line q towards layer m near its running coordinate r;
// via expansion also offers places beside the line.
RtPnt* cands_near(const CNODE* q, int32_t r, int32_t m) {
  const int64_t reach = cand_reach(rt_line_kind(rt_line(q)));
  return route_via_cands_in(q, r, m, static_cast<int32_t>(std::max<int64_t>(int64_t{r} - reach, -2000000000)),
                            static_cast<int32_t>(std::min<int64_t>(int64_t{r} + reach, 2000000000)));
}

bool segment_clear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer) {
  return (x1 == x2 && y1 == y2) || drc_check_line(x1, y1, x2, y2, layer, route_net, route_trace_code);
}

// The way through a via at (vx, vy) from line a to the crossing line b:
// the foot on a reached from the via along b's direction, and the foot on
// b reached along a's, each stub clear on its own line's layer. False when
// a foot falls off its line.
bool via_feet(const CNODE* a, const CNODE* b, int32_t vx, int32_t vy, int32_t* ax, int32_t* ay, int32_t* bx,
              int32_t* by) {
  auto foot = [&](const CNODE* on, int along, int32_t* fx, int32_t* fy) {
    const RtLine* l = rt_line(on);
    const int32_t key = rt_key_of(along, vx, vy);
    const int32_t r = route_line_crossing(l, key, along);
    if (r < on->key || r > l->end) return false;
    rt_point_of(rt_line_kind(l), l->key, r, fx, fy);
    return rt_key_of(along, *fx, *fy) == key;  // exactly in that direction
  };
  const RtLine *al = rt_line(a), *bl = rt_line(b);
  return foot(a, rt_line_kind(bl), ax, ay) && foot(b, rt_line_kind(al), bx, by) &&
         segment_clear(*ax, *ay, vx, vy, al->layer) && segment_clear(vx, vy, *bx, *by, bl->layer);
}

// Where the path leaves line h for its (re-chosen) parent: the corner on h
// and, when the layers change at a via candidate near the crossing instead
// of at the corner, the via and where the path then meets the parent.
struct Corner {
  const CNODE* parent = nullptr;
  int32_t x = 0, y = 0;
  bool via = false;
  int32_t vx = 0, vy = 0, px = 0, py = 0;
};

// A new parent for line h of tree side leaving it towards (x, y): the line
// of the tree crossing h with the least chain cost, crossings on h's layer
// first, corners off the routing grid counted double; only lines of lower
// cost than h, so that the walk ends. A crossing on another layer where no
// via fits may still serve through a via candidate near it. False when
// none is found.
bool route_chain_parent(const CNODE* h, int32_t x, int32_t y, int side, Corner* out) {
  const RtLine* l = rt_line(h);
  const int32_t g = std::max(route_grid(), 1);
  bool found = false, found_same = false;
  int64_t best = 0;
  route_lines_crossing(h, 15, side, [&](CNODE* q, int32_t a, int32_t b) {
    const RtLine* ql = rt_line(q);
    if (q == h || ql->cost >= l->cost) return 1;
    const bool same = ql->layer == l->layer;
    if (found && found_same && !same) return 1;
    int64_t t = route_chain_cost(l, q, a, b, x, y);
    if (a % g != 0 || b % g != 0) t *= 2;
    if (found && !(same && !found_same) && t >= best) return 1;
    Corner c{q, a, b};
    if (!same && route_via_cost_strict(a, b, l->layer, ql->layer) >= RT_COST_CEILING) {
      bool got = false;
      for (const CNODE* on : {static_cast<const CNODE*>(q), h}) {
        RtPnt* cands = cands_near(on, rt_run_of(rt_line_kind(rt_line(on)), a, b), on == q ? l->layer : ql->layer);
        for (const RtPnt* v = cands; v && !got; v = v->next)
          if (via_feet(h, q, v->x, v->y, &c.x, &c.y, &c.px, &c.py)) got = c.via = true, c.vx = v->x, c.vy = v->y;
        route_pnt_free_list(cands);
        if (got) break;
      }
      if (!got) return 1;
    }
    found = true, found_same = same, best = t;
    *out = c;
    return 1;
  });
  return found;
}

// Whether the path may stay on layer c through line l from (x, y) to the
// corner k: near enough, clear on c (through a via candidate, on to the
// via as well), and the layer change can go on to the next joint there.
bool route_stay_on(const RtLine* l, const Corner& k, int32_t x, int32_t y, int32_t c) {
  const int64_t reach = route_params.free_direction ? 12700000 : 2540000;
  const int64_t d = rt_line_kind(l) == 2 ? std::abs(int64_t{k.y} - y) : std::abs(int64_t{k.x} - x);
  if (d > reach) return false;
  if (!segment_clear(x, y, k.x, k.y, c)) return false;
  if (k.via && !segment_clear(k.x, k.y, k.vx, k.vy, c)) return false;
  // Where the path leaves c: the via candidate, else the corner.
  const int32_t cx = k.via ? k.vx : k.x, cy = k.via ? k.vy : k.y;
  int32_t next = 0;
  if (k.parent) {
    next = rt_line(k.parent)->layer;
    if (next == l->layer) return false;
  } else if ((l->dir & 0x3F) && (l->dir & 0x3F) != l->layer) {
    next = l->dir & 0x3F;
  } else {
    PadHandle* pin = pad_find_at(cx, cy, pad_search_margin(), 0);
    const bool on = pin && pin->rec->net == route_net && pad_on_layer(pin, c, 1);
    if (pin) pad_handle_free(pin);
    return on;
  }
  return next == c || route_via_cost_strict(cx, cy, next, c) < RT_COST_CEILING;
}

// The shortcut from (x, y) on layer c into the copper the chain of tree
// side starts from, when the point already touches it on a layer of its:
// one clear piece along x, y or a diagonal, else two (along y then x, or
// along x then y). False when there is no such way.
bool route_chain_finish(int32_t x, int32_t y, int32_t c, int side, std::vector<Piece>* out) {
  RtStub stub{};
  stub.rec.key = y;
  stub.rec.origin = x;
  stub.rec.end = x;
  stub.start = x;
  stub.rec.dir = rt_dir_of_kind(1);
  stub.rec.layer = static_cast<uint8_t>(c);
  const RtEstimate e = route_estimate(&stub, 1 - side);
  if (e.distance != 0 || !e.target || !(e.target->layers & layer_bit(c))) return false;
  const int32_t qx = e.qx, qy = e.qy;
  auto clear = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return (x1 == x2 && y1 == y2) || drc_check_line(x1, y1, x2, y2, c, route_net, route_trace_code);
  };
  if (x == qx || y == qy || std::abs(int64_t{qx} - x) == std::abs(int64_t{qy} - y)) {
    if (!clear(x, y, qx, qy)) return false;
    out->push_back({x, y, qx, qy, c});
    return true;
  }
  for (const auto& [mx, my] : {std::pair{x, qy}, std::pair{qx, y}})
    if (clear(x, y, mx, my) && clear(mx, my, qx, qy)) {
      out->push_back({x, y, mx, my, c});
      out->push_back({mx, my, qx, qy, c});
      return true;
    }
  return false;
}

// The pieces of one tree's chain from (x, y) back to its start line, each
// line left at the corner of its (re-chosen) parent, on the layer the
// layer choice keeps.
Chain route_chain_walk(const CNODE* h, int32_t x, int32_t y, int side) {
  Chain c;
  int32_t layer = rt_line(h)->layer;
  while (h) {
    const RtLine* l = rt_line(h);
    Corner k;
    if (!route_chain_parent(h, x, y, side, &k)) {
      k.parent = l->parent;
      if (k.parent)
        route_line_cross_pt(l, rt_line(k.parent), &k.x, &k.y);
      else
        rt_point_of(rt_line_kind(l), l->key, l->origin, &k.x, &k.y);
    }
    const CNODE* parent = k.parent;
    if (l->layer != layer && !route_stay_on(l, k, x, y, layer)) layer = l->layer;
    c.pieces.push_back({x, y, k.x, k.y, layer});
    if (k.via) {
      // Off L to the via on the layer kept, and on to the parent on its own.
      c.pieces.push_back({k.x, k.y, k.vx, k.vy, layer});
      layer = rt_line(parent)->layer;
      c.pieces.push_back({k.vx, k.vy, k.px, k.py, layer});
      k.x = k.px, k.y = k.py;
    }
    if (parent && route_chain_finish(k.x, k.y, layer, side, &c.pieces)) {
      c.from_layer = layer;
      return c;
    }
    // The layer the chain ends on: the one its start line was entered from,
    // else the last piece's, even when that piece does not move.
    c.from_layer = !parent && (l->dir & 0x3F) ? l->dir & 0x3F : layer;
    x = k.x, y = k.y;
    h = parent;
  }
  return c;
}

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The path from the first tree's start to the other's: pieces that do not
// move are dropped (a layer change that goes nowhere needs no via), and
// pieces that go on in the same direction on one layer become one.
std::vector<Piece> path_of(const Chain& a, const std::vector<Piece>& bridge, const Chain& b) {
  std::vector<Piece> all;
  for (auto it = a.pieces.rbegin(); it != a.pieces.rend(); ++it) all.push_back({it->x2, it->y2, it->x1, it->y1, it->layer});
  all.insert(all.end(), bridge.begin(), bridge.end());
  all.insert(all.end(), b.pieces.begin(), b.pieces.end());
  std::vector<Piece> path;
  for (const Piece& p : all) {
    if (p.x1 == p.x2 && p.y1 == p.y2) continue;
    if (!path.empty()) {
      Piece& q = path.back();
      if (q.layer == p.layer && sign(int64_t{q.x2} - q.x1) == sign(int64_t{p.x2} - p.x1) &&
          sign(int64_t{q.y2} - q.y1) == sign(int64_t{p.y2} - p.y1) &&
          (int64_t{q.x2} - q.x1) * (int64_t{p.y2} - p.y1) == (int64_t{q.y2} - q.y1) * (int64_t{p.x2} - p.x1)) {
        q.x2 = p.x2, q.y2 = p.y2;
        continue;
      }
    }
    path.push_back(p);
  }
  return path;
}

bool insert_piece(const Piece& p) {
  if (p.x1 == p.x2 && p.y1 == p.y2) return true;
  if (!drc_check_line(p.x1, p.y1, p.x2, p.y2, p.layer, route_net, route_trace_code)) return false;
  trc_add_line(p.x1, p.y1, p.x2, p.y2, p.layer, route_net, route_trace_code, TRC_FLAG_VARIABLE, 1, 0);
  return true;
}
}  // namespace

void route_conn_release() {
  route_target_free_all();
  route_trees_free();
  route_lines_free();
}

void route_conn_erase() {
  draw_line(route_conn_box[0], route_conn_box[1], route_conn_box[2], route_conn_box[3], 0, 15, 3, 1, 3);
  scr_flush();
}

int route_expand_node(RtNode* node, int side) {
  const int k = node->flags & 0x3F;
  const int32_t m = node->layer, key = node->position;
  int32_t x, y;
  route_node_point(node, &x, &y);
  const int32_t r = rt_run_of(k, x, y);
  RtStub stub{};
  stub.rec.parent = node->line;
  stub.rec.key = key;
  stub.rec.origin = r;
  stub.rec.dir = rt_dir_of_kind(k);
  stub.rec.layer = static_cast<uint8_t>(m);
  CNODE* existing = find_store(key, r, k, m, side);
  if (existing) {
    stub.start = existing->key;
    stub.rec.end = rt_line(existing)->end;
  } else {
    int32_t lo = node->lower, hi = node->upper;
    if (!route_line_room(r, key, &lo, &hi, k, m, node->flags, &stub)) {
      if (node->flags & RT_NODE_QUIET) return 1;
      // The marker keeps what blocked it, for lines beside that obstacle.
      stub.start = stub.rec.end = r;
      if (CNODE* marker = route_line_marker(&stub, side)) {
        route_line_ends_attach(marker, &stub, 0);
        route_via_project(node, marker, side);
      }
      return 1;
    }
    stub.start = lo;
    stub.rec.end = hi;
  }
  RtEstimate est;
  route_line_cost(&stub, side, &est);
  CNODE* h = route_line_create(&stub, est.px, est.py, existing, side, 1);
  if (!h) return 0;
  if (!existing && !(node->flags & RT_NODE_QUIET)) route_via_project(node, h, side);
  return 1;
}

int32_t route_generations() {
  int32_t stop = 0, result = 0;
  int side = 1;
  int32_t n = 0;
  RtTarget* temp = nullptr;
  int temp_list = 0;  // list the temporary target sits in (route_target_remove's index)
  auto drop_temp = [&] {
    if (temp) route_target_remove(temp, temp_list);
    temp = nullptr;
  };
  if (!route_break_check(&stop, &result)) {
    route_conn_erase();
    route_conn_release();
    return 2;
  }
  for (;;) {
    if (!route_bus_layer) {
      drop_temp();
      // The other tree's cheapest node becomes a target of the tree that
      // grows now.
      if (RtNode* h = route_tree_head(1 - side)) {
        int32_t x, y;
        route_node_point(h, &x, &y);
        temp = route_target_add(x, y, y, 0, layer_bit(h->layer), 1 - side);
        temp_list = side;
      }
    }
    RtNode* node = route_tree_pop(&side);
    if (!node) {
      route_conn_erase();
      result = stop ? 2 : 4;
      break;
    }
    if (n % 25 == 0) {
      if (!route_break_check(&stop, &result)) {
        route_node_free(node);
        route_conn_erase();
        result = 2;
        break;
      }
      timer_status_show();
      scr_flush();
    }
    if (node->flags & RT_NODE_MEET) {
      drop_temp();
      route_conn_erase();
      const int ok = route_backtrack(node, side);
      route_node_free(node);
      if (ok) {
        design_mark_modified(0);
        result = stop ? 7 : 0;
      } else {
        result = stop ? 2 : 5;
      }
      break;
    }
    if (n >= route_params.max_generations) {
      route_node_free(node);
      route_conn_erase();
      result = stop ? 2 : 6;
      break;
    }
    ++n;
    const int ok = route_expand_node(node, side);
    route_node_free(node);
    if (!ok) {
      route_conn_erase();
      result = stop ? 2 : 3;
      break;
    }
    side = side == 0 ? 1 : 0;
  }
  drop_temp();
  route_conn_release();
  return result;
}

namespace {
// Where line h of tree side best joins a line of the other tree: the
// crossing of least chain cost both ways, plus the via between their
// layers, or a via candidate near a crossing on different layers with clear
// stubs from it to both lines; the first of equal ones. The chain of h
// starts at (x, y), the other's at (tx, ty); through a via, the stubs run
// from (x, y) to it on h's layer and from it to (tx, ty) on the other's.
struct Joint {
  const CNODE* mine = nullptr;
  const CNODE* theirs = nullptr;
  int32_t x = 0, y = 0, tx = 0, ty = 0;
  bool via = false;
  int32_t vx = 0, vy = 0;
  // The same joint seen from the other tree.
  Joint flipped() const { return Joint{theirs, mine, tx, ty, x, y, via, vx, vy}; }
};

bool route_joint(const CNODE* h, int side, Joint* j) {
  const RtLine* n = rt_line(h);
  int32_t ox, oy;
  rt_point_of(rt_line_kind(n), n->key, n->origin, &ox, &oy);
  int64_t best = RT_COST_CEILING;
  route_lines_crossing(h, 15, 1 - side, [&](CNODE* q, int32_t a, int32_t b) {
    const RtLine* ql = rt_line(q);
    int32_t qx, qy;
    rt_point_of(rt_line_kind(ql), ql->key, ql->origin, &qx, &qy);
    const int64_t t = route_chain_cost(n, q, a, b, qx, qy) + route_chain_cost(ql, h, a, b, ox, oy);
    if (ql->layer == n->layer) {
      if (t < best) best = t, *j = Joint{h, q, a, b, a, b};
      return 1;
    }
    const int64_t via = route_via_cost_strict(a, b, n->layer, ql->layer);
    if (via < RT_COST_CEILING && t + via < best) best = t + via, *j = Joint{h, q, a, b, a, b};
    if (t >= best) return 1;
    // Via candidates along either line near the crossing.
    for (const CNODE* on : {h, static_cast<const CNODE*>(q)}) {
      RtPnt* cands = cands_near(on, rt_run_of(rt_line_kind(rt_line(on)), a, b), on == h ? ql->layer : n->layer);
      for (const RtPnt* v = cands; v; v = v->next) {
        const int64_t stubs = std::abs(int64_t{v->x} - a) + std::abs(int64_t{v->y} - b);
        const int64_t c = t + route_via_cost(v->x, v->y, n->layer, ql->layer) + stubs * route_params.length_weight;
        Joint k{h, q, 0, 0, 0, 0, true, v->x, v->y};
        if (c >= best || !via_feet(h, q, v->x, v->y, &k.x, &k.y, &k.tx, &k.ty)) continue;
        best = c;
        *j = k;
      }
      route_pnt_free_list(cands);
    }
    return 1;
  });
  return best < RT_COST_CEILING;
}
}  // namespace

int route_backtrack(RtNode* node, int side) {
  Joint j;
  if (route_joint(node->line, side, &j)) {
    // And from the line found back to this tree.
    Joint back;
    if (route_joint(j.theirs, 1 - side, &back)) j = back.flipped();
  } else {
    int32_t x, y;
    route_node_point(node, &x, &y);
    const RtLine* l = rt_line(node->line);
    const RtNode* other = route_meeting_at(x, y, l->layer, 1 - side);
    if (!other || rt_line(other->line)->layer != node->layer) return 0;
    j = Joint{node->line, other->line, x, y, x, y};
  }
  const Chain mine = route_chain_walk(j.mine, j.x, j.y, side), theirs = route_chain_walk(j.theirs, j.tx, j.ty, 1 - side);
  std::vector<Piece> bridge;
  if (j.via) {
    bridge.push_back({j.x, j.y, j.vx, j.vy, rt_line(j.mine)->layer});
    bridge.push_back({j.vx, j.vy, j.tx, j.ty, rt_line(j.theirs)->layer});
  }
  const std::vector<Piece> path = path_of(mine, bridge, theirs);
  // The ends lie apart (one point is routed by a via in place): a path
  // without a piece joins nothing.
  if (path.empty()) return 0;
  for (const Piece& p : path)
    if (!insert_piece(p)) return 0;
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i].layer != path[i - 1].layer &&
        !route_via_insert(path[i].x1, path[i].y1, path[i - 1].layer, path[i].layer))
      return 0;
  {
    const Piece &first = path.front(), &last = path.back();
    if (mine.from_layer && mine.from_layer != first.layer &&
        !route_via_insert(first.x1, first.y1, mine.from_layer, first.layer))
      return 0;
    if (theirs.from_layer && theirs.from_layer != last.layer &&
        !route_via_insert(last.x2, last.y2, last.layer, theirs.from_layer))
      return 0;
  }
  return 1;
}

int route_via_insert(int32_t x, int32_t y, int32_t layer_a, int32_t layer_b) {
  const int span = via_span_for_mask(layer_bit(layer_a) | layer_bit(layer_b));
  if (span < 0) return 0;
  const uint32_t mask = static_cast<uint32_t>(via_span_layer_mask(span));
  const uint8_t code = static_cast<uint8_t>(via_code_of_span(span));
  const int32_t shift = via_get_shift();
  // The same pin or via the via cost counts as joined: one whose copper
  // holds the point.
  if (PadHandle* at = pad_find_at(x, y, pad_search_margin(), 0)) {
    PadRec rec{nullptr, route_net, code, PAD_PIN_VIA, mask & board_mask(), 0, static_cast<uint8_t>(span),
               static_cast<uint8_t>(shift)};
    PadHandle via{PAD_HANDLE_MARK, x, y, PAD_DETACHED, &rec};
    const bool join = via_can_join(at, &via) != 0;
    if (join && !at->rec->comp && (at->rec->layers & mask) != mask) {
      const int wide = via_span_for_mask(at->rec->layers | mask);
      if (wide >= 0 && pad_unlink(at)) {
        at->rec->span = static_cast<uint8_t>((at->rec->span & ~PAD_SPAN_MASK) | wide);
        at->rec->layers = static_cast<uint32_t>(via_span_layer_mask(wide)) & board_mask();
        pad_relink(at);
        via_code_set_auto(at, static_cast<uint8_t>(via_code_of_span(wide)));
      }
    }
    pad_handle_free(at);
    if (join) return 1;
  }
  int32_t dx = 0, dy = 0;
  if (shift) pad_diag_offset(shift, &dx, &dy, code);
  // A refused place is retried a few nanometres on, never past half a grid.
  const int32_t tries = std::max(1, std::min(4, route_grid() / 2));
  for (int32_t i = 0; i < tries; ++i) {
    // A place the clearance tests refuse is no place for the via either.
    if (!pad_check_at(x + dx + i, y + dy, route_net, code, static_cast<int16_t>(dsg_via_rotation()), mask & board_mask(),
                      static_cast<uint8_t>(span), 0))
      continue;
    PadHandle* h = pad_insert(x + dx + i, y + dy, nullptr, route_net, static_cast<uint8_t>(code | 0x40),
                              static_cast<int16_t>(dsg_via_rotation()), static_cast<uint8_t>(shift),
                              static_cast<uint8_t>(span), 0xFFFFFFFFu, PAD_PIN_VIA);
    if (h) {
      draw_pad(h);
      ++route_vias_made;
      return 1;
    }
  }
  return 0;
}

int route_via_in_place(int32_t x, int32_t y, int32_t layer_a, int32_t layer_b) {
  RtPnt* cands = via_expand(x, y, x - 2540000, x + 2540000, layer_a, layer_b, 1, route_net, route_get_via_grid());
  int placed = 0;
  for (int pass = 0; pass < 2 && !placed; ++pass) {
    for (RtPnt* c = cands; c && !placed; c = c->next) {
      if (pass == 0) {
        if (c->x != x && c->y != y) continue;
        const Piece p{x, y, c->x, c->y, layer_a};
        if (!(p.x1 == p.x2 && p.y1 == p.y2) &&
            !drc_check_line(p.x1, p.y1, p.x2, p.y2, p.layer, route_net, route_trace_code))
          continue;
        insert_piece(p);
        placed = route_via_insert(c->x, c->y, layer_a, layer_b);
      } else {
        for (const auto& corner : {std::pair{c->x, y}, std::pair{x, c->y}}) {
          const Piece a{x, y, corner.first, corner.second, layer_a};
          const Piece b{corner.first, corner.second, c->x, c->y, layer_a};
          if (!drc_check_line(a.x1, a.y1, a.x2, a.y2, a.layer, route_net, route_trace_code) ||
              !drc_check_line(b.x1, b.y1, b.x2, b.y2, b.layer, route_net, route_trace_code))
            continue;
          insert_piece(a);
          insert_piece(b);
          placed = route_via_insert(c->x, c->y, layer_a, layer_b);
          break;
        }
      }
    }
  }
  route_pnt_free_list(cands);
  return placed;
}
