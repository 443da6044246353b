// The layer and coordinate dialogs as their commands and launchers open
// them, on a four-layer design.
#include "shell/dialogs/layer_dlgs.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

class LayerDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_layer_dialogs();
    Load("checks/small_board.ddf", "board.ddf");
    // Set after the load, as the board brings its own layer count with it.
    lay_count_assign(4);
  }
  // Selects the old text first, so that the typed keys replace it. Real key events are sent, and
  // the spin box therefore parses and checks them as it does for a user.
  static void Type(QWidget* w, int id, const QString& text) {
    auto* e = qt_test::find<QAbstractSpinBox>(id, w);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static QCheckBox* Box(QWidget* w, int id) { return qt_test::find<QCheckBox>(id, w); }
};

TEST_F(LayerDialogs, SelectLayersOffersTheDesignsLayersAndRebuildsTheMask) {
  // Bit n - 1 of the mask stands for layer number n, and position 3 is the last of the four
  // layers.
  const uint32_t bottom = 1u << (layer_from_position(3) - 1);
  CSelectLayersDlg least(bottom);
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(Box(w, 1591)->isChecked());  // "Bottom"
    for (int id : {1683, 1561, 1562}) {
      EXPECT_FALSE(Box(w, id)->isChecked()) << id;
      EXPECT_TRUE(Box(w, id)->isEnabled()) << id;
    }
    EXPECT_EQ(Box(w, 1561)->text(), "Inner 1");
    EXPECT_EQ(Box(w, 1563)->text(), "Inner 3");
    for (int id : {1563, 1581, 1590, 1582, 1589}) EXPECT_FALSE(Box(w, id)->isEnabled()) << id;  // Inner 3 to 30
    EXPECT_EQ(Box(w, 1589)->text(), "Inner 30");
    Shot(w);
    // This button checks the layers on offer. The disabled boxes must stay out of the mask, so
    // four layers give 0xF.
    qt_test::click(1949, w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(least.GetLayerMask(), 0xFu);
}

TEST_F(LayerDialogs, SetActiveLayersSetsTheCoresLayersByPosition) {
  CSetActiveLayersDlg least;
  answers.then([&](QWidget* w) {
    auto* a = qt_test::find<QComboBox>(1858, w);
    ASSERT_EQ(a->count(), 4);
    Choose(a, 2);
    auto* b = qt_test::find<QComboBox>(1859, w);
    Choose(b, 3);
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  // The boxes list positions while the core keeps layer numbers, so the choice has to pass through
  // layer_from_position().
  EXPECT_EQ(disp_get_active_layer1(), layer_from_position(2));
  EXPECT_EQ(disp_get_active_layer2(), layer_from_position(3));
}

TEST_F(LayerDialogs, AreaSelectReturnsTheChoice) {
  // The mode goes in and out through the pointer: 1 preselects the first radio, and choosing the
  // second makes it 2.
  int32_t mode = 1;
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(qt_test::find<QRadioButton>(1956, w)->isChecked());
    Shot(w);
    qt_test::find<QRadioButton>(1957, w)->setChecked(true);
    qt_test::click(ui::IDOK, w);
  });
  dlg_area_select(&mode);
  EXPECT_EQ(mode, 2);
}

TEST_F(LayerDialogs, ReferencePointMovesByTheTypedOffsetAndSetByMouseLeavesIt) {
  int32_t x0, y0;
  brd_ref_point_get(&x0, &y0);
  // Cleared first, so that the flag checked below can only come from the dialog.
  design_modified_set(0);
  CBoardReferencePointDlg least;
  answers.then([&](QWidget* w) {
    Type(w, 1825, "M 1.27");
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  int32_t x, y;
  brd_ref_point_get(&x, &y);
  // The field is an offset and not a position: 1.27 mm is added to x, and the untouched field
  // leaves y alone.
  EXPECT_EQ(x, x0 + 1270000);
  EXPECT_EQ(y, y0);
  EXPECT_TRUE(design_modified());
  CBoardReferencePointDlg mouse;
  answers.then([&](QWidget* w) {
    Type(w, 1825, "M 5");
    // The mouse button closes the dialog with 1 like OK, but the typed 5 mm is not applied;
    // ByMouse() tells the caller to ask for a point.
    qt_test::click(1829, w);
  });
  EXPECT_EQ(mouse.DoModal(), 1);
  EXPECT_TRUE(mouse.ByMouse());
  brd_ref_point_get(&x, &y);
  EXPECT_EQ(x, x0 + 1270000);  // until the pick
}

TEST_F(LayerDialogs, SpecifyCoordinateShowsAndReturnsTheTypedPoint) {
  int32_t x = 254000, y = -254000;
  answers.then([&](QWidget* w) {
    // At 25400 units to the mil, 254000 shows as 10.00. In the same way the "I 20" typed below
    // comes back as 508000.
    EXPECT_EQ(qt_test::find<QAbstractSpinBox>(1768, w)->text(), "I 10.00");
    EXPECT_EQ(qt_test::find<QAbstractSpinBox>(1769, w)->text(), "I-10.00");
    Shot(w);
    Type(w, 1769, "I 20");
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(dlg_coordinate(&x, &y), 1);
  EXPECT_EQ(x, 254000);
  EXPECT_EQ(y, 508000);
  // Cancel returns 0 and leaves both coordinates as they were passed in.
  answers.then([](QWidget* w) { qt_test::click(ui::IDCANCEL, w); });
  EXPECT_EQ(dlg_coordinate(&x, &y), 0);
  EXPECT_EQ(y, 508000);
}

}  // namespace
