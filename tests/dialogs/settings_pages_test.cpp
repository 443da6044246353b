// "Board settings" and "System settings".
#include <QLineEdit>

#include "core/board/density_bars.h"
#include "core/board/design_params.h"
#include "core/board/technology.h"
#include "shell/dialogs/settings_pages.h"
#include "tests/dialogs/prefs_fixture.h"

namespace {
// Drives pages 8 and 9 of the sheet and compares the board state with what was typed once OK or
// Apply has run. The auto-save values and the layer menu belong to the frame, so its callbacks are
// bound to members here and the tests read those back.
class SettingsPages : public PrefsTest {
 protected:
  void SetUp() override {
    // The base set-up replaces the whole frame, so it has to run before the callbacks are filled
    // in. Its TearDown replaces the frame again, which drops the lambdas that hold this.
    PrefsTest::SetUp();
    board_unit_set(1);
    PrefFrame& f = pref_frame();
    f.auto_save_on = [this] { return auto_on; };
    f.auto_save_time = [this] { return auto_time; };
    f.set_auto_save_on = [this](int32_t v) { auto_on = v; };
    f.set_auto_save_time = [this](int32_t v) { auto_time = v; };
    f.build_layer_menu = [this] { ++layer_menus; };
  }
  // The control decides how the text goes in; a combo box loses its current entry first, so the
  // text does not stay tied to a list item. OnChange is called directly on the active page, so the
  // control has to be on that page.
  static void Text(CMyPropSheet* s, int id, const char* text) {
    QWidget* w = Control<QWidget>(s, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(-1), c->setEditText(text);
    else static_cast<CCoordEdit*>(w)->set_text(text);
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
  }
  int32_t auto_on = 0, auto_time = 300, layer_menus = 0;
  std::string lamination;
};
}  // namespace

TEST_F(SettingsPages, BoardValuesReachTheDesignAndItsSavedFile) {
  shell.answer_box(6);   // 358: more layers
  Open(8, -1, [this](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_EQ(Control<QLineEdit>(s, 1036)->text(), "DEMO555");
    EXPECT_EQ(Control<QLineEdit>(s, 1036)->maxLength(), 20);
    Text(s, 1036, "acme board, rev b");
    Text(s, 1060, "I 25");
    Text(s, 1061, "I 50");
    Text(s, 1002, "I 100");
    Text(s, 1824, "I 2");
    Text(s, 1001, "I 10");
    Press(s, 1031);
    Text(s, 1057, "I 3");
    Text(s, 1018, "I 4");
    Choose(s, 1040, 1);   // 4 layers: the default lamination of four layers
    EXPECT_FALSE(Control<QLineEdit>(s, 1046)->text().isEmpty());
    // Kept in a member because the field is gone once the sheet closes; the expected span text is
    // the one the page itself proposed.
    lamination = Control<QLineEdit>(s, 1046)->text().toStdString();
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(shell.boxes.size(), 1u);   // message 358
  EXPECT_EQ(lay_count(), 4);
  char name[32];
  dsg_get_name(name, sizeof name);
  // Letters become upper case, blanks become underscores and the comma becomes a period.
  EXPECT_STREQ(name, "ACME_BOARD._REV_B");
  // The typed values are mils at 25400 units each: 25 gives 635000 here, and 2 gives 50800 for the
  // drill clearance.
  EXPECT_EQ(grid_get(), 635000);
  EXPECT_EQ(disp_get_visual_grid(), 1270000);
  EXPECT_EQ(hist_get_step(), 2540000);
  EXPECT_EQ(tec_drill_clearance(), 50800);
  EXPECT_EQ(tec_trace_table()->outline_clearance, 254000);
  EXPECT_EQ(dsg_wave_solder().direction, 'V');
  EXPECT_EQ(dsg_wave_solder().oversize_bottom, 101600);
  EXPECT_EQ(via_span_expr(), lamination);
  EXPECT_EQ(layer_menus, 1);
  // Success is 1 for the save but 0 for the load. The clear between them keeps values left in
  // memory from passing for values read from the file.
  ASSERT_EQ(ddf_save(0), 1);
  dsg_clear();
  ASSERT_EQ(ddf_load(), 0);
  dsg_get_name(name, sizeof name);
  EXPECT_STREQ(name, "ACME_BOARD._REV_B");
  EXPECT_EQ(lay_count(), 4);
  EXPECT_EQ(grid_get(), 635000);
  EXPECT_EQ(tec_drill_clearance(), 50800);
  EXPECT_EQ(tec_trace_table()->outline_clearance, 254000);
  EXPECT_EQ(via_span_expr(), lamination);
}

TEST_F(SettingsPages, NoToTheLayerQuestionKeepsCountAndSpans) {
  const std::string before = via_span_expr();
  shell.answer_box(7);
  Open(8, -1, [](CMyPropSheet* s) {
    Choose(s, 1040, 1);
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(lay_count(), 2);
  EXPECT_EQ(via_span_expr(), before);
}

TEST_F(SettingsPages, OnlyTheGridMessageShowsForAnEmptyCustomerAndABadGrid) {
  Open(8, -1, [this](CMyPropSheet* s) {
    Text(s, 1036, "");
    Text(s, 1060, "abc");
    EXPECT_FALSE(s->SetActivePage(9));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "The specified gridsize is invalid");
    Press(s, ui::IDCANCEL);
  });
}

TEST_F(SettingsPages, AUnitAppliedOnSystemSettingsShowsOnBoardSettings) {
  Open(8, -1, [](CMyPropSheet* s) {
    s->SetActivePage(9);
    Screenshot(s);
    Press(s, 1988);
    // The unit has to be applied before page 8 is shown again. Cancel does not take it back, as
    // the check after the sheet shows.
    Press(s, ui::ID_APPLY_NOW);
    s->SetActivePage(8);
    EXPECT_TRUE(Control<QComboBox>(s, 1060)->currentText().startsWith("M "));
    EXPECT_TRUE(Control<QComboBox>(s, 1060)->itemText(0).contains("mm"));
    Press(s, ui::IDCANCEL);
  });
  EXPECT_EQ(board_unit_get(), 0);
}

TEST_F(SettingsPages, AnIntervalBelowOneHundredSecondsBlocksLeaving) {
  for (int on : {0, 1}) {
    shell.boxes.clear();
    // Starts from the opposite state, so the final value of auto_on can only come from the page
    // storing it.
    auto_on = 1 - on;
    Open(9, -1, [this, on](CMyPropSheet* s) {
      if (Button(s, 1989)->isChecked() != (on == 1)) Press(s, 1989);
      Text(s, 1990, "99");
      EXPECT_FALSE(s->SetActivePage(0));
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, "Value has to be larger than 100.");
      // 99 is refused with auto-save on or off, and 100 is the lowest value tried that lets the
      // page go.
      Text(s, 1990, "100");
      EXPECT_TRUE(s->SetActivePage(0));
      Press(s, ui::IDOK);
    });
    EXPECT_EQ(auto_time, 100);
    EXPECT_EQ(auto_on, on);
  }
}
