#include "core/copper/net_highlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/design_params.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/services.h"
#include "tests/core/copper/checks_fixture.h"

namespace {

class NetHighlight : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
    brd_extents_set(-10000000, -10000000, 10000000, 10000000);
    grid_set(254000);
    disp_draw_modes() = 0;
  }
  void TearDown() override {
    highl_reset();
    highl_set_net(NET_NONE, 0, 0, 0);
    msg_file_close();
    err_file_close();
    CheckTest::TearDown();
  }
  std::vector<std::string> lines(const RecordingCanvas& c) {
    std::vector<std::string> v;
    for (const std::string& s : c.calls)
      if (s.rfind("line ", 0) == 0) v.push_back(s);
    return v;
  }
  std::string last_box() { return shell.boxes.empty() ? "" : shell.boxes.back().text; }
};

// Unconnected pins are joined to the nearest pin of the net visited before
// them; connected pins and other nets draw nothing.
TEST_F(NetHighlight, JoinsUnconnectedPinsToTheNearestEarlierPin) {
  uint16_t n = net_create("N", kCode10);
  uint16_t other = net_create("OTHER", kCode10);
  pin(0, 0, n);
  pin(100000, 30000, n);
  pin(200000, 0, n);
  pin(300000, 0, n);
  trace(200000, 0, 300000, 0, n);
  pin(400000, 50000, n);
  pin(100000, -50000, other);
  struct Case {
    uint32_t or_bits;
    std::string raster;
  };
  for (const Case& c : {Case{0, "raster=7"}, Case{0x40, "raster=15"}}) {
    RecordingCanvas canvas;
    shell.set_draw_view(&canvas);
    disp_draw_modes() = c.or_bits;
    EXPECT_EQ(net_highlight(n, 0, 0), 1);
    EXPECT_EQ(lines(canvas),
              (std::vector<std::string>{"line 0 0 100000 30000 w=0", "line 300000 0 400000 50000 w=0"}));
    EXPECT_NE(canvas.calls.front().find(c.raster), std::string::npos) << canvas.calls.front();
    shell.set_draw_view(nullptr);
  }
  EXPECT_EQ(net_highlight(NET_NONE, 0, 1), 0);
  EXPECT_EQ(last_box(), "Error: No net");
}

TEST_F(NetHighlight, UserBreakStopsTheConnectionLines) {
  uint16_t a = net_create("A", kCode10);
  uint16_t b = net_create("B", kCode10);
  pin(0, 0, a);
  pin(100000, 100000, a);
  pin(0, 500000, b);
  pin(100000, 600000, b);
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  // One pending key is discarded before the nets are drawn.
  shell.key('x');
  net_rats_draw_all(0);
  EXPECT_EQ(lines(canvas).size(), 2u);
  canvas.calls.clear();
  shell.keys({'x', 27});
  net_rats_draw_all(0);
  EXPECT_TRUE(lines(canvas).empty());
  NetViewNode second{nullptr, b};
  canvas.calls.clear();
  net_rats_draw_list(&second, 0);
  EXPECT_EQ(lines(canvas), std::vector<std::string>{"line 0 500000 100000 600000 w=0"});
  shell.set_draw_view(nullptr);
}

// Targets of the guide line: nearest first from the reference point, none
// within the reach, connected or unconnected pins by the mode.
TEST_F(NetHighlight, NextTargetByModeBeyondTheReach) {
  uint16_t n = net_create("N", kCode10);
  pin(0, 0, n);
  pin(300000, 0, n);        // within the reach of 423,333
  pin(1000000, 0, n);       // unconnected
  pin(2000000, 0, n);       // connected to the next
  pin(3000000, 0, n);
  trace(2000000, 0, 3000000, 0, n);
  pin(5000000, 0, n);       // unconnected
  uint16_t loose = net_create("LOOSE", kCode10);
  pin(0, 1000000, loose);
  pin(0, 2000000, loose);
  struct Case {
    uint16_t net;
    int32_t mode, n;
    int32_t found, x, y;
  };
  const Case cases[] = {
      {n, 2, 0, 1, 1000000, 0},  {n, 2, 1, 1, 5000000, 0}, {n, 1, 0, 1, 2000000, 0}, {n, 1, 1, 1, 3000000, 0},
      {n, 1, 2, 0, HIGHL_UNSET, HIGHL_UNSET},
      // no connected pin at all: the unconnected ones are offered
      {loose, 1, 0, 1, 0, 1000000}, {loose, 1, 1, 1, 0, 2000000},
  };
  for (const Case& c : cases) {
    highl_set_net(c.net, c.mode, 0, 0);
    int32_t x = 0, y = 0;
    EXPECT_EQ(highl_next_point(&x, &y, c.n), c.found) << c.net << " " << c.mode << " " << c.n;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    highl_reset();
  }
  // A coarse grid widens the reach to half the grid.
  grid_set(2540000);
  highl_set_net(n, 2, 0, 0);
  int32_t x = 0, y = 0;
  EXPECT_EQ(highl_next_point(&x, &y, 0), 1);
  EXPECT_EQ(x, 5000000);
}

// The array belongs to its net until the highlighted net changes with a
// mode or the highlight is reset; a pin gone from the board is reported.
TEST_F(NetHighlight, DistanceArrayStaleRules) {
  uint16_t n = net_create("N", kCode10);
  uint16_t m = net_create("M", kCode10);
  pin(1000000, 0, n);
  pin(-3000000, 0, n);
  pin(0, 5000000, m);
  highl_set_net(n, 2, 0, 0);
  EXPECT_EQ(highl_net(), n);
  EXPECT_EQ(highl_array_net(), n);
  highl_set_net(m, 0, 0, 0);  // no mode: the array stays
  EXPECT_EQ(highl_net(), m);
  EXPECT_EQ(highl_array_net(), n);
  // The same net again, from another point: the same pins, sorted anew; a
  // pin placed meanwhile is not collected.
  pin(-3100000, 0, n);
  highl_set_net(n, 2, -2000000, 0);
  int32_t x = 0, y = 0;
  ASSERT_EQ(highl_next_point(&x, &y, 0), 1);
  EXPECT_EQ(x, -3000000);
  ASSERT_EQ(highl_next_point(&x, &y, 1), 1);
  EXPECT_EQ(x, 1000000);
  // A pin that left the board after the array was sorted is reported and
  // skipped.
  highl_set_net(n, 2, -2000000, 0);
  PadHandle* gone = pad_get_at(-3000000, 0);
  ASSERT_EQ(pad_unlink(gone), 1);
  pad_handle_free(gone);
  ASSERT_EQ(highl_next_point(&x, &y, 0), 1);
  EXPECT_EQ(x, 1000000);
  EXPECT_EQ(shell.status.back(), "pad -3000000 0 lost\n\r");
  highl_set_net(m, 1, 0, 0);
  EXPECT_EQ(highl_array_net(), m);
  highl_reset();
  EXPECT_EQ(highl_array_net(), NET_NONE);
  EXPECT_EQ(highl_next_point(&x, &y, 0), 0);
}

TEST_F(NetHighlight, AskNetByNameOrPoint) {
  uint16_t clk = net_create("CLK_1", kCode10);
  uint16_t gnd = net_create("GND", kCode10);
  uint16_t vcc = net_create("VCC", kCode10);
  trace(0, 0, 100000, 0, gnd, kCode40);
  area({{{0, 500000, 200000, 700000}}}, gnd);
  pin(100000, 600000, vcc);
  struct Case {
    std::vector<std::pair<std::string, int32_t>> typed;  // text, result (513 a click)
    int32_t cx, cy;                                      // cursor at the click
    int32_t empty_gives_none;
    uint32_t net;
    std::string name, box, status;
  };
  const Case cases[] = {
      {{{"  clk 1 ", 2}}, 0, 0, 0, clk, "CLK_1", "", ""},
      {{{"no_net", 2}}, 0, 0, 0, NET_ASK_NO_NET, "NO_NET", "", ""},
      {{{"nope", 2}}, 0, 0, 0, NET_NONE, "NOPE", "Error: No net of this name", ""},
      {{}, 0, 0, 0, NET_NONE, "ESC", "", ""},
      {{{"", 2}}, 0, 0, 1, NET_NONE, "", "", ""},
      {{{"", 2}}, 0, 0, 0, NET_NONE, "", "", "Choose a net from the list"},
      {{{"", 513}}, 50000, 15, 0, gnd, "", "", ""},     // on the trace, within half its width
      {{{"", 513}}, 150000, 650000, 0, gnd, "", "", ""},  // inside the area
      {{{"", 513}}, 100000, 600000, 0, vcc, "", "", ""},  // a pin in the area
      {{{"", 513}, {"vcc", 2}}, 50000, 25, 0, vcc, "VCC", "Error: No net at this point", ""},
  };
  for (const Case& c : cases) {
    shell.boxes.clear();
    shell.status.clear();
    for (const auto& t : c.typed) shell.typed(t.first, t.second);
    cursor_set_pos(c.cx, c.cy);
    char name[NET_NAME_LEN + 1] = "";
    EXPECT_EQ(net_ask(0, name, c.empty_gives_none), c.net) << c.name;
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(last_box(), c.box) << c.name;
    if (!c.status.empty()) {
      ASSERT_FALSE(shell.status.empty());
      EXPECT_EQ(shell.status.back().rfind(c.status, 0), 0u) << shell.status.back();
    }
  }
}

TEST_F(NetHighlight, NetsInNameOrder) {
  EXPECT_EQ(net_neighbour_by_name(0, 1), NET_NONE);
  EXPECT_EQ(net_pick_sorted(), NET_NONE);
  EXPECT_EQ(shell.status.back().rfind("The design has no nets", 0), 0u);
  uint16_t b = net_create("BUS_LONG", kCode10);
  uint16_t a = net_create("A", kCode10);
  uint16_t freed = net_create("X", kCode10);
  uint16_t c = net_create("C", kCode10);
  net_set_name(Fndnnet(freed), "");
  struct Case {
    uint32_t net;
    int32_t next;
    uint32_t want;
  };
  const Case cases[] = {
      {a, 1, b},         {b, 1, c},        {c, 1, freed}, {freed, 1, NET_NONE}, {a, 0, NET_NONE},
      {c, 0, b},         {99, 1, NET_NONE}, {99, 0, freed},
  };
  for (const Case& k : cases) EXPECT_EQ(net_neighbour_by_name(k.net, k.next), k.want) << k.net << " " << k.next;
  char text[8];
  EXPECT_EQ(net_list_item_text(0, text, sizeof text), 0);
  EXPECT_EQ(std::string(text), "A");
  EXPECT_EQ(net_list_item_text(1, text, 4), 1);
  EXPECT_EQ(std::string(text), "BUS");
  EXPECT_EQ(net_list_item_text(4, text, sizeof text), -1);
}

TEST_F(NetHighlight, ClearAllForgetsNetsAndPlanes) {
  uint16_t n = net_create("N", kCode10);
  pin(0, 0, n);
  pin(100000, 0, n);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  ASSERT_NE(Fndnnet(n)->connections, nullptr);
  dsg_power_net_set(3, n);
  net_clear_all();
  EXPECT_EQ(Fndnnet(n), nullptr);
  EXPECT_EQ(net_next_number(), 0u);
  EXPECT_EQ(dsg_power_net(3), DSG_NO_PLANE);
  EXPECT_EQ(net_create("M", kCode10), 0);
}

// Removing a point inside a box keeps the boxes; one on an edge marks them
// stale, and the old box counts until they are recomputed.
TEST_F(NetHighlight, ExtentsStaleRulesAndChangeDisplay) {
  uint16_t n = net_create("N", kCode10);
  uint16_t lone = net_create("LONE", kCode10);
  net_extent_recalc();
  net_extent_add(n, 0, 0);
  net_extent_add(n, 100, 100);
  net_extent_add(n, 50, 40);
  net_extent_add(n, 20000000, 0);  // outside the board: ignored
  net_extent_add(lone, 10, 10);
  EXPECT_EQ(net_extent_total(), 200);
  net_extent_remove(n, 50, 40);
  EXPECT_EQ(net_extent_stale(), 0);
  EXPECT_EQ(Fndnnet(n)->pin_count, 2);
  net_extent_remove(lone, 10, 10);
  EXPECT_EQ(net_extent_stale(), 1);
  EXPECT_EQ(Fndnnet(lone)->min_x, 10);
  EXPECT_EQ(net_extent_total(), 200);

  auto shown = [&] {
    net_extent_show_change();
    // Right-aligned 25 columns before the end of the line.
    const std::string& line = shell.status.back();
    EXPECT_EQ(line.size(), 230u);
    return line.substr(line.rfind("Net extent"));
  };
  // A first display has nothing to compare with.
  EXPECT_EQ(shown(), "Net extent     200 + 0.00 pt.");
  net_extent_add(n, 0, 200);
  EXPECT_EQ(shown(), "Net extent     300 +50.00 pt.");
  net_extent_remove(n, 0, 200);
  EXPECT_EQ(net_extent_update(), 1);  // no component pins here: every box empty
  EXPECT_EQ(net_extent_update(), 0);
  net_extent_add(n, 0, 0);
  net_extent_add(n, 299, 0);
  EXPECT_EQ(shown(), "Net extent     299 - 0.33 pt.");
}

}  // namespace
