/*
 * Drives the view and key calls against a ScriptedShell, whose zooms list records the zoom
 * requests they make. The display state is shared by the whole process, so the fixture resets it
 * around each test; otherwise the first redraw might not find an unpainted view.
 */
#include <gtest/gtest.h>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
class ViewWindow : public ::testing::Test {
 protected:
  void SetUp() override { disp_state_reset(); }
  void TearDown() override { disp_state_reset(); }
  ScriptedShell shell;
};

TEST_F(ViewWindow, RedrawBeforeTheFirstPaintZoomsToTheDesign) {
  EXPECT_EQ(view_redraw(), 1);
  ASSERT_EQ(shell.zooms.size(), 1u);
  EXPECT_EQ(shell.zooms[0], 0);
  view_update_window();
  EXPECT_EQ(view_redraw(), 1);
  EXPECT_EQ(shell.zooms.size(), 1u);   // now a redraw, not a zoom
}

TEST_F(ViewWindow, WindowKeepsTheBoardEdgeTwoPixelsInside) {
  CoreDisplayState& d = core_display_state_edit();
  d.view_scale = 1000;
  d.view_px_w = 100;
  d.view_px_h = 100;
  view_set_origin(999950000, 0);
  view_update_window();
  EXPECT_EQ(d.view_x, 999904000);
  // The board limit of 1,000,000,000 plus two pixels of 1000 units gives 1,000,002,000.
  EXPECT_EQ(d.view_window[2], 1000002000);
  view_set_origin(-1500000000, -999999999);   // below -999,999,999 becomes -1e9
  EXPECT_EQ(d.view_x, -1000000000);
  EXPECT_EQ(d.view_y, -999999999);
  view_update_window();
  EXPECT_EQ(d.view_x, -1000002000);
  // A window wider than the board range is centred on it.
  d.view_scale = 40000000;
  // 100 pixels of 40,000,000 units span about 4,000,000,000, twice the board range, so the two
  // edges must mirror each other around zero.
  view_update_window();
  EXPECT_EQ(d.view_window[0] + d.view_window[2], 0);
  EXPECT_LT(d.view_window[0], -1000000000);
}

TEST_F(ViewWindow, ViewKeysZoomAndAreConsumed) {
  keypre_init(0);
  key_bind_defaults();
  EXPECT_EQ(keypre_dispatch(519), 0);
  EXPECT_EQ(keypre_dispatch(520), 0);
  EXPECT_EQ(keypre_dispatch(521), 0);
  EXPECT_EQ(keypre_dispatch(522), 0);
  EXPECT_EQ(shell.zooms, (std::vector<int32_t>{0, 2, 3, 4}));
  keypre_exit();
}
}  // namespace
