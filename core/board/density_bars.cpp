// Net density bars: counting the net boxes per column and row of the board
// and drawing the bars that changed.
#include "core/board/density_bars.h"

#include <algorithm>

#include "core/board/core_start.h"
#include "core/board/net_table.h"
#include "core/services.h"
#include "libs/records/memory.h"

namespace {

// Counts how many net boxes cross each column and row of the board and redraws the bars whose
// count changed. All functions share g_hist, whose step and saved extents fix both the array
// lengths and the place of every bar. An update recounts through a walk over the nets, then
// compares each entry's count with its shown value. Arrays must be freed before new ones are made,
// and are remade when the step is set or the extents differ.
struct HistState {
  int32_t step = HIST_DEFAULT_STEP;  // column and row width
  HistEntry* cols = nullptr;         // column entries
  HistEntry* rows = nullptr;         // row entries
  int32_t ncols = 0, nrows = 0;      // entries of each array
  int32_t x1 = 0, y1 = 0;            // board extents the arrays were made for
  int32_t x2 = 0, y2 = 0;
} g_hist;

// Both ends count: at step 5080000 a span from 0 to 10160000 gives 10160000 / 5080000 + 1 = 3
// entries. The difference is taken in 64 bits because two 32-bit coordinates can lie further apart
// than int32_t holds.
int32_t entries(int32_t lo, int32_t hi) {
  if (hi < lo) return 0;
  return static_cast<int32_t>((int64_t{hi} - lo) / g_hist.step + 1);
}

// Testing cols alone is enough, as both arrays are made and freed together. The step needs no test
// because hist_set_step remakes the arrays itself.
bool arrays_fit_extents() {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  return g_hist.cols && x1 == g_hist.x1 && y1 == g_hist.y1 && x2 == g_hist.x2 && y2 == g_hist.y2;
}

// Overwrites both pointers, so the callers run hist_free first.
void alloc_arrays() {
  brd_extents_get(&g_hist.x1, &g_hist.y1, &g_hist.x2, &g_hist.y2);
  g_hist.ncols = entries(g_hist.x1, g_hist.x2);
  g_hist.nrows = entries(g_hist.y1, g_hist.y2);
  // One spare entry each, so that a board of no width still has arrays.
  g_hist.cols = static_cast<HistEntry*>(MEM_ALLOC(sizeof(HistEntry) * (static_cast<size_t>(g_hist.ncols) + 1)));
  g_hist.rows = static_cast<HistEntry*>(MEM_ALLOC(sizeof(HistEntry) * (static_cast<size_t>(g_hist.nrows) + 1)));
}

// Adds 1 to the entries from (lo - base) / step up to, not including,
// (hi - base) / step, clamped to the array.
void count_span(HistEntry* e, int32_t n, int32_t base, int32_t lo, int32_t hi) {
  // With base 0 and step 5080000, a box from 6000000 to 16000000 gives a = 1 and b = 3, so entries
  // 1 and 2 go up. A box with both ends in the same entry adds nothing.
  int64_t a = (int64_t{lo} - base) / g_hist.step;
  int64_t b = (int64_t{hi} - base) / g_hist.step;
  a = std::max<int64_t>(a, 0);
  b = std::min<int64_t>(b, n);
  for (int64_t i = a; i < b; ++i) ++e[i].count;
}

int count_net(NetRec* net, uint16_t, void*) {
  // One unset side is enough to skip the net, else the marker value would be counted as a
  // coordinate.
  if (net->min_x == NET_UNSET || net->max_x == NET_UNSET || net->min_y == NET_UNSET || net->max_y == NET_UNSET)
    return 0;
  count_span(g_hist.cols, g_hist.ncols, g_hist.x1, net->min_x, net->max_x);
  count_span(g_hist.rows, g_hist.nrows, g_hist.y1, net->min_y, net->max_y);
  return 0;
}

int32_t bar_length(int32_t count) {
  // The cap takes effect from 1182 nets on, where the product passes 1000000000.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{count} * HIST_BAR_PER_NET, 1000000000));
}

void draw_bar(bool column, int32_t i, int32_t count, int32_t mode) {
  if (count == 0) return;
  const int32_t colour = disp_get_ratsnest_color();
  const int64_t len = bar_length(count);
  if (column) {
    // Bars sit half a step past their entry's start: with x1 = 0 and step 5080000, column 2 runs
    // from 12700000 to 17780000.
    const int64_t x = int64_t{g_hist.x1} + g_hist.step / 2 + int64_t{i} * g_hist.step;
    const int64_t y = int64_t{g_hist.y2} + HIST_BAR_OFFSET;
    draw_box(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + g_hist.step),
             static_cast<int32_t>(y + len), colour, 0, 1, mode);
  } else {
    const int64_t x = int64_t{g_hist.x2} + HIST_BAR_OFFSET;
    const int64_t y = int64_t{g_hist.y1} + g_hist.step / 2 + int64_t{i} * g_hist.step;
    draw_box(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + len),
             static_cast<int32_t>(y + g_hist.step), colour, 0, 1, mode);
  }
}

void redraw_changed(bool column, HistEntry* e, int32_t n) {
  const bool or_mode = (disp_draw_modes() & DM_HISTOGRAM) != 0;
  const int32_t draw_mode = or_mode ? 0 : 1;
  const int32_t erase_mode = or_mode ? 2 : 3;
  for (int32_t i = 0; i < n; ++i) {
    if (e[i].shown == e[i].count) continue;
    // The old bar is erased at its shown length before the new one is drawn, so shown must keep
    // the old count until both calls are done.
    draw_bar(column, i, e[i].shown, erase_mode);
    draw_bar(column, i, e[i].count, draw_mode);
    e[i].shown = e[i].count;
  }
}

}  // namespace

int32_t hist_get_step() { return g_hist.step; }

void hist_set_step(int32_t step) {
  // Stored before alloc_arrays, which divides by it; the minimum also rules out a division by
  // zero.
  g_hist.step = std::max(step, HIST_MIN_STEP);
  hist_free();
  alloc_arrays();
}

void hist_free() {
  if (g_hist.cols) mem_free(g_hist.cols);
  if (g_hist.rows) mem_free(g_hist.rows);
  g_hist.cols = g_hist.rows = nullptr;
  g_hist.ncols = g_hist.nrows = 0;
}

int32_t hist_clear_counts() {
  if (!g_hist.cols) return 0;
  // Only shown is cleared; the counts stay as the last recount left them.
  for (int32_t i = 0; i < g_hist.ncols; ++i) g_hist.cols[i].shown = 0;
  for (int32_t i = 0; i < g_hist.nrows; ++i) g_hist.rows[i].shown = 0;
  return g_hist.nrows;
}

void hist_recount() {
  // Arrays made for other extents would be indexed outside their length.
  if (!arrays_fit_extents()) {
    hist_free();
    alloc_arrays();
  }
  // count_net only adds, so without this each recount would pile onto the last.
  for (int32_t i = 0; i < g_hist.ncols; ++i) g_hist.cols[i].count = 0;
  for (int32_t i = 0; i < g_hist.nrows; ++i) g_hist.rows[i].count = 0;
  net_walk(count_net);
}

void hist_update() {
  // While the bars are hidden nothing is recounted, so the counts may be out of date.
  if (!(disp_flags() & DISP_HISTOGRAMS)) return;
  hist_recount();
  redraw_changed(true, g_hist.cols, g_hist.ncols);
  redraw_changed(false, g_hist.rows, g_hist.nrows);
}

// The pointer is good only until the arrays are freed, which a new step or a recount after changed
// extents also does.
const HistEntry* hist_columns() { return g_hist.cols; }
const HistEntry* hist_rows() { return g_hist.rows; }
int32_t hist_column_count() { return g_hist.ncols; }
int32_t hist_row_count() { return g_hist.nrows; }

void hist_reset() {
  // Must come before the assignment, which would lose the array pointers.
  hist_free();
  g_hist = HistState{};
}
