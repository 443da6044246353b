// The trace bar over the demonstration board: its lists, the code a width
// entry sets, the via shift on a coarse grid, and the layer choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "core/board/technology.h"
#include "core/copper/trace_cmds.h"
#include "shell/app/trace_bar.h"
#include "shell/view/small_controls.h"
#include "tests/core/board/design_file_fixture.h"
#include "tests/support/qt/qt_harness.h"

namespace {
class TraceBarTest : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    load_demo_board();
    if (HasFatalFailure()) return;
    board_unit_set(1);
    trc_cmds_reset();
    bar = new CTraceBar;
    bar->InitControls();
    bar->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete bar;
    trc_cmds_reset();
    evq_reset();
    DesignFileTest::TearDown();
  }
  QComboBox* list(int id) { return qt_test::find<QComboBox>(id, bar); }
  static std::string entries(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out.join('|').toStdString();
  }
  // A click on a radio button's indicator.
  void click_radio(int id) {
    QRadioButton* b = qt_test::find<QRadioButton>(id, bar);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
  }
  // The user picks entry i of the list.
  static void pick(QComboBox* c, int i) {
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  CTraceBar* bar = nullptr;
};

TEST_F(TraceBarTest, ListsOfTheDemonstrationTechnology) {
  EXPECT_EQ(entries(list(1866)),
            "c:  0, w:  I 10.00|c:  1, w:  I 20.00|c:  2, w:  I 40.00");
  EXPECT_EQ(list(1866)->currentIndex(), trc_get_width_code());
  // Via 240: drill 16 mil, top pad 20 x 20 by 40 mil: the largest half is 20.
  EXPECT_EQ(entries(list(1455)), "Calculated|c:  0, s:  I 20.00");
  EXPECT_EQ(list(1455)->currentIndex(), 0);
  EXPECT_EQ(list(1865)->count(), 2);
  EXPECT_EQ(list(1865)->currentIndex(), list(1865)->findData(core_display_state().current_layer));
  EXPECT_TRUE(qt_test::find<QRadioButton>(1512 + input_get_angle_mode(), bar)->isChecked());
  EXPECT_EQ(qt_test::find<QRadioButton>(1514, bar)->isEnabled(), trc_get_allow_all_angle() != 0);
  qt_test::screenshot(bar, "trace_bar");

  // Metric lists after a unit change (the view's refresh).
  board_unit_set(0);
  bar->Refresh(0);
  EXPECT_EQ(list(1866)->itemText(1), "c:  1, w: M 0.5080");
  EXPECT_EQ(list(1455)->itemText(1), "c:  0, s: M 0.5080");
}

TEST_F(TraceBarTest, CodesWithGapsSetTheChosenCode) {
  // Unused codes: -1 outside the table, 0 (code 3) in it.
  tec_set_trace_width(1, -1);
  tec_set_trace_width(5, 127000);
  bar->UpdateTraceCodes(1);
  ASSERT_EQ(entries(list(1866)),
            "c:  0, w:  I 10.00|c:  2, w:  I 40.00|c:  5, w:   I 5.00");
  pick(list(1866), 2);
  EXPECT_EQ(trc_get_width_code(), 5);
  pick(list(1866), 1);
  EXPECT_EQ(trc_get_width_code(), 2);
  // The core's code selects its own entry; an undefined code none.
  trc_set_width_code(5);
  bar->UpdateTraceCodes(0);
  EXPECT_EQ(list(1866)->currentIndex(), 2);
  trc_set_width_code(1);
  bar->UpdateTraceCodes(0);
  EXPECT_EQ(list(1866)->currentIndex(), -1);
}

TEST_F(TraceBarTest, ViaCodeChoiceIsThePositionInTheViaList) {
  pick(list(1455), 1);
  EXPECT_EQ(via_default_code(), 240);
  EXPECT_EQ(via_get_default_index(), 1);
  pick(list(1455), 0);
  EXPECT_EQ(via_default_code(), -1);
}

TEST_F(TraceBarTest, RadioGroupsSetTheOptions) {
  click_radio(1047);
  EXPECT_EQ(trc_get_arc_method(), 1);
  click_radio(1041);
  EXPECT_EQ(trc_get_type_variable(), 0);
  click_radio(1513);
  EXPECT_EQ(input_get_angle_mode(), 1);
  // The core's values come back on the controls.
  trc_set_arc_method(0);
  trc_set_type_variable(1);
  bar->UpdateOptions();
  EXPECT_TRUE(qt_test::find<QRadioButton>(1052, bar)->isChecked());
  EXPECT_TRUE(qt_test::find<QRadioButton>(1054, bar)->isChecked());
}

TEST_F(TraceBarTest, ViaShiftOnACoarseGridIsError111AndKeepsTheShift) {
  CViaShiftButton* b = bar->via_shift_button();
  ASSERT_EQ(b->size(), QSize(54, 54));
  grid_set(1270000);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(45, 5));  // upper right: 1
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find(std::string(err_get_text(111)).substr(0, 20)), std::string::npos)
      << shell.boxes[0].text;
  EXPECT_EQ(b->state(), 0);
  EXPECT_EQ(via_get_shift(), 0);

  grid_set(635000);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(45, 5));
  EXPECT_EQ(via_get_shift(), 1);
  grid_set(1270000);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));  // the centre is allowed
  EXPECT_EQ(via_get_shift(), 0);
  EXPECT_EQ(shell.boxes.size(), 1u);
  grid_set(635000);
  via_set_shift(3);
  bar->UpdateViaShift();
  EXPECT_EQ(b->state(), 3);
}

int32_t swap_key(int32_t code) { return code; }

TEST_F(TraceBarTest, LayerChoicePosts514WhileBoundElseSwapsTheLayers) {
  disp_set_active_layer1(1);
  disp_set_active_layer2(lay_num_to_index(-2));
  trc_make_layer_current(1);
  bar->UpdateLayers();
  QComboBox* layers = list(1865);
  ASSERT_EQ(layers->currentIndex(), 0);

  const KeyHandler before = keypre_set(514, swap_key);
  evq_reset();
  pick(layers, 1);
  core_event ev{};
  ASSERT_EQ(evq_get(&ev), 1);
  EXPECT_EQ(ev.kind, 0);
  EXPECT_EQ(ev.value1, 514);
  EXPECT_EQ(core_display_state().current_layer, 1);  // the command switches it
  EXPECT_EQ(keypre_set(514, before), swap_key);      // the binding stays

  bar->UpdateLayers();
  pick(layers, 1);
  EXPECT_EQ(evq_get(&ev), 0);
  EXPECT_EQ(core_display_state().current_layer, lay_num_to_index(-2));
  EXPECT_EQ(trc_cur_layer(), lay_num_to_index(-2));
  EXPECT_EQ(layers->currentIndex(), 1);
  pick(layers, 1);  // the current layer again: nothing
  EXPECT_EQ(core_display_state().current_layer, lay_num_to_index(-2));
}
}  // namespace
