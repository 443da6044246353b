#include "shell/dialog_state.h"

#include <gtest/gtest.h>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
TEST(ChamferDialog, StartsAtTheMouseGridAndTakesTheChosenMultiple) {
  ScriptedShell shell;
  int32_t old = grid_get();
  grid_set(635000);                 // 25 mil
  chamfer_grid_set(0);
  CChamferCornersDlg dlg;
  EXPECT_EQ(dlg.DoModal(), 2);              // cancelled
  EXPECT_EQ(chamfer_grid_get(), 635000);    // set to the mouse grid on first show
  shell.answer_dialog(1, {{3}, {}});        // fourth entry: 4 x the grid
  EXPECT_EQ(dlg.DoModal(), 1);
  ASSERT_EQ(shell.dialogs.size(), 2u);
  EXPECT_EQ(shell.dialogs[1], 115);
  EXPECT_EQ(chamfer_grid_get(), 4 * 635000);
  char text[32];
  chamfer_choice_text(2, text, sizeof text);
  EXPECT_STREQ(text, "50.00 mil");
  grid_set(1000);                   // 0.0394 mil, rounded to the nearest hundredth
  chamfer_choice_text(1, text, sizeof text);
  EXPECT_STREQ(text, "0.04 mil");
  grid_set(old);
}

TEST(ConnectivityDialog, HoldsTheChosenScopeAndNet) {
  EXPECT_EQ(conncheck_get_scope(), 0);
  conncheck_set(1, 42);
  EXPECT_EQ(conncheck_get_scope(), 1);
  EXPECT_EQ(conncheck_get_net(), 42);
  conncheck_set(0, 0xFFFF);
}
}  // namespace
