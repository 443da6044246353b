#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/board/layers.h"
#include "core/copper/copper_areas.h"
#include "core/copper/trace_draw.h"
#include "core/services.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {

using Pts = std::vector<std::pair<int32_t, int32_t>>;

Pts points_of(const PntNode* p) {
  Pts v;
  for (; p; p = p->next) v.emplace_back(p->x, p->y);
  return v;
}

class AreaOutline : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    lay_count_assign(4);
    disp_state_reset();
    ratsnest_stale_clear();
    keypre_init(0);
    key_bind_defaults();
    area_edit_reset();
    input_set_angle_mode(2);  // every click is a corner: straight edges at any angle
  }
  void TearDown() override {
    input_set_angle_mode(0);
    area_edit_reset();
    keypre_exit();
    for (TrcHandle* h : areas) trc_handle_free(h);
    AreaTest::TearDown();
  }
  int32_t box_count() const { return static_cast<int32_t>(shell.boxes.size()); }
  TrcHandle* area(const Pts& pts, uint32_t net = 1) {
    PntNode* list = nullptr;
    for (auto [x, y] : pts) pnt_list_append(&list, x, y);
    GeoPoly* poly = poly_new_from_list(list);
    pnt_list_free(&list);
    TrcHandle* h = trc_area_add(poly, nullptr, 1, net, PEN, 0, 0, 0, 250000, 1);
    areas.push_back(trc_handle_copy(trc_handle_alloc(), h));
    return areas.back();
  }
  std::vector<TrcHandle*> areas;
};

// One script of clicks and keys, the entry's result, its outline and the
// number of error boxes on the way.
struct EntryCase {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> clicks;  // a key when first is -1 (code in second)
  int32_t result;
  Pts outline;
  int32_t boxes;
};

TEST_F(AreaOutline, ScriptedEntry) {
  const int32_t K = -1;
  const EntryCase cases[] = {
      {"collinear points merge",
       {{0, 0}, {1000, 0}, {2000, 0}, {2000, 2000}, {0, 0}},
       1, {{0, 0}, {2000, 0}, {2000, 2000}}, 0},
      {"bow-tie edge refused, last point stays",
       {{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}, {0, 0}},
       1, {{0, 0}, {10000, 10000}, {10000, 0}}, 1},
      {"start after two points closes three",
       {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, 1, {{0, 0}, {1000, 0}, {1000, 1000}}, 0},
      {"start after one point discards", {{0, 0}, {1000, 0}, {0, 0}}, 0, {}, 0},
      {"cancel at once", {{K, 27}}, 0, {}, 0},
      // A spiral whose closing edge would cross its inner part: Escape is
      // refused (error 113) until two points are dropped with key 514.
      {"crossing closing edge refused",
       {{0, 0}, {10000, 0}, {10000, 10000}, {2000, 10000}, {2000, 3000}, {8000, 3000}, {8000, 8000},
        {4000, 8000}, {K, 27}, {0, 0}, {K, 514}, {K, 514}, {K, 27}},
       1, {{0, 0}, {10000, 0}, {10000, 10000}, {2000, 10000}, {2000, 3000}, {8000, 3000}}, 2},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    area_edit_reset();
    shell.boxes.clear();
    for (auto [x, y] : c.clicks) {
      if (x == K)
        shell.key(y);
      else
        shell.click(x, y);
    }
    EXPECT_EQ(area_enter_outline(0), c.result);
    EXPECT_EQ(points_of(area_outline_get()), c.outline);
    EXPECT_EQ(box_count(), c.boxes);
  }
}

TEST_F(AreaOutline, PlacedAreaIsFilledAndStalesTheRatsnest) {
  trc_insert(0, 5 * MM, 10 * MM, 5 * MM, 1, 2, TRACE, 0);
  shell.click(0, 0);
  shell.click(10 * MM, 0);
  shell.click(10 * MM, 10 * MM);
  shell.click(0, 10 * MM);
  shell.key(27);
  shell.answer_box(6);  // "Use this outline?"
  ASSERT_EQ(area_enter_outline(1), 1);
  ASSERT_EQ(area_place(1, PEN, 8, 300000, 250000, 1), 1);
  EXPECT_EQ(area_outline_get(), nullptr);
  TrcHandle* h = area_at_point(MM, MM, 1);
  ASSERT_NE(h, nullptr);
  auto* rec = area_rec(h);
  EXPECT_EQ(list_count(rec->fill), 2);   // split by the trace
  EXPECT_EQ(rec->spacing, 300000);
  EXPECT_EQ(ratsnest_stale(), 1);
  trc_handle_free(h);
  // Pattern 0 stores no spacing; "No" to the question keeps nothing.
  shell.click(20 * MM, 0);
  shell.click(30 * MM, 0);
  shell.click(30 * MM, 10 * MM);
  shell.key(27);
  shell.answer_box(7);
  EXPECT_EQ(area_enter_outline(1), 0);
  EXPECT_EQ(area_place(1, PEN, 0, 300000, 250000, 1), 0);
}

TEST_F(AreaOutline, VertexDeleteStopsAtThree) {
  TrcHandle* a = area({{0, 0}, {10 * MM, 0}, {10 * MM, 10 * MM}, {0, 10 * MM}});
  ASSERT_EQ(area_edit_begin(a), 1);
  area_vertex_edit_begin();
  shell.click(10 * MM, 10 * MM + 1000);  // nearest vertex
  shell.answer_box(6);                   // delete it
  EXPECT_EQ(area_vertex_delete_cmd(), 1);
  EXPECT_EQ(points_of(area_rec(a)->outline->pts), (Pts{{0, 0}, {10 * MM, 0}, {0, 10 * MM}}));
  EXPECT_EQ(box_count(), 2);  // the question, then error 134 at three vertices
  EXPECT_EQ(area_vertex_delete_cmd(), 1);
  EXPECT_EQ(box_count(), 3);
  ratsnest_stale_clear();
  area_vertex_edit_end();  // the change refills the area
  EXPECT_NE(area_rec(a)->fill, nullptr);
  EXPECT_EQ(ratsnest_stale(), 1);
  area_edit_end();
}

TEST_F(AreaOutline, VertexMoveThatCrossesIsUndone) {
  TrcHandle* a = area({{0, 0}, {10 * MM, 0}, {10 * MM, 10 * MM}, {0, 10 * MM}});
  ASSERT_EQ(area_edit_begin(a), 1);
  area_vertex_edit_begin();
  shell.click(10 * MM, 10 * MM);   // pick the vertex
  shell.click(-5 * MM, 5 * MM);    // its edges would cross the left edge: error 113
  shell.click(10 * MM, 0);         // onto another vertex: error 13 on the status line
  shell.click(12 * MM, 12 * MM);   // accepted
  shell.key(27);
  shell.key(27);
  EXPECT_EQ(area_vertex_move_cmd(), 1);
  EXPECT_EQ(points_of(area_rec(a)->outline->pts),
            (Pts{{0, 0}, {10 * MM, 0}, {12 * MM, 12 * MM}, {0, 10 * MM}}));
  EXPECT_EQ(box_count(), 1);
  area_vertex_edit_end();
  area_edit_end();
  EXPECT_EQ(area_edit_current(), nullptr);
}

TEST_F(AreaOutline, InsertMidpointRoundsUpwards) {
  TrcHandle* a = area({{0, 0}, {3, 5}, {-3, -5}});
  ASSERT_EQ(area_edit_begin(a), 1);
  int32_t mx, my;
  area_insert_midpoint(0, 0, &mx, &my, 3, 5);
  EXPECT_EQ(std::make_pair(mx, my), std::make_pair(2, 3));
  area_insert_midpoint(3, 5, &mx, &my, -4, -8);  // negative sums halve towards zero
  EXPECT_EQ(std::make_pair(mx, my), std::make_pair(0, -1));
  EXPECT_EQ(points_of(area_rec(a)->outline->pts), (Pts{{0, 0}, {2, 3}, {3, 5}, {0, -1}, {-3, -5}}));
  area_remove_vertex(2, 3);
  EXPECT_EQ(points_of(area_rec(a)->outline->pts), (Pts{{0, 0}, {3, 5}, {0, -1}, {-3, -5}}));
  int32_t px = 7, py = 7, nx = 7, ny = 7;
  area_vertex_neighbours(0, 0, &px, &py, &nx, &ny);
  EXPECT_EQ(Pts({{px, py}, {nx, ny}}), (Pts{{-3, -5}, {3, 5}}));
  area_edit_end();
}

TEST_F(AreaOutline, IslandsAreDeletedButNeverTheLastOne) {
  TrcHandle* a = area({{0, 0}, {10 * MM, 0}, {10 * MM, 10 * MM}, {0, 10 * MM}});
  trc_insert(0, 5 * MM, 10 * MM, 5 * MM, 1, 2, TRACE, 0);
  area_update(a);
  ASSERT_EQ(list_count(area_rec(a)->fill), 2);
  ASSERT_EQ(area_edit_begin(a), 1);
  ratsnest_stale_clear();
  shell.click(20 * MM, 20 * MM);  // outside the fill: a sound, nothing else
  shell.click(MM, MM);            // the lower island goes
  shell.click(MM, 9 * MM);        // the last one stays: error 135, then the command stops
  shell.click(MM, 9 * MM);
  shell.click(MM, 9 * MM);        // not read any more
  area_delete_islands();
  ASSERT_EQ(list_count(area_rec(a)->fill), 1);
  EXPECT_TRUE(pnt_in_poly_list(MM, 9 * MM, area_rec(a)->outline, area_rec(a)->fill));
  EXPECT_EQ(box_count(), 1);
  EXPECT_EQ(ratsnest_stale(), 1);
  area_edit_end();
}

TEST_F(AreaOutline, DeleteCommandAsksAndUnlinks) {
  area({{0, 0}, {10 * MM, 0}, {10 * MM, 10 * MM}, {0, 10 * MM}});
  shell.click(MM, MM);
  shell.answer_box(7);        // keep it
  shell.click(50 * MM, MM);   // in no area: ignored
  shell.click(MM, MM);
  shell.answer_box(6);        // delete it
  shell.key(27);
  EXPECT_EQ(area_delete_cmd(), 1);
  EXPECT_EQ(box_count(), 2);
  EXPECT_EQ(trc_list_first(1, TRC_AREA), nullptr);
  EXPECT_EQ(ratsnest_stale(), 1);
  for (TrcHandle* h : areas) h->rec = nullptr;  // freed with the area
  for (TrcHandle* h : areas) trc_handle_free(h);
  areas.clear();
}

TEST(AreaPatterns, IndexAndValue) {
  EXPECT_EQ(area_hatch_index(8), 5);
  EXPECT_EQ(area_hatch_index(5), 0);
  EXPECT_EQ(area_hatch_index(12), 6);
  EXPECT_EQ(area_hatch_value(7), 0);
  EXPECT_EQ(area_hatch_value(-1), 0);
  EXPECT_EQ(area_hatch_value(4), 4);
}

}  // namespace
