/*
 * Stores the lines of the two search trees and finds where they cross, cover a point or meet. A
 * line is held by its kind, its layer, the tree side, a key that is constant along it and an
 * extent of running coordinates, so all geometry here is conversion between points and these
 * pairs. route_line_create is the main path: it may choose a better parent, then enters the line,
 * attaches what limits its ends, looks for meetings with the other tree and adds its nodes. The
 * tables own the lines and the lines own their end handles until route_lines_free returns them
 * all.
 */
#include "core/route/route_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_expand.h"
#include "core/copper/trace_store.h"
#include "core/route/route_connect.h"
#include "core/route/route_cost.h"
#include "core/route/route_nodes.h"
#include "core/route/route_services.h"
#include "core/route/route_tree.h"
#include "libs/records/record_pool.h"

namespace {
// Indexed by kind slot, layer and tree side. Each root is a tree of columns ordered by line key; a
// column's data is an inner tree ordered by start, whose nodes carry the RtLine. The start is
// stored only as the inner node's key.
CNODE* g_root[4][36][2] = {};

// Kinds are single bits so that they can be combined in a mask; this turns one into a table index
// and gives -1 for anything else.
int kind_slot(int kind) {
  switch (kind) {
    case 1: return 0;
    case 8: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return -1;
  }
}

CNODE** root_of(int kind, int32_t layer, int side) {
  int k = kind_slot(kind);
  if (k < 0 || layer < 0 || layer > 35 || side < 0 || side > 1) return nullptr;
  return &g_root[k][layer][side];
}

// First line (ascending start) of an inner tree whose extent holds pos.
CNODE* cover(CNODE* n, int32_t pos) {
  while (n) {
    if (n->key > pos) {
      n = n->left;
      continue;
    }
    if (CNODE* r = cover(n->left, pos)) return r;
    if (rt_line(n)->end >= pos) return n;
    n = n->right;
  }
  return nullptr;
}

// Every line of an inner tree whose extent holds pos; false when visit stopped.
bool each_cover(CNODE* n, int32_t pos, const std::function<int(CNODE*)>& visit) {
  if (!n) return true;
  if (!each_cover(n->left, pos, visit)) return false;
  // Starts to the right are larger still, so none of them can hold pos.
  if (n->key > pos) return true;
  if (rt_line(n)->end >= pos && !visit(n)) return false;
  return each_cover(n->right, pos, visit);
}

// The flag go is shared by the caller across columns, so one visit that returns 0 ends the whole
// walk and not just this inner tree.
void inner_each(CNODE* n, const std::function<int(CNODE*)>& visit, bool* go) {
  if (!n || !*go) return;
  inner_each(n->left, visit, go);
  if (*go && !visit(n)) *go = false;
  inner_each(n->right, visit, go);
}

void free_handles(RtLine* line) {
  for (int e = 0; e < 2; ++e) {
    if (!line->end_handle[e]) continue;
    // The end type decides which kind of handle this is; it must match the choice made in
    // route_line_ends_attach.
    if (line->end_type[e] == EXPAND_LIMIT_TRACE)
      trc_handle_free(static_cast<TrcHandle*>(line->end_handle[e]));
    else
      pad_handle_free(static_cast<PadHandle*>(line->end_handle[e]));
    line->end_handle[e] = nullptr;
  }
}

// Gives back the lines and their handles but not the tree nodes, which pnt2d_free_all releases
// later. The data pointer is cleared so that no node still refers to a returned line.
void free_inner(CNODE* n) {
  if (!n) return;
  free_inner(n->left);
  free_inner(n->right);
  RtLine* line = rt_line(n);
  free_handles(line);
  rt_put(rt_line_pool(), line);
  n->data = nullptr;
}

// Takes a 64-bit sum so that adding two coordinates cannot overflow, and rounds down, also for
// negatives: -3 gives -2.
int32_t half(int64_t v) { return static_cast<int32_t>(v >> 1); }

// The range of running coordinates of a line of kind k and key inside the
// box; false when it misses the box.
bool box_range(int k, int32_t key, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* lo, int32_t* hi) {
  int64_t a, b;
  switch (k) {
    case 1: a = x1, b = x2; break;
    case 2: a = y1, b = y2; break;
    case 4: {  // x = y + key, running 2y + key
      int64_t ylo = std::max<int64_t>(y1, int64_t{x1} - key), yhi = std::min<int64_t>(y2, int64_t{x2} - key);
      a = 2 * ylo + key, b = 2 * yhi + key;
      break;
    }
    default: {  // y = key - x, running 2x - key
      int64_t xlo = std::max<int64_t>(x1, int64_t{key} - y2), xhi = std::min<int64_t>(x2, int64_t{key} - y1);
      a = 2 * xlo - key, b = 2 * xhi - key;
      break;
    }
  }
  if (a > b) return false;
  *lo = static_cast<int32_t>(std::clamp<int64_t>(a, -2000000000, 2000000000));
  *hi = static_cast<int32_t>(std::clamp<int64_t>(b, -2000000000, 2000000000));
  return true;
}
}  // namespace

// The direction byte is cut into four quarters, in the order 1, 2, 8, 4. rt_dir_of_kind returns
// the first value of a quarter, so a kind survives the round trip but a direction need not: 70
// gives kind 2, which gives 64.
int rt_kind_of_dir(uint8_t dir) { return dir < 64 ? 1 : dir < 128 ? 2 : dir < 192 ? 8 : 4; }

uint8_t rt_dir_of_kind(int kind) {
  switch (kind) {
    case 2: return 64;
    case 8: return 128;
    case 4: return 192;
    default: return 0;
  }
}

int rt_is_diag(int kind) { return kind == 4 || kind == 8; }

// The coordinate that stays constant along the line. The point (30, 10) has key 10 for kind 1, 30
// for kind 2, 20 for kind 4 and 40 for kind 8.
int32_t rt_key_of(int kind, int32_t x, int32_t y) {
  switch (kind) {
    case 1: return y;
    case 2: return x;
    case 4: return x - y;
    default: return x + y;
  }
}

// The coordinate that changes along the line. On a diagonal it moves by 2 for each unit of x, and
// for whole points it is odd or even together with the key.
int32_t rt_run_of(int kind, int32_t x, int32_t y) {
  switch (kind) {
    case 1: return x;
    case 2: return y;
    case 4: return x + y;
    default: return x - y;
  }
}

// Inverse of rt_key_of and rt_run_of: kind 4 with key 20 and run 40 gives (30, 10). If key and run
// of a diagonal differ in parity, both halves round down, so run 41 gives the same point.
void rt_point_of(int kind, int32_t key, int32_t run, int32_t* x, int32_t* y) {
  switch (kind) {
    case 1: *x = run, *y = key; break;
    case 2: *x = key, *y = run; break;
    case 4: *x = half(int64_t{run} + key), *y = half(int64_t{run} - key); break;
    default: *x = half(int64_t{key} + run), *y = half(int64_t{key} - run); break;
  }
}

int rt_line_kind(const RtLine* line) { return rt_kind_of_dir(line->dir); }

void rt_not_implemented(const char* function, const char* file, int line) {
  std::fprintf(stderr, " function %s in file %s at line %d not implemented.\n", function, file, line);
}

// A kind 1 line has no single x for a given y, so that case is reported and gives RT_UNSET;
// line_get_y does the same for kind 2.
int32_t line_get_x(const RtLine* line, int32_t y) {
  switch (rt_line_kind(line)) {
    case 2: return line->key;
    case 4: return line->key + y;
    case 8: return line->key - y;
    default: rt_not_implemented("line_get_x", __FILE__, __LINE__); return RT_UNSET;
  }
}

int32_t line_get_y(const RtLine* line, int32_t x) {
  switch (rt_line_kind(line)) {
    case 1: return line->key;
    case 4: return x - line->key;
    case 8: return line->key - x;
    default: rt_not_implemented("line_get_y", __FILE__, __LINE__); return RT_UNSET;
  }
}

// Here v is x - y and w is x + y. Kind 1 with key 10 at w = 40 gives v = 20, the point (30, 10). A
// kind 8 line has a constant w and therefore no answer.
int32_t line_get_v(const RtLine* line, int32_t w) {
  switch (rt_line_kind(line)) {
    case 1: return w - 2 * line->key;
    case 2: return 2 * line->key - w;
    case 4: return line->key;
    default: rt_not_implemented("line_get_v", __FILE__, __LINE__); return RT_UNSET;
  }
}

int32_t line_get_w(const RtLine* line, int32_t v) {
  switch (rt_line_kind(line)) {
    case 1: return v + 2 * line->key;
    case 2: return 2 * line->key - v;
    case 8: return line->key;
    default: rt_not_implemented("line_get_w", __FILE__, __LINE__); return RT_UNSET;
  }
}

// Position on the line where it crosses a line of kind k with key t. Between two axis kinds or two
// diagonals the one's key is the other's running coordinate, so t is already the answer. Otherwise
// it is computed: a kind 1 line with key 10 and a kind 4 line with key 20 have w = 40 at the
// crossing, giving x = (20 + 40) / 2 = 30.
int32_t route_line_crossing(const RtLine* line, int32_t t, int k) {
  const int lk = rt_line_kind(line);
  if (rt_is_diag(lk) == rt_is_diag(k)) return t;
  switch (k) {
    case 1: return lk == 4 ? line_get_x(line, t) + t : line_get_x(line, t) - t;
    case 2: return lk == 4 ? t + line_get_y(line, t) : t - line_get_y(line, t);
    case 4: {
      int32_t w = line_get_w(line, t);
      return lk == 1 ? half(int64_t{t} + w) : half(int64_t{w} - t);
    }
    default: {
      int32_t v = line_get_v(line, t);
      return lk == 1 ? half(int64_t{t} + v) : half(int64_t{t} - v);
    }
  }
}

// On entry position is the key of the crossing line of kind k; on return it is the position on
// this line, and other is the position on the crossing one. For a kind 2 line with key 30,
// position 20 and k = 4 the point is (30, 10), so position becomes 10 and other 40. On a return of
// 0 neither is written.
int line_conv_pnt(const RtLine* line, int32_t* position, int32_t* other, int k) {
  const int lk = rt_line_kind(line);
  if (lk == k || (k != 1 && k != 2 && k != 4 && k != 8)) {
    rt_not_implemented("line_conv_pnt", __FILE__, __LINE__);
    return 0;
  }
  int32_t x, y;
  rt_node_point(line, *position, k, &x, &y);
  switch (k) {
    case 1: *other = x; break;
    case 2: *other = y; break;
    case 4: *other = x + y; break;
    default: *other = x - y; break;
  }
  *position = rt_run_of(lk, x, y);
  return 1;
}

// Between an axis kind and a diagonal, a is a running coordinate for kind to, b is the key of a
// line of kind from, and the result is the running coordinate on that line. With to = 1, from = 4,
// a = 30 and b = 20 it is 2 * 30 - 20 = 40, which is x + y at (30, 10).
int32_t route_coord_convert(int32_t a, int32_t b, int to, int from) {
  const bool diag = rt_is_diag(from);
  switch (to) {
    case 1: return diag ? 2 * a - b : a;
    case 2: return from == 4 ? b + 2 * a : from == 8 ? b - 2 * a : a;
    case 4: return diag ? a : a - b;
    case 8: return from == 1 ? a + b : from == 2 ? b - a : a;
    default: return RT_UNSET;
  }
}

// For a crossing node p is the key of the line of kind k, which must differ from the line's own
// kind.
void rt_node_point(const RtLine* line, int32_t p, int k, int32_t* x, int32_t* y) {
  switch (k) {
    case 1: *y = p, *x = line_get_x(line, p); break;
    case 2: *x = p, *y = line_get_y(line, p); break;
    case 4: {
      int32_t w = line_get_w(line, p);
      *x = half(int64_t{p} + w), *y = half(int64_t{w} - p);
      break;
    }
    case 8: {
      int32_t v = line_get_v(line, p);
      *x = half(int64_t{p} + v), *y = half(int64_t{p} - v);
      break;
    }
    default: rt_point_of(rt_line_kind(line), line->key, p, x, y); break;  // meeting node: position on the line
  }
}

void route_line_ends(const CNODE* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const RtLine* l = rt_line(h);
  rt_point_of(rt_line_kind(l), l->key, h->key, x1, y1);
  rt_point_of(rt_line_kind(l), l->key, l->end, x2, y2);
}

// Needs an exact key but any position within the extent. A bad layer or side gives null silently;
// only an unknown kind is reported.
CNODE* find_store(int32_t key, int32_t position, int kind, int32_t layer, int side) {
  CNODE** root = root_of(kind, layer, side);
  if (!root) {
    if (kind_slot(kind) < 0) rt_not_implemented("find_store", __FILE__, __LINE__);
    return nullptr;
  }
  CNODE* col = avl_find(*root, key);
  return col ? cover(static_cast<CNODE*>(col->data), position) : nullptr;
}

// Visits the lines of one tree that cross h, on every layer that has a route direction and for
// each kind in the mask except h's own. A visit returning 0 ends the whole search. h need not be
// in a table: route_best_parent passes a temporary node around its stub.
void route_lines_crossing(const CNODE* h, int kind_mask, int side, const RtCrossVisit& visit) {
  const RtLine* l = rt_line(h);
  const int lk = rt_line_kind(l);
  int32_t ax, ay, bx, by;
  route_line_ends(h, &ax, &ay, &bx, &by);
  for (int32_t layer = 1; layer <= lay_count(); ++layer) {
    if (!route_layer_dir(layer)) continue;
    for (int k : {1, 2, 4, 8}) {
      if (!(kind_mask & k) || k == lk) continue;
      CNODE* root = *root_of(k, layer, side);
      if (!root) continue;
      // A line can cross h only if its key lies between the keys of h's two ends. For kind 1 with
      // key 10 from 0 to 100, that means keys 0 to 100 for kind 2 and -10 to 90 for kind 4.
      int32_t ka = rt_key_of(k, ax, ay), kb = rt_key_of(k, bx, by);
      int32_t lo = std::min(ka, kb), hi = std::max(ka, kb);
      // Crossings depend on kind and key alone, so one probe line serves a whole column before its
      // extents are looked at.
      RtLine probe{};
      probe.dir = rt_dir_of_kind(k);
      for (CNODE* col = avl_find_floor(root, hi); col && col->key >= lo;
           col = col->key > -2000000000 ? avl_find_floor(root, col->key - 1) : nullptr) {
        probe.key = col->key;
        const int32_t c = route_line_crossing(&probe, l->key, lk);
        const int32_t on_l = route_line_crossing(l, col->key, k);
        if (on_l < h->key || on_l > l->end) continue;
        int32_t x, y;
        rt_point_of(k, col->key, c, &x, &y);
        bool go = each_cover(static_cast<CNODE*>(col->data), c, [&](CNODE* q) {
          // Lines at the cost ceiling are passed over, not taken as a reason to stop.
          return rt_line(q)->cost >= RT_COST_CEILING ? 1 : visit(q, x, y);
        });
        if (!go) return;
      }
    }
  }
}

// Columns come from the nearest key outward and exclude the key itself, which lets a visitor take
// the first fitting line and stop with 0. The bound in the loop step keeps key - 1 from
// overflowing.
void route_lines_below(int32_t key, int kind, int32_t layer, int side, const std::function<int(CNODE*)>& visit) {
  CNODE** root = root_of(kind, layer, side);
  if (!root) return;
  bool go = true;
  for (CNODE* col = avl_find_floor(*root, key - 1); col && go;
       col = col->key > -2000000000 ? avl_find_floor(*root, col->key - 1) : nullptr)
    inner_each(static_cast<CNODE*>(col->data), visit, &go);
}

void route_lines_above(int32_t key, int kind, int32_t layer, int side, const std::function<int(CNODE*)>& visit) {
  CNODE** root = root_of(kind, layer, side);
  if (!root) return;
  bool go = true;
  for (CNODE* col = avl_find_ceil(*root, key + 1); col && go;
       col = col->key < 2000000000 ? avl_find_ceil(*root, col->key + 1) : nullptr)
    inner_each(static_cast<CNODE*>(col->data), visit, &go);
}

// Sets the widest extent a new line may have before copper is considered. A point inside the
// connection window is limited by the window; on a bus route a point outside gets no length at
// all, which route_line_room then refuses.
void route_line_limits(int kind, int32_t layer, int32_t key, int32_t position, int32_t* lower, int32_t* upper) {
  int32_t x, y;
  rt_point_of(kind, key, position, &x, &y);
  const int32_t* w = route_conn_window;
  if (route_in_window(x, y) && box_range(kind, key, w[0], w[1], w[2], w[3], lower, upper)) return;
  if (route_bus_layer) {
    *lower = *upper = position;
    return;
  }
  // A line along its layer's own direction may run across the whole board; others get 2540000 to
  // either side of the point.
  if (route_layer_dir(layer) == kind) {
    int32_t bx1, by1, bx2, by2;
    brd_extents_get(&bx1, &by1, &bx2, &by2);
    if (box_range(kind, key, std::min(bx1, bx2), std::min(by1, by2), std::max(bx1, bx2), std::max(by1, by2),
                  lower, upper))
      return;
  }
  *lower = position - 2540000;
  *upper = position + 2540000;
}

// Shrinks the extent to the room found around the position and returns 0 when there is none. On
// success the stub also learns what limits each end, for route_line_ends_attach to copy.
int route_line_room(int32_t position, int32_t key, int32_t* lower, int32_t* upper, int kind, int32_t layer,
                    int node_flag, RtStub* stub) {
  int32_t px, py, x1, y1, x2, y2;
  rt_point_of(kind, key, position, &px, &py);
  rt_point_of(kind, key, *lower, &x1, &y1);
  rt_point_of(kind, key, *upper, &x2, &y2);
  // An extent without length is refused before the expansion, so the stub's end data is not
  // touched here.
  if (*lower == *upper) return 0;
  if (!trc_expand(px, py, &x1, &y1, &x2, &y2, layer, route_net, route_trace_code, node_flag & RT_NODE_QUIET ? 1 : 0)) {
    // What stopped the search at the point, for a marker line.
    if (stub) {
      trc_expand_state_get(&stub->rec.end_handle[0], &stub->rec.end_type[0], &stub->rec.end_handle[1],
                           &stub->rec.end_type[1]);
    }
    return 0;
  }
  int32_t a = rt_run_of(kind, x1, y1), b = rt_run_of(kind, x2, y2);
  *lower = std::min(a, b);
  *upper = std::max(a, b);
  if (stub) {
    void* h[2];
    int32_t t[2];
    trc_expand_state_get(&h[0], &t[0], &h[1], &t[1]);
    // The ends are sorted by running coordinate, so their limits have to change places with them:
    // with a = 90 and b = 10 first is 1, and end 0 takes the second limit.
    const int first = a <= b ? 0 : 1;
    for (int e = 0; e < 2; ++e) {
      stub->rec.end_type[e] = t[e ^ first];
      stub->rec.end_handle[e] = h[e ^ first];
    }
  }
  return 1;
}

// Refuses a second line with the same key and start, since those two identify a line in its table.
// Only the path data is copied; the end limits stay empty until they are attached.
CNODE* route_line_enter(const RtStub* stub, int side) {
  const int kind = rt_line_kind(&stub->rec);
  CNODE** root = root_of(kind, stub->rec.layer, side);
  if (!root) return nullptr;
  if (pnt2d_find(*root, stub->rec.key, stub->start)) return nullptr;
  RtLine* line = static_cast<RtLine*>(rt_get(rt_line_pool()));
  *line = RtLine{};
  line->parent = stub->rec.parent;
  line->key = stub->rec.key;
  line->end = stub->rec.end;
  line->origin = stub->rec.origin;
  line->cost = stub->rec.cost;
  line->dir = stub->rec.dir;
  line->layer = stub->rec.layer;
  *root = enter2d(*root, line, stub->rec.key, stub->start);
  // The insertion returns the root and not the new node, so the node is looked up again.
  return pnt2d_find(*root, stub->rec.key, stub->start);
}

// Enters a copy of the stub with the largest 32-bit cost and no parent. A line already present at
// that key and start is kept, and null is returned.
CNODE* route_line_marker(const RtStub* stub, int side) {
  CNODE** root = root_of(rt_line_kind(&stub->rec), stub->rec.layer, side);
  if (!root || pnt2d_find(*root, stub->rec.key, stub->start)) return nullptr;
  RtStub m = *stub;
  m.rec.cost = 2147483647;
  m.rec.parent = nullptr;
  return route_line_enter(&m, side);
}

// Gives the line its own copies of the stub's end handles, which free_handles releases later.
void route_line_ends_attach(CNODE* h, const RtStub* stub, int check) {
  RtLine* line = rt_line(h);
  for (int e = 0; e < 2; ++e) {
    const int32_t type = stub->rec.end_type[e];
    const void* obj = stub->rec.end_handle[e];
    line->end_type[e] = type;
    line->end_handle[e] = nullptr;
    if (type == EXPAND_LIMIT_NONE || !obj) {
      line->end_type[e] = 0;
      continue;
    }
    // An end that coincides with the origin leaves no line on that side; with check set, nothing
    // is recorded as its limit.
    const bool degenerate = e == 0 ? h->key == line->origin : line->end == line->origin;
    if (check && degenerate) {
      line->end_type[e] = 0;
      continue;
    }
    if (type == EXPAND_LIMIT_TRACE)
      line->end_handle[e] = trc_handle_copy(trc_handle_alloc(), static_cast<const TrcHandle*>(obj));
    else
      line->end_handle[e] = pad_handle_copy(pad_handle_alloc(), static_cast<const PadHandle*>(obj));
  }
}

// Looks for a line of the same tree from which (px, py) is reached more cheaply than from the
// present parent. On a gain the stub gets the new parent, its cost up to the crossing and its
// origin, and the result is 1; on a tie the old parent stays.
int route_best_parent(RtStub* stub, int32_t px, int32_t py, int32_t* lower, int32_t* upper, int side) {
  CNODE* old_parent = stub->rec.parent;
  int64_t best = stub->rec.cost + route_segment_cost(&stub->rec, old_parent, px, py, 1);
  const int sk = rt_line_kind(&stub->rec);
  // Wraps the stub as a tree node, because the crossing search reads the start from the node's
  // key.
  CNODE self{};
  self.data = &stub->rec;
  self.key = stub->start;
  route_lines_crossing(&self, 15 & ~sk, side, [&](CNODE* q, int32_t x, int32_t y) {
    const RtLine* ql = rt_line(q);
    int64_t via = 0;
    if (ql->layer != stub->rec.layer) {
      via = route_via_cost_strict(x, y, ql->layer, stub->rec.layer);
      if (via >= RT_COST_CEILING) return 1;
    }
    // The chain cost, with a via if the layers differ, is what the stub stores; the segment to the
    // point is added only for the comparison. A chain of 70 with a segment of 20 beats a best of
    // 100, and 70 is stored.
    const int64_t chain = route_chain_cost(&stub->rec, q, x, y, px, py) + via;
    const int64_t total = chain + route_segment_cost(&stub->rec, q, px, py, 1);
    if (total < best) {
      stub->rec.parent = q;
      stub->rec.cost = chain;
      best = total;
    }
    return 1;
  });
  if (stub->rec.parent == old_parent) return 0;
  const RtLine* p = rt_line(stub->rec.parent);
  stub->rec.origin = route_line_crossing(&stub->rec, p->key, rt_line_kind(p));
  const int pk = rt_line_kind(p);
  const bool move = route_params.free_direction ? rt_is_diag(pk) != 0 : pk != route_layer_dir(p->layer);
  if (move) {
    // Cuts off the part of the extent behind the new origin as seen from the point: with origin 40
    // and the point at 70, the lower end becomes 40.
    const int32_t r = rt_run_of(sk, px, py);
    if (stub->rec.origin <= r) *lower = stub->rec.origin;
    if (stub->rec.origin >= r) *upper = stub->rec.origin;
  }
  return 1;
}

// Returns the line that now stands for the stub: a new one, or an existing one that may have taken
// over the stub's path. Null means a bad table index or a failed entry. The stub itself may come
// back with another parent, start or end.
CNODE* route_line_create(RtStub* s, int32_t px, int32_t py, CNODE* existing, int side, int with_nodes) {
  CNODE* e = existing;
  const int kind = rt_line_kind(&s->rec);
  CNODE** root = root_of(kind, s->rec.layer, side);
  if (!root) return nullptr;
  if (!e) {
    const RtStub saved = *s;
    bool reparented = false;
    if (route_params.free_direction) reparented = route_best_parent(s, px, py, &s->start, &s->rec.end, side) != 0;
    // On a diagonal a step of 2 keeps start and key equal in parity, so the start stays a whole
    // point.
    const int32_t step = rt_is_diag(kind) ? 2 : 1;
    for (int round = 0; round < 2 && !e; ++round) {
      for (;;) {
        CNODE* same = pnt2d_find(*root, s->rec.key, s->start);
        if (!same) break;
        // The same extent means the same line. With another end the start is moved down until it
        // is free: if 100 is taken, an axis line tries 99 and a diagonal 98.
        if (rt_line(same)->end == s->rec.end) {
          e = same;
          break;
        }
        s->start -= step;
      }
      if (!e || !reparented || round == 1) break;
      // Re-parenting led onto an existing line: try again from the old
      // parent with the stub trimmed against it.
      const RtLine* el = rt_line(e);
      s->rec.parent = saved.rec.parent;
      s->rec.cost = saved.rec.cost;
      s->rec.origin = saved.rec.origin;
      if (s->start == e->key && el->end < s->rec.end)
        s->start = el->end + 1;
      else
        s->rec.end = e->key - 1;
      if (s->start > s->rec.end) break;
      e = nullptr;
      route_best_parent(s, px, py, &s->start, &s->rec.end, side);
    }
    if (!e) {
      CNODE* h = route_line_enter(s, side);
      if (!h) return nullptr;
      // The end limits come first, then the meetings with the other tree, then the line's own
      // nodes. Without with_nodes the line is only entered.
      if (with_nodes) {
        route_line_ends_attach(h, s, 1);
        route_meet(h, side);
        route_line_nodes(h, side);
      }
      return h;
    }
  }
  RtLine* el = rt_line(e);
  if (s->rec.cost < el->cost) {
    // The nodes are recosted while the line still holds its old cost; the new one is stored
    // afterwards.
    if (with_nodes) route_nodes_recost(e, s->rec.cost, side);
    el->parent = s->rec.parent;
    el->origin = s->rec.origin;
    el->cost = s->rec.cost;
    el->dir = s->rec.dir;
  } else {
    // A stub that costs more at its start can still win at the point: 120 + 30 beats 100 + 80.
    // Then only parent, origin and direction change, while the stored cost stays at 100.
    const int64_t te = el->cost + route_segment_cost(el, el->parent, px, py, 1);
    const int64_t ts = s->rec.cost + route_segment_cost(&s->rec, s->rec.parent, px, py, 1);
    if (ts < te) {
      el->parent = s->rec.parent;
      el->origin = s->rec.origin;
      el->dir = s->rec.dir;
    }
  }
  return e;
}

namespace {
// The meeting nodes of line h (tree side) and line q (the other tree) at
// their crossing (a, b).
void meeting_nodes(CNODE* h, CNODE* q, int32_t a, int32_t b, int64_t t, int side) {
  const RtLine *n = rt_line(h), *ql = rt_line(q);
  route_meeting_node(h, rt_run_of(rt_line_kind(n), a, b), ql->layer, t, side);
  route_meeting_node(q, rt_run_of(rt_line_kind(ql), a, b), n->layer, t, 1 - side);
}

// Lines of one table nearest a point on either side of it (within this
// reach of keys) are offered the point as well.
constexpr int64_t kProjectReach = 10160000;

// A node on line q (tree side) for a line of kind k through (x, y), with
// the initial extent of that line; costed when cost is not negative.
int node_through(CNODE* q, int k, int32_t x, int32_t y, int64_t cost, int side) {
  const RtLine* ql = rt_line(q);
  const int32_t key = rt_key_of(k, x, y);
  int32_t lower, upper;
  route_line_limits(k, ql->layer, key, rt_run_of(k, x, y), &lower, &upper);
  // A negative cost selects the plain insertion, so a costed node has to bring zero or more.
  if (cost >= 0) return route_node_add_costed(q, key, lower, upper, ql->layer, k, cost, side);
  return route_node_add(q, key, lower, upper, ql->layer, k, side);
}

// The neighbours of line l's table (its kind and layer, tree side) nearest
// (x, y) below and above its key get a node for a line of kind k through
// the point, where a via from their layer to layer m fits there.
void offer_neighbours(const RtLine* l, int k, int32_t x, int32_t y, int32_t m, int side) {
  const int lk = rt_line_kind(l);
  const int32_t key = rt_key_of(lk, x, y);
  auto visit = [&](CNODE* q) {
    const RtLine* ql = rt_line(q);
    // Columns arrive by growing distance, so the first one out of reach ends the direction.
    if (std::abs(int64_t{ql->key} - key) > kProjectReach) return 0;
    if (ql->cost >= RT_COST_CEILING) return 1;
    const int32_t r = route_line_crossing(ql, rt_key_of(k, x, y), k);
    if (r < q->key || r > ql->end) return 1;
    int32_t cx, cy;
    rt_point_of(lk, ql->key, r, &cx, &cy);
    if (ql->layer != m && route_via_cost_strict(x, y, ql->layer, m) >= RT_COST_CEILING) return 0;
    node_through(q, k, cx, cy, -1, side);
    return 0;  // the nearest one only
  };
  route_lines_below(key, lk, l->layer, side, visit);
  route_lines_above(key, lk, l->layer, side, visit);
}
}  // namespace

// Joins two lines of different kinds through a via beside their crossing. With A at y = 0, B at x
// = 100 and a candidate at (90, 20), A gets a node at (90, 0) for a line of B's kind and B one at
// (100, 20) for a line of A's kind; these two lines meet at the via. Line a belongs to tree side
// and b to the other.
void project_via_pnt(const RtPnt* v, CNODE* a, CNODE* b, int64_t cost, int side) {
  const RtLine *al = rt_line(a), *bl = rt_line(b);
  const int ka = rt_line_kind(al), kb = rt_line_kind(bl);
  if (ka == kb) {
    rt_not_implemented("project_via_pnt", __FILE__, __LINE__);
    return;
  }
  // Two lines that cross at the candidate on the two layers: one of B's
  // kind from A on A's layer, one of A's kind from B on B's layer.
  int32_t x, y;
  rt_point_of(ka, al->key, route_line_crossing(al, rt_key_of(kb, v->x, v->y), kb), &x, &y);
  node_through(a, kb, x, y, cost, side);
  rt_point_of(kb, bl->key, route_line_crossing(bl, rt_key_of(ka, v->x, v->y), ka), &x, &y);
  node_through(b, ka, x, y, cost, 1 - side);
  offer_neighbours(al, kb, v->x, v->y, bl->layer, side);
  offer_neighbours(bl, ka, v->x, v->y, al->layer, 1 - side);
}

// Checks a newly entered line against every crossing line of the other tree. The visitor returns 1
// throughout, so one meeting does not end the search for others.
void route_meet(CNODE* h, int side) {
  const RtLine* n = rt_line(h);
  const int other = 1 - side;
  route_lines_crossing(h, 15, other, [&](CNODE* q, int32_t a, int32_t b) {
    const RtLine* ql = rt_line(q);
    int64_t t = 0;
    // With this option the meeting carries the chain costs of both directions, each measured to
    // the other line's origin; without it the sum stays 0.
    if (route_option_get(RT_OPT_0X40)) {
      int32_t ox, oy, qx, qy;
      rt_point_of(rt_line_kind(ql), ql->key, ql->origin, &qx, &qy);
      rt_point_of(rt_line_kind(n), n->key, n->origin, &ox, &oy);
      t = route_chain_cost(n, q, a, b, qx, qy) + route_chain_cost(ql, h, a, b, ox, oy);
    }
    // On a shared layer the lines join directly and no via is needed.
    if (ql->layer == n->layer) {
      meeting_nodes(h, q, a, b, t, side);
      return 1;
    }
    if (!route_params.free_direction) {
      // Here the via has to fit exactly at the crossing; a cost at the ceiling means no meeting.
      const int64_t via = route_via_cost_strict(a, b, n->layer, ql->layer);
      if (via >= RT_COST_CEILING) return 1;
      meeting_nodes(h, q, a, b, route_option_get(RT_OPT_0X40) ? t + via : t, side);
      return 1;
    }
    // All directions: where via expansion finds a via along either line, a
    // meeting at the crossing itself, or two lines that meet at the via.
    for (CNODE* on : {q, h}) {
      const RtLine* ol = rt_line(on);
      RtPnt* cands = route_via_cands(on, rt_run_of(rt_line_kind(ol), a, b), on == q ? n->layer : ql->layer);
      for (const RtPnt* v = cands; v; v = v->next) {
        const int64_t c = t + route_via_cost(v->x, v->y, n->layer, ql->layer);
        // A via right on the crossing of an axis line needs no extra lines. Any other candidate
        // goes to project_via_pnt, whose demand for two different kinds is met because the
        // crossing search skips the line's own kind.
        if (v->x == a && v->y == b && !rt_is_diag(rt_line_kind(ol)))
          meeting_nodes(h, q, a, b, c, side);
        else
          project_via_pnt(v, h, q, c, side);
      }
      // The candidate list belongs to this loop and is given back once per line.
      route_pnt_free_list(cands);
    }
    return 1;
  });
}

// The lines have to go before the nodes, as they can be reached only through the inner trees.
// Afterwards each root is replaced by what pnt2d_free_all returns.
void route_lines_free() {
  for (int32_t layer = 0; layer < 36; ++layer)
    for (int k = 0; k < 4; ++k)
      for (int s = 0; s < 2; ++s) {
        CNODE*& root = g_root[k][layer][s];
        if (!root) continue;
        // Each column's data is its inner tree: free the lines, then both levels.
        std::function<void(CNODE*)> cols = [&](CNODE* c) {
          if (!c) return;
          cols(c->left);
          cols(c->right);
          free_inner(static_cast<CNODE*>(c->data));
        };
        cols(root);
        root = pnt2d_free_all(root, nullptr);
      }
}

int route_lines_empty() {
  for (auto& a : g_root)
    for (auto& b : a)
      for (CNODE* r : b)
        if (r) return 0;
  return 1;
}

// Only forgets the roots: no node, line or handle is given back, unlike in route_lines_free.
void route_lines_roots_clear() {
  for (auto& a : g_root)
    for (auto& b : a)
      for (CNODE*& r : b) r = nullptr;
}
