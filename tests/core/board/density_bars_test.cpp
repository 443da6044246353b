/*
 * Checks the bars that count how many net boxes cross each column and each row of the board. The
 * tests write boxes straight into net records, so no component or pin is needed, then recount or
 * update and compare the bar counts or the rectangles that a recording canvas receives. Bars and
 * display flags live outside the fixture, so they are reset around each test, after the base class
 * starts the core and before it shuts it down.
 */
#include "core/board/density_bars.h"

#include <string>
#include <vector>

#include "core/board/net_table.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

constexpr int32_t kMm = 1000000;

class DensityBars : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    brd_extents_set(0, 0, 100 * kMm, 50 * kMm);
    hist_reset();
  }
  void TearDown() override {
    hist_reset();
    disp_flags() &= ~DISP_HISTOGRAMS;
    DesignFileTest::TearDown();
  }
  static void net_box(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    NetRec* n = Fndnnet(net_create(name, 0));
    ASSERT_NE(n, nullptr);
    n->min_x = x1, n->min_y = y1, n->max_x = x2, n->max_y = y2;
  }
  static std::vector<int32_t> counts(const HistEntry* e, int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(e[i].count);
    return out;
  }
  static int32_t rects(const RecordingCanvas& c) {
    int32_t n = 0;
    for (const std::string& s : c.calls) n += s.rfind("rect", 0) == 0;
    return n;
  }
};

TEST_F(DensityBars, NetBoxesAreCountedPerColumnAndRowOfA100MmBoard) {
  // The column of a box's far edge is left out: 30 / 5.08 gives column 5, but only 0 to 4 are
  // counted. A box that starts and ends in one column adds nothing there, which is why B is
  // missing from column 2.
  net_box("A", 1 * kMm, 1 * kMm, 30 * kMm, 2 * kMm);     // columns 0..4, one row only
  net_box("B", 11 * kMm, 5 * kMm, 12 * kMm, 26 * kMm);   // one column only, rows 0..4
  net_box("C", NET_UNSET, NET_UNSET, NET_UNSET, NET_UNSET);  // no pins: not counted
  hist_recount();
  ASSERT_EQ(hist_column_count(), 20);  // 100 / 5.08 = 19, plus 1
  ASSERT_EQ(hist_row_count(), 10);
  EXPECT_EQ(counts(hist_columns(), 20),
            (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(counts(hist_rows(), 10), (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(DensityBars, UpdateDrawsOnlyChangedBarsAndAllAfterAClear) {
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  net_box("A", 1 * kMm, 1 * kMm, 30 * kMm, 2 * kMm);
  hist_update();
  EXPECT_EQ(rects(canvas), 0) << "nothing while the bars are hidden";
  disp_flags() |= DISP_HISTOGRAMS;
  hist_update();
  EXPECT_EQ(rects(canvas), 5);
  canvas.calls.clear();
  hist_update();
  EXPECT_EQ(rects(canvas), 0) << "no count changed";
  // The 10 matches the row count of this board, 50 / 5.08 = 9 plus 1, not its 20 columns.
  EXPECT_EQ(hist_clear_counts(), 10);
  hist_update();
  EXPECT_EQ(rects(canvas), 5) << "every non-empty bar again";
  // The canvas is local, so the shell must let go of it before the test ends.
  shell.set_draw_view(nullptr);
}

TEST_F(DensityBars, AStepTooSmallForMemoryIsRaisedToTheSmallest) {
  brd_extents_set(-1000000000, -1000000000, 1000000000, 1000000000);
  for (int32_t step : {1, 0, -5}) {
    hist_set_step(step);
    EXPECT_EQ(hist_get_step(), HIST_MIN_STEP);
    EXPECT_EQ(hist_column_count(), 2000000000 / HIST_MIN_STEP + 1);
  }
  hist_set_step(10 * kMm);
  EXPECT_EQ(hist_column_count(), 201);
  EXPECT_EQ(hist_clear_counts(), 201);
  hist_free();
  EXPECT_EQ(hist_clear_counts(), 0);
  // Arrays made for other extents are made again before a recount.
  hist_set_step(HIST_DEFAULT_STEP);
  brd_extents_set(0, 0, 100 * kMm, 50 * kMm);
  hist_recount();
  EXPECT_EQ(hist_column_count(), 20);
}

}  // namespace
