#include <gtest/gtest.h>

#include "core/board/layers.h"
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
  disp_flags() = 0xFFF80000u;           // bits 3..7 of byte 2 and byte 3 are kept
  disp_flags_init();
  EXPECT_EQ(disp_flags() & 0xFF, 0x6Fu);
  EXPECT_EQ((disp_flags() >> 8) & 0xFF, 0x20u);
  EXPECT_EQ((disp_flags() >> 16) & 0x07, 0x01u);
  EXPECT_EQ(disp_flags() & 0xFFF80000u, 0xFFF80000u);
  EXPECT_EQ(disp_flags_drawn(), disp_flags());
  const int32_t colours[8] = {15, 2, 4, 7, 8, 10, 13, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(disp_get_layer_color(i), colours[i]) << i;
  EXPECT_EQ(disp_get_layer_visible(32), 1);
  EXPECT_EQ(disp_get_layer_visible(0), 0);   // no such flag
  EXPECT_EQ(disp_get_silk_top_color(), 5);
  EXPECT_EQ(disp_get_silk_bottom_color(), 3);
  EXPECT_EQ(disp_get_filled_traces(), 1);
}

TEST_F(DisplayState, ModifiedKindsThatStaleTheRatsnest) {
  struct Row {
    int32_t kinds;
    int32_t stale;
  } rows[] = {{0x400, 0}, {0, 0}, {0x100, 0}, {0x2000, 0},
              {0x200, 1}, {0x40, 1}, {0x80, 1}, {0x1000, 1}, {0xFFFF, 1}};
  for (const Row& r : rows) {
    ratsnest_stale_clear();
    design_mark_modified(r.kinds);
    EXPECT_EQ(ratsnest_stale(), r.stale) << r.kinds;
    EXPECT_EQ(design_modified(), 1);
  }
}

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
  char text[40];
  layer_mask_to_text(mask, text);
  EXPECT_STREQ(text, "++---+");
  uint32_t back = 0;
  layer_mask_from_text(text, &back);
  EXPECT_EQ(back, mask);
  layer_mask_from_text("------+", &back);   // position 6 is no layer of the design
  EXPECT_EQ(back, 0xFFFFFFFFu);
  lay_count_assign(2);
}
}  // namespace
