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
// the layer that start line was entered from (0: its own).
struct Chain {
  std::vector<Piece> pieces;
  int32_t from_layer = 0;
};

Chain chain_of(const CNODE* h, int32_t x, int32_t y) {
  Chain c;
  while (h) {
    const RtLine* l = rt_line(h);
    int32_t cx, cy;
    if (l->parent)
      route_line_cross_pt(l, rt_line(l->parent), &cx, &cy);
    else
      rt_point_of(rt_line_kind(l), l->key, l->origin, &cx, &cy);
    c.pieces.push_back({x, y, cx, cy, l->layer});
    if (!l->parent && (l->dir & 0x3F) && (l->dir & 0x3F) != l->layer) c.from_layer = l->dir & 0x3F;
    x = cx, y = cy;
    h = l->parent;
  }
  return c;
}

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The path from the first tree's start to the other's: pieces that do not
// move are dropped (a layer change that goes nowhere needs no via), and
// pieces that go on in the same direction on one layer become one.
std::vector<Piece> path_of(const Chain& a, const Chain& b) {
  std::vector<Piece> all;
  for (auto it = a.pieces.rbegin(); it != a.pieces.rend(); ++it) all.push_back({it->x2, it->y2, it->x1, it->y1, it->layer});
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
      stub.start = stub.rec.end = r;
      stub.rec.end_type[0] = stub.rec.end_type[1] = 0;
      route_line_marker(&stub, side);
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

int route_backtrack(RtNode* node, int side) {
  int32_t x, y;
  route_node_point(node, &x, &y);
  const RtLine* l = rt_line(node->line);
  const RtNode* other = route_meeting_at(x, y, l->layer, 1 - side);
  if (!other || rt_line(other->line)->layer != node->layer) return 0;
  const Chain mine = chain_of(node->line, x, y), theirs = chain_of(other->line, x, y);
  const std::vector<Piece> path = path_of(mine, theirs);
  for (const Piece& p : path)
    if (!insert_piece(p)) return 0;
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i].layer != path[i - 1].layer &&
        !route_via_insert(path[i].x1, path[i].y1, path[i - 1].layer, path[i].layer))
      return 0;
  if (!path.empty()) {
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
  if (PadHandle* at = pad_get_at(x, y)) {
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
