// Net density bars: a histogram of how many net boxes span each column and
// each row of the board, drawn as bars above (columns) and to the right of
// (rows) the board extents.
//
// Invariants:
//  (1) both entry arrays exist together or not at all; they cover the board
//      extents they were made for, (max - min) / step + 1 entries per axis;
//  (2) the step is never below HIST_MIN_STEP, so an array never holds more
//      than about 170,000 entries whatever the extents;
//  (3) a shown count is what the screen shows of that bar.
#pragma once
#include <cstdint>

inline constexpr int32_t HIST_DEFAULT_STEP = 5080000;  // "Histogram step" at start
inline constexpr int32_t HIST_MIN_STEP = 25400;        // smallest step kept (1 mil)
inline constexpr int32_t HIST_BAR_OFFSET = 6350000;    // board edge to the bars' base
inline constexpr int32_t HIST_BAR_PER_NET = 846667;    // bar length per net
inline constexpr uint32_t DISP_HISTOGRAMS = 0x400;     // display flag: bars shown
inline constexpr uint32_t DM_HISTOGRAM = 0x400;        // draw-mode bit: bars with OR

struct HistEntry {
  int32_t shown;  // count the bar on the screen has
  int32_t count;  // count of the last recount
};

int32_t hist_get_step();
// Stores the step (a step below HIST_MIN_STEP, 0 or negative included,
// becomes HIST_MIN_STEP), frees the arrays and makes new ones for the
// current extents with all counts 0.
void hist_set_step(int32_t step);
void hist_free();
// Sets every shown count to 0 so that the next update draws every bar; the
// number of row entries, or 0 when there are no arrays.
int32_t hist_clear_counts();
// While the bars are shown: recount and redraw every bar whose count changed.
void hist_update();
// The recount alone (arrays made when missing); hist_update uses it.
void hist_recount();

// The arrays (null without) and their lengths, for the redraw and tests.
const HistEntry* hist_columns();
const HistEntry* hist_rows();
int32_t hist_column_count();
int32_t hist_row_count();

// Arrays freed, default step (tests).
void hist_reset();
