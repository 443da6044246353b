/*
 * Keeps the waiting wave nodes of the two search trees, one linked list per side arranged by cost
 * comparisons. Most nodes come in through route_node_insert, which raises the cost of badly placed
 * ones and settles duplicates at a place; meeting nodes skip those checks. List, prev map, both
 * indexes and ring must change together, which route_tree_insert and route_node_unlink see to. A
 * popped or unlinked node belongs to the caller, who returns it with route_node_free.
 */
#include "core/route/route_tree.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "core/route/route_cost.h"
#include "core/route/route_lines.h"
#include "libs/records/record_pool.h"

namespace {
struct PlaceKey {
  int32_t x, y, layer, kind;
  bool operator==(const PlaceKey&) const = default;
};
struct PlaceHash {
  size_t operator()(const PlaceKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    h ^= static_cast<uint64_t>(k.layer * 64 + k.kind) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct Tree {
  RtNode* head = nullptr;
  // Recently inserted nodes, from which route_tree_finger picks a starting point for the walk.
  RtNode* ring[20] = {};
  int ring_at = 0;
  int32_t size = 0;
  // Ordinary nodes by place; meeting nodes (kind 0) by point and layer.
  std::unordered_map<PlaceKey, std::vector<RtNode*>, PlaceHash> by_place;
  std::unordered_map<const CNODE*, std::vector<RtNode*>> by_line;
  // A node without an entry is not linked, which differs from an entry holding null.
  std::unordered_map<const RtNode*, RtNode*> prev;  // link pointing at a node (null: the head)
};
Tree g_tree[2];

int node_kind(const RtNode* n) { return n->flags & 0x3F; }

PlaceKey place_of(const RtNode* n) {
  int32_t x, y;
  route_node_point(n, &x, &y);
  return {x, y, n->layer, node_kind(n)};
}

void erase_from(std::vector<RtNode*>& v, const RtNode* n) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == n) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void index_add(Tree& t, RtNode* n) {
  t.by_place[place_of(n)].push_back(n);
  t.by_line[n->line].push_back(n);
  ++t.size;
}

void index_remove(Tree& t, RtNode* n) {
  // The place is worked out afresh from the node's line, so the line record must still exist, and
  // line, position, layer and kind must be as they were in index_add.
  auto p = t.by_place.find(place_of(n));
  if (p != t.by_place.end()) {
    erase_from(p->second, n);
    if (p->second.empty()) t.by_place.erase(p);
  }
  auto l = t.by_line.find(n->line);
  if (l != t.by_line.end()) {
    erase_from(l->second, n);
    if (l->second.empty()) t.by_line.erase(l);
  }
  --t.size;
}

// Links n after a (at the head when a is null).
void link_after(Tree& t, RtNode* a, RtNode* n) {
  RtNode** at = a ? &a->next : &t.head;
  n->next = *at;
  if (n->next) t.prev[n->next] = n;
  *at = n;
  t.prev[n] = a;
}

RtNode* new_node(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, uint8_t flags, int64_t cost) {
  RtNode* n = static_cast<RtNode*>(rt_get(rt_tree_pool()));
  *n = RtNode{};
  n->line = line;
  n->position = p;
  n->lower = lower;
  n->upper = upper;
  n->layer = static_cast<uint8_t>(layer);
  n->flags = flags;
  n->cost = cost;
  return n;
}
}  // namespace

void route_node_point(const RtNode* node, int32_t* x, int32_t* y) {
  rt_node_point(rt_line(node->line), node->position, node_kind(node), x, y);
}

RtNode* route_tree_head(int side) { return g_tree[side].head; }

// Ordinary routing gets null once this side is empty. With a bus layer the other side is tried, so
// the caller must read *side afterwards; it stays switched even when both are empty.
RtNode* route_tree_pop(int* side) {
  RtNode* n = g_tree[*side].head;
  if (!n && route_bus_layer) {
    *side = 1 - *side;
    n = g_tree[*side].head;
  }
  return n ? route_node_unlink(n, *side) : nullptr;
}

int route_node_add(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int side) {
  const int64_t c = route_node_cost(line, p, kind, layer, side);
  if (c >= RT_COST_CEILING) return 0;
  return route_node_insert(line, p, lower, upper, layer, kind, c, side, 0);
}

void route_node_add_quiet(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int side) {
  const int64_t c = route_node_cost(line, p, kind, layer, side);
  if (c < RT_COST_CEILING) route_node_insert(line, p, lower, upper, layer, kind, c, side, 1);
}

// Takes the cost without a ceiling test and returns 0 when the crossing misses the line: with an
// extent of 1000 to 5000, 5000 is accepted and 5001 is not.
int route_node_add_costed(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind,
                          int64_t cost, int side) {
  const RtLine* l = rt_line(line);
  const int32_t r = route_line_crossing(l, p, kind);
  if (r < line->key || r > l->end) return 0;
  return route_node_insert(line, p, lower, upper, layer, kind, cost, side, 0);
}

// Returns 1 on every path, so 1 does not prove that a node was added.
int route_node_insert(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int64_t cost,
                      int side, int flag) {
  int32_t x, y;
  rt_node_point(rt_line(line), p, kind, &x, &y);
  if (find_store(p, rt_run_of(kind, x, y), kind, layer, side)) return 1;
  // Doubled once even when both tests hold: position 110 on a grid of 25 leaves 10, so cost 600
  // becomes 1200. It comes first so that route_node_same compares final costs.
  if (p % route_grid() != 0 || !route_in_window(x, y)) cost <<= 1;
  if (route_node_same(x, y, layer, kind, cost, side)) return 1;
  RtNode* n = new_node(line, p, lower, upper, layer,
                       static_cast<uint8_t>((kind & 0x3F) | (flag ? RT_NODE_QUIET : 0)), cost);
  route_tree_insert(n, side);
  return 1;
}

int route_node_same(int32_t x, int32_t y, int32_t layer, int kind, int64_t cost, int side) {
  Tree& t = g_tree[side];
  auto it = t.by_place.find(PlaceKey{x, y, layer, kind});
  if (it == t.by_place.end() || it->second.empty()) return 0;
  RtNode* old = it->second.front();
  // A tie keeps the old node: against 900, a new 900 is turned away, while 700 frees the old one
  // and lets the caller insert.
  if (old->cost <= cost) return 1;
  route_node_unlink(old, side);
  route_node_free(old);
  return 0;
}

void route_meeting_node(CNODE* line, int32_t position, int32_t layer, int64_t cost, int side) {
  // The flag leaves the kind bits at 0, which is the kind route_meeting_at looks up.
  RtNode* n = new_node(line, position, RT_UNSET, RT_UNSET, layer, RT_NODE_MEET, cost);
  route_tree_insert(n, side);
}

// Must run before the line's own cost is overwritten, as the change is taken from it: 500 to 300
// gives -200, and a node at 720 goes to 520.
void route_nodes_recost(CNODE* line, int64_t new_cost, int side) {
  Tree& t = g_tree[side];
  auto it = t.by_line.find(line);
  if (it == t.by_line.end()) return;
  // A copy, because unlinking shrinks the indexed vector and finally erases it.
  const std::vector<RtNode*> nodes = it->second;
  const int64_t delta = new_cost - rt_line(line)->cost;
  // All come out before one goes back, so no insertion is measured against a sibling's old cost.
  for (RtNode* n : nodes) route_node_unlink(n, side);
  for (RtNode* n : nodes) {
    n->cost += delta;
    route_tree_insert(n, side);
  }
}

RtNode* route_meeting_at(int32_t x, int32_t y, int32_t layer, int side) {
  auto it = g_tree[side].by_place.find(PlaceKey{x, y, layer, 0});
  return it == g_tree[side].by_place.end() || it->second.empty() ? nullptr : it->second.front();
}

// Finds the cached node closest below the given cost, or the head when none is cheaper. With 100,
// 180 and 250 in the ring, cost 200 gets 180. The node enters the ring before it is linked, so
// linking must follow.
RtNode* route_tree_finger(RtNode* node, int side) {
  Tree& t = g_tree[side];
  RtNode* answer = t.head;
  int64_t best = 9000000000000000000;
  for (RtNode* q : t.ring)
    if (q && q->cost < node->cost && node->cost - q->cost < best) {
      answer = q;
      best = node->cost - q->cost;
    }
  t.ring_at = t.ring_at == 19 ? 0 : t.ring_at + 1;
  t.ring[t.ring_at] = node;
  return answer;
}

void route_tree_insert(RtNode* node, int side) {
  Tree& t = g_tree[side];
  RtNode* f = route_tree_finger(node, side);
  index_add(t, node);
  // With the head as finger, one comparison puts the node just before or just after it; an equal
  // cost goes after.
  if (f == t.head) {
    if (!t.head || node->cost < t.head->cost)
      link_after(t, nullptr, node);
    else
      link_after(t, t.head, node);
    return;
  }
  while (f->next && f->next->cost <= node->cost) f = f->next;
  link_after(t, f, node);
}

RtNode* route_node_unlink(RtNode* node, int side) {
  Tree& t = g_tree[side];
  auto p = t.prev.find(node);
  if (p == t.prev.end()) return nullptr;
  RtNode* before = p->second;
  RtNode** at = before ? &before->next : &t.head;
  *at = node->next;
  if (node->next) t.prev[node->next] = before;
  t.prev.erase(p);
  node->next = nullptr;
  index_remove(t, node);
  // A slot still pointing here would give route_tree_finger a node outside the list, or a freed
  // one.
  route_node_uncache(node, side);
  return node;
}

void route_node_uncache(RtNode* node, int side) {
  for (RtNode*& q : g_tree[side].ring)
    if (q == node) q = nullptr;
}

void route_node_free(RtNode* node) { rt_put(rt_tree_pool(), node); }

// Run this while the line records still exist, since unlinking reads them.
void route_trees_free() {
  for (int s = 0; s < 2; ++s)
    while (RtNode* n = g_tree[s].head) route_node_free(route_node_unlink(n, s));
}

void route_trees_reset() {
  route_trees_free();
  for (Tree& t : g_tree) {
    std::fill(std::begin(t.ring), std::end(t.ring), nullptr);
    // Slot order decides between equal costs in route_tree_finger, so each run starts filling at
    // the same slot.
    t.ring_at = 0;
  }
}

int route_trees_empty() { return !g_tree[0].head && !g_tree[1].head && g_tree[0].size == 0 && g_tree[1].size == 0; }

int route_tree_size(int side) { return g_tree[side].size; }
