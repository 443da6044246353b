#include <gtest/gtest.h>

#include <string>

#include "core/board/layers.h"
#include "core/copper/trace_draw.h"
#include "core/services.h"
#include "libs/graph/point_queries.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {

class AreaUpdate : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    lay_count_assign(4);
    disp_state_reset();
    ratsnest_stale_clear();
    area_display_mode_set(AREA_SHOW_HATCH);
    keypre_init(0);
    key_bind_defaults();
  }
  void TearDown() override {
    keypre_exit();
    for (TrcHandle* h : areas) trc_handle_free(h);
    AreaTest::TearDown();
  }
  TrcHandle* area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer = 1, uint32_t net = 1) {
    areas.push_back(add_area(x1, y1, x2, y2, layer, net));
    return areas.back();
  }
  bool in_fill(TrcHandle* a, int32_t x, int32_t y) {
    return pnt_in_poly_list(x, y, area_rec(a)->outline, area_rec(a)->fill) != 0;
  }
  int32_t count_calls(const RecordingCanvas& c, const std::string& prefix) {
    int32_t n = 0;
    for (const std::string& s : c.calls) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<TrcHandle*> areas;
};

TEST_F(AreaUpdate, FillLeavesOutOtherNetsAndKeepsTheRest) {
  TrcHandle* a = area(0, 0, 10 * MM, 10 * MM);
  trc_insert(0, 5 * MM, 10 * MM, 5 * MM, 1, 2, TRACE, 0);     // splits the area in two
  trc_insert(2 * MM, 2 * MM, 3 * MM, 2 * MM, 1, 1, TRACE, 0);  // own net: copper stays
  area_update(a);
  ASSERT_NE(area_rec(a)->fill, nullptr);
  EXPECT_FALSE(in_fill(a, 5 * MM, 5 * MM));
  EXPECT_FALSE(in_fill(a, 5 * MM, 5 * MM + 390000));  // within len of the trace
  EXPECT_TRUE(in_fill(a, 5 * MM, 5 * MM + 420000));
  EXPECT_TRUE(in_fill(a, 2500000, 2 * MM));
  EXPECT_TRUE(in_fill(a, 9 * MM, 9 * MM));
  EXPECT_EQ(list_count(area_rec(a)->fill), 2);
  EXPECT_EQ(marks_left(), 0);
}

TEST_F(AreaUpdate, UpdateAllWithOneAreaDoesNotAsk) {
  TrcHandle* a = area(0, 0, 10 * MM, 10 * MM);
  EXPECT_EQ(area_update_all_cmd(), 1);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_NE(area_rec(a)->fill, nullptr);
  // The fill can join copper of a net: connectivity must not read an old ratsnest.
  EXPECT_EQ(ratsnest_stale(), 1);
}

TEST_F(AreaUpdate, UpdateAllOfSeveralAsksFirst) {
  struct Case {
    int32_t answer;     // to "Update all copper areas?"
    bool pick;          // a pick follows (answer No)
    int32_t filled;     // areas with a fill afterwards
  };
  const Case cases[] = {{6, false, 2}, {0, false, 0}, {7, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    for (TrcHandle* h : areas) trc_handle_free(h);
    areas.clear();
    trc_clear_all();
    ratsnest_stale_clear();
    shell.boxes.clear();
    TrcHandle* a = area(0, 0, 4 * MM, 4 * MM);
    TrcHandle* b = area(6 * MM, 0, 10 * MM, 4 * MM);
    shell.answer_box(c.answer);
    // Every user-break poll takes one key: 'q' feeds the count's two polls
    // and the one before the picked area's update.
    shell.keys({'q', 'q'});
    if (c.pick) {
      shell.click(20 * MM, 20 * MM);  // in no area: error, and picking goes on
      shell.click(8 * MM, 2 * MM);
      shell.keys({'q', 27});
    }
    area_update_all_cmd();
    const int32_t filled = (area_rec(a)->fill != nullptr) + (area_rec(b)->fill != nullptr);
    EXPECT_EQ(filled, c.filled);
    if (c.pick) {
      EXPECT_NE(area_rec(b)->fill, nullptr);
      ASSERT_EQ(shell.boxes.size(), 2u);  // the question, then error 107
    }
    EXPECT_EQ(ratsnest_stale(), c.filled > 0 ? 1 : 0);
  }
}

TEST_F(AreaUpdate, AreaAtPointFindsTheFirstAreaOfTheLayer) {
  TrcHandle* a = area(0, 0, 10 * MM, 10 * MM);
  area(0, 0, 10 * MM, 10 * MM, 1, 2);
  area(20 * MM, 0, 30 * MM, 10 * MM, 2);
  TrcHandle* h = area_at_point(MM, MM, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rec, a->rec);
  trc_handle_free(h);
  EXPECT_EQ(area_at_point(25 * MM, MM, 1), nullptr);
  EXPECT_EQ(area_at_point(50 * MM, MM, 2), nullptr);
}

TEST_F(AreaUpdate, DrawingFollowsDisplayModeAndColours) {
  TrcHandle* a = area(0, 0, 10 * MM, 10 * MM);
  area_update(a);
  TrcHandle* t = trc_insert(0, 20 * MM, 10 * MM, 20 * MM, 1, 2, TRACE, 0);
  TrcHandle* trace = trc_handle_copy(trc_handle_alloc(), t);
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  disp_set_filled_traces(1);
  struct Case {
    int32_t mode;
    int32_t min_lines, max_lines;  // of the area
  };
  const Case cases[] = {
      {AREA_SHOW_NONE, 0, 0},
      {AREA_SHOW_OUTLINE, 4, 4},  // the four fill edges only
      {AREA_SHOW_HATCH, 5, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    canvas.calls.clear();
    area_display_mode_set(c.mode);
    trc_draw(a, 0);
    const int32_t lines = count_calls(canvas, "line");
    EXPECT_GE(lines, c.min_lines);
    EXPECT_LE(lines, c.max_lines);
  }
  // A layer colour of 0 draws in colour 1.
  disp_set_layer_color(1, 0);
  canvas.calls.clear();
  trc_draw(trace, 0);
  ASSERT_EQ(count_calls(canvas, "line"), 1);
  bool colour1 = false;
  for (const std::string& s : canvas.calls) colour1 |= s.find("colour=1 ") != std::string::npos;
  EXPECT_TRUE(colour1);
  trc_handle_free(trace);
  shell.set_draw_view(nullptr);
}

}  // namespace
