/*
 * Checks the commands that delete, change, highlight and measure traces chosen by net, width code,
 * type, layer and window. The lower tests call the filtered delete directly; the command tests
 * first queue the dialog, mouse and keyboard answers in the shell and then run the command, which
 * uses them up. The selection is global state that outlives a command, so the fixture resets it
 * before each test. Results are compared as text dumps of the trace and pad stores, since deleting
 * traces can also take vias away.
 */
#include "core/copper/trace_select.h"

#include <algorithm>
#include <string>

#include "core/board/edit_mode.h"
#include "core/board/net_table.h"
#include "core/copper/via_ops.h"
#include "libs/graph/geo_objects.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

class SelectTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    trc_sel_reset();
    // The message file is opened for each test and closed again in TearDown, before the base class
    // cleans up.
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
  }
  void TearDown() override {
    msg_file_close();
    EditTest::TearDown();
  }
  // Net 1 code 1 variable on layer 1; net 2 code 2 fixed on layer 1; net 1
  // code 1 variable on layer 2.
  static void three_traces() {
    // The three traces lie 2,000,000 apart and do not touch, so removing one cannot merge or trim
    // another. Net 1 is on both layers, which lets the layer filter be told apart from the net
    // filter.
    place(0, 0, 1000000, 0, 1, 1);
    ASSERT_NE(trc_insert(0, 2000000, 1000000, 2000000, 1, 2, kCode40, 0), nullptr);
    place(0, 4000000, 1000000, 4000000, 1, 2);
  }
};

struct FilterCase {
  const char* name;
  uint32_t net;
  uint8_t code, type;
  // A bit mask with bit 0 for layer 1, so 0x2 stands for layer 2 alone.
  uint32_t layers;
  const char* left;
};

TEST_F(SelectTest, FilteredDeleteTakesWhatPassesEveryFilter) {
  // A type of 0 is a real filter value meaning fixed; SEL_ANY is what switches the type filter
  // off.
  const FilterCase cases[] = {
      {"everything", SEL_ANY_NET, SEL_ANY, SEL_ANY, 0xFFFFFFFF, ""},
      {"one net", 2, SEL_ANY, SEL_ANY, 0xFFFFFFFF,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL2 (0,4000000)-(1000000,4000000) n1 c1 f80\n"},
      {"one code", SEL_ANY_NET, kCode10, SEL_ANY, 0xFFFFFFFF, "L1 (0,2000000)-(1000000,2000000) n2 c2 f00\n"},
      {"fixed only", SEL_ANY_NET, SEL_ANY, 0, 0xFFFFFFFF,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL2 (0,4000000)-(1000000,4000000) n1 c1 f80\n"},
      {"one layer", SEL_ANY_NET, SEL_ANY, SEL_ANY, 0x2,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL1 (0,2000000)-(1000000,2000000) n2 c2 f00\n"},
      {"net and layer", 1, SEL_ANY, TRC_FLAG_VARIABLE, 0x1,
       "L1 (0,2000000)-(1000000,2000000) n2 c2 f00\nL2 (0,4000000)-(1000000,4000000) n1 c1 f80\n"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    three_traces();
    trc_delete_filtered(c.net, c.code, c.type, c.layers, SEL_NO_WINDOW, 0, 0, 0, 1);
    EXPECT_EQ(traces(), c.left);
  }
}

// Enough elements of two nets in one tree that removing one net's rebalances
// the tree under the walk: every element of that net goes all the same.
TEST_F(SelectTest, FilteredDeleteTakesTheWholeNetOfABigTree) {
  // Every third element, i = 0, 3, ... 198, belongs to net 2. That makes 67 which must stay and
  // 133 which must go. They are 100,000 apart, so none touches its neighbour.
  for (int32_t i = 0; i < 200; ++i) place(0, i * 100000, 50000, i * 100000, i % 3 == 0 ? 2 : 1, 1);
  trc_delete_filtered(1, SEL_ANY, TRC_FLAG_VARIABLE, 0xFFFFFFFF, SEL_NO_WINDOW, 0, 0, 0, 1);
  const std::string left = traces();
  EXPECT_EQ(left.find(" n1 "), std::string::npos) << left;
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 67);
}

struct WindowCase {
  const char* name;
  int32_t x1, y1, x2, y2;  // the element (net 1 code 1 layer 1)
  // 1 deletes what lies within the window, 0 what lies outside it.
  int inside;
  const char* left;
};

TEST_F(SelectTest, WindowDeleteCutsAtTheWindowEdges) {
  // The window is (2,000,000, -1,000,000)-(4,000,000, 1,000,000).
  const WindowCase cases[] = {
      {"inside: a crossing trace leaves its two outer pieces", 0, 0, 6000000, 0, 1,
       "L1 (0,0)-(2000000,0) n1 c1 f80\nL1 (4000000,0)-(6000000,0) n1 c1 f80\n"},
      {"outside: a crossing trace keeps its inner piece", 0, 0, 6000000, 0, 0, "L1 (2000000,0)-(4000000,0) n1 c1 f80\n"},
      {"inside: a trace within goes whole", 2500000, 0, 3500000, 0, 1, ""},
      {"outside: a trace within stays", 2500000, 0, 3500000, 0, 0, "L1 (2500000,0)-(3500000,0) n1 c1 f80\n"},
      {"inside: a trace away from it stays", 0, 5000000, 6000000, 5000000, 1,
       "L1 (0,5000000)-(6000000,5000000) n1 c1 f80\n"},
      {"outside: a trace away from it goes", 0, 5000000, 6000000, 5000000, 0, ""},
      {"inside: a diagonal through a corner", 1000000, -2000000, 4000000, 1000000, 1,
       "L1 (1000000,-2000000)-(2000000,-1000000) n1 c1 f80\n"},
      {"inside: a vertical one crossing the top edge", 3000000, 0, 3000000, 3000000, 1,
       "L1 (3000000,1000000)-(3000000,3000000) n1 c1 f80\n"},
  };
  // A trace across an edge is split exactly on that edge. The diagonal enters at the corner
  // (2,000,000, -1,000,000) and ends on the opposite corner (4,000,000, 1,000,000), so just its
  // part before the first corner is left.
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    place(c.x1, c.y1, c.x2, c.y2);
    trc_delete_filtered(SEL_ANY_NET, SEL_ANY, SEL_ANY, 0xFFFFFFFF, 2000000, -1000000, 4000000, 1000000, c.inside);
    EXPECT_EQ(traces(), c.left);
    EXPECT_EQ(store_check::faults(), "");
  }
}

TEST_F(SelectTest, WindowDeleteCutsArcsAtTheirCrossings) {
  // A half circle of radius 3,000,000 about the origin, from 0 to 180 degrees;
  // the window holds its top.
  GeoArc* a = arc_new(0, 0, 3000000, 0, 11520);
  ASSERT_NE(trc_insert_arc(a, 1, 1, kCode10, TRC_FLAG_VARIABLE), nullptr);
  arc_free(a);
  // The arc passes the window sides x = -1,000,000 and x = 1,000,000 at y = sqrt(9 - 1) = 2.83
  // million, which is between the window's bottom and top, so the middle goes and a piece remains
  // on either side.
  trc_delete_filtered(SEL_ANY_NET, SEL_ANY, SEL_ANY, 0xFFFFFFFF, -1000000, 2000000, 1000000, 4000000, 1);
  const std::string left = traces();
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 2) << left;  // one piece on each side
  // With the flag turned round, the same window now takes the two outer pieces, and nothing is
  // left.
  trc_delete_filtered(SEL_ANY_NET, SEL_ANY, SEL_ANY, 0xFFFFFFFF, -1000000, 2000000, 1000000, 4000000, 0);
  EXPECT_EQ(traces(), "");
}

TEST_F(SelectTest, FilteredDeleteDropsTheViasLeftUnconnected) {
  place(0, 0, 1000000, 0);
  full_via(1000000, 0);
  // This via has no trace either, so it is the net filter that keeps it.
  full_via(5000000, 0, 2);  // another net: stays
  trc_delete_filtered(1, SEL_ANY, SEL_ANY, 0xFFFFFFFF, SEL_NO_WINDOW, 0, 0, 0, 1);
  EXPECT_EQ(traces(), "");
  EXPECT_EQ(pads(), "via (5000000,0) n2 c240 Lf span2 shift0\n");
  EXPECT_TRUE(design_modified());
}

TEST_F(SelectTest, DeleteAllAsksAndKeepsTheSelection) {
  // Net 2 is selected beforehand to show that the command neither deletes by this selection nor
  // loses it: the window delete below takes net 1 as well.
  trc_sel_set_net(2);
  three_traces();
  const std::string before = traces();
  shell.answer_dialog(1, {{0}, {}});  // entire board
  // The box answers 7 for No and 6 for Yes. The answers have to be queued before the command runs,
  // because it asks for them while running.
  shell.answer_box(7);                // No
  EXPECT_EQ(trc_delete_all_cmd(), 0);
  EXPECT_EQ(traces(), before);
  EXPECT_EQ(trc_sel_get_net(), 2u);

  // Inside a window picked with two corners, answered Yes.
  shell.answer_dialog(1, {{1}, {}});
  shell.point(-500000, -500000);
  // The window ends at y = 2,500,000, so it covers the traces at 0 and 2,000,000 but not the one
  // at 4,000,000.
  shell.point(1500000, 2500000);
  shell.answer_box(6);
  EXPECT_EQ(trc_delete_all_cmd(), 1);
  EXPECT_EQ(traces(), "L2 (0,4000000)-(1000000,4000000) n1 c1 f80\n");
  EXPECT_EQ(trc_sel_get_net(), 2u);
  EXPECT_EQ(trc_sel_area_mode(), 1);

  // Escape at the second corner cancels.
  shell.answer_dialog(1, {{2}, {}});
  shell.point(0, 0);
  shell.key(27);
  EXPECT_EQ(trc_delete_all_cmd(), 0);
  EXPECT_EQ(traces(), "L2 (0,4000000)-(1000000,4000000) n1 c1 f80\n");
}

TEST_F(SelectTest, DeleteSingleNetAsksWithTheNetName) {
  // Nets are numbered in the order they are created, so GND has to come first for CLK to become
  // net 1, the number used by three_traces.
  net_create("GND", 0);   // net 0
  net_create("CLK", 0);   // net 1
  three_traces();
  const std::string before = traces();
  // Anything but a clear Yes must leave the board as it was.
  for (int answer : {7, 0}) {  // No, and closed without an answer
    shell.typed("CLK");
    shell.answer_box(answer);
    EXPECT_EQ(trc_delete_net_cmd(), 0);
    EXPECT_EQ(traces(), before);
  }
  EXPECT_NE(shell.boxes.back().text.find("CLK"), std::string::npos);
  // No box answer is queued here, since an unknown name ends the command with 0.
  shell.typed("NOSUCH");
  EXPECT_EQ(trc_delete_net_cmd(), 0);
  shell.typed("CLK");
  shell.answer_box(6);
  EXPECT_EQ(trc_delete_net_cmd(), 1);
  EXPECT_EQ(traces(), "L1 (0,2000000)-(1000000,2000000) n2 c2 f00\n");
}

TEST_F(SelectTest, DeleteSingleNetTakesThePointedNet) {
  net_create("GND", 0);   // net 0
  net_create("CLK", 0);   // net 1
  net_create("DATA", 0);  // net 2
  three_traces();
  const std::string before = traces();
  shell.typed("no net");  // the text for no net: nothing to delete, no question
  EXPECT_EQ(trc_delete_net_cmd(), 0);
  // The empty list proves that the command stopped before asking.
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(traces(), before);
  // The net is looked up from the trace under the cursor on the current layer, so both must be set
  // before the command. On layer 1 at (500,000, 2,000,000) that is net 2.
  core_display_state_edit().current_layer = 1;
  cursor_set_pos(500000, 2000000);  // pointing at the trace of DATA
  shell.typed("", 513);
  shell.answer_box(6);
  EXPECT_EQ(trc_delete_net_cmd(), 1);
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_NE(shell.boxes.back().text.find("DATA"), std::string::npos);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(1000000,0) n1 c1 f80\n"
            "L2 (0,4000000)-(1000000,4000000) n1 c1 f80\n");
}

TEST_F(SelectTest, ChangeGivesTheNewCodeAndTypeAndCountsFollow) {
  three_traces();
  trc_sel_set_net(1);
  trc_sel_set_new_code(kCode40);
  // The argument is the type value, not a yes or no: 0 makes the traces fixed, which the dump
  // shows as f00.
  trc_sel_set_new_fixed(0);
  trc_sel_apply_change(1, 1);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(1000000,0) n1 c2 f00\nL1 (0,2000000)-(1000000,2000000) n2 c2 f00\n"
            "L2 (0,4000000)-(1000000,4000000) n1 c2 f00\n");
  // The trace of net 2 had this code from the start, so the two changed ones bring the count to 3,
  // and the count of the old code must drop to 0.
  EXPECT_EQ(trc_code_count(kCode40), 3u);
  EXPECT_EQ(trc_code_count(kCode10), 0u);
}

TEST_F(SelectTest, EditModeEndHidesTheHighlight) {
  three_traces();
  EXPECT_EQ(trc_sel_edit_cmd(), 1);
  // The highlight has to be on before the mode ends, or the check after it would prove nothing.
  trc_sel_show_toggle();
  ASSERT_TRUE(trc_sel_shown());
  edit_mode_end();  // another command starts
  EXPECT_FALSE(trc_sel_shown());
}

TEST_F(SelectTest, ShowToggleWritesTheSelectionText) {
  three_traces();
  trc_sel_set_code(kCode10);
  trc_sel_set_fixed(0);
  trc_sel_show_toggle();
  EXPECT_TRUE(trc_sel_shown());
  // rfind with position 0 matches only at the very start, so the text may go on after the type.
  EXPECT_EQ(std::string(stat_line_text()).rfind("Net: ALL  Code: 1  Type: fixed", 0), 0u) << stat_line_text();
  trc_sel_hide();
  EXPECT_FALSE(trc_sel_shown());
  // Unlike the toggle, hiding twice must not turn the highlight on again.
  trc_sel_hide();
  EXPECT_FALSE(trc_sel_shown());
}

TEST_F(SelectTest, OpenEndsAreTrimmedBackToTheirContacts) {
  // A trace between two vias with a dangling spur, and a via left alone.
  full_via(0, 0);
  full_via(2000000, 0);
  place(0, 0, 2000000, 0);
  // The spur touches the trace at its lower end only. With a single contact it cannot be trimmed
  // to a span and goes completely, while the trace between the two vias stays.
  place(1000000, 0, 1000000, 1000000);
  full_via(6000000, 0);
  shell.answer_dialog(1, {{0}, {}});
  shell.answer_box(6);
  EXPECT_EQ(trc_delete_open_ends_cmd(), 1);
  EXPECT_EQ(traces(), "L1 (0,0)-(2000000,0) n1 c1 f80\n");
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\nvia (2000000,0) n1 c240 Lf span2 shift0\n");
}

// L in the pad dump is a hex mask of the layers with copper. Disabling the top clears bit 0, so f
// becomes e, but only on the via without a trace on that layer; enabling sets the bit again.
TEST_F(SelectTest, DisablingASideKeepsTheConnectedLayer) {
  full_via(0, 0);
  place(0, 0, 1000000, 0);  // connects the top layer
  full_via(5000000, 0);
  pad_layer_targets_set(0, 1);
  padstack_disable_top();
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\nvia (5000000,0) n1 c240 Le span2 shift0\n");
  padstack_enable_top();
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\nvia (5000000,0) n1 c240 Lf span2 shift0\n");
}

// Each direction has its own sum. The diagonal is 1,000,000 * sqrt(2) = 1,414,213.6, rounded to
// 1,414,214, and the any-angle trace is a 3-4-5 triangle with a length of 5,000,000.
TEST_F(SelectTest, LengthsAndTheirText) {
  place(0, 0, 1000000, 0);                 // horizontal
  place(0, 0, 1000000, 1000000);           // diagonal: 1,414,214
  place(3000000, 0, 3000000, 2000000);     // vertical
  place(5000000, 0, 8000000, 4000000);     // any angle: 5,000,000
  int64_t h, v, d, any, arc;
  int32_t areas;
  net_lengths_get(1, &h, &v, &d, &any, &arc, &areas);
  EXPECT_EQ(h, 1000000);
  EXPECT_EQ(v, 2000000);
  EXPECT_EQ(d, 1414214);
  EXPECT_EQ(any, 5000000);
  EXPECT_EQ(arc, 0);
  int64_t all;
  layer_trace_stats(0, &all, &areas);
  EXPECT_EQ(all, 1000000 + 2000000 + 1414214 + 5000000);

  // A length of 1,000,000 is one millimetre and 25,400 is one mil. The last two rows sit on either
  // side of the rounding limit: 126 / 25,400 = 0.00496 gives 0.00 and 127 / 25,400 = 0.005 gives
  // 0.01.
  struct { int64_t length; int32_t unit; const char* text; } texts[] = {
      {25400000, 0, "25.400000 mm"}, {25400000, 1, "1000.00 Mil"}, {126, 1, "0.00 Mil"}, {127, 1, "0.01 Mil"},
  };
  for (const auto& t : texts) {
    board_unit_set(t.unit);
    char buf[32];
    EXPECT_STREQ(trc_len_format(t.length, buf), t.text);
  }
  // The unit is a board-wide setting, so it is put back to millimetres after the loop, which ends
  // in mil.
  board_unit_set(0);
}

}  // namespace
