// "Chamfer corners" through the command's least form: the six grids in mil
// and the chamfer grid the choice sets.
#include "shell/dialogs/trace_dlgs.h"

#include <QLineEdit>

#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

class TraceDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_trace_dialogs();
    grid_set(12700);
    chamfer_grid_set(0);
  }
  void TearDown() override {
    grid_set(1270000);
    BoardDialogsTest::TearDown();
  }
};

TEST_F(TraceDialogs, ChamferListsOneToSixGridsAndTheDefaultSetsTwoGrids) {
  CChamferCornersDlg least;
  answers.then([](QWidget* w) {
    auto* combo = qt_test::find<QComboBox>(1193, w);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"0.50 mil", "1.00 mil", "1.50 mil", "2.00 mil", "2.50 mil", "3.00 mil"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    auto* current = qt_test::find<QLineEdit>(1190, w);
    EXPECT_EQ(current->text(), "0.50 mil");
    EXPECT_TRUE(current->isReadOnly());
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(chamfer_grid_get(), 25400);
}

TEST_F(TraceDialogs, ChamferTakesTheChosenGridAndCancelKeepsTheOld) {
  CChamferCornersDlg pick;
  answers.then([](QWidget* w) {
    qt_test::find<QComboBox>(1193, w)->setCurrentIndex(5);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(pick.DoModal(), 1);
  EXPECT_EQ(chamfer_grid_get(), 6 * 12700);
  CChamferCornersDlg cancel;
  answers.then([](QWidget* w) { qt_test::click(ui::IDCANCEL, w); });
  EXPECT_EQ(cancel.DoModal(), 2);
  EXPECT_EQ(chamfer_grid_get(), 6 * 12700);
}

}  // namespace
