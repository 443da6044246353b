// Sweeps, walks and finders over the trace store; the window search over
// pins and vias; the net-highlight point set.
#include "core/copper/spatial_search.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "core/board/board_texts.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/pad_geometry.h"
#include "core/route/area_search.h"
#include "core/services.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/memory.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"

namespace {

constexpr int64_t kWork = 1000000000;     // work area, board coordinates
constexpr int64_t kWorkRot = 2000000000;  // work area, rotated coordinates

int64_t clamp64(int64_t v, int64_t lim) { return v < -lim ? -lim : v > lim ? lim : v; }
int32_t c32(int64_t v, int64_t lim) { return static_cast<int32_t>(clamp64(v, lim)); }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a < b ? b : a; }
int64_t abs64(int64_t a) { return a < 0 ? -a : a; }

// What a tree visit of the sweep tests before calling the visitor.
enum TreeTest { WIN_1, WIN_2, WIN_4, WIN_8, ROT_4, ROT_8, ROT_1, ROT_2 };

// One running sweep; nested sweeps each have their own on the stack.
struct SweepCtx {
  TrcVisitor visitor;      // the caller's visitor
  int32_t layer;           // layer being searched
  TrcKind kind;            // kind being searched
  TreeTest test;           // test of the current tree walk
  bool stop;               // the visitor answered 1 on this layer
  bool deferring;          // the current index walk defers the freeing of tree nodes
  TrcLayerView view;       // the layer's trees and lists
  int64_t left, right;     // window in board coordinates
  int64_t bottom, top;
  int64_t umin, umax;      // rotated window: u = x - y
  int64_t vmin, vmax;      //                 v = x + y
  int64_t bx1, by1, bx2, by2;  // board box containing the rotated window
  int64_t reach;           // general form: offer the vectors this near only (< 0 all)
  int64_t sx1, sy1, sx2, sy2;  // the query segment's box (after sweep_setup)
  struct Ahead* ahead;     // the layer's trees' grid points gathered ahead, by tree (null: none)
  std::vector<PidxPoint>* gathered;  // where they are, each tree's run sorted
};

// A tree's grid points gathered and sorted before the layer's first walk,
// for its walk to take while the index stays as it was.
struct Ahead {
  const PointIndex* ix;  // null: none
  uint64_t changes;      // the index's changes when gathered
  int32_t lo, hi, start, end;
  size_t from, to;       // its run of the gathered points
};

// One running plain walk.
struct WalkCtx {
  TrcVisitor visitor;  // the caller's visitor
  int32_t layer;       // layer being walked
  TrcKind kind;        // tree kind being walked
};

// One running finder.
struct FindCtx {
  int32_t x, y, x2, y2;  // the point (and the second point of a segment)
  int64_t limit;         // distance squared
  int64_t best;          // best distance (or sum) so far
  int64_t area_best;     // best distance of a copper area (pick)
  TrcHandle* hit;        // result, allocated at the first hit
  TrcHandle* area_hit;   // area result of the pick
  uint32_t net;          // net filter, 0xFFFF any
  int32_t code;          // code filter, -1 any
};

// One running pin and via window search.
struct PadWinCtx {
  PadVisitor fn;         // the caller's visitor
  int32_t layer;         // layer filter, 0 none
  bool strip;            // keep only the rotated strip
  bool deferring;        // the index walk defers the freeing of tree nodes
  int64_t umin, umax;    // strip bounds in x - y
  int64_t vmin, vmax;    // strip bounds in x + y
};

// One running pad contact search.
struct ContactCtx {
  const PadHandle* pad;  // the pad
  int measure;           // keep the nearest, not the first
  int64_t best;          // squared distance of the kept element
  TrcHandle* hit;        // the kept element
};

struct SpatialSearch {
  ContactCtx* contact;  // the innermost running pad contact search
  GeoBox text_window;   // window of the last txt_draw_window
  SweepCtx* sweep;     // the innermost running sweep
  WalkCtx* walk;       // the innermost running walk
  FindCtx* find;       // the innermost running finder
  PadWinCtx* padwin;   // the innermost running pin and via search
  CNODE* ratpts;       // the net-highlight point set
  RatPointVisitor rat_visitor;  // visitor of the running ratpt_walk
};

SpatialSearch g_search;

// Restores a context pointer when a search returns.
template <class T>
struct Nest {
  T*& slot;
  T* saved;
  Nest(T*& s, T* ctx) : slot(s), saved(s) { slot = ctx; }
  ~Nest() { slot = saved; }
};

void walk_begin(int32_t layer, TrcKind kind) {
  if (kind == TRC_VECTOR) trc_vector_walk_begin(layer);
  if (kind == TRC_ARC) trc_arc_walk_begin(layer);
  if (kind == TRC_AREA) trc_area_walk_begin(layer);
}

void walk_end(int32_t layer, TrcKind kind) {
  if (kind == TRC_VECTOR) trc_vector_walk_end(layer);
  if (kind == TRC_ARC) trc_arc_walk_end(layer);
  if (kind == TRC_AREA) trc_area_walk_end(layer);
}

// Calls the visitor with a temporary handle and frees what it unlinked.
// Returns the visitor's result and tells whether it unlinked the element.
int call_visitor(TrcVisitor visitor, TrcKind kind, int32_t layer, int32_t key, int32_t start, TrcRec* rec,
                 bool* unlinked) {
  TrcHandle h{TRC_HANDLE_MARK, kind, 0, layer, key, start, rec};
  int r = visitor(&h);
  *unlinked = (h.kind & TRC_UNLINKED) != 0;
  if (*unlinked) trc_record_free(&h);
  return r;
}

// Where the walks of each list (vectors, arcs, areas of a layer) last met
// its records, in order: where the next walk will most likely go, so that
// it can start loading the records some way ahead of the one it visits,
// where following the links alone waits for each record in turn. Only a
// guess: the walks follow the links as ever, and the addresses kept are
// compared with them and prefetched, never read, so they may be stale.
// Only the outermost walk of a list rewrites its order (a nested walk uses
// it as it is), so that every walk may hold on to the order's array.
struct ListOrder {
  std::vector<uintptr_t> recs;  // as last met, from the first
  int32_t walks = 0;            // walks of the list now running
};
ListOrder g_list_order[TRC_LAYERS + 1][3];

// Walks a list of the layer under its walk counter, visiting the records
// that pass test, up to the record that was last when the walk began.
template <class Test, class Visit>
void walk_list(int32_t layer, TrcKind kind, Test test, Visit visit) {
  // An empty list has nothing to visit, and its walk counter nothing to flush.
  TrcListRec* last = trc_list_last(layer, kind);
  if (!last) return;
  walk_begin(layer, kind);
  ListOrder& order = g_list_order[layer][kind == TRC_VECTOR ? 0 : kind == TRC_ARC ? 1 : 2];
  const bool writes = order.walks++ == 0;
  const uintptr_t* guess = order.recs.data();
  size_t n = order.recs.size();
  constexpr size_t kAhead = 16;  // records loaded ahead of the visit
  for (size_t i = 0; i < kAhead && i < n; ++i) __builtin_prefetch(reinterpret_cast<const void*>(guess[i]));
  size_t at = 0;  // place of r in the order
  for (TrcListRec* r = trc_list_first(layer, kind); r; r = r->next, ++at) {
    const auto u = reinterpret_cast<uintptr_t>(r);
    if (at < n && guess[at] == u) {
      if (at + kAhead < n) __builtin_prefetch(reinterpret_cast<const void*>(guess[at + kAhead]));
    } else if (writes) {  // the list is not as last met from here on: the order anew
      order.recs.resize(at);
      order.recs.push_back(u);
      guess = order.recs.data();
      n = order.recs.size();
    } else {
      n = 0;  // a nested walk guesses no further
    }
    if (!(r->flags & TRC_FLAG_DELETED) && test(r) && !visit(r)) break;
    if (r == last) break;
  }
  --order.walks;
  walk_end(layer, kind);
}

// As walk_list over the vectors, visiting only those the layer's index
// finds near the box lo..hi by ylo..yhi: the same records in the same order
// when every vector that passes test has a box meeting it.
template <class Test, class Visit>
void walk_vectors_near(int32_t layer, int64_t lo, int64_t hi, int64_t ylo, int64_t yhi, Test test, Visit visit) {
  static std::deque<std::vector<TrcListRec*>> buffers;  // one per nesting depth
  static size_t depth = 0;
  if (!trc_list_last(layer, TRC_VECTOR)) return;
  walk_begin(layer, TRC_VECTOR);
  if (buffers.size() <= depth) buffers.emplace_back();
  std::vector<TrcListRec*>& near = buffers[depth++];
  near.clear();
  trc_vectors_near(layer, lo, hi, ylo, yhi, &near);
  for (TrcListRec* r : near)
    if (!(r->flags & TRC_FLAG_DELETED) && test(r) && !visit(r)) break;
  --depth;
  walk_end(layer, TRC_VECTOR);
}

bool sweep_list_visit(SweepCtx& c, TrcKind kind, TrcListRec* r) {
  bool unlinked;
  if (call_visitor(c.visitor, kind, c.layer, 0, 0, r, &unlinked) == 1) c.stop = true;
  return !c.stop;
}

GeoBox board_box(const SweepCtx& c) {
  return GeoBox{GEO_TAG_BOX, c32(c.left, kWork), c32(c.bottom, kWork), c32(c.right, kWork), c32(c.top, kWork),
                nullptr, nullptr, nullptr, nullptr};
}

bool area_box_overlaps(const TrcListRec* r, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  GeoPoly* outline = static_cast<const TrcPolyRec*>(r)->outline;
  if (!outline) return false;
  if (!outline->box) poly_update_box(outline);
  const GeoBox* b = outline->box;
  return b->x1 <= x2 && b->x2 >= x1 && b->y1 <= y2 && b->y2 >= y1;
}

// ---- tree visits of the sweep ----

[[gnu::always_inline]] inline int visit_line(TreeTest test, int32_t row, int32_t cell, void* data) {
  SweepCtx& c = *g_search.sweep;
  const int64_t k = row, s = cell;
  auto* rec = static_cast<TrcLineRec*>(data);
  const int64_t e = rec->end;
  switch (test) {
    case WIN_1: if (e < c.left) return 0; break;
    case WIN_2: if (e < c.bottom) return 0; break;
    case WIN_4:
      if (e < c.left + c.bottom) return 0;
      if (((s - k) >> 1) > c.top) return 2;
      if (((e - k) >> 1) < c.bottom) return 0;
      if (((s + k) >> 1) > c.right) return 2;
      if (((e + k) >> 1) < c.left) return 0;
      break;
    case WIN_8:
      if (e < c.left - c.top) return 0;
      if (((k - s) >> 1) < c.bottom) return 2;
      if (((k - e) >> 1) > c.top) return 0;
      if (((k + s) >> 1) > c.right) return 2;
      if (((k + e) >> 1) < c.left) return 0;
      break;
    case ROT_4: if (e < c.vmin) return 0; break;
    case ROT_8: if (e < c.umin) return 0; break;
    case ROT_1:  // y = k, x from s to e
      if (s - k > c.umax || s + k > c.vmax) return 2;
      if (e - k < c.umin || e + k < c.vmin) return 0;
      break;
    case ROT_2:  // x = k, y from s to e
      if (k + s > c.vmax) return 2;
      if (k - s < c.umin || k - e > c.umax || k + e < c.vmin) return 0;
      break;
  }
  // The index walk defers from its first visit on, which is when the tree
  // walk's deferring would first matter.
  if (!c.deferring) {
    c.deferring = true;
    tree_defer_begin();
  }
  bool unlinked;
  int r = call_visitor(c.visitor, c.kind, c.layer, row, cell, rec, &unlinked);
  if (r == 1) {
    c.stop = true;
    return 1;
  }
  if (r == 2) return 2;
  return r == -1 || unlinked ? -1 : 0;
}

int line_visit(int32_t row, int32_t cell, void* data) { return visit_line(g_search.sweep->test, row, cell, data); }

// line_visit of the window form's horizontal tree, the commonest walk.
int horz_line_visit(int32_t row, int32_t cell, void* data) { return visit_line(WIN_1, row, cell, data); }

int tree_visit(CNODE* row, CNODE* cell) { return line_visit(row->key, cell->key, cell->data); }

bool g_band = true;

// The band of cells line_visit can visit in the diagonal form's walks of
// kinds 1 and 2, which take their rows and cells from the box around the
// rotated window: a start (cell s of row k) past the high edge fails a start
// test (answer 2, and so does every later start of the row: the tests grow
// with s), and one more than the tree's extent below the low edge has an
// end that fails an end test (answer 0). (The window form's diagonal trees
// would have a band too, but their windows are small: finding the band's
// buckets cost more than the few points it leaves out.)
bool tree_band(const SweepCtx& c, TreeTest test, int32_t extent, PidxBand* band) {
  if (!g_band || extent == INT32_MAX) return false;
  const int64_t x = extent;
  if (test == ROT_1)  // s <= umax + k, s <= vmax - k; e >= umin + k, e >= vmin - k
    *band = PidxBand{c.umin - x, c.vmin - x, c.umax, c.vmax};
  else if (test == ROT_2)  // s <= k - umin, s <= vmax - k; e >= k - umax, e >= vmin - k
    *band = PidxBand{-c.umax - x, c.vmin - x, -c.umin, c.vmax};
  else
    return false;
  return true;
}

// Walks rows lo..hi of the kind's tree; end_min is the smallest end the test
// can accept, so starts below end_min minus the tree's largest extent are
// never looked at (the test would skip them, and none of them ends a row).
void sweep_tree(SweepCtx& c, uint8_t kinds, TrcKind kind, TreeTest test, int64_t lo, int64_t hi, int64_t end_min,
                int64_t end, int64_t lim) {
  if (c.stop || !(kinds & kind)) return;
  c.kind = kind;
  c.test = test;
  const TrcTree* tree = &c.view.trees[kind == TRC_HORZ ? 0 : kind == TRC_VERT ? 1 : kind == TRC_DIAG_UP ? 2 : 3];
  if (!tree->root) return;
  const int64_t start = max64(-lim, end_min - tree->extent);
  const int32_t rlo = c32(lo, lim), rhi = c32(hi, lim), cfrom = c32(start, lim), cto = c32(end, lim);
  // Long rows: through the index's table of rows once it has one, else the tree.
  const bool long_rows = !pidx_walk_pays(&tree->index);  // the grid serves short rows only
  Ahead* a = c.ahead ? &c.ahead[tree - c.view.trees] : nullptr;
  const bool gathered = !long_rows && a && a->ix == &tree->index && a->changes == tree->index.changes &&
                        a->lo == rlo && a->hi == rhi && a->start == cfrom && a->end == cto;
  if (a) a->ix = nullptr;  // taken once
  PidxBand band;
  const bool banded = !long_rows && !gathered && tree_band(c, test, tree->extent, &band);
  const bool grid =
      !long_rows && (gathered ? pidx_grid_walk_gathered(&tree->index, c.gathered->data() + a->from, a->to - a->from,
                                                        rlo, cfrom, cto, line_visit) >= 0
                     : banded ? pidx_grid_walk_band(&tree->index, rlo, rhi, cfrom, cto, band, line_visit) >= 0
                              : pidx_grid_walk(&tree->index, rlo, rhi, cfrom, cto, line_visit) >= 0);
  if (long_rows && pidx_row_walk(&tree->index, rlo, rhi, cfrom, cto, line_visit) < 0) {
    c.deferring = true;  // walk2d_window brackets its own walk
    walk2d_window(trc_tree_root(c.layer, kind), rlo, rhi, cfrom, cto, tree_visit);
    c.deferring = false;
    return;
  }
  if (!grid && !long_rows) pidx_walk_window(&tree->index, rlo, rhi, cfrom, cto, line_visit);
  if (c.deferring) tree_defer_end();
  c.deferring = false;
}

using TreeWalk = void (*)(SweepCtx& c, uint8_t kinds, TrcKind kind, TreeTest test, int64_t lo, int64_t hi,
                          int64_t end_min, int64_t end, int64_t lim);

// The four trees of the layer in the window form's order and bounds. An
// empty tree is passed over before the call: most layers of a check hold
// one or two kinds. Each tree is looked at when its turn comes, so one that
// a visitor filled meanwhile is walked.
void window_trees(SweepCtx& c, uint8_t kinds, TreeWalk walk) {
  const TrcTree* t = c.view.trees;
  if (t[0].root) walk(c, kinds, TRC_HORZ, WIN_1, c.bottom, c.top, c.left, c.right, kWork);
  if (t[1].root) walk(c, kinds, TRC_VERT, WIN_2, c.left, c.right, c.bottom, c.top, kWork);
  if (t[2].root)
    walk(c, kinds, TRC_DIAG_UP, WIN_4, c.left - c.top, c.right - c.bottom, c.left + c.bottom, c.right + c.top,
         kWorkRot);
  if (t[3].root)
    walk(c, kinds, TRC_DIAG_DOWN, WIN_8, c.left + c.bottom, c.right + c.top, c.left - c.top, c.right - c.bottom,
         kWorkRot);
}

// The window form's lists, after its trees.
void sweep_window_lists(SweepCtx& c, uint8_t kinds) {
  // An empty list is not walked (nor is its box made).
  if (!(*c.view.last[0] || *c.view.last[1] || *c.view.last[2])) return;
  GeoBox box = board_box(c);
  if (!c.stop && (kinds & TRC_VECTOR) && *c.view.last[0])
    walk_vectors_near(
        c.layer, box.x1, box.x2, box.y1, box.y2,
        [&](TrcListRec* r) {
          auto* v = static_cast<TrcVectorRec*>(r);
          if ((v->x1 < box.x1 && v->x2 < box.x1) || (v->x1 > box.x2 && v->x2 > box.x2) ||
              (v->y1 < box.y1 && v->y2 < box.y1) || (v->y1 > box.y2 && v->y2 > box.y2))
            return false;  // the boxes are apart
          GeoSeg s;
          seg_set(&s, v->x1, v->y1, v->x2, v->y2);
          return seg_box_overlap(&s, &box) != 0;
        },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_VECTOR, r); });
  if (!c.stop && (kinds & TRC_ARC) && *c.view.last[1]) {  // the box only for arcs to test
    GeoBox* hit_box = box_new(box.x1, box.y1, box.x2, box.y2);
    walk_list(
        c.layer, TRC_ARC, [&](TrcListRec* r) { return arc_box_overlap(static_cast<TrcArcRec*>(r)->arc, hit_box) != 0; },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_ARC, r); });
    box_free(hit_box);
  }
  if (!c.stop && (kinds & TRC_AREA) && *c.view.last[2])
    walk_list(
        c.layer, TRC_AREA, [&](TrcListRec* r) { return area_box_overlaps(r, c.left, c.bottom, c.right, c.top); },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_AREA, r); });
}

void sweep_window_form(SweepCtx& c, uint8_t kinds, bool lists) {
  window_trees(c, kinds, sweep_tree);
  if (lists) sweep_window_lists(c, kinds);
}

void sweep_rotated_trees(SweepCtx& c, uint8_t kinds) {
  sweep_tree(c, kinds, TRC_DIAG_UP, ROT_4, c.umin, c.umax, c.vmin, c.vmax, kWorkRot);
  sweep_tree(c, kinds, TRC_DIAG_DOWN, ROT_8, c.vmin, c.vmax, c.umin, c.umax, kWorkRot);
}

// sweep_tree's bounds and grid gathering of a window sweep's tree, ahead
// of its walk.
void gather_tree(SweepCtx& c, uint8_t kinds, TrcKind kind, TreeTest, int64_t lo, int64_t hi, int64_t end_min,
                 int64_t end, int64_t lim) {
  if (!(kinds & kind)) return;
  const TrcTree* tree = &c.view.trees[kind == TRC_HORZ ? 0 : kind == TRC_VERT ? 1 : kind == TRC_DIAG_UP ? 2 : 3];
  if (!tree->root || !pidx_walk_pays(&tree->index)) return;
  Ahead& a = c.ahead[tree - c.view.trees];
  const int64_t start = max64(-lim, end_min - tree->extent);
  a.lo = c32(lo, lim), a.hi = c32(hi, lim), a.start = c32(start, lim), a.end = c32(end, lim);
  std::vector<PidxPoint>& pts = *c.gathered;
  a.from = pts.size();
  if (!pidx_grid_points(&tree->index, a.lo, a.hi, a.start, a.end, &pts)) return;
  a.to = pts.size();
  pidx_sort_range(pts.data() + a.from, pts.data() + a.to, true);
  a.ix = &tree->index;
  a.changes = tree->index.changes;
}

bool g_gather_ahead = true;

// Whether to gather the grid points of every tree of a window sweep on the
// layer before the first walk visits any, so that the data of all of them
// is on its way at once, where one walk after another each waits anew:
// with two trees to walk or more.
bool gather_pays(const TrcLayerView& view, uint8_t kinds) {
  const TrcTree* t = view.trees;
  const unsigned held = (t[0].root ? 1u : 0u) | (t[1].root ? 2u : 0u) | (t[2].root ? 4u : 0u) | (t[3].root ? 8u : 0u);
  const unsigned walked = held & kinds;
  return (walked & (walked - 1)) != 0;  // two bits or more
}

// sweep_window_form with the trees' points gathered first; apart, so that
// the sweeps that do not gather carry none of it.
[[gnu::noinline]] void sweep_window_gathered(SweepCtx& c, uint8_t kinds) {
  PidxScratch gathered;
  Ahead ahead[4];
  for (Ahead& a : ahead) a.ix = nullptr;
  c.ahead = ahead;
  c.gathered = &gathered.points();
  window_trees(c, kinds, gather_tree);
  sweep_window_form(c, kinds, true);
  c.ahead = nullptr;
}

bool always(TrcListRec*) { return true; }

void sweep_all_lists(SweepCtx& c, uint8_t kinds, TrcKind kind) {
  if (!c.stop && (kinds & kind))
    walk_list(c.layer, kind, always, [&](TrcListRec* r) { return sweep_list_visit(c, kind, r); });
}

void sweep_diagonal_form(SweepCtx& c, uint8_t kinds) {
  sweep_rotated_trees(c, kinds);
  // An element meeting the rotated window ends at x >= (umin + vmin) / 2
  // (kind 1) or y >= (vmin - umax) / 2 (kind 2).
  sweep_tree(c, kinds, TRC_HORZ, ROT_1, c.by1, c.by2, (c.umin + c.vmin) >> 1, c.bx2, kWork);
  sweep_tree(c, kinds, TRC_VERT, ROT_2, c.bx1, c.bx2, (c.vmin - c.umax) >> 1, c.by2, kWork);
  if (!c.stop && (kinds & TRC_VECTOR)) {
    GeoBox rot{GEO_TAG_BOX, c32(c.umin, kWorkRot), c32(c.vmin, kWorkRot), c32(c.umax, kWorkRot),
               c32(c.vmax, kWorkRot), nullptr, nullptr, nullptr, nullptr};
    // A vector meeting the rotated window has a point with x between
    // (umin + vmin) / 2 and (umax + vmax) / 2 and y between (vmin - umax) / 2
    // and (vmax - umin) / 2; at the work area's edge, where the ends are
    // clamped, every vector is looked at.
    const bool edge = c.umin <= -kWorkRot || c.vmin <= -kWorkRot || c.umax >= kWorkRot || c.vmax >= kWorkRot;
    const int64_t lo = edge ? INT32_MIN : ((c.umin + c.vmin) >> 1) - 1;
    const int64_t hi = edge ? INT32_MAX : ((c.umax + c.vmax) >> 1) + 1;
    const int64_t ylo = edge ? INT32_MIN : ((c.vmin - c.umax) >> 1) - 1;
    const int64_t yhi = edge ? INT32_MAX : ((c.vmax - c.umin) >> 1) + 1;
    walk_vectors_near(
        c.layer, lo, hi, ylo, yhi,
        [&](TrcListRec* r) {
          auto* v = static_cast<TrcVectorRec*>(r);
          GeoSeg s;
          seg_set(&s, c32(int64_t{v->x1} - v->y1, kWorkRot), c32(int64_t{v->x1} + v->y1, kWorkRot),
                  c32(int64_t{v->x2} - v->y2, kWorkRot), c32(int64_t{v->x2} + v->y2, kWorkRot));
          return seg_box_overlap(&s, &rot) != 0;
        },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_VECTOR, r); });
  }
  sweep_all_lists(c, kinds, TRC_ARC);
  if (!c.stop && (kinds & TRC_AREA))
    walk_list(
        c.layer, TRC_AREA, [&](TrcListRec* r) { return area_box_overlaps(r, c.bx1, c.by1, c.bx2, c.by2); },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_AREA, r); });
}

void sweep_general_form(SweepCtx& c, uint8_t kinds) {
  sweep_window_form(c, kinds & (TRC_HORZ | TRC_VERT), false);
  sweep_rotated_trees(c, kinds);
  if (c.reach < 0) {
    sweep_all_lists(c, kinds, TRC_VECTOR);
  } else if (!c.stop && (kinds & TRC_VECTOR)) {
    // The caller's visitor leaves alone what lies farther than reach, so the
    // vectors whose boxes stay apart from the grown box are not offered.
    const int64_t x1 = c.sx1 - c.reach, x2 = c.sx2 + c.reach, y1 = c.sy1 - c.reach, y2 = c.sy2 + c.reach;
    walk_vectors_near(
        c.layer, x1, x2, y1, y2,
        [&](TrcListRec* r) {
          auto* v = static_cast<TrcVectorRec*>(r);
          return !((v->x1 < x1 && v->x2 < x1) || (v->x1 > x2 && v->x2 > x2) || (v->y1 < y1 && v->y2 < y1) ||
                   (v->y1 > y2 && v->y2 > y2));
        },
        [&](TrcListRec* r) { return sweep_list_visit(c, TRC_VECTOR, r); });
  }
  sweep_all_lists(c, kinds, TRC_ARC);
}

// The rotated window of the segment with the distance doubled, and the
// board box that contains it.
void set_rotated(SweepCtx& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t d) {
  const int64_t u1 = x1 - y1, u2 = x2 - y2, v1 = x1 + y1, v2 = x2 + y2;
  c.umin = clamp64(min64(u1, u2) - 2 * d, kWorkRot);
  c.umax = clamp64(max64(u1, u2) + 2 * d, kWorkRot);
  c.vmin = clamp64(min64(v1, v2) - 2 * d, kWorkRot);
  c.vmax = clamp64(max64(v1, v2) + 2 * d, kWorkRot);
  c.bx1 = clamp64((c.umin + c.vmin) >> 1, kWork);
  c.bx2 = clamp64((c.umax + c.vmax) >> 1, kWork);
  c.by1 = clamp64((c.vmin - c.umax) >> 1, kWork);
  c.by2 = clamp64((c.vmax - c.umin) >> 1, kWork);
}

// ---- plain walks ----

int walk_tree_visit(int32_t x, CNODE* ynode) {
  WalkCtx& w = *g_search.walk;
  bool unlinked;
  call_visitor(w.visitor, w.kind, w.layer, x, ynode->key, static_cast<TrcRec*>(ynode->data), &unlinked);
  return 0;
}

// ---- finders ----

int find_visit(TrcHandle* h) {
  FindCtx& f = *g_search.find;
  int64_t d = trc_pnt_dist2(h, f.x, f.y);
  if (d <= f.limit && d < f.best) {
    if (!f.hit) f.hit = trc_handle_alloc();
    trc_handle_copy(f.hit, h);
    f.best = d;
  }
  return d == 0 ? 1 : 0;
}

int find_net_visit(TrcHandle* h) {
  FindCtx& f = *g_search.find;
  if (f.net != TRC_NET_NONE && h->rec->net != f.net) return 0;
  if (f.code != -1 && (h->rec->code & 63) != (f.code & 63)) return 0;
  return find_visit(h);
}

int pick_visit(TrcHandle* h) {
  FindCtx& f = *g_search.find;
  int64_t d = trc_pnt_dist2(h, f.x, f.y);
  int64_t half = tec_trace_width(h->rec->code & 63) >> 1;
  int64_t lim = max64(half < 0 ? 0 : half * half, f.limit);
  bool area = (h->kind & ~TRC_UNLINKED) == TRC_AREA;
  TrcHandle*& slot = area ? f.area_hit : f.hit;
  int64_t& best = area ? f.area_best : f.best;
  if (d <= lim && d < best) {
    if (!slot) slot = trc_handle_alloc();
    trc_handle_copy(slot, h);
    best = d;
  }
  return d == 0 ? 1 : 0;
}

int on_segment_visit(TrcHandle* h) {
  FindCtx& f = *g_search.find;
  int64_t a = trc_pnt_dist2(h, f.x, f.y), b = trc_pnt_dist2(h, f.x2, f.y2);
  if (a <= f.limit && b <= f.limit && a + b <= f.best) {
    if (!f.hit) f.hit = trc_handle_alloc();
    trc_handle_copy(f.hit, h);
    f.best = a + b;
  }
  return a == 0 && b == 0 ? 1 : 0;
}

// Starts loading the grid buckets that a point query's tree walks begin
// with, on every layer searched, so that their waits overlap.
void prefetch_point(int32_t x, int32_t y, int32_t layer) {
  const int32_t first = layer == 0 ? 1 : layer, last = layer == 0 ? lay_count() : layer;
  if (first < 1 || last > TRC_LAYERS) return;
  const int64_t u = int64_t{x} - y, v = int64_t{x} + y;
  const int64_t rows[4] = {y, x, u, v}, cells[4] = {x, y, v, u};
  for (int32_t l = first; l <= last; ++l) {
    const TrcLayerView view = trc_layer_view(l);
    for (int i = 0; i < 4; ++i) {
      const TrcTree& t = view.trees[i];
      if (!t.root) continue;
      const int32_t row = c32(rows[i], kWorkRot), cell = c32(cells[i], kWorkRot);
      pidx_grid_prefetch(&t.index, row, cell);
      pidx_grid_prefetch(&t.index, row, c32(int64_t{cell} - t.extent, kWorkRot));
    }
  }
}

// reach: as trc_sweep_reach.
TrcHandle* run_finder(FindCtx& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance, int32_t layer,
                      uint8_t kinds, TrcVisitor visit, int64_t reach = -1) {
  Nest<FindCtx> nest(g_search.find, &f);
  if (x1 == x2 && y1 == y2 && (kinds & TRC_STRAIGHT)) prefetch_point(x1, y1, layer);
  trc_sweep_reach(x1, y1, x2, y2, SWEEP_SEGMENT, distance, layer, kinds, reach, visit);
  return f.hit;
}

FindCtx finder(int32_t x, int32_t y, int32_t distance) {
  return FindCtx{x, y, x, y, int64_t{distance} * distance, GEO_NONE, GEO_NONE, nullptr, nullptr, TRC_NET_NONE, -1};
}

// ---- pins and vias ----

bool pad_drilled(const PadRec* rec) {
  const int32_t* drill = tec_drill_table();
  return drill && drill[rec->code] != 0;
}

uint32_t via_span_mask(const PadRec* rec) {
  return static_cast<uint32_t>(via_span_layer_mask(rec->span & PAD_SPAN_MASK));
}

int pad_index_visit(int32_t x, int32_t y, void* data) {
  PadWinCtx& w = *g_search.padwin;
  auto* rec = static_cast<PadRec*>(data);
  if (w.strip) {
    const int64_t u = int64_t{x} - y, v = int64_t{x} + y;
    if (u < w.umin || u > w.umax || v < w.vmin || v > w.vmax) return 0;
  }
  if (w.layer != 0) {
    const uint32_t bit = lay_index_bit(w.layer);
    bool pass = rec->comp ? pad_drilled(rec) || (rec->layers & bit) : (via_span_mask(rec) & bit) != 0;
    if (!pass) return 0;
  }
  if (!w.deferring) {  // as in line_visit
    w.deferring = true;
    tree_defer_begin();
  }
  PadHandle h{PAD_HANDLE_MARK, x, y, 0, rec};
  int r = w.fn(&h);
  bool detached = h.flags & PAD_DETACHED;
  if (detached) pad_record_free(rec);
  if (r == 1 || r == 2 || r == -1) return r;
  return detached ? -1 : 0;
}

int pad_window_visit(CNODE* row, CNODE* cell) { return pad_index_visit(row->key, cell->key, cell->data); }

int contact_visit(TrcHandle* h) {
  ContactCtx& c = *g_search.contact;
  if (h->rec->net != c.pad->rec->net || obj_pad_clearance_test(h, c.pad) != 2) return 0;
  int64_t d = c.measure ? trc_pnt_dist2(h, c.pad->x, c.pad->y) : 0;
  if (d < c.best) {
    if (!c.hit) c.hit = trc_handle_alloc();
    trc_handle_copy(c.hit, h);
    c.best = d;
  }
  return d == 0 ? 1 : 0;
}

void text_in_window_draw(TextRec* t) {
  if ((t->layer == 0 || disp_get_layer_color(t->layer) != 0) && txt_in_window(t, &g_search.text_window))
    txt_draw(t);
}

int rat_visit(int32_t x, CNODE* ynode) {
  RatPoint p{RATPT_MARK, x, ynode->key};
  g_search.rat_visitor(&p);
  return 0;
}

}  // namespace

// ---- sweep ----

namespace {

// The sweep's window in board and rotated coordinates; the form of the walk
// (0 window, 1 diagonal, 2 general).
// A window (both sides non-zero) becomes an axis-parallel segment through
// its middle with a wider distance covering the same box.
inline void narrow_window(int64_t& ax, int64_t& ay, int64_t& bx, int64_t& by, int64_t& d, int64_t dx, int64_t dy) {
  const int64_t minx = min64(ax, bx), maxx = max64(ax, bx), miny = min64(ay, by), maxy = max64(ay, by);
  if (dy < dx) {
    const int64_t r = (dy + 1) / 2;
    ay = by = miny + r;
    ax = min64(minx + r, maxx);
    bx = max64(maxx - r, ax);
    d += r;
  } else {
    const int64_t r = (dx + 1) / 2;
    ax = bx = minx + r;
    ay = min64(miny + r, maxy);
    by = max64(maxy - r, ay);
    d += r;
  }
}

int sweep_setup(SweepCtx& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance) {
  int64_t ax = x1, ay = y1, bx = x2, by = y2, d = distance;
  int64_t dx = abs64(bx - ax), dy = abs64(by - ay);
  if (mode == SWEEP_WINDOW && dx != 0 && dy != 0) {
    narrow_window(ax, ay, bx, by, d, dx, dy);
    dx = abs64(bx - ax);
    dy = abs64(by - ay);
  }
  c.sx1 = min64(ax, bx), c.sx2 = max64(ax, bx), c.sy1 = min64(ay, by), c.sy2 = max64(ay, by);
  c.left = clamp64(min64(ax, bx) - d, kWork);
  c.right = clamp64(max64(ax, bx) + d, kWork);
  c.bottom = clamp64(min64(ay, by) - d, kWork);
  c.top = clamp64(max64(ay, by) + d, kWork);
  const int form = dx == 0 || dy == 0 ? 0 : dx == dy && mode != SWEEP_WINDOW ? 1 : 2;
  if (form != 0) set_rotated(c, ax, ay, bx, by, d);  // the window form tests in board coordinates
  return form;
}

// walk2d_window over the made-while-routing index instead of the tree: the
// same elements with the flag in the same order, keys kept across visitor
// calls as there, so what the visitors add ahead is visited and what they
// take away is not. The elements without the flag are left out.
void sweep_tree_routed(SweepCtx& c, uint8_t kinds, TrcKind kind, TreeTest test, int64_t lo, int64_t hi,
                       int64_t end_min, int64_t end, int64_t lim) {
  if (c.stop || !(kinds & kind)) return;
  c.kind = kind;
  c.test = test;
  CNODE** root = trc_tree_root(c.layer, kind);
  if (!root || !*root) return;
  const int64_t row_lo = c32(lo, lim), cell_end = c32(end, lim);
  const int64_t cell_lo = c32(max64(-lim, end_min - trc_tree_max_extent(c.layer, kind)), lim);
  int64_t k = c32(hi, lim), i = cell_lo;
  tree_defer_begin();
  c.deferring = true;  // this walk brackets its own
  int32_t key, start;
  while (k >= row_lo && trc_routed_next(c.layer, kind, k, i, &key, &start) && key >= row_lo) {
    if (start > cell_end) {
      k = int64_t{key} - 1, i = cell_lo;
      continue;
    }
    CNODE* row = avl_find(*root, key);
    CNODE* cell = row ? pnt2d_find(*root, key, start) : nullptr;
    if (!cell) break;  // trc_routed_next found it in the tree
    const int r = tree_visit(row, cell);
    if (r == 1) break;
    if (r == 2)
      k = int64_t{key} - 1, i = cell_lo;
    else
      k = key, i = int64_t{start} + 1;
  }
  c.deferring = false;
  tree_defer_end();
}

}  // namespace

namespace {
// No element of the kinds on the layer: a sweep there visits nothing, so it
// needs no window. Checks sweep one layer at a time, and boards often leave
// layers or kinds empty.
bool nothing_to_sweep(const TrcLayerView& v, uint8_t kinds) {
  const TrcKind straight[4] = {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN};
  for (int i = 0; i < 4; ++i)
    if ((kinds & straight[i]) && v.trees[i].root) return false;
  return !((kinds & TRC_VECTOR) && *v.last[0]) && !((kinds & TRC_ARC) && *v.last[1]) &&
         !((kinds & TRC_AREA) && *v.last[2]);
}
}  // namespace

bool trc_sweep_finds_nothing(int32_t layer, uint8_t kinds) {
  return layer < 1 || layer > TRC_LAYERS || nothing_to_sweep(trc_layer_view(layer), kinds);
}

namespace {
bool g_sweep_reach = true;  // trc_sweep_reach offers only the vectors within reach
bool g_one_window = true;   // trc_sweep_reach takes sweep_one_window where it serves

// One tree of sweep_one_window: sweep_tree with nothing gathered ahead and
// no band (the window form's tests have none). Its rows and last start are
// within lim already; the first start is clamped as there.
inline void window_tree(SweepCtx& c, const TrcTree* tree, TrcKind kind, TreeTest test, int64_t lo, int64_t hi,
                        int64_t end_min, int64_t end, int64_t lim) {
  c.kind = kind;
  c.test = test;
  const auto rlo = static_cast<int32_t>(lo), rhi = static_cast<int32_t>(hi), cto = static_cast<int32_t>(end);
  const int32_t cfrom = c32(max64(-lim, end_min - tree->extent), lim);
  const PidxVisitor visit = test == WIN_1 ? horz_line_visit : line_visit;
  if (!pidx_walk_pays(&tree->index)) {  // long rows: the index's table of rows, else the tree
    if (pidx_row_walk(&tree->index, rlo, rhi, cfrom, cto, visit) < 0) {
      c.deferring = true;  // walk2d_window brackets its own walk
      walk2d_window(trc_tree_root(c.layer, kind), rlo, rhi, cfrom, cto, tree_visit);
      c.deferring = false;
      return;
    }
  } else if (pidx_grid_walk(&tree->index, rlo, rhi, cfrom, cto, visit) < 0) {
    pidx_walk_window(&tree->index, rlo, rhi, cfrom, cto, visit);
  }
  if (c.deferring) tree_defer_end();
  c.deferring = false;
}

// The window form of a sweep on one layer, set up for that form alone:
// what sweep_setup and sweep_window_form (or sweep_window_gathered, with
// gather) do there, in the same order, with the same visitor handling.
void sweep_one_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance, int32_t layer,
                      const TrcLayerView& view, uint8_t kinds, bool gather, TrcVisitor visitor) {
  int64_t ax = x1, ay = y1, bx = x2, by = y2, d = distance;
  if (mode == SWEEP_WINDOW && ax != bx && ay != by) narrow_window(ax, ay, bx, by, d, abs64(bx - ax), abs64(by - ay));
  SweepCtx c;  // the window form reads none of the rotated window (umin ... by2), left unset
  c.visitor = visitor;
  c.layer = layer;
  c.stop = false;
  c.deferring = false;
  c.view = view;
  c.sx1 = min64(ax, bx), c.sx2 = max64(ax, bx), c.sy1 = min64(ay, by), c.sy2 = max64(ay, by);
  c.left = clamp64(c.sx1 - d, kWork);
  c.right = clamp64(c.sx2 + d, kWork);
  c.bottom = clamp64(c.sy1 - d, kWork);
  c.top = clamp64(c.sy2 + d, kWork);
  c.reach = -1;
  c.ahead = nullptr;
  c.gathered = nullptr;
  Nest<SweepCtx> nest(g_search.sweep, &c);
  if (gather) {
    sweep_window_gathered(c, kinds);
    return;
  }
  // Each tree is looked at when its turn comes (one a visitor filled
  // meanwhile is walked), as in window_trees.
  const TrcTree* t = view.trees;
  if (t[0].root && (kinds & TRC_HORZ)) window_tree(c, &t[0], TRC_HORZ, WIN_1, c.bottom, c.top, c.left, c.right, kWork);
  if (!c.stop && t[1].root && (kinds & TRC_VERT))
    window_tree(c, &t[1], TRC_VERT, WIN_2, c.left, c.right, c.bottom, c.top, kWork);
  if (!c.stop && t[2].root && (kinds & TRC_DIAG_UP))
    window_tree(c, &t[2], TRC_DIAG_UP, WIN_4, c.left - c.top, c.right - c.bottom, c.left + c.bottom, c.right + c.top,
                kWorkRot);
  if (!c.stop && t[3].root && (kinds & TRC_DIAG_DOWN))
    window_tree(c, &t[3], TRC_DIAG_DOWN, WIN_8, c.left + c.bottom, c.right + c.top, c.left - c.top,
                c.right - c.bottom, kWorkRot);
  if (*view.last[0] || *view.last[1] || *view.last[2]) sweep_window_lists(c, kinds);
}
}  // namespace

bool trc_sweep_gather_enable(bool on) {
  const bool old = g_gather_ahead;
  g_gather_ahead = on;
  return old;
}

bool trc_sweep_band_enable(bool on) {
  const bool old = g_band;
  g_band = on;
  return old;
}

bool trc_sweep_reach_enable(bool on) {
  const bool old = g_sweep_reach;
  g_sweep_reach = on;
  return old;
}

void trc_sweep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance, int32_t layer,
               uint8_t kinds, TrcVisitor visitor) {
  trc_sweep_reach(x1, y1, x2, y2, mode, distance, layer, kinds, -1, visitor);
}

bool trc_sweep_one_window_enable(bool on) {
  const bool old = g_one_window;
  g_one_window = on;
  return old;
}

namespace {
// trc_sweep_reach over the layers from first (its view taken) to last.
[[gnu::noinline]] void sweep_layers(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance,
                                    int32_t first, int32_t last, const TrcLayerView& one, uint8_t kinds,
                                    int64_t reach, TrcVisitor visitor) {
  SweepCtx c{};
  c.visitor = visitor;
  c.reach = g_sweep_reach ? reach : -1;
  Nest<SweepCtx> nest(g_search.sweep, &c);
  const int form = sweep_setup(c, x1, y1, x2, y2, mode, distance);
  // Small windows only: over the many points of the other forms' larger
  // windows, the loads of all the trees at once outrun what memory serves.
  // Not for a point, whose few buckets the finders load ahead already.
  const bool may_gather = form == 0 && g_gather_ahead && (x1 != x2 || y1 != y2);
  for (int32_t l = first; l <= last; ++l) {
    c.layer = l;
    c.view = l == first ? one : trc_layer_view(l);
    if (first != last && nothing_to_sweep(c.view, kinds)) continue;  // one layer: looked at above
    c.stop = false;
    if (form == 0 && may_gather && gather_pays(c.view, kinds))
      sweep_window_gathered(c, kinds);
    else if (form == 0)
      sweep_window_form(c, kinds, true);
    else if (form == 1)
      sweep_diagonal_form(c, kinds);
    else
      sweep_general_form(c, kinds);
  }
}
}  // namespace

void trc_sweep_reach(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance, int32_t layer,
                     uint8_t kinds, int64_t reach, TrcVisitor visitor) {
  const int32_t first = layer == 0 ? 1 : layer, last = layer == 0 ? lay_count() : layer;
  if (first < 1 || last > TRC_LAYERS) return;
  // The view points at the live trees and lists, so one taken here serves.
  const TrcLayerView one = trc_layer_view(first);
  if (first == last) {
    if (nothing_to_sweep(one, kinds)) return;
    // The window form on one layer: the commonest sweep by far (every
    // check of a straight element or a pad, every finder at a point).
    if (g_one_window && (mode == SWEEP_WINDOW || x1 == x2 || y1 == y2)) {
      const bool gather = g_gather_ahead && (x1 != x2 || y1 != y2) && gather_pays(one, kinds);
      sweep_one_window(x1, y1, x2, y2, mode, distance, first, one, kinds, gather, visitor);
      return;
    }
  }
  sweep_layers(x1, y1, x2, y2, mode, distance, first, last, one, kinds, reach, visitor);
}

namespace {
bool g_routed_index = true;  // trc_sweep_routed and trc_unflag_routed use the index
}

bool trc_routed_index_enable(bool on) {
  const bool old = g_routed_index;
  g_routed_index = on;
  return old;
}

void trc_unflag_routed(int32_t layer) {
  if (g_routed_index) {
    trc_routed_clear(layer);
    return;
  }
  trc_walk(layer, TRC_STRAIGHT, [](TrcHandle* h) {
    h->rec->flags &= static_cast<uint8_t>(~TRC_FLAG_ROUTED);
    return 0;
  });
}

void trc_sweep_routed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t kinds, TrcVisitor visitor) {
  if (!g_routed_index) {
    trc_sweep(x1, y1, x2, y2, SWEEP_WINDOW, 0, 0, kinds, visitor);
    return;
  }
  SweepCtx c{};
  c.visitor = visitor;
  c.reach = -1;
  Nest<SweepCtx> nest(g_search.sweep, &c);
  sweep_setup(c, x1, y1, x2, y2, SWEEP_WINDOW, 0);  // always the window form
  for (int32_t l = 1; l <= lay_count() && l <= TRC_LAYERS; ++l) {
    c.layer = l;
    c.view = trc_layer_view(l);
    c.stop = false;
    window_trees(c, kinds, sweep_tree_routed);
  }
}

// ---- walks ----

void trc_walk_layer(int32_t layer, uint8_t kinds, TrcVisitor visitor, int break_check, int zigzag) {
  const int32_t first = layer == 0 ? 1 : layer, last = layer == 0 ? lay_count() : layer;
  if (first < 1 || last > TRC_LAYERS) return;
  WalkCtx w{visitor, 0, 0};
  Nest<WalkCtx> nest(g_search.walk, &w);
  for (int32_t l = first; l <= last; ++l) {
    w.layer = l;
    for (TrcKind kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      if (!(kinds & kind)) continue;
      w.kind = kind;
      int old_check = pnt2d_set_abort_check(break_check);
      int old_zigzag = pnt2d_set_zigzag(zigzag);
      tree_defer_begin();
      pnt2d_walk(*trc_tree_root(l, kind), walk_tree_visit);
      tree_defer_end();
      pnt2d_set_zigzag(old_zigzag);
      pnt2d_set_abort_check(old_check);
    }
    for (TrcKind kind : {TRC_VECTOR, TRC_ARC, TRC_AREA}) {
      if (!(kinds & kind)) continue;
      walk_list(
          l, kind, always,
          [&](TrcListRec* r) {
            if (break_check && user_break()) return false;
            bool unlinked;
            call_visitor(visitor, kind, l, 0, 0, r, &unlinked);
            return true;
          });
    }
  }
}

void trc_walk(int32_t layer, uint8_t kinds, TrcVisitor visitor) { trc_walk_layer(layer, kinds, visitor, 0, 1); }
void trc_walk_layer_plain(int32_t layer, uint8_t kinds, TrcVisitor visitor) {
  trc_walk_layer(layer, kinds, visitor, 0, 0);
}
void trc_walk_checked(int32_t layer, uint8_t kinds, TrcVisitor visitor) {
  trc_walk_layer(layer, kinds, visitor, 1, 1);
}

// ---- finders ----

int64_t trc_pnt_dist2(const TrcHandle* h, int32_t x, int32_t y) {
  TrcKind kind = static_cast<TrcKind>(h->kind & ~TRC_UNLINKED);
  if (kind == TRC_ARC) return arc_pnt_dist2(x, y, static_cast<const TrcArcRec*>(h->rec)->arc);
  if (kind == TRC_AREA) {
    const GeoPoly* outline = static_cast<const TrcPolyRec*>(h->rec)->outline;
    return outline ? poly_pnt_dist2(x, y, outline) : GEO_NONE;
  }
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  GeoSeg s;
  seg_set(&s, x1, y1, x2, y2);
  return seg_pnt_dist2(x, y, &s);
}

TrcHandle* trc_find_at(int32_t x, int32_t y, int32_t distance, int32_t layer, uint8_t kinds) {
  FindCtx f = finder(x, y, distance);
  return run_finder(f, x, y, x, y, distance, layer, kinds, find_visit);
}

TrcHandle* trc_find_at_net(int32_t x, int32_t y, int32_t distance, int32_t layer, uint32_t net, int32_t code,
                           uint8_t kinds) {
  FindCtx f = finder(x, y, distance);
  f.net = net;
  f.code = code;
  return run_finder(f, x, y, x, y, distance, layer, kinds, find_net_visit);
}

TrcHandle* trc_pick_at(int32_t x, int32_t y, int32_t distance, int32_t layer, uint8_t kinds) {
  FindCtx f = finder(x, y, distance);
  TrcHandle* trace = run_finder(f, x, y, x, y, distance, layer, kinds, pick_visit);
  if (!trace) return f.area_hit;
  if (f.area_hit) trc_handle_free(f.area_hit);
  return trace;
}

TrcHandle* trc_find_on_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance, int32_t layer,
                               uint8_t kinds) {
  FindCtx f = finder(x1, y1, distance);
  f.x2 = x2;
  f.y2 = y2;
  // An element is kept only with both points within the distance of it,
  // measured to a point of its box.
  return run_finder(f, x1, y1, x2, y2, distance, layer, kinds, on_segment_visit, abs64(distance) + 2);
}

TrcHandle* trc_find_vector_on_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance,
                                      int32_t layer) {
  return trc_find_on_segment(x1, y1, x2, y2, distance, layer, TRC_VECTOR);
}

// ---- pins and vias ----

namespace {
bool g_pad_rows_first = true;
}  // namespace

bool pad_search_rows_first_enable(bool on) {
  const bool old = g_pad_rows_first;
  g_pad_rows_first = on;
  return old;
}

void pad_search_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t box_flag, int32_t distance,
                       int32_t layer, PadVisitor fn) {
  const int64_t d = distance;
  const int32_t lo = c32(min64(x1, x2) - d, kWork), hi = c32(max64(x1, x2) + d, kWork);
  const PointIndex* ix = pad_tree_index();
  const bool long_rows = !pidx_walk_pays(ix);  // the grid serves short rows only
  // Most windows of a check along long rows meet none of them: the table
  // of rows says so before the walk is set up.
  if (long_rows && g_pad_rows_first && pidx_rows_meet(ix, lo, hi) == 0) return;
  PadWinCtx w{fn, layer, false, false, 0, 0, 0, 0};
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  if (box_flag == 0 && dx != 0 && abs64(dx) == abs64(dy)) {
    const int64_t u1 = int64_t{x1} - y1, u2 = int64_t{x2} - y2, v1 = int64_t{x1} + y1, v2 = int64_t{x2} + y2;
    w.strip = true;
    w.umin = clamp64(min64(u1, u2) - 2 * d, kWorkRot);
    w.umax = clamp64(max64(u1, u2) + 2 * d, kWorkRot);
    w.vmin = clamp64(min64(v1, v2) - 2 * d, kWorkRot);
    w.vmax = clamp64(max64(v1, v2) + 2 * d, kWorkRot);
  }
  Nest<PadWinCtx> nest(g_search.padwin, &w);
  const int32_t start = c32(min64(y1, y2) - d, kWork), end = c32(max64(y1, y2) + d, kWork);
  // Along a diagonal only the strip's band of the box (rows x, cells y) can
  // hold a point that pad_index_visit passes on.
  const PidxBand band{-w.umax, w.vmin, -w.umin, w.vmax};
  const bool grid =
      !long_rows && (w.strip && g_band ? pidx_grid_walk_band(ix, lo, hi, start, end, band, pad_index_visit)
                                       : pidx_grid_walk(ix, lo, hi, start, end, pad_index_visit)) >= 0;
  if (long_rows && pidx_row_walk(ix, lo, hi, start, end, pad_index_visit) < 0) {
    w.deferring = true;  // walk2d_window brackets its own walk
    walk2d_window(pad_tree_root(), lo, hi, start, end, pad_window_visit);
    return;
  }
  if (!grid && !long_rows) pidx_walk_window(ix, lo, hi, start, end, pad_index_visit);
  if (w.deferring) tree_defer_end();
}

int pad_on_layer(const PadHandle* pad, int32_t n, int drilled_counts) {
  const PadRec* rec = pad->rec;
  const uint32_t bit = lay_index_bit(n);
  if (!rec->comp) return (drilled_counts && (via_span_mask(rec) & bit)) || (rec->layers & bit) ? 1 : 0;
  if (drilled_counts && pad_drilled(rec)) return 1;
  if (n == 1 || n == 2) return (rec->layers & bit) ? 1 : 0;
  return (rec->layers & ~3u) ? 1 : 0;
}

TrcHandle* pad_trace_contact(const PadHandle* pad, int32_t layer, uint8_t kinds, int measure) {
  if (!(pad->rec->layers & lay_index_bit(layer)) || pad->rec->net == TRC_NET_NONE) return nullptr;
  const int32_t rot = pad->rec->rotation;
  const int cls = rot % 11520 == 0 ? 1 : rot % 5760 == 0 ? 2 : 0;
  int32_t x1, y1, x2, y2, r, c;
  pad_box(pad, layer, &x1, &y1, &x2, &y2, &r, &c);
  const TraceSizeTable* t = tec_trace_table();
  const int32_t max_clr = t ? t->max_clearance : 0, max_width = t ? t->max_width : 0;
  const int32_t f = r + (c > max_clr ? c : max_clr) + (max_width + 1) / 2;
  ContactCtx ctx{pad, measure, GEO_NONE, nullptr};
  Nest<ContactCtx> nest(g_search.contact, &ctx);
  trc_scan_plus(pad->x, pad->y, x2, y2, f, f, layer, kinds, contact_visit);
  if (!ctx.hit)
    trc_scan_minus(cls == 1 ? pad->x - 1 : pad->x, cls == 2 ? pad->y - 1 : pad->y, x1, y1, f, f, layer, kinds,
                   contact_visit);
  return ctx.hit;
}

// ---- board texts ----

void txt_draw_general(const char* text, int32_t x, int32_t y, int32_t pen, int32_t height, int32_t width,
                      int32_t layer, int32_t rotation, int32_t mode) {
  int32_t colour;
  if (layer != 0) {
    if (!disp_get_layer_visible(layer)) return;
    colour = disp_get_layer_color(layer);
    if (colour == 0) colour = disp_get_default_color();
    if (layer % 2 == 0) rotation = rotation == 0 ? -TXT_FULL_TURN : -rotation;  // seen from below
  } else if (rotation < 0) {  // a component text on the bottom side
    if (!disp_get_silk_bottom_shown()) return;
    colour = disp_get_silk_bottom_color();
    rotation = rotation == -TXT_FULL_TURN ? -TXT_FULL_TURN : -rotation - TXT_FULL_TURN;
  } else {
    if (!disp_get_silk_top_shown()) return;
    colour = disp_get_silk_top_color();
  }
  if (!(disp_draw_modes() & 0x10)) mode |= 1;  // texts are drawn exclusive-or
  draw_text(text, x, y, width, height, pen, colour, 4, rotation, mode);
}

void txt_draw(const TextRec* t) {
  txt_draw_general(t->text, t->x, t->y, txt_pen_width(t), t->height, t->width, t->layer, t->rotation, 0);
}

void txt_erase(const TextRec* t) {
  txt_draw_general(t->text, t->x, t->y, txt_pen_width(t), t->height, t->width, t->layer, t->rotation, 2);
}

void txt_draw_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  g_search.text_window = GeoBox{GEO_TAG_BOX, x1, y1, x2, y2, nullptr, nullptr, nullptr, nullptr};
  txt_walk(text_in_window_draw);
}

int txt_in_window(const TextRec* t, const GeoBox* box) {
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), t->rotation, 4, &x1, &y1, &x2,
                     &y2);
  return x1 <= box->x2 && x2 >= box->x1 && y1 <= box->y2 && y2 >= box->y1 ? 1 : 0;
}

// ---- net-highlight point set ----

void ratpt_add(int32_t x, int32_t y) { g_search.ratpts = enter2d(g_search.ratpts, nullptr, x, y); }

void ratpt_clear() { g_search.ratpts = pnt2d_free_all(g_search.ratpts, nullptr); }

RatPoint* ratpt_new() {
  auto* p = static_cast<RatPoint*>(MEM_ALLOC(sizeof(RatPoint)));
  p->mark = RATPT_MARK;
  return p;
}

void ratpt_free(RatPoint* p) {
  if (p) mem_free(p);
}

void ratpt_walk(RatPointVisitor visitor) {
  RatPointVisitor saved = g_search.rat_visitor;
  g_search.rat_visitor = visitor;
  int old_zigzag = pnt2d_set_zigzag(0);
  pnt2d_walk(g_search.ratpts, rat_visit);
  pnt2d_set_zigzag(old_zigzag);
  g_search.rat_visitor = saved;
}

RatPoint* ratpt_copy(RatPoint* dst, const RatPoint* src) {
  dst->mark = src->mark;
  dst->x = src->x;
  dst->y = src->y;
  return dst;
}
