// The status panes: every pane on the first call, then only changes; the
// measured distance; the current layer kept inside the layer pair; the
// layer-toggle commands of a 4-layer board.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "shell/status_panes.h"
#include "tests/support/scripted_shell.h"

namespace {
// Gives each test a reset display, four layers and mil as the unit. Pane writes are recorded
// twice: written keeps their order, panes the latest text of each pane number.
class StatusPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    disp_state_reset();
    status_panes_reset();
    status_panes_set_writer([this](int32_t pane, const std::string& text) {
      written.push_back(pane);
      panes[pane] = text;
    });
    lay_count_assign(4);
    board_unit_set(1);
  }
  void TearDown() override {
    // The writer captures this fixture, so it must be gone before the fixture is destroyed.
    status_panes_set_writer(nullptr);
    status_panes_reset();
    measure_mode() = 0;
    lay_count_assign(2);
    disp_state_reset();
  }
  ScriptedShell shell;
  std::vector<int32_t> written;
  std::map<int32_t, std::string> panes;
};

TEST_F(StatusPanes, FirstCallWritesEveryPaneThenOnlyChanges) {
  int32_t rx, ry;   // coordinates are shown from the board reference point
  brd_ref_point_get(&rx, &ry);
  cursor_set_pos(rx, ry);
  status_panes_update(0);
  // The order of the writes is checked too, not only which panes were written.
  EXPECT_EQ(written, (std::vector<int32_t>{7, 5, 1, 2, 3, 11, 13, 9}));
  EXPECT_EQ(panes[7], "[-]");
  EXPECT_EQ(panes[1], " ");
  EXPECT_EQ(panes[13], "[mil]");
  EXPECT_EQ(panes[11], "");
  written.clear();
  status_panes_update(0);
  EXPECT_TRUE(written.empty());
  // 25400 units are one mil. Only x moved, so pane 2 alone is rewritten.
  cursor_set_pos(rx + 25400, ry);
  status_panes_update(0);
  EXPECT_EQ(written, std::vector<int32_t>{2});
  EXPECT_EQ(panes[2], "I 1.00");
}

TEST_F(StatusPanes, MeasuringShowsTheDistance) {
  // Distances run from the last point entered: the cursor is 3000 and 4000 away, which makes 5000
  // along the diagonal, or 0.005 mm.
  input_set_last_point(1000, 2000);
  measure_mode() = 1;
  board_unit_set(0);   // millimetres
  cursor_set_pos(4000, 6000);
  status_panes_update(0);
  EXPECT_EQ(panes[1], "R");
  EXPECT_EQ(panes[2], "M 0.003000");
  EXPECT_EQ(panes[3], "M 0.004000");
  EXPECT_EQ(panes[11], "Dist : M 0.005000");
  EXPECT_EQ(panes[13], "[mm]");
}

TEST_F(StatusPanes, CurrentLayerOutsideThePairBecomesItsSecond) {
  disp_set_active_layer1(1);
  disp_set_active_layer2(3);
  // Layer 4 is neither 1 nor 3, so the update changes the display state itself, not just the text.
  // The pane then names the current layer first and its partner in brackets.
  core_display_state_edit().current_layer = 4;
  status_panes_update(0);
  EXPECT_EQ(core_display_state().current_layer, 3);
  EXPECT_EQ(panes[5], std::string(layer_name_of_index(3)) + " (" + layer_name_of_index(1) + ")");
}

TEST_F(StatusPanes, IdleGivesTheStatusLineBackOverTheIdleText) {
  // The saved line comes back without its trailing blanks, and only while the text on show equals
  // the idle text; any other text gives an empty result.
  stat_print(0, "Pick a pad   ");
  EXPECT_EQ(status_line_to_restore("For Help, press F1", "For Help, press F1"), "Pick a pad");
  EXPECT_EQ(status_line_to_restore("Something else", "For Help, press F1"), "");
}

TEST_F(StatusPanes, LayerCommandsOfAFourLayerBoard) {
  // The mapping ignores the board's layer count: 33045 gives 12 even on four layers, and
  // layer_exists has to rule it out. Negative results are valid layers here, not errors.
  EXPECT_EQ(layer_of_command(33045), 12);
  EXPECT_EQ(layer_of_command(33031), -1);
  EXPECT_EQ(layer_of_command(33041), -2);
  EXPECT_EQ(layer_of_command(33042), 10);
  EXPECT_EQ(layer_of_command(33043), 0);
  EXPECT_FALSE(layer_exists(layer_of_command(33045)));   // "Toggle inner12 layer" disabled
  EXPECT_TRUE(layer_exists(-2));
  EXPECT_TRUE(layer_exists(2));
  EXPECT_FALSE(layer_exists(3));
  EXPECT_TRUE(layer_shown(-1));
}
}  // namespace
