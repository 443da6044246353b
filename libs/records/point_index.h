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

struct PointIndexLeaf;

struct PointIndex {
  std::vector<int64_t> first;                         // smallest key of each leaf
  std::vector<std::unique_ptr<PointIndexLeaf>> leaves;  // the points, in key order
  uint64_t changes = 0;                               // inserts and erases so far
  int64_t count = 0;                                  // points held
  int64_t rows = 0;                                   // distinct rows among them
  mutable int32_t hint = 0;                           // leaf where the last walk began
  mutable int32_t back_hint = 0;                      // leaf the last step back over a long row reached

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
