/*
 * Checks the state the router keeps between calls: the parameter set for each strategy letter, the
 * status line text, the via level count, the break question and the record pools. The tests drive
 * it through setters and by writing shared globals such as route_reducing and route_bus_layer
 * directly, then read back what the calls left there. Keys and message box answers are queued on
 * the fixture's shell before the call that consumes them.
 */
#include "core/route/route_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board/layers.h"
#include "libs/records/record_pool.h"
#include "tests/core/route/route_fixture.h"

namespace {

using RouteState = RouteTest;

TEST_F(RouteState, StrategyTableAndBusRestoredByLetterZero) {
  struct Case {
    char letter;
    RouterParamSet set;
  };
  const Case cases[] = {{'A', {4, 5, 47244, 1890, 188976, 1}},
                        {'B', {4, 4, 472441, 1890, 100, 0}},
                        {'N', {4, 5, 70866, 945, 4000, 1}},
                        {'O', {4, 5, 47244, 1890, 1000, 0}},
                        {'X', {4, 5, 47244, 1890, 1000, 0}}};
  for (const Case& c : cases) {
    RouterParamSet p = route_strategy_params(c.letter);
    // Compares the whole set at once, so a change to a single field fails the case under its
    // letter.
    EXPECT_EQ(std::memcmp(&p, &c.set, sizeof p), 0) << c.letter;
  }
  route_strategy_set('N');
  EXPECT_EQ(route_strategy, 'N');
  route_strategy_set('B');
  EXPECT_EQ(route_strategy, 'N');  // the bus set is loaded, not made the one in force
  EXPECT_EQ(route_params.via_penalty, 472441);
  // Letter 0 reloads the set of the strategy in force, still N here, so max_generations goes from
  // B's 100 back to 4000.
  route_strategy_set(0);
  EXPECT_EQ(route_params.max_generations, 4000);
  EXPECT_EQ(route_strategy_shown, 'N');
}

TEST_F(RouteState, StrategyTextIsRightAligned) {
  route_strategy_set('A');
  std::string line = stat_line_text();
  const std::string text = msg_get_text(661);
  ASSERT_GE(line.size(), text.size() + 1);
  // One column stays free at the right end: on a line of 80, a text of 10 would start at 69.
  EXPECT_EQ(line.find(text), static_cast<size_t>(stat_line_len() - static_cast<int32_t>(text.size()) - 1));
  route_strategy_show('C');
  EXPECT_NE(std::string(stat_line_text()).find(msg_get_text(664)), std::string::npos);
}

TEST_F(RouteState, ViaLevels) {
  struct Case {
    int32_t layers;
    const char* spans;
    int32_t levels;
  };
  // Blind spans over the outer pairs add a level each beside the through
  // span; through vias alone give 2 on any stack.
  const Case cases[] = {
      {2, "(|)", 2}, {4, "(||)", 2}, {6, "(|||)", 2}, {4, "(|)+(|)", 4}, {6, "((|)+|+(|))", 6}};
  for (const Case& c : cases) {
    lay_count_assign(c.layers);
    int err = 0, col = 0;
    ASSERT_EQ(via_span_parse(c.spans, &err, &col), 1) << c.spans;
    via_span_commit();
    EXPECT_EQ(route_via_levels(), c.levels) << c.spans;
  }
}

TEST_F(RouteState, BreakCheckAnswers) {
  int32_t stop = 0, result = 0;
  EXPECT_EQ(route_break_check(&stop, &result), 1);  // no key: go on without asking
  EXPECT_TRUE(shell.boxes.empty());
  // 27 is Escape; the question is put only once a key is waiting.
  shell.key(27);
  shell.answer_box(7);
  EXPECT_EQ(route_break_check(&stop, &result), 0);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, msg_get_text(256));
  // Cleared from 2 so that the check below shows a Yes answer (6) sets stop but leaves result
  // alone.
  result = 0;
  shell.key(27);
  shell.answer_box(6);
  EXPECT_EQ(route_break_check(&stop, &result), 1);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(result, 0);
  // While reducing the question differs and the net loop is ended instead.
  stop = 0;
  route_reducing = 1;
  // Set beforehand so that its clearing shows; stop must then stay 0.
  route_more_nets = 1;
  shell.key(27);
  shell.answer_box(0);  // closed: any answer but N
  EXPECT_EQ(route_break_check(&stop, &result), 1);
  EXPECT_EQ(shell.boxes.back().text, msg_get_text(257));
  EXPECT_EQ(route_more_nets, 0);
  EXPECT_EQ(stop, 0);
}

TEST_F(RouteState, PoolsAndNewTraceFlag) {
  ASSERT_NE(rt_flood_pool(), nullptr);
  ASSERT_NE(rt_line_pool(), nullptr);
  ASSERT_NE(rt_tree_pool(), nullptr);
  ASSERT_NE(rt_flood_pool2(), nullptr);
  EXPECT_EQ(rt_flood_pool()->per_block, 42);
  EXPECT_EQ(rt_line_pool()->per_block, 21);
  EXPECT_EQ(rt_tree_pool()->per_block, 32);
  EXPECT_EQ(rt_flood_pool2()->per_block, 85);
  void* r = rt_get(rt_tree_pool());
  EXPECT_EQ(rt_records_in_use(), 1);
  rt_put(rt_tree_pool(), r);
  rt_set_active(1);
  EXPECT_EQ(rt_flags_new_traces(), 1);
  // New traces are flagged only while the router is active and no bus layer is set.
  route_bus_layer = 2;
  EXPECT_EQ(rt_flags_new_traces(), 0);
  route_bus_layer = 0;
  rt_set_active(0);
  // A margin of 0 reads back as a via grid of 1, whereas 254000 comes back unchanged.
  route_set_search_margin(0);
  EXPECT_EQ(route_get_via_grid(), 1);
  route_set_search_margin(254000);
  EXPECT_EQ(route_get_via_grid(), 254000);
}

}  // namespace
