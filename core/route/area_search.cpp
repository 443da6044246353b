// Window walks, strip scans and the outline distance and crossing searches.
#include "core/route/area_search.h"

#include <algorithm>
#include <initializer_list>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/spatial_search.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/wide_math.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"

namespace {

constexpr int64_t kWork = 1000000000;      // work area in board coordinates
constexpr int64_t kWorkRot = 2000000000;   // work area in rotated (x - y, x + y) keys

// Working values of the distance and crossing searches; the polygon
// variants save and restore them around the inner segment searches.
struct OutlineSearch {
  GeoBox* window;       // edges outside it are skipped
  GeoBox* target;       // box variant: the box measured against
  const GeoSeg* seg;    // segment variant: the segment
  const GeoArc* arc;    // arc variant: the arc
  int64_t best;         // running minimum
  PntNode* list;        // crossing points gathered, newest first
  bool flag;            // end-point test of the intersections
};

struct AreaSearch {
  int32_t defer_depth;  // window walks now running (deferred node freeing)
  OutlineSearch out;    // the current outline search
};

AreaSearch g_area;

int64_t clamp64(int64_t v, int64_t lim) { return v < -lim ? -lim : v > lim ? lim : v; }
int32_t to32(int64_t v) { return static_cast<int32_t>(clamp64(v, INT32_MAX)); }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a < b ? b : a; }

bool diagonal(int32_t kind) { return kind == TRC_DIAG_UP || kind == TRC_DIAG_DOWN; }

// (row, cell) keys of a point in the trees of a straight kind.
void row_cell(int32_t kind, int32_t x, int32_t y, int64_t* row, int64_t* cell) {
  switch (kind) {
    case TRC_HORZ: *row = y, *cell = x; break;
    case TRC_VERT: *row = x, *cell = y; break;
    case TRC_DIAG_UP: *row = int64_t{x} - y, *cell = int64_t{x} + y; break;
    default: *row = int64_t{x} + y, *cell = int64_t{x} - y; break;
  }
}

CNODE* ceil_at(CNODE* root, int64_t key) { return key > INT32_MAX ? nullptr : avl_find_ceil(root, to32(key)); }
CNODE* floor_at(CNODE* root, int64_t key) { return key < INT32_MIN ? nullptr : avl_find_floor(root, to32(key)); }
CNODE* inner(const CNODE* row) { return static_cast<CNODE*>(row->data); }
CNODE* ceil_at_cursor(AvlCursor* c, CNODE* root, int64_t key) {
  c->depth = 0;
  return key > INT32_MAX ? nullptr : avl_cursor_ceil(c, root, to32(key));
}
CNODE* floor_at_cursor(AvlCursor* c, CNODE* root, int64_t key) {
  c->depth = 0;
  return key < INT32_MIN ? nullptr : avl_cursor_floor(c, root, to32(key));
}

// One straight kind of a trace strip scan; 0 when a visitor stopped it.
int scan_kind(bool plus, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t reach, int64_t margin,
              int32_t layer, int32_t kind, TrcVisitor visit) {
  CNODE** root = trc_tree_root(layer, static_cast<TrcKind>(kind));
  if (!root) return 1;
  if (diagonal(kind)) reach = mul_sqrt2_up(to32(reach)), margin = mul_sqrt2_up(to32(margin));
  int64_t ra, ca, rb, cb;
  row_cell(kind, x1, y1, &ra, &ca);
  row_cell(kind, x2, y2, &rb, &cb);
  const int64_t rlo = min64(ra, rb), rhi = max64(ra, rb);
  const int64_t cell_stop = max64(ca, cb) + margin, end_min = min64(ca, cb) - margin;
  // Starts below the lowest wanted end minus the largest extent never qualify.
  const int64_t cell_from = max64(diagonal(kind) ? -kWorkRot : -kWork,
                                  end_min + 1 - trc_tree_max_extent(layer, static_cast<TrcKind>(kind)));
  auto in_rows = [&](int64_t k) { return plus ? k < rhi + reach : k > rlo - reach; };
  // Cursors step to the next row and cell while the trees stay unchanged.
  AvlCursor rows, cells;
  rows.depth = 0;
  auto place = [&](int64_t k) {
    if (plus) return k > INT32_MAX ? nullptr : avl_cursor_ceil(&rows, *root, to32(k));
    return k < INT32_MIN ? nullptr : avl_cursor_floor(&rows, *root, to32(k));
  };
  auto next_of = [&](int64_t k) {
    if (!avl_cursor_valid(&rows, *root)) return place(plus ? k + 1 : k - 1);
    return plus ? avl_cursor_next(&rows) : avl_cursor_prev(&rows);
  };
  // The rows from row on, its cells from ci; with resumed set, row's next
  // row is the one given (taken before the row's first visit).
  auto walk_rows = [&](CNODE* row, int64_t ci_first, bool resumed, bool resumed_has_next, int64_t resumed_next) {
    while (row && in_rows(row->key)) {
      const int32_t rkey = row->key;
      CNODE* next = resumed ? nullptr : next_of(rkey);
      const bool has_next = resumed ? resumed_has_next : next != nullptr;
      const int64_t next_key = resumed ? resumed_next : has_next ? next->key : 0;
      const uint64_t changes = resumed ? avl_changes() - 1 : avl_changes();
      resumed = false;
      cells.depth = 0;
      for (int64_t ci = ci_first;;) {
        CNODE* cell =
            avl_cursor_valid(&cells, inner(row)) ? avl_cursor_next(&cells) : ceil_at_cursor(&cells, inner(row), ci);
        if (!cell || cell->key >= cell_stop) break;
        const int32_t ckey = cell->key;
        ci = int64_t{ckey} + 1;
        auto* rec = static_cast<TrcLineRec*>(cell->data);
        if (rec->end <= end_min) continue;
        TrcHandle h{TRC_HANDLE_MARK, static_cast<uint8_t>(kind), 0, layer, rkey, ckey, rec};
        int r = visit(&h);
        if (r == 1) return 0;
        if (r != 0 && !(row = avl_find(*root, rkey))) break;  // the trees changed: find the row again
      }
      ci_first = cell_from;
      if (!has_next) break;
      // Unchanged trees still hold the next row where it was found.
      row = avl_changes() == changes ? next : place(next_key);
    }
    return 1;
  };
  // Through the grid: the strip's points sorted into the rows' order. After
  // a visit that changed the tree, on through the tree from the same place.
  const int64_t row_lo = plus ? rlo : rlo - reach + 1, row_hi = plus ? rhi + reach - 1 : rhi;
  const int64_t cell_hi = cell_stop - 1;
  const TrcTree* tree = trc_tree(layer, static_cast<TrcKind>(kind));
  if (row_lo > row_hi || cell_from > cell_hi || row_lo > INT32_MAX || row_hi < INT32_MIN || cell_from > INT32_MAX ||
      cell_hi < INT32_MIN)
    return 1;  // no row holds a cell of the strip
  PidxScratch scratch;
  std::vector<PidxPoint>& pts = scratch.points();
  // Long rows: the points from the index's table of rows once it has one.
  if (tree && (pidx_grid_points(&tree->index, to32(row_lo), to32(row_hi), to32(cell_from), to32(cell_hi), &pts) ||
               pidx_row_points(&tree->index, to32(row_lo), to32(row_hi), to32(cell_from), to32(cell_hi), &pts))) {
    pidx_sort_points(&pts, !plus);
    const uint64_t seen = tree->index.changes;
    bool next_known = false, has_next = false;
    int32_t next_key = 0;
    // The rows after, looked up for the next few rows with a point to visit
    // at once. Until a visit changes the tree the answers are those taken
    // before each row's first visit, and after a change the scan goes on
    // through the tree.
    constexpr int32_t kAhead = 32;
    int32_t ahead_row[kAhead], ahead_next[kAhead];
    bool ahead_has[kAhead];
    int32_t ahead_n = 0, ahead_at = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      const PidxPoint p = pts[i];
      if (i > 0 && pts[i - 1].row != p.row) next_known = false;
      auto* rec = static_cast<TrcLineRec*>(p.data);
      if (rec->end <= end_min) continue;
      if (!next_known) {  // the row after, as the tree walk takes it before the row's first visit
        if (ahead_at == ahead_n) {
          ahead_n = ahead_at = 0;
          for (size_t j = i; j < pts.size() && ahead_n < kAhead; ++j)
            if ((ahead_n == 0 || pts[j].row != ahead_row[ahead_n - 1]) &&
                static_cast<TrcLineRec*>(pts[j].data)->end > end_min)
              ahead_row[ahead_n++] = pts[j].row;
          pidx_next_rows(&tree->index, ahead_row, ahead_n, plus, ahead_next, ahead_has);
        }
        has_next = ahead_has[ahead_at];
        next_key = ahead_next[ahead_at++];
        next_known = true;
      }
      TrcHandle h{TRC_HANDLE_MARK, static_cast<uint8_t>(kind), 0, layer, p.row, p.cell, rec};
      const int r = visit(&h);
      if (r == 1) return 0;
      if (r != 0 || tree->index.changes != seen) {
        if (CNODE* row = avl_find(*root, p.row)) return walk_rows(row, int64_t{p.cell} + 1, true, has_next, next_key);
        if (!has_next) return 1;
        rows.depth = 0;
        return walk_rows(place(next_key), cell_from, false, false, 0);
      }
    }
    return 1;
  }
  return walk_rows(place(plus ? rlo : rhi), cell_from, false, false, 0);
}

int trc_scan(bool plus, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach, int32_t margin,
             int32_t layer, int32_t kinds, TrcVisitor visit) {
  if (kinds == TRC_HORZ || kinds == TRC_VERT || kinds == TRC_DIAG_UP || kinds == TRC_DIAG_DOWN)
    return scan_kind(plus, x1, y1, x2, y2, reach, margin, layer, kinds, visit);
  for (int32_t kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN})
    if ((kinds & kind) && !scan_kind(plus, x1, y1, x2, y2, reach, margin, layer, kind, visit)) return 0;
  if (kinds & (TRC_VECTOR | TRC_ARC | TRC_AREA))
    trc_sweep(x1, y1, x2, y2, 1, reach > margin ? reach : margin, layer,
              static_cast<uint8_t>(kinds & (TRC_VECTOR | TRC_ARC | TRC_AREA)), visit);
  return 1;
}

// ---- pin and via strips ----

bool pad_passes(const PadRec* rec, uint32_t layers) {
  if (rec->comp) {
    const int32_t* half_drill = tec_drill_radius_table();
    return (half_drill && half_drill[rec->code] != 0) || (rec->layers & layers) != 0;
  }
  return (static_cast<uint32_t>(via_span_layer_mask(rec->span & PAD_SPAN_MASK)) & layers) != 0;
}

// Visits the points of column cx (its node col, null when it has none)
// from y in direction dir (+1 up, -1 down) until beyond(y, rec) holds.
// 1 when a visitor stopped the scan.
template <class Beyond>
int column_run(CNODE* col, int32_t cx, int64_t y, int dir, Beyond beyond, uint32_t layers, PadVisitor visit) {
  CNODE** root = pad_tree_root();
  AvlCursor cells;
  cells.depth = 0;
  while (col) {
    CNODE* cell = avl_cursor_valid(&cells, inner(col)) ? (dir > 0 ? avl_cursor_next(&cells) : avl_cursor_prev(&cells))
                  : dir > 0                            ? ceil_at_cursor(&cells, inner(col), y)
                                                       : floor_at_cursor(&cells, inner(col), y);
    if (!cell) return 0;
    auto* rec = static_cast<PadRec*>(cell->data);
    const int32_t ckey = cell->key;
    if (beyond(ckey, rec)) return 0;
    if (pad_passes(rec, layers)) {
      PadHandle h{PAD_HANDLE_MARK, cx, ckey, 0, rec};
      int r = visit(&h);
      if (r == 1) return 1;
      if (r != 0) col = avl_find(*root, cx);  // the tree changed: the column again
    }
    y = int64_t{ckey} + dir;
  }
  return 0;
}

// Columns from x1 (ascending for plus, descending for minus) while within
// x2 +- w; run(cx, node) scans one column and returns 1 to stop. node()
// gives the column's node: the one stepped onto while the trees stay
// unchanged, else searched again.
template <class Run>
void columns(bool plus, int64_t x1, int64_t limit, Run run) {
  CNODE** root = pad_tree_root();
  AvlCursor cols;
  CNODE* col = plus ? ceil_at_cursor(&cols, *root, x1) : floor_at_cursor(&cols, *root, x1);
  while (col && (plus ? col->key < limit : col->key > limit)) {
    const int32_t cx = col->key;
    const uint64_t changes = avl_changes();
    CNODE* const found = col;
    auto node = [&] { return avl_changes() == changes ? found : avl_find(*root, cx); };
    if (run(cx, node)) return;
    if (avl_cursor_valid(&cols, *root))
      col = plus ? avl_cursor_next(&cols) : avl_cursor_prev(&cols);
    else
      col = plus ? ceil_at_cursor(&cols, *root, int64_t{cx} + 1) : floor_at_cursor(&cols, *root, int64_t{cx} - 1);
  }
}

void pad_scan_horz(bool plus, int32_t x1, int32_t x2, int32_t y2, int32_t w, uint32_t layers, PadVisitor visit) {
  const int64_t up = int64_t{y2} + w, down = int64_t{y2} - w;
  const int64_t limit = plus ? int64_t{x2} + w : int64_t{x2} - w;
  CNODE** root = pad_tree_root();
  auto above = [&](int64_t y, const PadRec*) { return y >= up; };
  auto below = [&](int64_t y, const PadRec*) { return y <= down; };
  // Through the grid: the strip's points in column order, in a column first
  // upwards from y2, then downwards. After a visit that changed the tree,
  // on through the tree from the same place.
  const int64_t col_lo = plus ? x1 : limit + 1, col_hi = plus ? limit - 1 : x1;
  const int64_t y_lo = max64(down + 1, INT32_MIN), y_hi = min64(up - 1, INT32_MAX);
  PidxScratch scratch;
  std::vector<PidxPoint>& pts = scratch.points();
  if (col_lo > col_hi || y_lo > y_hi) return;  // no column holds a point of the strip
  int64_t from_col = x1;
  // Long columns: the points from the index's table of columns once it has one.
  if (pidx_grid_points(pad_tree_index(), to32(col_lo), to32(col_hi), to32(y_lo), to32(y_hi), &pts) ||
      pidx_row_points(pad_tree_index(), to32(col_lo), to32(col_hi), to32(y_lo), to32(y_hi), &pts)) {
    for (const PidxPoint& p : pts) __builtin_prefetch(p.data);  // the records, read next, on their way at once
    std::sort(pts.begin(), pts.end(), [&](const PidxPoint& a, const PidxPoint& b) {
      if (a.row != b.row) return plus ? a.row < b.row : a.row > b.row;
      const bool ua = a.cell >= y2, ub = b.cell >= y2;
      if (ua != ub) return ua;
      return ua ? a.cell < b.cell : a.cell > b.cell;
    });
    const uint64_t seen = pad_tree_index()->changes;
    bool resumed = false;
    for (const PidxPoint& p : pts) {
      auto* rec = static_cast<PadRec*>(p.data);
      if (!pad_passes(rec, layers)) continue;
      PadHandle h{PAD_HANDLE_MARK, p.row, p.cell, 0, rec};
      const int r = visit(&h);
      if (r == 1) return;
      if (r != 0 || pad_tree_index()->changes != seen) {
        const int32_t cx = p.row;
        if (p.cell >= y2 && column_run(avl_find(*root, cx), cx, int64_t{p.cell} + 1, 1, above, layers, visit)) return;
        const int64_t from = p.cell >= y2 ? int64_t{y2} - 1 : int64_t{p.cell} - 1;
        if (column_run(avl_find(*root, cx), cx, from, -1, below, layers, visit)) return;
        from_col = plus ? int64_t{cx} + 1 : int64_t{cx} - 1;
        resumed = true;
        break;
      }
    }
    if (!resumed) return;
  }
  auto run = [&](int32_t cx, auto node) {
    return column_run(node(), cx, y2, 1, above, layers, visit) ||
           column_run(node(), cx, int64_t{y2} - 1, -1, below, layers, visit);
  };
  columns(plus, from_col, limit, run);
}

void pad_scan_diag(bool plus, int32_t kind, int32_t x1, int32_t x2, int32_t y2, int32_t w, uint32_t layers,
                   PadVisitor visit) {
  const int64_t wide = (int64_t{w} * 14142 + 5000) / 10000;
  columns(plus, x1, plus ? int64_t{x2} + w : int64_t{x2} - w, [&](int32_t cx, auto node) {
    const int64_t yc = kind == TRC_DIAG_UP ? int64_t{y2} + (int64_t{cx} - x2) : int64_t{y2} - (int64_t{cx} - x2);
    auto above = [&](int64_t y, const PadRec* rec) { return y >= yc + wide + pad_half_size(rec, layers); };
    auto below = [&](int64_t y, const PadRec* rec) { return y <= yc - wide - pad_half_size(rec, layers); };
    return column_run(node(), cx, yc, 1, above, layers, visit) ||
           column_run(node(), cx, yc - 1, -1, below, layers, visit);
  });
}

// One column walker of the vertical strip scan.
struct Walker {
  int64_t col;      // current column key
  int64_t y;        // next y to look from
  bool done;        // no columns left
  int32_t py;       // pending point: y
  PadRec* prec;     // pending point: record, null when none
};

void pad_scan_vert(bool plus, int32_t x1, int32_t y1, int32_t y2, int32_t w, uint32_t layers, PadVisitor visit) {
  CNODE** root = pad_tree_root();
  const int64_t ylim = plus ? int64_t{y2} + w : int64_t{y2} - w;
  const int64_t right_lim = int64_t{x1} + w, left_lim = int64_t{x1} - w;
  auto start_col = [&](Walker& k, CNODE* c, bool right) {
    k.done = !c || (right ? c->key >= right_lim : c->key <= left_lim);
    if (!k.done) k.col = c->key, k.y = y1;
  };
  // Finds the walker's pending point, moving on to its next columns.
  auto pending = [&](Walker& k, bool right) {
    k.prec = nullptr;
    while (!k.done) {
      if (CNODE* col = avl_find(*root, to32(k.col))) {
        for (;;) {
          CNODE* cell = plus ? ceil_at(inner(col), k.y) : floor_at(inner(col), k.y);
          if (!cell || (plus ? cell->key >= ylim : cell->key <= ylim)) break;
          auto* rec = static_cast<PadRec*>(cell->data);
          if (pad_passes(rec, layers)) {
            k.py = cell->key;
            k.prec = rec;
            return;
          }
          k.y = int64_t{cell->key} + (plus ? 1 : -1);
        }
      }
      start_col(k, right ? ceil_at(*root, k.col + 1) : floor_at(*root, k.col - 1), right);
    }
  };
  Walker right{}, left{};
  start_col(right, ceil_at(*root, int64_t{x1} + 1), true);
  start_col(left, floor_at(*root, x1), false);
  for (;;) {
    pending(right, true);
    pending(left, false);
    if (!right.prec && !left.prec) return;
    bool take_left = !right.prec || (left.prec && (plus ? left.py <= right.py : left.py >= right.py));
    Walker& k = take_left ? left : right;
    PadHandle h{PAD_HANDLE_MARK, to32(k.col), k.py, 0, k.prec};
    k.y = int64_t{k.py} + (plus ? 1 : -1);
    if (visit(&h) == 1) return;
  }
}

void pad_scan(bool plus, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers,
              PadVisitor visit) {
  switch (kind) {
    case TRC_HORZ: pad_scan_horz(plus, x1, x2, y2, w, layers, visit); break;
    case TRC_VERT: pad_scan_vert(plus, x1, y1, y2, w, layers, visit); break;
    case TRC_DIAG_UP:
    case TRC_DIAG_DOWN: pad_scan_diag(plus, kind, x1, x2, y2, w, layers, visit); break;
    default: break;
  }
}

// ---- outline distances and crossings ----

GeoBox* grown_box(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t d) {
  return box_new(to32(min64(x1, x2) - d), to32(min64(y1, y2) - d), to32(max64(x1, x2) + d),
                 to32(max64(y1, y2) + d));
}

void edge_seg(GeoSeg* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { seg_set(s, x1, y1, x2, y2); }

void box_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  OutlineSearch& o = g_area.out;
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  if (!seg_box_overlap(&e, o.window)) return;
  if (seg_box_overlap(&e, o.target)) {
    o.best = 0;
    return;
  }
  o.best = min64(o.best, seg_box_dist2(&e, o.target));
}

void seg_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  OutlineSearch& o = g_area.out;
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  if (seg_box_overlap(&e, o.window)) o.best = min64(o.best, seg_seg_dist2(&e, o.seg));
}

void arc_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  OutlineSearch& o = g_area.out;
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  if (seg_box_overlap(&e, o.window)) o.best = min64(o.best, seg_arc_dist2(&e, o.arc));
}

void push_point(int32_t x, int32_t y) {
  PntNode* n = pnt_node_new(x, y);
  n->next = g_area.out.list;
  g_area.out.list = n;
}

void seg_cross_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  OutlineSearch& o = g_area.out;
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  int32_t x, y;
  if (seg_box_overlap(&e, o.window) && seg_intersect(&e, o.seg, &x, &y, o.flag)) push_point(x, y);
}

void arc_cross_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  OutlineSearch& o = g_area.out;
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  if (!seg_box_overlap(&e, o.window)) return;
  int32_t ax, ay, bx, by;
  int n = seg_arc_intersect(&e, o.arc, &ax, &ay, &bx, &by, o.flag);
  if (n >= 1) push_point(ax, ay);
  if (n >= 2) push_point(bx, by);
}

// Runs one outline search with its own working values and restores the
// caller's afterwards.
template <class Setup>
OutlineSearch run_outline(const PolyListNode* areas, void (*edge)(int32_t, int32_t, int32_t, int32_t), Setup setup) {
  OutlineSearch saved = g_area.out;
  g_area.out = OutlineSearch{nullptr, nullptr, nullptr, nullptr, GEO_NONE, nullptr, false};
  setup(g_area.out);
  poly_list_for_each_edge(areas, edge);
  OutlineSearch done = g_area.out;
  if (done.window) box_free(done.window);
  if (done.target) box_free(done.target);
  g_area.out = saved;
  return done;
}

const GeoBox* arc_box(const GeoArc* arc) {
  if (!arc->box) arc_update_box(const_cast<GeoArc*>(arc));
  return arc->box;
}

// The polygon variants: the segment variant for every edge of areas.
struct PolyPair {
  const PolyListNode* other;  // the second outline list
  int32_t d;                  // distance of the segment variant
  bool flag;                  // end-point test of the crossings
  int64_t best;               // running minimum
  PntNode* list;              // crossing points gathered so far
};

PolyPair g_pair;

void pair_dist_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  g_pair.best = min64(g_pair.best, poly_seg_min_dist2(g_pair.other, &e, g_pair.d));
}

void pair_cross_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  GeoSeg e;
  edge_seg(&e, x1, y1, x2, y2);
  PntNode* pts = poly_seg_cross_points(g_pair.other, &e, g_pair.flag);
  if (!pts) return;
  pnt_list_last(pts)->next = g_pair.list;  // this edge's points go in front
  g_pair.list = pts;
}

}  // namespace

// ---- window walk ----

void tree_defer_begin() {
  if (g_area.defer_depth++ == 0) cnode_defer_free();
}

void tree_defer_end() {
  if (g_area.defer_depth > 0 && --g_area.defer_depth == 0) cnode_free_deferred();
}

int walk2d_window(CNODE** tree, int32_t lo, int32_t hi, int32_t start, int32_t end, Walk2dVisitor visit) {
  // An empty tree has nothing to visit, and outside a walk nothing waits to be freed.
  if (!*tree) return 1;
  int result = 1;
  tree_defer_begin();
  // The cursors step from row to row and cell to cell; after a change of the
  // trees the next row or cell is searched from the root again.
  AvlCursor rows, cells;
  rows.depth = 0;
  for (int64_t k = hi; k >= lo && result;) {
    CNODE* row = avl_cursor_valid(&rows, *tree) ? avl_cursor_prev(&rows)
                 : k < INT32_MIN                 ? nullptr
                                                 : avl_cursor_floor(&rows, *tree, to32(k));
    if (!row || row->key < lo) break;
    k = row->key;
    cells.depth = 0;
    for (int64_t i = start; i <= end;) {
      CNODE* cell = avl_cursor_valid(&cells, inner(row)) ? avl_cursor_next(&cells)
                    : i > INT32_MAX                       ? nullptr
                                                          : avl_cursor_ceil(&cells, inner(row), to32(i));
      if (!cell || cell->key > end) break;
      i = cell->key;
      int r = visit(row, cell);
      if (r == 1) {
        result = 0;
        break;
      }
      if (r == 2) break;
      if (r == -1 && !(row = avl_find(*tree, to32(k)))) break;
      ++i;
    }
    --k;
  }
  tree_defer_end();
  return result;
}

int32_t mul_sqrt2_up(int32_t a) { return to32(geo_ceil_div(int64_t{a} * 14142, 10000)); }

int trc_scan_plus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach, int32_t margin, int32_t layer,
                  int32_t kinds, TrcVisitor visit) {
  return trc_scan(true, x1, y1, x2, y2, reach, margin, layer, kinds, visit);
}

int trc_scan_minus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach, int32_t margin, int32_t layer,
                   int32_t kinds, TrcVisitor visit) {
  return trc_scan(false, x1, y1, x2, y2, reach, margin, layer, kinds, visit);
}

void pad_scan_plus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers,
                   PadVisitor visit) {
  pad_scan(true, x1, y1, x2, y2, w, kind, layers, visit);
}

void pad_scan_minus(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers,
                    PadVisitor visit) {
  pad_scan(false, x1, y1, x2, y2, w, kind, layers, visit);
}

int32_t pad_half_size(const PadRec* rec, uint32_t layers) {
  int32_t y = 0;
  const int rows_of[3][2] = {{0, ~3}, {1, 1}, {2, 2}};
  for (const auto& rw : rows_of) {
    const PadStackEntry* row = tec_pad_row(rw[0]);
    if (row && (layers & static_cast<uint32_t>(rw[1])) && row[rec->code].y > y) y = row[rec->code].y;
  }
  return y >> 1;
}

int64_t poly_box_min_dist2(const PolyListNode* areas, const GeoBox* box, int32_t d) {
  return run_outline(areas, box_edge, [&](OutlineSearch& o) {
           o.window = grown_box(box->x1, box->y1, box->x2, box->y2, d);
           o.target = box_new(box->x1, box->y1, box->x2, box->y2);
         }).best;
}

int64_t poly_seg_min_dist2(const PolyListNode* areas, const GeoSeg* seg, int32_t d) {
  return run_outline(areas, seg_edge, [&](OutlineSearch& o) {
           o.window = grown_box(seg->x1, seg->y1, seg->x2, seg->y2, d);
           o.seg = seg;
         }).best;
}

int64_t poly_obj_min_dist2(const PolyListNode* areas, const GeoArc* arc, int32_t d) {
  const GeoBox* b = arc_box(arc);
  return run_outline(areas, arc_edge, [&](OutlineSearch& o) {
           o.window = grown_box(b->x1, b->y1, b->x2, b->y2, d);
           o.arc = arc;
         }).best;
}

int64_t poly_poly_min_dist2(const PolyListNode* areas, const PolyListNode* other, int32_t d) {
  PolyPair saved = g_pair;
  g_pair = PolyPair{other, d, false, GEO_NONE, nullptr};
  poly_list_for_each_edge(areas, pair_dist_edge);
  int64_t best = g_pair.best;
  g_pair = saved;
  return best;
}

PntNode* poly_seg_cross_points(const PolyListNode* areas, const GeoSeg* seg, bool flag) {
  return run_outline(areas, seg_cross_edge, [&](OutlineSearch& o) {
           o.window = grown_box(seg->x1, seg->y1, seg->x2, seg->y2, 0);
           o.seg = seg;
           o.flag = flag;
         }).list;
}

PntNode* poly_obj_cross_points(const PolyListNode* areas, const GeoArc* arc, bool flag) {
  const GeoBox* b = arc_box(arc);
  return run_outline(areas, arc_cross_edge, [&](OutlineSearch& o) {
           o.window = grown_box(b->x1, b->y1, b->x2, b->y2, 0);
           o.arc = arc;
           o.flag = flag;
         }).list;
}

PntNode* poly_poly_cross_points(const PolyListNode* areas, const PolyListNode* other, bool flag) {
  PolyPair saved = g_pair;
  g_pair = PolyPair{other, 0, flag, GEO_NONE, nullptr};
  poly_list_for_each_edge(areas, pair_cross_edge);
  PntNode* list = g_pair.list;
  g_pair = saved;
  return list;
}

// ---- trace side geometry ----

int trc_expand_clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  auto out = [](int64_t v, int64_t lim) { return v < -lim || v > lim; };
  if (*x1 == *x2) {
    if (out(*x1, kWork)) return 1;
    *y1 = to32(clamp64(*y1, kWork)), *y2 = to32(clamp64(*y2, kWork));
    return 0;
  }
  if (*y1 == *y2) {
    if (out(*y1, kWork)) return 1;
    *x1 = to32(clamp64(*x1, kWork)), *x2 = to32(clamp64(*x2, kWork));
    return 0;
  }
  const int64_t d1 = int64_t{*x1} - *y1, d2 = int64_t{*x2} - *y2;
  const int64_t s1 = int64_t{*x1} + *y1, s2 = int64_t{*x2} + *y2;
  int64_t ns1 = s1, ns2 = s2, nd1 = d1, nd2 = d2;
  if (d1 == d2) {  // '/': x - y fixed
    if (out(d1, kWorkRot)) return 1;
    ns1 = clamp64(s1, kWorkRot), ns2 = clamp64(s2, kWorkRot);
  } else if (s1 == s2) {  // '\': x + y fixed
    if (out(s1, kWork)) return 1;
    nd1 = clamp64(d1, kWork), nd2 = clamp64(d2, kWork);
  } else {
    return out(*x1, kWork) || out(*y1, kWork) || out(*x2, kWork) || out(*y2, kWork) ? 1 : 0;
  }
  *x1 = to32((ns1 + nd1) >> 1), *y1 = to32((ns1 - nd1) >> 1);
  *x2 = to32((ns2 + nd2) >> 1), *y2 = to32((ns2 - nd2) >> 1);
  return 0;
}

void trc_side_segments(const TrcHandle* e, GeoSeg* a, GeoSeg* b, int32_t kind, int32_t d) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const TrcKind ek = static_cast<TrcKind>(e->kind & ~TRC_UNLINKED);
  const int64_t c = (int64_t{d} * 14142 + 5000) / 10000;
  auto along_key = [&](GeoSeg* s, int64_t key) {  // the element's extent on another key line
    int32_t ax, ay, bx, by, k = to32(key);
    const int32_t end = static_cast<const TrcLineRec*>(e->rec)->end;
    trc_line_point(ek, k, e->start, &ax, &ay);
    trc_line_point(ek, k, end, &bx, &by);
    seg_set(s, ax, ay, bx, by);
  };
  switch (ek) {
    case TRC_HORZ: {
      const int32_t sa = kind == TRC_DIAG_DOWN ? d : -d;
      seg_set(a, x1, y1 + sa, x2, y2 + sa);
      seg_set(b, x1, y1 - sa, x2, y2 - sa);
      return;
    }
    case TRC_VERT:
      seg_set(a, x1 - d, y1, x2 - d, y2);
      seg_set(b, x1 + d, y1, x2 + d, y2);
      return;
    case TRC_DIAG_UP: {
      const int64_t cc = kind == TRC_VERT ? c : -c;
      along_key(a, int64_t{e->key} + cc);
      along_key(b, int64_t{e->key} - cc);
      return;
    }
    case TRC_DIAG_DOWN:
      along_key(a, int64_t{e->key} - c);
      along_key(b, int64_t{e->key} + c);
      return;
    default: break;
  }
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t len = (geo_sqrt100(dx * dx + dy * dy) + 50) / 100;
  int64_t ox = len > 0 ? (ady * d + (len + 1) / 2) / len : 0;
  int64_t oy = len > 0 ? (adx * d + (len + 1) / 2) / len : 0;
  while (ox * ox + oy * oy < int64_t{d} * d) {
    if (ox > oy) ++ox; else ++oy;
  }
  int s = x1 < x2 && y1 < y2 ? TRC_DIAG_UP : TRC_DIAG_DOWN;
  if (kind == s) s = adx < ady ? TRC_VERT : TRC_HORZ;
  // Sign of the A offsets per class and probe kind; B takes the opposite.
  int sx, sy;
  if (s == TRC_HORZ) sx = 1, sy = kind == TRC_DIAG_DOWN ? 1 : -1;
  else if (s == TRC_VERT) sx = -1, sy = kind == TRC_DIAG_DOWN ? -1 : 1;
  else if (s == TRC_DIAG_UP) sx = kind == TRC_VERT ? 1 : -1, sy = -sx;
  else sx = -1, sy = -1;
  const int32_t ax = to32(sx * ox), ay = to32(sy * oy);
  seg_set(a, x1 + ax, y1 + ay, x2 + ax, y2 + ay);
  seg_set(b, x1 - ax, y1 - ay, x2 - ax, y2 - ay);
}
