/*
 * Checks the state behind the display settings and the design-wide values kept beside it: flags,
 * colours, grid, layers, vias, trace options and customer name. The first fixture resets the
 * display state around each test. The second also restores trace commands, technology tables and
 * layers afterwards, and its shell tallies document marks and view redraws. Tests set a value
 * through one accessor and read it through another, so normalising, refusal and index shifts show
 * up. That state outlives a single test, which is why the resets matter.
 */
#include <gtest/gtest.h>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
class DisplayState : public ::testing::Test {
 protected:
  void SetUp() override { disp_state_reset(); }
  void TearDown() override { disp_state_reset(); }
  ScriptedShell shell;
};

TEST_F(DisplayState, DefaultFlagBytesAndLayerColours) {
  // The preset bits lie outside what the init writes, so the whole word ends as 0xFFF9206F: 0x6F
  // in byte 0, 0x20 in byte 1, and 1 in the low three bits of byte 2 under the kept ones.
  disp_flags() = 0xFFF80000u;           // bits 3..7 of byte 2 and byte 3 are kept
  disp_flags_init();
  EXPECT_EQ(disp_flags() & 0xFF, 0x6Fu);
  EXPECT_EQ((disp_flags() >> 8) & 0xFF, 0x20u);
  EXPECT_EQ((disp_flags() >> 16) & 0x07, 0x01u);
  EXPECT_EQ(disp_flags() & 0xFFF80000u, 0xFFF80000u);
  // The init also copies the flags to the drawn set, so a refresh straight after it finds no
  // difference.
  EXPECT_EQ(disp_flags_drawn(), disp_flags());
  const int32_t colours[8] = {15, 2, 4, 7, 8, 10, 13, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(disp_get_layer_color(i), colours[i]) << i;
  EXPECT_EQ(disp_get_layer_visible(32), 1);
  EXPECT_EQ(disp_get_layer_visible(0), 0);   // no such flag
  EXPECT_EQ(disp_get_silk_top_color(), 5);
  EXPECT_EQ(disp_get_silk_bottom_color(), 3);
  EXPECT_EQ(disp_get_filled_traces(), 1);
}

// Staleness depends on which kind bits are given: 0x40, 0x80, 0x200 and 0x1000 each set it, while
// 0x100, 0x400 and 0x2000 do not. The design counts as modified in each row, even for kinds 0.
TEST_F(DisplayState, ModifiedKindsThatStaleTheRatsnest) {
  struct Row {
    int32_t kinds;
    int32_t stale;
  } rows[] = {{0x400, 0}, {0, 0}, {0x100, 0}, {0x2000, 0},
              {0x200, 1}, {0x40, 1}, {0x80, 1}, {0x1000, 1}, {0xFFFF, 1}};
  for (const Row& r : rows) {
    // Cleared per row, since a flag left by the row before would let the next stale row pass
    // without setting it.
    ratsnest_stale_clear();
    design_mark_modified(r.kinds);
    EXPECT_EQ(ratsnest_stale(), r.stale) << r.kinds;
    EXPECT_EQ(design_modified(), 1);
  }
}

// Zero and negative sizes leave the reset value of 2,540,000 nm in place; a positive one replaces
// it.
TEST_F(DisplayState, VisualGridIgnoresZeroAndTheSameValue) {
  disp_set_visual_grid(0);
  disp_set_visual_grid(-5);
  EXPECT_EQ(disp_get_visual_grid(), 2540000);
  disp_set_visual_grid(100000);
  EXPECT_EQ(disp_get_visual_grid(), 100000);
}

TEST_F(DisplayState, LayerMasksAsTextInStackOrder) {
  ASSERT_EQ(lay_count_assign(6), 1);
  // Stack positions 0..5: top, inner 1..4, bottom; internal 1, 4, 3, 6, 5, 2.
  uint32_t mask = lay_index_bit(1) | lay_index_bit(4) | lay_index_bit(2);
  // The text has one character per stack position, not per internal number: internal 1, 4 and 2
  // sit at positions 0, 1 and 5, hence pluses there.
  char text[40];
  layer_mask_to_text(mask, text);
  EXPECT_STREQ(text, "++---+");
  uint32_t back = 0;
  layer_mask_from_text(text, &back);
  EXPECT_EQ(back, mask);
  // A plus past the last layer does not get dropped: the whole result becomes all ones.
  layer_mask_from_text("------+", &back);   // position 6 is no layer of the design
  EXPECT_EQ(back, 0xFFFFFFFFu);
  // Set back by hand, because this fixture's teardown resets only the display state.
  lay_count_assign(2);
}
}  // namespace

namespace {
// Counts the document's modified calls.
class DocShell : public ScriptedShell {
 public:
  // Returns the running total, so a caller that passes the document's answer on can be recognised
  // by its number.
  int32_t doc_set_modified() override { return ++modified; }
  void view_invalidate() override { ++invalidated; }
  int32_t modified = 0;
  int32_t invalidated = 0;
};

class DisplayAccessors : public ::testing::Test {
 protected:
  void SetUp() override { disp_state_reset(); }
  // These tests also change trace options, pad tables and the layer count, which the display reset
  // alone is not relied on to restore.
  void TearDown() override {
    disp_state_reset();
    trc_cmds_reset();
    tech_reset();
    lay_reset();
  }
  DocShell shell;
};
}  // namespace

// Setters reduce a nonzero option to 1, so 5 and 3 both read back as 1. The same values reach the
// trace in progress: with the variable type on, its type reads 128, and a new width code appears
// there at once.
TEST_F(DisplayAccessors, TraceOptionsAreTheTraceCommandsOwn) {
  trc_set_type_variable(5);
  EXPECT_EQ(trc_get_type_variable(), 1);
  uint8_t code, type;
  int32_t x, y;
  uint32_t net;
  trc_current(&x, &y, &net, &code, &type);
  EXPECT_EQ(type, 128);
  trc_set_type_variable(0);
  EXPECT_EQ(trc_get_type_variable(), 0);
  EXPECT_EQ(trc_set_width_code(7), 7);
  trc_current(&x, &y, &net, &code, &type);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(trc_get_width_code(), 7);
  trc_set_allow_all_angle(3);
  EXPECT_EQ(trc_get_allow_all_angle(), 1);
  EXPECT_EQ(drc_get_rule_level(), 0);
  EXPECT_EQ(pads_filled(), 1);
}

// Column 9 holds a drill diameter, and setting it also fills the radius table with half: 600,000
// gives 300,000, and -5 gives -2 because integer division drops the fraction towards zero.
TEST_F(DisplayAccessors, ViaListAndDefaultIndex) {
  tech_tables_alloc();
  for (int32_t code : {240, 243, 250}) pad_table_set(code, 1, 9, 600000);
  EXPECT_EQ(pad_table_get(243, 1, 9), 600000);
  EXPECT_EQ(tec_drill_radius_table()[243], 300000);
  pad_table_set(251, 1, 9, -5);
  EXPECT_EQ(tec_drill_radius_table()[251], -2);
  // Back to 0 before the list is built, so 251 is not listed among the vias.
  pad_table_set(251, 1, 9, 0);
  via_list_defined();
  const int32_t want[5] = {240, 243, 250, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(via_list()[i], want[i]) << i;
  // The setter takes a position counted from 0, but the getter answers counted from 1, with 0 for
  // no default. Setting 1 picks the second entry, 243, and reads back as 2; setting -1 reads back
  // as 0 and gives code -1.
  EXPECT_EQ(via_get_default_index(), 0);
  via_set_default_index(1);
  EXPECT_EQ(via_default_code(), 243);
  EXPECT_EQ(via_get_default_index(), 2);
  via_set_default_index(-1);
  EXPECT_EQ(via_get_default_index(), 0);
  EXPECT_EQ(via_default_code(), -1);
  char text[64];
  EXPECT_EQ(via_code_size_text(3, text, sizeof text), 0);
  EXPECT_EQ(via_code_size_text(16, text, sizeof text), 0);
  EXPECT_EQ(pad_code_size_text(240, text, sizeof text), 0);
  EXPECT_EQ(pad_table_get(1, 1, 10), -1);
  pad_table_set(5, 7, 2, 123);          // any other row means the top row
  EXPECT_EQ(pad_table_get(5, 1, 2), 123);
}

// With four layers, positions run from 0 at the top to 3 at the bottom. Two values outside the
// stack convert both ways: -3 pairs with position 4, one past the bottom, and 0 pairs with
// position -1.
TEST_F(DisplayAccessors, LayerPositionsAndTheDefaultPadStack) {
  ASSERT_EQ(lay_count_assign(4), 1);
  const int32_t bottom = lay_num_to_index(-2);
  EXPECT_EQ(layer_to_position(bottom), 3);
  EXPECT_EQ(layer_to_position(lay_num_to_index(-1)), 0);
  EXPECT_EQ(layer_to_position(-3), 4);
  EXPECT_EQ(layer_to_position(0), -1);
  EXPECT_EQ(layer_from_position(4), -3);
  EXPECT_EQ(layer_from_position(-1), 0);
  EXPECT_EQ(layer_from_position(3), bottom);
  // One bit per stack position: four layers give 0xF by default, and 0x9 keeps bits 0 and 3.
  EXPECT_EQ(pad_get_default_layers(), 0xFu);
  pad_set_default_layers(0x9);          // top and bottom only
  EXPECT_EQ(pad_get_default_layers(), 0x9u);
}

TEST_F(DisplayAccessors, CustomerNameNormalisedAndMarkedOnce) {
  // Copied into a string, so the comparison uses the old text even if the setter rewrites its
  // buffer.
  const std::string before = design_get_customer();
  design_set_customer("abcdefghijklmnopqrstu");   // 21 characters
  EXPECT_EQ(design_get_customer(), before);
  EXPECT_EQ(shell.modified, 0);
  // Outer blanks go, letters become capitals, the comma becomes a full stop and the inner blank an
  // underscore. The document is marked once; giving the stored form again marks nothing.
  design_set_customer(" acme, ltd ");
  EXPECT_STREQ(design_get_customer(), "ACME._LTD");
  EXPECT_EQ(shell.modified, 1);
  design_set_customer("ACME._LTD");
  EXPECT_EQ(shell.modified, 1);
  EXPECT_EQ(design_mark_modified(0x400), 2);       // the document's answer
}

// A refresh compares the current flags with those last drawn and then records them, so the second
// call after one change is quiet. A redraw request works without a flag change and is cleared by
// the refresh that serves it.
TEST_F(DisplayAccessors, RefreshOnlyWhenFlagsChangedOrAsked) {
  disp_flags_init();
  disp_refresh_if_changed();
  EXPECT_EQ(shell.invalidated, 0);
  disp_flags() |= 0x100;
  disp_refresh_if_changed();
  EXPECT_EQ(shell.invalidated, 1);
  disp_refresh_if_changed();
  EXPECT_EQ(shell.invalidated, 1);
  disp_set_visual_grid(100000);                     // the grid is shown: a redraw is asked
  EXPECT_EQ(disp_redraw_needed(), 1);
  disp_refresh_if_changed();
  EXPECT_EQ(shell.invalidated, 2);
  EXPECT_EQ(disp_redraw_needed(), 0);
}

// The save comes first because ending the view restores from it. Meanwhile the low byte keeps only
// the bits in 0x19: from the default 0x6F that leaves 0x09. With no net there is no list and no
// redraw, on entry or on leaving.
TEST_F(DisplayAccessors, NetViewKeepsTheSavedFlags) {
  disp_flags_init();
  const uint32_t start = disp_flags();
  disp_net_view_save();
  disp_net_view_show(0);                             // no net selected: flags only
  EXPECT_EQ(disp_net_view_active(), 1);
  EXPECT_EQ(disp_flags() & 0xFF, start & 0x19);
  EXPECT_EQ(disp_net_view_list(), nullptr);
  EXPECT_EQ(shell.invalidated, 0);
  disp_net_view_end();
  EXPECT_EQ(disp_flags(), start);
  EXPECT_EQ(disp_net_view_active(), 0);
  EXPECT_EQ(shell.invalidated, 0);
}
