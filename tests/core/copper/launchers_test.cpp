// The dialog launchers that act on records around their dialogs, and the
// point pickers of nets and pads.
#include <gtest/gtest.h>

#include <vector>

#include "core/board/board_texts.h"
#include "core/board/layers.h"
#include "core/copper/copper_areas.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_draw.h"
#include "core/services.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {
// Handles of the areas a test adds stay in the fixture, so a test body must not free them itself.
class Launchers : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    lay_count_assign(4);
    disp_state_reset();
    keypre_init(0);
    key_bind_defaults();
    area_edit_reset();
    // The picker test compares status lines with err_get_text, so the message file has to be open
    // before a test body runs.
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
  }
  void TearDown() override {
    err_file_close();
    area_edit_reset();
    keypre_exit();
    // The area handles are released before the base teardown runs.
    for (TrcHandle* h : areas) trc_handle_free(h);
    AreaTest::TearDown();
  }
  TrcHandle* square(uint32_t net = 1) {
    areas.push_back(add_area(0, 0, 10 * MM, 10 * MM, 1, net));
    return areas.back();
  }
  std::vector<TrcHandle*> areas;
};

TEST_F(Launchers, ChangeTextShowsLayerMinusThreeAndStoresItsRotation) {
  TextRec t{};
  std::snprintf(t.text, sizeof t.text, "OLD");
  // Rotation is stored in 64ths of a degree: -5760 is -90 degrees, which the dialog shows as 270.
  // Thickness 150 is shown in tenths, as 15.
  t.height = 1000000, t.width = 800000, t.thickness = 150, t.rotation = -5760;
  shell.answer_dialog(1, {{1000000, 800000, 40, -3, 270}, {"NEW"}});
  dlg_change_text(&t);
  ASSERT_EQ(shell.shown.size(), 1u);
  EXPECT_EQ(shell.shown[0].ints[3], -3);
  EXPECT_EQ(shell.shown[0].ints[4], 270);
  EXPECT_EQ(shell.shown[0].ints[2], 15);
  // The dialog's -3 comes back as layer 0, and 270 degrees is stored as -90 x 64 = -5760.
  EXPECT_EQ(t.layer, 0);
  EXPECT_EQ(t.rotation, -5760);
  EXPECT_STREQ(t.text, "NEW");
  // The 40 entered would be 400, but it is limited to 25 x 10 = 250.
  EXPECT_EQ(t.thickness, 250);  // at most 25 tenths
  // Another layer keeps its degrees as they are.
  shell.answer_dialog(1, {{1000000, 800000, 10, 1, 90}, {"NEW"}});
  dlg_change_text(&t);
  EXPECT_EQ(t.layer, 1);
  EXPECT_EQ(t.rotation, 5760);
  EXPECT_EQ(t.thickness, 100);
  // Cancel changes nothing.
  dlg_change_text(&t);
  // No answer was queued for this call, which counts as a cancel, so the 90 x 64 of the step
  // before must survive.
  EXPECT_EQ(t.rotation, 5760);
}

TEST_F(Launchers, EveryCopperAreaActionMarksTheDesignAndEndsTheEdit) {
  TrcHandle* a = square();
  for (int action : {0, 1, 2}) {
    SCOPED_TRACE(action);
    // Cleared on each pass, so that every action has to set the flag itself.
    design_modified_set(0);
    shell.answer_dialog(1, {{action, 7, 3, 300000, 0, 250000, 1, 0}, {}});
    if (action == 2) shell.answer_dialog(1);  // the vertices dialog
    dlg_change_copper_area(a);
    EXPECT_EQ(design_modified(), 1);
    EXPECT_EQ(area_edit_current(), nullptr);
  }
  // Net 7 and clearance 300000 are the second and fourth numbers of the queued answer.
  EXPECT_EQ(area_rec(a)->net, 7u);
  EXPECT_EQ(area_rec(a)->clearance, 300000);
  // Cancel: nothing marked, the edit still ends.
  design_modified_set(0);
  dlg_change_copper_area(a);
  EXPECT_EQ(design_modified(), 0);
  EXPECT_EQ(area_edit_current(), nullptr);
}

TEST_F(Launchers, InfoButtonsOpenThePreferencesOnTheCode) {
  PadHandle* via = pad_insert(20 * MM, 0, nullptr, 1, 241, 0, 0, 0, 0xF, PAD_PIN_VIA);
  ASSERT_NE(via, nullptr);
  shell.answer_dialog(2000);
  dlg_via_info(via);
  shell.answer_dialog(1999);
  dlg_pad_info(via);
  shell.answer_dialog(1);
  dlg_pad_info(via);
  // Answer 2000 gives the first pair and 1999 the second, which carries the via's code 241; the
  // plain answer 1 adds no entry.
  EXPECT_EQ(shell.preferences, (std::vector<std::pair<int32_t, int32_t>>{{13, 1}, {12, 241}}));
}

TEST_F(Launchers, PickersReportAMissOnTheStatusLine) {
  int32_t net = 5;
  shell.point(-40 * MM, -40 * MM);
  EXPECT_EQ(net_pick_by_point(0, &net), -1);
  // The 5 set beforehand must be overwritten even on a miss.
  EXPECT_EQ(net, 0xFFFF);
  EXPECT_NE(shell.status.back().find(err_get_text(70)), std::string::npos) << shell.status.back();
  PadHandle* pad = nullptr;
  shell.point(-40 * MM, -40 * MM);
  EXPECT_EQ(pad_pick_by_point(0, &pad), -1);
  EXPECT_EQ(pad, nullptr);
  EXPECT_NE(shell.status.back().find(err_get_text(33)), std::string::npos) << shell.status.back();
  shell.key(27);
  // Escape returns 1, distinct from -1 for a miss and 0 for a hit.
  EXPECT_EQ(net_pick_by_point(0, &net), 1);
  // On the area's outline its net is found.
  square(9);
  // The square runs from (0, 0) to (10 MM, 10 MM), so this point is the middle of its left edge.
  shell.point(0, 5 * MM);
  EXPECT_EQ(net_pick_by_point(0, &net), 0);
  EXPECT_EQ(net, 9);
}
}  // namespace
