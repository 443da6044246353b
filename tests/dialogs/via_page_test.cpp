// "Traces && Vias".
#include "core/copper/trace_cmds.h"
#include "shared/grid_list.h"
#include "shell/dialogs/via_page.h"
#include "shell/view/small_controls.h"
#include "tests/dialogs/prefs_fixture.h"

using ViaPage = PrefsTest;

// Angle mode 2 is stored while its switch is off. The page falls back to the 1653 choice, already
// counts as changed, and OK stores mode 1. The switch 1648 is pressed twice in between, so it is
// off again at OK.
TEST_F(ViaPage, AllAngleWithoutItsSwitchOpensAsDiagonalAndChanged) {
  trc_set_allow_all_angle(0);
  input_set_angle_mode(2);
  Open(2, -1, [](CMyPropSheet* s) {
    EXPECT_TRUE(Button(s, 1653)->isChecked());
    EXPECT_FALSE(Button(s, 1655)->isEnabled());
    EXPECT_TRUE(ApplyEnabled(s));
    Press(s, 1648);   // allowing all angles enables the choice
    EXPECT_TRUE(Button(s, 1655)->isEnabled());
    Press(s, 1648);
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(input_get_angle_mode(), 1);
}

TEST_F(ViaPage, EveryValueGoesToTheCore) {
  grid_set(127000);   // fine: a corner shift is allowed
  Open(2, -1, [](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_EQ(Control<QComboBox>(s, 1366)->itemText(0), "Calculated via code");
    Press(s, 1647);   // variable
    Press(s, 1652);   // orthogonal
    Press(s, 1648);   // all angles allowed
    Press(s, 1783);   // 270 degrees
    auto* shift = static_cast<CViaShiftButton*>(Button(s, 1246));
    // The click lands two pixels in from the right edge and two from the top, which the button
    // reads as state 1.
    QTest::mouseClick(shift, Qt::LeftButton, {}, QPoint(shift->width() - 2, 2));   // upper right
    EXPECT_EQ(shift->state(), 1);
    auto* grid = Control<CGridList>(s, 1238);
    ASSERT_EQ(grid->GetItemCount(), lay_count());
    EXPECT_EQ(grid->GetItemText(0, 1), "On");
    // Row 1 is the second layer. Switching it off clears bit 1 of the default pad layers, so
    // masking with 3 gives 1.
    grid->SetSelectedItem(1, 1);
    static_cast<CViaPage*>(s->GetActivePage())->ToggleLayer();
    EXPECT_EQ(grid->GetItemText(1, 1), "Off");
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(trc_get_type_variable(), 1);
  EXPECT_EQ(input_get_angle_mode(), 0);
  EXPECT_EQ(trc_get_allow_all_angle(), 1);
  EXPECT_EQ(via_get_rotation(), 3);
  EXPECT_EQ(via_get_shift(), 1);
  EXPECT_EQ(pad_get_default_layers() & 3u, 1u);
  EXPECT_EQ(via_get_default_index(), 0);
}

TEST_F(ViaPage, CornerShiftOnACoarseGridIsRefusedWithError111) {
  // The same click as above is refused on this grid: the state stays 0 and the page stays
  // unchanged, so Apply remains off.
  grid_set(1270000);
  Open(2, -1, [this](CMyPropSheet* s) {
    auto* shift = static_cast<CViaShiftButton*>(Button(s, 1246));
    QTest::mouseClick(shift, Qt::LeftButton, {}, QPoint(shift->width() - 2, 2));
    EXPECT_EQ(shift->state(), 0);
    EXPECT_EQ(shell.boxes.size(), 1u);
    EXPECT_FALSE(ApplyEnabled(s));
    Press(s, ui::IDCANCEL);
  });
  EXPECT_EQ(via_get_shift(), 0);
}
