// A sorted copy of the points of a two-level point tree: every (row, cell)
// with its data, rows ascending and the cells of a row ascending, kept in
// short contiguous leaves. A window walk reads a few leaves where the tree
// walk reads one scattered node per row and cell, so a small window costs
// about the same on a board of any size.
//
// Invariants:
//  (1) the tree's owner inserts and erases every point when its tree does, so
//      the index holds exactly the tree's points;
//  (2) a point's key (row, cell) is unique, as in the tree;
//  (3) every insert and erase counts `changes` up; a walk that sees it move
//      finds its next point again by key, as the tree walk does after a
//      change, so visitors may change the index while it is walked;
//  (4) no leaf is empty, and first[i] is the smallest key of leaves[i].
// Visitor results as for walk2d_window: 1 stops, 2 leaves the current row,
// anything else goes on.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/records/node_tree.h"

struct PointGrid;
struct PointRows;

// One point of a grid search.
struct PidxPoint {
  int32_t row, cell;
  void* data;
};

inline constexpr int32_t kPidxLeafCap = 64;  // points per leaf: a few cache lines of keys
inline constexpr int32_t kPidxGroup = 8;     // keys in a cache line: a search reads one group
inline constexpr int32_t kPidxFences = kPidxLeafCap / kPidxGroup - 1;

// The count and the first key of every group but the first share the
// leaf's first cache line, so that a search reads that line and one line
// of keys, where a binary search over the keys reads four or five.
struct alignas(64) PointIndexLeaf {
  int32_t n = 0;                  // points held
  int64_t fence[kPidxFences];     // key[kPidxGroup * (j + 1)], or INT64_MAX past the points held
  int64_t key[kPidxLeafCap];      // ascending
  void* data[kPidxLeafCap];       // data of each key
};

// Rows in the high half, cells biased into the low half: key order is row
// order, then cell order.
inline int64_t pidx_key(int64_t row, int64_t cell) { return row * 4294967296LL + (cell + 2147483648LL); }

// The leaves, owned: plain pointers, so that a leaf put in among
// thousands moves the others as one block of memory.
struct PointIndexLeaves : std::vector<PointIndexLeaf*> {
  PointIndexLeaves() = default;
  ~PointIndexLeaves();
  PointIndexLeaves(const PointIndexLeaves&) = delete;
  PointIndexLeaves& operator=(const PointIndexLeaves&) = delete;
  PointIndexLeaves(PointIndexLeaves&& o) noexcept;
  PointIndexLeaves& operator=(PointIndexLeaves&& o) noexcept;
  void free_all();  // deletes every leaf and empties the list
};

struct PointIndex {
  std::vector<int64_t> first;                         // smallest key of each leaf
  PointIndexLeaves leaves;                            // the points, in key order
  uint64_t changes = 0;                               // inserts and erases so far
  int64_t count = 0;                                  // points held
  int64_t rows = 0;                                   // distinct rows among them
  mutable int32_t hint = 0;                           // leaf where the last walk began
  mutable int32_t back_hint = 0;                      // leaf the last step back over a long row reached
  // Buckets over both coordinates, made at the first grid search and kept
  // with the points from then on; dropped (made again when next searched)
  // when the points have grown far beyond what it was made for.
  mutable std::unique_ptr<PointGrid> grid;
  // When set, the grid holds a point by (row, grid_cell(data)) in place of
  // (row, cell), and grid searches select and report that value as the
  // cell. It must not change while the point is held, and the data of
  // every point must differ.
  int32_t (*grid_cell)(const void* data) = nullptr;
  // Where each row begins, for the row walks over long rows: made once the
  // points have stayed unchanged over a run of walks, dropped at the first
  // walk after a change.
  mutable std::unique_ptr<PointRows> row_table;
  mutable uint64_t quiet_since = ~uint64_t{0};  // changes when the walks without a change began
  mutable int64_t quiet_walks = 0;              // walks since then

  PointIndex();
  ~PointIndex();
  PointIndex(PointIndex&&) noexcept;
  PointIndex& operator=(PointIndex&&) noexcept;
};

void pidx_insert(PointIndex* ix, int32_t row, int32_t cell, void* data);
// Nothing when the point is not held.
void pidx_erase(PointIndex* ix, int32_t row, int32_t cell);
void pidx_clear(PointIndex* ix);
// The data of the point, or null.
void* pidx_find(const PointIndex* ix, int32_t row, int32_t cell);

// Appends the data of every point of rows lo..hi, in key order.
void pidx_rows(const PointIndex* ix, int32_t lo, int32_t hi, std::vector<void*>* out);

using PidxVisitor = int (*)(int32_t row, int32_t cell, void* data);
// The points of rows lo..hi, the greatest row first, in each row the cells
// start..end ascending: what walk2d_window visits in the tree. 1 when the
// walk ran to its end, 0 when stopped.
int pidx_walk_window(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit);

// Whether a window walk should use the index rather than its tree: when
// the rows are short (a few points each on average). Over long rows the
// tree steps from row to row at less cost than the index's searches. Both
// visit the same points in the same order.
bool pidx_walk_pays(const PointIndex* ix);
// Off: pidx_walk_pays always answers false, so the searches walk the trees
// (the tests compare both ways). Returns the old setting.
bool pidx_walks_enable(bool on);

// pidx_walk_window over long rows through the table of where each row
// begins: a row is found in the table and its first cell in its own
// leaves, where the tree walk steps from node to node. When a visit
// changes the index, the walk goes on by key as pidx_walk_window does. -1,
// with nothing visited, where the rows are short (pidx_walk_pays), while
// the points have not stayed unchanged over enough walks to pay for the
// table, or when the walks are off: the caller walks as before.
int pidx_row_walk(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit);
// 0 when the table of rows pidx_row_walk reads is current and holds no row
// lo..hi (a walk there would visit nothing), 1 when it holds one, -1 without
// a current table (nothing is made or counted towards one).
int pidx_rows_meet(const PointIndex* ix, int32_t lo, int32_t hi);
// Appends the points of rows lo..hi with cells start..end from the row
// table, in key order; false, with nothing appended, where pidx_row_walk
// gives -1.
bool pidx_row_points(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                     std::vector<PidxPoint>* out);

// pidx_walk_window through the grid: the points of the window's buckets,
// sorted into the walk's order. When a visit changes the index, the walk
// goes on by key as pidx_walk_window does. -1, with nothing visited, when
// the window covers too many buckets (or the index is small, its rows are
// long or the walks are off): the caller walks as before.
int pidx_grid_walk(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit);
// pidx_grid_walk over points that pidx_grid_points gathered for the same
// window and pidx_sort_points sorted (rows down), the index unchanged since:
// a search over several indexes gathers them all before it visits any, so
// that the data of all of them is on its way at once.
int pidx_grid_walk_gathered(const PointIndex* ix, const PidxPoint* pts, size_t n, int32_t lo, int32_t start,
                            int32_t end, PidxVisitor visit);
// Appends the points of rows lo..hi with cells start..end from the grid, in
// no order; false, with nothing appended, where pidx_grid_walk gives -1.
bool pidx_grid_points(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                      std::vector<PidxPoint>* out);
// A band of cells between 45-degree lines: in row r the cells from
// max(lo_up + r, lo_down - r) to min(hi_up + r, hi_down - r).
struct PidxBand {
  int64_t lo_up, lo_down, hi_up, hi_down;
};
// pidx_grid_points keeping only the points within the band, from the
// buckets that meet it: where a search along a diagonal takes its rows and
// cells from the box around it, the points it can visit lie in a band.
bool pidx_grid_points_band(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                           const PidxBand& band, std::vector<PidxPoint>* out);
// pidx_grid_walk over the band's points only: the same visits and results
// as pidx_grid_walk for a visitor that answers 0, doing nothing, for every
// point outside the band, or 2 for one past the band's high end of its row
// (every later cell of the row lies past it too).
int pidx_grid_walk_band(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                        const PidxBand& band, PidxVisitor visit);
// Sorts grid points by row (descending when rows_down) and then by cell,
// and starts loading the data of each.
void pidx_sort_points(std::vector<PidxPoint>* points, bool rows_down);
// pidx_sort_points over the points first..last.
void pidx_sort_range(PidxPoint* first, PidxPoint* last, bool rows_down);
// Starts loading the grid bucket of (row, cell), when there is a grid, so
// that the searches of several indexes wait for memory together.
void pidx_grid_prefetch(const PointIndex* ix, int32_t row, int32_t cell);
// The nearest row above row (up) or below it that holds a point; false when
// there is none.
bool pidx_next_row(const PointIndex* ix, int32_t row, bool up, int32_t* next);
// pidx_next_row for each of n rows: has[i] its answer, next[i] the row
// found. Searches many rows at less cost than one call for each.
void pidx_next_rows(const PointIndex* ix, const int32_t* rows, int32_t n, bool up, int32_t* next, bool* has);

// A buffer of grid points for one running search; a search started from a
// visitor gets another.
class PidxScratch {
 public:
  PidxScratch();
  ~PidxScratch();
  PidxScratch(const PidxScratch&) = delete;
  PidxScratch& operator=(const PidxScratch&) = delete;
  std::vector<PidxPoint>& points() { return *v_; }

 private:
  std::vector<PidxPoint>* v_;
};

// A point after every other into a last leaf with room, no grid made yet (a
// design being read): the common insert, without a call. False, with
// nothing changed, in every other case.
inline bool pidx_append(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  if (ix->grid || ix->leaves.empty()) return false;
  PointIndexLeaf* last = ix->leaves.back();
  const int64_t key = pidx_key(row, cell);
  const int32_t n = last->n;
  if (n <= 0 || n >= kPidxLeafCap || key <= last->key[n - 1]) return false;
  ++ix->changes;
  if ((last->key[n - 1] >> 32) != row) ++ix->rows;
  last->key[n] = key;
  last->data[n] = data;
  last->n = n + 1;
  if (n % kPidxGroup == 0) last->fence[n / kPidxGroup - 1] = key;
  ++ix->count;
  return true;
}
// pidx_insert_new's other cases.
bool pidx_insert_new_searching(PointIndex* ix, int32_t row, int32_t cell, void* data);
// pidx_insert for a point not held yet: false, with nothing changed, when
// (row, cell) is held already (the first point stays).
inline bool pidx_insert_new(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  return pidx_append(ix, row, cell, data) || pidx_insert_new_searching(ix, row, cell, data);
}
// Replaces the data of every point, in key order, by fn's answer for it
// (the data a few points ahead is loaded meanwhile, when it points to
// memory); the grid and the row table are dropped (made again when next
// needed). The points stay as they were, so the change count does not move.
using PidxDataMap = void* (*)(int32_t row, int32_t cell, void* data, void* ctx);
void pidx_map_data(PointIndex* ix, PidxDataMap fn, void* ctx);
// Off: pidx_map_data and the builds load the data 8 points ahead within
// each leaf only, and the staged fill asks for no places ahead, as before
// (the tests compare both ways). Returns the old setting.
bool pidx_build_ahead_enable(bool on);

// A store's point tree beside its index. While the tree waits for its
// build, the index alone takes the points, each holding its y node (made
// as enter2d makes it) in place of the data. False, with nothing changed,
// when the point is held already (the first one stays).
inline bool pidx_tree_insert(CNODE** root, PointIndex* ix, bool waiting, int32_t row, int32_t cell, void* data) {
  if (!waiting) {
    *root = enter2d(*root, data, row, cell);
    if (!pnt2d_insert_ok()) return false;
    pidx_insert(ix, row, cell, data);
    return true;
  }
  // The index holds exactly the tree's points: it refuses what the tree would.
  CNODE* node = cnode_alloc();
  node->key = cell;
  node->data = data;
  if (pidx_insert_new(ix, row, cell, node)) return true;
  cnode_release(node);
  return false;
}
// The waiting tree linked from the index's order (the nodes' data back in
// the index); link is scratch space, reused between trees.
CNODE* pidx_tree_build(PointIndex* ix, PntLink* link);
// The other form of a waiting tree, for points that mostly come in key
// order: the index holds the data itself, and the build takes every node,
// in key order. The same refusals, the same nodes in the end, none of them
// written twice.
inline bool pidx_tree_insert_late(CNODE** root, PointIndex* ix, bool waiting, int32_t row, int32_t cell,
                                  void* data) {
  if (!waiting) {
    *root = enter2d(*root, data, row, cell);
    if (!pnt2d_insert_ok()) return false;
    pidx_insert(ix, row, cell, data);
    return true;
  }
  return pidx_insert_new(ix, row, cell, data);
}
// The tree of an index that pidx_tree_insert_late filled while waiting.
CNODE* pidx_tree_build_late(PointIndex* ix, PntLink* link);

// ---- points staged for the build ----
// A third form of a waiting tree, for points that come in no order (the
// pins, component by component): the points are kept in the order they
// come, beside a hash table of their keys that refuses a held one at once,
// and are sorted into the leaves at the build. A middle insert into the
// leaves reaches a leaf that is mostly not in cache and moves half of it;
// a staged insert writes one table slot and appends.
struct PidxStaged {
  int64_t key;
  void* data;
};
inline constexpr int64_t kPidxNoKey = INT64_MIN;  // a free slot of the table (that key is held apart)
struct PidxStage {
  std::vector<int64_t> table;      // the keys held, open addressing; kPidxNoKey where free
  std::vector<PidxStaged> points;  // in the order they came
  int32_t shift = 64;              // 64 - log2(table.size())
  size_t room = 0;                 // points the table takes before it grows
  bool holds_no_key = false;       // the key kPidxNoKey is held
  size_t last = 0;                 // points of the last build: the room made at the next first insert
};
// Makes room for more points (the table twice as large, rehashed).
void pidx_stage_grow(PidxStage* st);
inline size_t pidx_stage_slot(const PidxStage* st, int64_t key) {
  uint64_t h = static_cast<uint64_t>(key);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<size_t>(h >> st->shift);
}
// Starts loading the table slot of (row, cell): a caller that knows the
// next few points asks for them together, so their misses overlap.
inline void pidx_stage_prefetch(const PidxStage* st, int32_t row, int32_t cell) {
  if (st->table.empty()) return;
  __builtin_prefetch(st->table.data() + pidx_stage_slot(st, pidx_key(row, cell)), 1);
}
// pidx_insert_new into a staged index (ix empty but for its counts, which
// move as the insert would move them): false, with nothing changed, when
// (row, cell) is held already.
inline bool pidx_stage_insert(PointIndex* ix, PidxStage* st, int32_t row, int32_t cell, void* data) {
  if (st->points.size() >= st->room) pidx_stage_grow(st);
  const int64_t key = pidx_key(row, cell);
  if (__builtin_expect(key == kPidxNoKey, 0)) {
    if (st->holds_no_key) return false;
    st->holds_no_key = true;
  } else {
    int64_t* const table = st->table.data();
    const size_t mask = st->table.size() - 1;
    for (size_t h = pidx_stage_slot(st, key);; h = (h + 1) & mask) {
      if (table[h] == key) return false;
      if (table[h] == kPidxNoKey) {
        table[h] = key;
        break;
      }
    }
  }
  st->points.push_back(PidxStaged{key, data});
  ++ix->changes;
  ++ix->count;
  return true;
}
// The staged points sorted into the leaves of ix (empty but for its
// counts), its rows counted; the stage emptied, its memory given back.
void pidx_stage_fill(PointIndex* ix, PidxStage* st);
// pidx_tree_insert with the points staged: the y node made as enter2d
// makes it, at the insert, so that the nodes lie in the order the points
// came; the same refusals.
inline bool pidx_tree_insert_staged(CNODE** root, PointIndex* ix, PidxStage* st, bool waiting, int32_t row,
                                    int32_t cell, void* data) {
  if (!waiting) return pidx_tree_insert(root, ix, false, row, cell, data);
  CNODE* node = cnode_alloc();
  node->key = cell;
  node->data = data;
  if (pidx_stage_insert(ix, st, row, cell, node)) return true;
  cnode_release(node);
  return false;
}
// The tree of an index that pidx_tree_insert_staged filled while waiting.
CNODE* pidx_tree_build_staged(PointIndex* ix, PidxStage* st, PntLink* link);
