// Trace store: records, layer trees and lists, handles, walk counters and
// the use counts of the trace codes.
#include "core/copper/trace_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/wide_math.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"
#include "libs/records/record_pool.h"

namespace {

constexpr int kLists = 3;  // vectors, arcs, areas
constexpr int kCodes = 64;

// The vectors of a list by their smaller x, with the largest x and y
// extents ever indexed: a search for a box looks at the keys from its low
// ends minus those extents only. The index's grid holds them by their
// smaller x and y.
struct VectorIndex {
  bool on = false;     // the list holds vectors
  PointIndex by_x;     // every record of the list by (smaller x, low half of seq)
  int64_t span = 0;    // largest x2 - x1 indexed
  int64_t yspan = 0;   // largest y extent indexed
  bool whole = false;  // two records met at one key: searches take the whole list
  VectorIndex() {
    by_x.grid_cell = [](const void* v) { return static_cast<const TrcVectorRec*>(v)->index_y; };
  }
};

struct TrcList {
  TrcListRec* first;  // head of the list
  TrcListRec* last;   // last record, where appends go; null when empty
  int32_t walks;      // walks of this list now running
  bool pending;       // a record was flagged deleted during the walks
  VectorIndex index;  // vector lists only
};

// Places (-key, start) of straight elements linked with TRC_FLAG_ROUTED, in
// the sweeps' order; a place whose element went or lost the flag is dropped
// when met.
using RoutedIndex = std::set<std::pair<int64_t, int64_t>>;

struct TrcLayer {
  TrcTree tree[4];       // kinds 1, 2, 4, 8
  TrcList list[kLists];  // vectors, arcs, areas
  RoutedIndex routed[4];
  uint8_t pending[4];    // kWaitNodes / kWaitLate: the tree's points are in its index only
};

// How a waiting tree's index holds its points: each with its y node, made
// at the insert (kWaitNodes), or the record itself, the nodes all taken at
// the build in key order (kWaitLate).
constexpr uint8_t kWaitNodes = 1;
constexpr uint8_t kWaitLate = 2;

struct TraceStore {
  BlkPool* lines;                  // TrcLineRec, 85 per block
  BlkPool* vectors;                // TrcVectorRec, 36 per block
  BlkPool* arcs;                   // TrcArcRec, 64 per block
  BlkPool* areas;                  // TrcPolyRec, 25 per block
  BlkPool* handles;                // TrcHandle, 36 per block
  TrcLayer layer[TRC_LAYERS + 1];  // index 1..33 used
  uint32_t count[kCodes];          // linked elements per code (only 0..31 counted)
  TrcHandle insert;                // the shared insert handle
  uint64_t appends;                // appends to vector lists so far
  bool deferring;                  // trees empty at their first insert wait for the build
  bool pending;                    // some tree waits
};

TraceStore g_trc;
std::vector<TrcChange>* g_journal = nullptr;  // trc_journal_set
bool g_vector_index = true;  // trc_vectors_near uses the index
bool g_late_nodes = true;    // trees begin waiting as kWaitLate (else kWaitNodes)

bool layer_ok(int32_t layer) { return layer >= 1 && layer <= TRC_LAYERS; }

int list_index(TrcKind kind) {
  switch (kind) {
    case TRC_VECTOR: return 0;
    case TRC_ARC: return 1;
    case TRC_AREA: return 2;
    default: return -1;
  }
}

TrcList* list_of(int32_t layer, TrcKind kind) {
  int i = list_index(kind);
  return layer_ok(layer) && i >= 0 ? &g_trc.layer[layer].list[i] : nullptr;
}

// Tree of a straight kind within its layer, -1 for the other kinds.
inline int straight_of(TrcKind kind) {
  switch (kind) {
    case TRC_HORZ: return 0;
    case TRC_VERT: return 1;
    case TRC_DIAG_UP: return 2;
    case TRC_DIAG_DOWN: return 3;
    default: return -1;
  }
}

TrcKind base_kind(const TrcHandle* h) { return static_cast<TrcKind>(h->kind & ~TRC_UNLINKED); }

// ---- use counts ----

void count_code(uint8_t code) {
  int k = code & 63;
  if (k >= TRC_CODE_UNCOUNTED) return;
  if (g_trc.count[k] == 0) trc_code_max_add(k);
  ++g_trc.count[k];
}

void uncount_code(uint8_t code) {
  int k = code & 63;
  if (k >= TRC_CODE_UNCOUNTED || g_trc.count[k] == 0) return;
  if (--g_trc.count[k] == 0) trc_code_released(k);
}

// ---- records ----

void rec_init(TrcRec* rec, uint32_t net, uint8_t code, uint8_t flags) {
  rec->net = net;
  rec->code = code;
  rec->flags = flags;
}

TrcLineRec* line_rec_new(int32_t end, uint32_t net, uint8_t code, uint8_t flags) {
  auto* rec = static_cast<TrcLineRec*>(blkget(g_trc.lines));
  rec_init(rec, net, code, flags);
  rec->end = end;
  return rec;
}

TrcVectorRec* vector_rec_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net, uint8_t code,
                             uint8_t flags) {
  auto* rec = static_cast<TrcVectorRec*>(blkget(g_trc.vectors));
  rec_init(rec, net, code, flags);
  rec->next = nullptr;
  rec->x1 = x1;
  rec->y1 = y1;
  rec->x2 = x2;
  rec->y2 = y2;
  return rec;
}

TrcArcRec* arc_rec_new(const GeoArc* arc, uint32_t net, uint8_t code, uint8_t flags) {
  auto* rec = static_cast<TrcArcRec*>(blkget(g_trc.arcs));
  rec_init(rec, net, code, flags);
  rec->next = nullptr;
  rec->arc = arc_new(arc->cx, arc->cy, arc->r, arc->start, arc->end - arc->start);
  return rec;
}

// Frees a list record with what it owns.
void list_rec_free(TrcKind kind, TrcListRec* rec) {
  if (kind == TRC_VECTOR) {
    blk_release(g_trc.vectors, rec);
  } else if (kind == TRC_ARC) {
    auto* a = static_cast<TrcArcRec*>(rec);
    if (a->arc) arc_free(a->arc);
    blk_release(g_trc.arcs, rec);
  } else {
    auto* p = static_cast<TrcPolyRec*>(rec);
    if (p->outline) poly_free(p->outline);
    poly_list_free(&p->fill);
    blk_release(g_trc.areas, rec);
  }
}

// ---- lists ----

bool in_list_cheap(const TrcList* list, const TrcListRec* rec) { return rec->next || list->last == rec; }

void index_add(VectorIndex& index, TrcVectorRec* v) {
  const int32_t lo = v->x1 < v->x2 ? v->x1 : v->x2, hi = v->x1 < v->x2 ? v->x2 : v->x1;
  v->index_x = lo;
  v->index_y = v->y1 < v->y2 ? v->y1 : v->y2;
  const auto seq = static_cast<int32_t>(static_cast<uint32_t>(v->seq));
  if (pidx_find(&index.by_x, lo, seq))
    index.whole = true;  // after 2^32 appends: safe, not fast
  else
    pidx_insert(&index.by_x, lo, seq, v);
  if (int64_t{hi} - lo > index.span) index.span = int64_t{hi} - lo;
  const int64_t dy = v->y1 < v->y2 ? int64_t{v->y2} - v->y1 : int64_t{v->y1} - v->y2;
  if (dy > index.yspan) index.yspan = dy;
}

void index_remove(VectorIndex& index, TrcVectorRec* v) {
  const auto seq = static_cast<int32_t>(static_cast<uint32_t>(v->seq));
  if (pidx_find(&index.by_x, v->index_x, seq) == v) pidx_erase(&index.by_x, v->index_x, seq);
}

void list_append(TrcList* list, TrcListRec* rec) {
  rec->next = nullptr;
  if (list->last)
    list->last->next = rec;
  else
    list->first = rec;
  list->last = rec;
  if (list->index.on) {
    auto* v = static_cast<TrcVectorRec*>(rec);
    v->seq = ++g_trc.appends;
    index_add(list->index, v);
  }
}

// Takes rec out of the list; prev is the record before it (null: first).
void list_cut(TrcList* list, TrcListRec* prev, TrcListRec* rec) {
  (prev ? prev->next : list->first) = rec->next;
  if (list->last == rec) list->last = prev;
  rec->next = nullptr;
  if (list->index.on) index_remove(list->index, static_cast<TrcVectorRec*>(rec));
}

// The record before rec in *prev; false when rec is not in the list.
bool list_find(const TrcList* list, const TrcListRec* rec, TrcListRec** prev) {
  TrcListRec* before = nullptr;
  for (TrcListRec* r = list->first; r; before = r, r = r->next)
    if (r == rec) {
      *prev = before;
      return true;
    }
  return false;
}

// Removal of a list element: flagged while a walk runs, cut out otherwise.
bool list_remove(TrcList* list, TrcListRec* rec) {
  TrcListRec* prev;
  if (!list->first || !list_find(list, rec, &prev)) return false;
  if (list->walks > 0) {
    if (rec->flags & TRC_FLAG_DELETED) return false;  // already removed in this walk
    rec->flags |= TRC_FLAG_DELETED;
    list->pending = true;
    return true;
  }
  list_cut(list, prev, rec);
  return true;
}

// End of the outermost walk: unlink the flagged records, freeing those
// whose handle was released meanwhile.
void list_flush(TrcList* list, TrcKind kind) {
  TrcListRec* prev = nullptr;
  TrcListRec* r = list->first;
  while (r) {
    TrcListRec* next = r->next;
    if (r->flags & TRC_FLAG_DELETED) {
      list_cut(list, prev, r);
      if (r->flags & TRC_FLAG_FREE)
        list_rec_free(kind, r);
      else
        r->flags &= static_cast<uint8_t>(~TRC_FLAG_DELETED);
    } else {
      prev = r;
    }
    r = next;
  }
  list->pending = false;
}

void list_free_all(TrcList* list, TrcKind kind) {
  for (TrcListRec* r = list->first; r;) {
    TrcListRec* next = r->next;
    list_rec_free(kind, r);
    r = next;
  }
  const bool indexed = list->index.on;
  *list = TrcList{};
  list->index.on = indexed;
}

void walk_begin(int32_t layer, TrcKind kind) {
  if (TrcList* list = list_of(layer, kind)) ++list->walks;
}

void walk_end(int32_t layer, TrcKind kind) {
  TrcList* list = list_of(layer, kind);
  if (!list) return;
  if (list->walks == 0) {
    stat_alert(kind == TRC_AREA ? "poly sweep error" : "vector sweep error");
    return;
  }
  if (--list->walks == 0 && list->pending) list_flush(list, kind);
}

int list_detach(TrcHandle* h, TrcKind kind) {
  if (!h || base_kind(h) != kind) return 0;
  TrcList* list = list_of(h->layer, kind);
  TrcListRec* prev;
  auto* rec = static_cast<TrcListRec*>(h->rec);
  if (!list || list->walks > 0 || !list_find(list, rec, &prev)) return 0;
  list_cut(list, prev, rec);
  return 1;
}

// ---- keys ----

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Key and running values of a straight segment of the given kind; false
// when they do not fit in 32 bits.
bool line_keys(TrcKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* key, int32_t* s1,
               int32_t* s2) {
  int64_t k, a, b;
  switch (kind) {
    case TRC_HORZ: k = y1, a = x1, b = x2; break;
    case TRC_VERT: k = x1, a = y1, b = y2; break;
    case TRC_DIAG_UP: k = int64_t{x1} - y1, a = int64_t{x1} + y1, b = int64_t{x2} + y2; break;
    case TRC_DIAG_DOWN: k = int64_t{x1} + y1, a = int64_t{x1} - y1, b = int64_t{x2} - y2; break;
    default: return false;
  }
  if (!fits32(k) || !fits32(a) || !fits32(b)) return false;
  *key = static_cast<int32_t>(k);
  *s1 = static_cast<int32_t>(a);
  *s2 = static_cast<int32_t>(b);
  return true;
}

TrcHandle* fill_insert(TrcKind kind, int32_t layer, int32_t key, int32_t start, TrcRec* rec) {
  g_trc.insert = TrcHandle{TRC_HANDLE_MARK, kind, 0, layer, key, start, rec};
  return &g_trc.insert;
}

TrcHandle* list_insert(TrcKind kind, int32_t layer, TrcListRec* rec) {
  list_append(list_of(layer, kind), rec);
  count_code(rec->code);
  return fill_insert(kind, layer, 0, 0, rec);
}

TrcHandle* handle_new(TrcKind kind, int32_t layer, int32_t key, int32_t start, TrcRec* rec) {
  TrcHandle* h = trc_handle_alloc();
  *h = TrcHandle{TRC_HANDLE_MARK, kind, 0, layer, key, start, rec};
  return h;
}

void note_extent(int32_t layer, TrcKind kind, int32_t start, int32_t end) {
  int32_t& e = g_trc.layer[layer].tree[trc_straight_index(kind)].extent;
  int64_t len = int64_t{end} - start;
  if (len > e) e = len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
}

void journal(bool added, TrcKind kind, int32_t layer, int32_t key, int32_t start, const TrcRec* rec) {
  if (g_journal)
    g_journal->push_back({added, kind, layer, key, start, static_cast<const TrcLineRec*>(rec)->end, rec->net,
                          rec->code, rec->flags});
}

void note_routed(int32_t layer, TrcKind kind, int32_t key, int32_t start, const TrcRec* rec) {
  if (rec->flags & TRC_FLAG_ROUTED)
    g_trc.layer[layer].routed[trc_straight_index(kind)].emplace(-int64_t{key}, start);
}

// ---- trees built at once ----

// Builds every waiting tree from its index. Whatever looks at a tree or an
// index calls this first, so a waiting one is never seen.
__attribute__((noinline)) void build_pending() {
  g_trc.pending = false;
  PntLink link;
  for (TrcLayer& l : g_trc.layer)
    for (int i = 0; i < 4; ++i) {
      if (!l.pending[i]) continue;
      const bool late = l.pending[i] == kWaitLate;
      l.pending[i] = 0;
      l.tree[i].root = late ? pidx_tree_build_late(&l.tree[i].index, &link) : pidx_tree_build(&l.tree[i].index, &link);
    }
}

inline void trees_ready() {
  if (g_trc.pending) build_pending();
}

// Whether the tree's points go into its index only: while deferring, from
// an insert into an empty tree until the build.
inline uint8_t waits(int32_t layer, int ti, const TrcTree& tree) {
  uint8_t& pending = g_trc.layer[layer].pending[ti];
  if (!pending && g_trc.deferring && !tree.root && tree.index.count == 0) {
    pending = g_late_nodes ? kWaitLate : kWaitNodes;
    g_trc.pending = true;
  }
  return pending;
}

void clear_layer(int32_t layer) {
  trees_ready();
  TrcLayer& l = g_trc.layer[layer];
  for (TrcTree& t : l.tree) {
    t.root = pnt2d_free_all(t.root, g_trc.lines);
    pidx_clear(&t.index);
    t.extent = 0;
  }
  for (RoutedIndex& r : l.routed) r.clear();
  trc_vector_layer_clear(layer);
  trc_arc_layer_clear(layer);
  list_free_all(&l.list[2], TRC_AREA);
}

}  // namespace

// ---- life of the store ----

void trc_pools_create() {
  if (g_trc.lines) return;
  g_trc = TraceStore{};
  for (TrcLayer& l : g_trc.layer) l.list[0].index.on = true;
  g_trc.lines = blk_create(sizeof(TrcLineRec), 85);
  g_trc.vectors = blk_create(sizeof(TrcVectorRec), 36);
  g_trc.arcs = blk_create(sizeof(TrcArcRec), 64);
  g_trc.areas = blk_create(sizeof(TrcPolyRec), 25);
  g_trc.handles = blk_create(sizeof(TrcHandle), 36);
}

void trc_pools_destroy() {
  // The records die with their pools; tree nodes and geometry objects go
  // with the node and geometry pools, which shut-down destroys on its own.
  blk_destroy(g_trc.handles);
  blk_destroy(g_trc.areas);
  blk_destroy(g_trc.arcs);
  blk_destroy(g_trc.vectors);
  blk_destroy(g_trc.lines);
  g_trc = TraceStore{};
}

void trc_clear_all() {
  if (!g_trc.lines) return;
  for (int32_t layer = 1; layer <= LAY_MAX; ++layer) clear_layer(layer);
  trc_counts_reset();
}

void trc_counts_reset() { std::memset(g_trc.count, 0, sizeof g_trc.count); }

void trc_layer_clear(int32_t layer) {
  if (g_trc.lines && layer_ok(layer)) clear_layer(layer);
}

int trc_layer_move(int32_t from, int32_t to) {
  if (!layer_ok(from) || !layer_ok(to)) return 0;
  trees_ready();
  TrcLayer& a = g_trc.layer[from];
  TrcLayer& b = g_trc.layer[to];
  for (int i = 0; i < 4; ++i)
    if (b.tree[i].root) return 0;
  for (int i = 0; i < kLists; ++i)
    if (b.list[i].first || a.list[i].walks || b.list[i].walks) return 0;
  if (from == to) return 1;
  b = std::move(a);
  a = TrcLayer{};
  a.list[0].index.on = true;
  return 1;
}

// ---- elements outside the index ----

TrcKind trc_kind_of(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  if (dx == 0) return TRC_VERT;
  if (dy == 0) return TRC_HORZ;
  if (dx == dy) return TRC_DIAG_UP;
  if (dx == -dy) return TRC_DIAG_DOWN;
  return TRC_VECTOR;
}

TrcHandle* trc_elem_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                        uint8_t code, uint8_t flags) {
  TrcKind kind = trc_kind_of(x1, y1, x2, y2);
  int32_t key, s1, s2;
  if (kind != TRC_VECTOR && line_keys(kind, x1, y1, x2, y2, &key, &s1, &s2)) {
    TrcLineRec* rec = line_rec_new(s1 < s2 ? s2 : s1, net, code, flags);
    return handle_new(kind, layer, key, s1 < s2 ? s1 : s2, rec);
  }
  return handle_new(TRC_VECTOR, layer, 0, 0, vector_rec_new(x1, y1, x2, y2, net, code, flags));
}

TrcHandle* trc_arc_elem_new(const GeoArc* arc, int32_t layer, uint32_t net, uint8_t code, uint8_t flags) {
  return handle_new(TRC_ARC, layer, 0, 0, arc_rec_new(arc, net, code, flags));
}

void trc_elem_free(TrcHandle* h) {
  if (!h) return;
  TrcKind kind = base_kind(h);
  if (trc_straight_index(kind) >= 0)
    blk_release(g_trc.lines, h->rec);
  else if (kind == TRC_VECTOR || kind == TRC_ARC)
    list_rec_free(kind, static_cast<TrcListRec*>(h->rec));
  h->mark = HANDLE_MARK_FREED;
  blk_release(g_trc.handles, h);
}

TrcHandle* trc_clone(const TrcHandle* h) {
  if (!h) return nullptr;
  TrcKind kind = base_kind(h);
  if (trc_straight_index(kind) >= 0 || kind == TRC_VECTOR) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    return trc_elem_new(x1, y1, x2, y2, h->layer, h->rec->net, h->rec->code, h->rec->flags);
  }
  if (kind == TRC_ARC)
    return trc_arc_elem_new(static_cast<TrcArcRec*>(h->rec)->arc, h->layer, h->rec->net, h->rec->code,
                            h->rec->flags);
  if (kind == TRC_AREA) {
    auto* src = static_cast<const TrcPolyRec*>(h->rec);
    auto* rec = static_cast<TrcPolyRec*>(blkget(g_trc.areas));
    *rec = *src;
    rec->next = nullptr;
    rec->outline = poly_copy(src->outline);
    rec->fill = nullptr;
    for (const PolyListNode* n = src->fill; n; n = n->next) poly_list_append(&rec->fill, poly_copy(n->poly));
    TrcHandle* copy = trc_handle_copy(trc_handle_alloc(), h);
    copy->rec = rec;
    return copy;
  }
  trc_type_error(__FILE__, __LINE__);
  return nullptr;
}

// ---- inserting ----

TrcHandle* trc_insert(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                      uint8_t code, uint8_t flags) {
  if ((x1 == x2 && y1 == y2) || !layer_ok(layer)) return nullptr;
  flags = rt_flags_new_traces() ? static_cast<uint8_t>(flags | TRC_FLAG_ROUTED)
                                : static_cast<uint8_t>(flags & ~TRC_FLAG_ROUTED);
  TrcKind kind = trc_kind_of(x1, y1, x2, y2);
  if (kind == TRC_VECTOR) return trc_vector_add(x1, y1, x2, y2, layer, net, code, flags);
  int32_t key, s1, s2;
  if (!line_keys(kind, x1, y1, x2, y2, &key, &s1, &s2)) return nullptr;
  return trc_insert_line(kind, key, s1, s2, layer, net, code, flags);
}

TrcHandle* trc_insert_line(TrcKind kind, int32_t key, int32_t s1, int32_t s2, int32_t layer, uint32_t net,
                           uint8_t code, uint8_t flags) {
  // The design file's reader comes here for every straight element: the
  // tree is found once, the journal only called when there is one.
  const int ti = straight_of(kind);
  if (!layer_ok(layer) || ti < 0) return nullptr;
  TrcTree& tree = g_trc.layer[layer].tree[ti];
  int32_t start = s1 < s2 ? s1 : s2;
  TrcLineRec* rec = line_rec_new(s1 < s2 ? s2 : s1, net, code, flags);
  const uint8_t wait = waits(layer, ti, tree);
  if (wait == kWaitLate ? !pidx_insert_new(&tree.index, key, start, rec)
                        : !pidx_tree_insert(&tree.root, &tree.index, wait != 0, key, start, rec)) {
    blk_release(g_trc.lines, rec);
    return nullptr;
  }
  count_code(code);
  const int64_t len = int64_t{rec->end} - start;
  if (len > tree.extent) tree.extent = len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
  note_routed(layer, kind, key, start, rec);
  if (g_journal) journal(true, kind, layer, key, start, rec);
  return fill_insert(kind, layer, key, start, rec);
}

namespace {

bool g_run_ahead = true;  // append_run asks for the leaf's places it will write

// Elements in[0..n) of one kind appended to the last leaf of their waiting
// tree's index: as many as come in key order after its last point and fit,
// with the records n blkget calls give, each written once. What
// trc_insert_line does for each (none of them is refused: an append never
// is); 0 when the first is not an append, so that it goes the one-by-one way.
template <bool Ahead>
__attribute__((noinline)) int32_t append_run_t(int32_t layer, int ti, const TrcLineIn* in, int32_t n) {
  TrcTree& tree = g_trc.layer[layer].tree[ti];
  PointIndex& ix = tree.index;
  if (waits(layer, ti, tree) != kWaitLate || ix.grid || ix.leaves.empty()) return 0;
  PointIndexLeaf* leaf = ix.leaves.back();
  const int32_t held = leaf->n;
  if (held <= 0 || held >= kPidxLeafCap) return 0;
  const TrcKind kind = in[0].kind;
  const int32_t room = kPidxLeafCap - held;
  const int32_t most = n < room ? n : room;
  if constexpr (Ahead) {
    // A leaf mostly comes from the pool's free list, out of the cache: the
    // lines of its keys and data to come are asked for, for writing, so
    // that the run's stores do not wait for them one by one.
    const char* const keys = reinterpret_cast<const char*>(leaf->key + held);
    const char* const data = reinterpret_cast<const char*>(leaf->data + held);
    for (int32_t at = 0; at < most * 8; at += 64) {
      __builtin_prefetch(keys + at, 1);
      __builtin_prefetch(data + at, 1);
    }
  }
  // The keys go straight into the leaf's free places; its count (and so
  // the points held) moves only at the end.
  int64_t prev = leaf->key[held - 1];
  int64_t rows = 0;
  int64_t extent = tree.extent;
  int32_t m = 0;
  for (; m < most; ++m) {
    const TrcLineIn& e = in[m];
    if (e.kind != kind || (e.flags & TRC_FLAG_ROUTED)) break;
    const int32_t start = e.s1 < e.s2 ? e.s1 : e.s2, end = e.s1 < e.s2 ? e.s2 : e.s1;
    const int64_t key = pidx_key(e.key, start);
    if (key <= prev) break;
    rows += (prev >> 32) != e.key;
    if (int64_t{end} - start > extent) extent = int64_t{end} - start;
    const int32_t at = held + m;
    leaf->key[at] = key;
    if (at % kPidxGroup == 0) leaf->fence[at / kPidxGroup - 1] = key;
    prev = key;
  }
  if (m == 0) return 0;
  void* recs[kPidxLeafCap];
  blkget_many(g_trc.lines, recs, m);
  for (int32_t j = 0; j < m; ++j) {
    const TrcLineIn& e = in[j];
    auto* rec = static_cast<TrcLineRec*>(recs[j]);
    rec_init(rec, e.net, e.code, e.flags);
    rec->end = e.s1 < e.s2 ? e.s2 : e.s1;
    leaf->data[held + j] = rec;
    count_code(e.code);
  }
  tree.extent = extent > INT32_MAX ? INT32_MAX : static_cast<int32_t>(extent);
  leaf->n = held + m;
  ix.changes += static_cast<uint64_t>(m);
  ix.count += m;
  ix.rows += rows;
  const TrcLineIn& e = in[m - 1];
  fill_insert(kind, layer, e.key, e.s1 < e.s2 ? e.s1 : e.s2, static_cast<TrcRec*>(recs[m - 1]));
  return m;
}

int32_t append_run(int32_t layer, int ti, const TrcLineIn* in, int32_t n) {
  return g_run_ahead ? append_run_t<true>(layer, ti, in, n) : append_run_t<false>(layer, ti, in, n);
}

bool g_lines_batch = true;  // trc_insert_lines appends runs at once

}  // namespace

int32_t trc_insert_lines(int32_t layer, const TrcLineIn* in, int32_t n) {
  int32_t stored = 0;
  const bool runs = g_lines_batch && layer_ok(layer) && !g_journal;
  for (int32_t i = 0; i < n;) {
    const TrcLineIn& e = in[i];
    const int ti = straight_of(e.kind);
    if (runs && ti >= 0) {
      if (const int32_t m = append_run(layer, ti, in + i, n - i)) {
        stored += m;
        i += m;
        continue;
      }
    }
    stored += trc_insert_line(e.kind, e.key, e.s1, e.s2, layer, e.net, e.code, e.flags) != nullptr;
    ++i;
  }
  return stored;
}

bool trc_lines_batch_enable(bool on) {
  const bool old = g_lines_batch;
  g_lines_batch = on;
  return old;
}

bool trc_lines_batch_enabled() { return g_lines_batch; }

bool trc_lines_ahead_enable(bool on) {
  const bool old = g_run_ahead;
  g_run_ahead = on;
  return old;
}

TrcHandle* trc_vector_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                          uint8_t code, uint8_t flags) {
  if (!layer_ok(layer)) return nullptr;
  TrcVectorRec* rec = x2 < x1 ? vector_rec_new(x2, y2, x1, y1, net, code, flags)
                              : vector_rec_new(x1, y1, x2, y2, net, code, flags);
  return list_insert(TRC_VECTOR, layer, rec);
}

TrcHandle* trc_insert_arc(const GeoArc* arc, int32_t layer, uint32_t net, uint8_t code, uint8_t flags) {
  if (!arc || !layer_ok(layer)) return nullptr;
  return list_insert(TRC_ARC, layer, arc_rec_new(arc, net, code, flags));
}

TrcHandle* trc_area_add(GeoPoly* outline, PolyListNode* fill, int32_t layer, uint32_t net, uint8_t code,
                        uint8_t flags, uint8_t pattern, int32_t spacing, int32_t clearance, uint8_t thermal) {
  if (!layer_ok(layer)) return nullptr;
  auto* rec = static_cast<TrcPolyRec*>(blkget(g_trc.areas));
  rec_init(rec, net, code, flags);
  rec->next = nullptr;
  rec->outline = outline;
  rec->fill = fill;
  rec->spacing = spacing;
  rec->pattern = pattern;
  rec->clearance = clearance;
  rec->thermal = thermal;
  return list_insert(TRC_AREA, layer, rec);
}

// ---- removing and re-inserting ----

int trc_unlink(TrcHandle* h) {
  if (!h || !h->rec || !layer_ok(h->layer)) return 0;
  TrcKind kind = base_kind(h);
  if (CNODE** root = trc_tree_root(h->layer, kind)) {
    // Only the handle's own record: another element at the same keys stays.
    if (pnt2d_find_data(*root, h->key, h->start) != h->rec) return 0;
    *root = pnt2d_delete(*root, h->key, h->start);
    pidx_erase(&g_trc.layer[h->layer].tree[trc_straight_index(kind)].index, h->key, h->start);
    journal(false, kind, h->layer, h->key, h->start, h->rec);
  } else {
    TrcList* list = list_of(h->layer, kind);
    if (!list || !list_remove(list, static_cast<TrcListRec*>(h->rec))) return 0;
  }
  h->kind |= TRC_UNLINKED;
  uncount_code(h->rec->code);
  return 1;
}

int trc_relink(TrcHandle* h) {
  if (!h || !h->rec || !layer_ok(h->layer)) return 0;
  TrcKind kind = base_kind(h);
  if (CNODE** root = trc_tree_root(h->layer, kind)) {
    *root = enter2d(*root, h->rec, h->key, h->start);
    if (!pnt2d_insert_ok()) return 0;
    pidx_insert(&g_trc.layer[h->layer].tree[trc_straight_index(kind)].index, h->key, h->start, h->rec);
    note_extent(h->layer, kind, h->start, static_cast<TrcLineRec*>(h->rec)->end);
    note_routed(h->layer, kind, h->key, h->start, h->rec);
    journal(true, kind, h->layer, h->key, h->start, h->rec);
  } else {
    TrcList* list = list_of(h->layer, kind);
    if (!list) return 0;
    auto* rec = static_cast<TrcListRec*>(h->rec);
    bool deleted = rec->flags & TRC_FLAG_DELETED;
    if (in_list_cheap(list, rec) && !deleted) return 0;  // linked already
    rec->flags &= static_cast<uint8_t>(~(TRC_FLAG_DELETED | TRC_FLAG_FREE));
    if (!in_list_cheap(list, rec)) {
      list_append(list, rec);
    } else if (list->index.on) {  // a flagged one is revived in place, where it may have moved
      index_remove(list->index, static_cast<TrcVectorRec*>(rec));
      index_add(list->index, static_cast<TrcVectorRec*>(rec));
    }
  }
  count_code(h->rec->code);
  h->kind = kind;
  return 1;
}

void trc_vectors_near(int32_t layer, int64_t lo, int64_t hi, int64_t ylo, int64_t yhi,
                      std::vector<TrcListRec*>* out) {
  const TrcList* list = list_of(layer, TRC_VECTOR);
  if (!list || lo > hi || ylo > yhi) return;
  if (!g_vector_index || list->index.whole) {
    for (TrcListRec* r = list->first; r; r = r->next) out->push_back(r);
    return;
  }
  const VectorIndex& index = list->index;
  const size_t first = out->size();
  PidxScratch scratch;
  std::vector<PidxPoint>& pts = scratch.points();
  if (pidx_grid_points(&index.by_x, geo_sat32(lo - index.span), geo_sat32(hi), geo_sat32(ylo - index.yspan),
                       geo_sat32(yhi), &pts)) {
    for (const PidxPoint& p : pts) out->push_back(static_cast<TrcListRec*>(p.data));
  } else {
    static std::vector<void*> found;
    found.clear();
    pidx_rows(&index.by_x, geo_sat32(lo - index.span), geo_sat32(hi), &found);
    for (void* r : found) out->push_back(static_cast<TrcListRec*>(r));
  }
  std::sort(out->begin() + static_cast<std::ptrdiff_t>(first), out->end(), [](TrcListRec* a, TrcListRec* b) {
    return static_cast<TrcVectorRec*>(a)->seq < static_cast<TrcVectorRec*>(b)->seq;
  });
}

bool trc_vector_index_enable(bool on) {
  bool old = g_vector_index;
  g_vector_index = on;
  return old;
}

int trc_vector_detach(TrcHandle* h) { return list_detach(h, TRC_VECTOR); }
int trc_arc_detach(TrcHandle* h) { return list_detach(h, TRC_ARC); }
int trc_area_detach(TrcHandle* h) { return list_detach(h, TRC_AREA); }

void trc_vector_layer_clear(int32_t layer) {
  if (TrcList* list = list_of(layer, TRC_VECTOR)) list_free_all(list, TRC_VECTOR);
}

void trc_arc_layer_clear(int32_t layer) {
  if (TrcList* list = list_of(layer, TRC_ARC)) list_free_all(list, TRC_ARC);
}

void trc_area_layer_clear(int32_t layer) {
  TrcList* list = list_of(layer, TRC_AREA);
  if (!list) return;
  trc_area_walk_begin(layer);
  for (TrcListRec* r = list->first; r; r = r->next) {
    if (r->flags & TRC_FLAG_DELETED) continue;
    TrcHandle h{TRC_HANDLE_MARK, TRC_AREA, 0, layer, 0, 0, r};
    if (trc_unlink(&h)) trc_record_free(&h);
  }
  trc_area_walk_end(layer);
}

// ---- handles ----

TrcHandle* trc_handle_alloc() {
  auto* h = static_cast<TrcHandle*>(blkget(g_trc.handles));
  *h = TrcHandle{TRC_HANDLE_MARK, 0, 0, 0, 0, 0, nullptr};
  return h;
}

TrcHandle* trc_handle_copy(TrcHandle* dst, const TrcHandle* src) {
  *dst = *src;
  return dst;
}

int trc_handle_free(TrcHandle* h) {
  if (!h) return 1;
  if (h->kind & TRC_UNLINKED) trc_record_free(h);
  h->mark = HANDLE_MARK_FREED;
  blk_release(g_trc.handles, h);
  return 1;
}

void trc_record_free(TrcHandle* h) {
  if (!h || !h->rec) return;
  TrcKind kind = base_kind(h);
  if (trc_straight_index(kind) >= 0) {
    blk_release(g_trc.lines, h->rec);
  } else if (TrcList* list = list_of(h->layer, kind)) {
    auto* rec = static_cast<TrcListRec*>(h->rec);
    // Still in a walked list: the walk may stand on it, so the flush frees it.
    if (list->walks > 0 && (rec->flags & TRC_FLAG_DELETED) && in_list_cheap(list, rec)) {
      rec->flags |= TRC_FLAG_FREE;
      return;
    }
    list_rec_free(kind, rec);
  } else {
    trc_type_error(__FILE__, __LINE__);
    return;
  }
  h->rec = nullptr;
}

// ---- element helpers ----

void trc_line_point(TrcKind kind, int32_t key, int32_t s, int32_t* x, int32_t* y) {
  switch (kind) {
    case TRC_HORZ: *x = s, *y = key; break;
    case TRC_VERT: *x = key, *y = s; break;
    case TRC_DIAG_UP:
      *x = static_cast<int32_t>((int64_t{s} + key) >> 1);
      *y = static_cast<int32_t>((int64_t{s} - key) >> 1);
      break;
    case TRC_DIAG_DOWN:
      *x = static_cast<int32_t>((int64_t{key} + s) >> 1);
      *y = static_cast<int32_t>((int64_t{key} - s) >> 1);
      break;
    default: break;
  }
}

void trc_get_ends(const TrcHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  TrcKind kind = base_kind(h);
  int32_t ax, ay, bx, by;
  if (kind == TRC_HORZ) {  // the common kinds without the calls
    ax = h->start, ay = h->key, bx = static_cast<const TrcLineRec*>(h->rec)->end, by = h->key;
  } else if (kind == TRC_VERT) {
    ax = h->key, ay = h->start, bx = h->key, by = static_cast<const TrcLineRec*>(h->rec)->end;
  } else if (trc_straight_index(kind) >= 0) {
    trc_line_point(kind, h->key, h->start, &ax, &ay);
    trc_line_point(kind, h->key, static_cast<const TrcLineRec*>(h->rec)->end, &bx, &by);
  } else if (kind == TRC_VECTOR) {
    auto* v = static_cast<const TrcVectorRec*>(h->rec);
    ax = v->x1, ay = v->y1, bx = v->x2, by = v->y2;
  } else if (kind == TRC_ARC) {
    arc_end_pnts(static_cast<const TrcArcRec*>(h->rec)->arc, &ax, &ay, &bx, &by);
  } else {
    trc_type_error(__FILE__, __LINE__);
    return;
  }
  bool swap = bx < ax || (bx == ax && by < ay);
  *x1 = swap ? bx : ax;
  *y1 = swap ? by : ay;
  *x2 = swap ? ax : bx;
  *y2 = swap ? ay : by;
}

void trc_type_error(const char* source, int line) {
  if (!stat_debug_on()) return;
  std::fprintf(stderr, " Unknown/Incorrect trc type in %s, line %d\n", source, line);
  sys_beep();
}

// ---- walks ----

void trc_vector_walk_begin(int32_t layer) { walk_begin(layer, TRC_VECTOR); }
void trc_arc_walk_begin(int32_t layer) { walk_begin(layer, TRC_ARC); }
void trc_area_walk_begin(int32_t layer) { walk_begin(layer, TRC_AREA); }
void trc_vector_walk_end(int32_t layer) { walk_end(layer, TRC_VECTOR); }
void trc_arc_walk_end(int32_t layer) { walk_end(layer, TRC_ARC); }
void trc_area_walk_end(int32_t layer) { walk_end(layer, TRC_AREA); }

// ---- use counts and largest sizes ----

void trc_code_max_add(int code) {
  TraceSizeTable* t = tec_trace_table();
  if (!t || code < 0 || code >= TEC_TRACE_CODES) return;
  if (t->code[code].width > t->max_width) t->max_width = t->code[code].width;
  if (t->code[code].clearance > t->max_clearance) t->max_clearance = t->code[code].clearance;
}

void trc_code_released(int code) {
  TraceSizeTable* t = tec_trace_table();
  if (!t || code < 0 || code >= TEC_TRACE_CODES) return;
  if (t->code[code].width != t->max_width && t->code[code].clearance != t->max_clearance) return;
  trc_max_reset();
  trc_max_recalc();
}

void trc_max_recalc() {
  for (int k = 0; k < TEC_TRACE_CODES; ++k)
    if (g_trc.count[k]) trc_code_max_add(k);
}

void trc_max_reset() {
  if (TraceSizeTable* t = tec_trace_table()) t->max_width = t->max_clearance = 0;
}

uint32_t trc_code_count(int code) { return code >= 0 && code < kCodes ? g_trc.count[code] : 0; }

// ---- access for the searches ----

int trc_straight_index(TrcKind kind) { return straight_of(kind); }

CNODE** trc_tree_root(int32_t layer, TrcKind kind) {
  trees_ready();
  int i = trc_straight_index(kind);
  return layer_ok(layer) && i >= 0 ? &g_trc.layer[layer].tree[i].root : nullptr;
}

const TrcTree* trc_tree(int32_t layer, TrcKind kind) {
  trees_ready();
  int i = trc_straight_index(kind);
  return layer_ok(layer) && i >= 0 ? &g_trc.layer[layer].tree[i] : nullptr;
}

TrcLayerView trc_layer_view(int32_t layer) {
  trees_ready();
  TrcLayer& l = g_trc.layer[layer];
  return TrcLayerView{l.tree, {&l.list[0].last, &l.list[1].last, &l.list[2].last}};
}

int32_t trc_tree_max_extent(int32_t layer, TrcKind kind) {
  int i = trc_straight_index(kind);
  return layer_ok(layer) && i >= 0 ? g_trc.layer[layer].tree[i].extent : 0;
}

void trc_trees_defer(bool on) {
  trees_ready();
  g_trc.deferring = on && g_trc.lines && pnt2d_build_enabled();
}

bool trc_trees_waiting() { return g_trc.pending; }

bool trc_trees_late_nodes(bool on) {
  const bool old = g_late_nodes;
  g_late_nodes = on;
  return old;
}

void trc_journal_set(std::vector<TrcChange>* changes) { g_journal = changes; }

void trc_journal_undo(std::vector<TrcChange>* changes) {
  std::vector<TrcChange>* const running = g_journal;
  g_journal = nullptr;
  for (auto it = changes->rbegin(); it != changes->rend(); ++it) {
    const TrcChange& c = *it;
    if (!c.added) {
      trc_insert_line(c.kind, c.key, c.start, c.end, c.layer, c.net, c.code, c.flags);
      continue;
    }
    CNODE** root = trc_tree_root(c.layer, c.kind);
    auto* rec = root ? static_cast<TrcRec*>(pnt2d_find_data(*root, c.key, c.start)) : nullptr;
    if (!rec) continue;
    TrcHandle h{TRC_HANDLE_MARK, c.kind, 0, c.layer, c.key, c.start, rec};
    if (trc_unlink(&h)) trc_record_free(&h);
  }
  changes->clear();
  g_journal = running == changes ? nullptr : running;
}

int trc_routed_next(int32_t layer, TrcKind kind, int64_t key, int64_t start, int32_t* out_key, int32_t* out_start) {
  CNODE** root = trc_tree_root(layer, kind);
  if (!root) return 0;
  RoutedIndex& index = g_trc.layer[layer].routed[trc_straight_index(kind)];
  for (auto it = index.lower_bound({-key, start}); it != index.end();) {
    const auto k = static_cast<int32_t>(-it->first), s = static_cast<int32_t>(it->second);
    const auto* rec = static_cast<const TrcRec*>(pnt2d_find_data(*root, k, s));
    if (rec && (rec->flags & TRC_FLAG_ROUTED)) {
      *out_key = k, *out_start = s;
      return 1;
    }
    it = index.erase(it);
  }
  return 0;
}

void trc_routed_clear(int32_t layer) {
  const int32_t first = layer == 0 ? 1 : layer, last = layer == 0 ? TRC_LAYERS : layer;
  for (int32_t l = first; l <= last; ++l) {
    if (!layer_ok(l)) continue;
    for (TrcKind kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      CNODE* root = *trc_tree_root(l, kind);
      RoutedIndex& index = g_trc.layer[l].routed[trc_straight_index(kind)];
      for (const auto& [k, s] : index)
        if (auto* rec = static_cast<TrcRec*>(pnt2d_find_data(root, static_cast<int32_t>(-k), static_cast<int32_t>(s))))
          rec->flags &= static_cast<uint8_t>(~TRC_FLAG_ROUTED);
      index.clear();
    }
  }
}

TrcListRec* trc_list_first(int32_t layer, TrcKind kind) {
  TrcList* list = list_of(layer, kind);
  return list ? list->first : nullptr;
}

TrcListRec* trc_list_last(int32_t layer, TrcKind kind) {
  TrcList* list = list_of(layer, kind);
  return list ? list->last : nullptr;
}

int32_t trc_list_walks(int32_t layer, TrcKind kind) {
  TrcList* list = list_of(layer, kind);
  return list ? list->walks : 0;
}
