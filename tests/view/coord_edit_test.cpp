// Coordinate entry: the spin step in the unit typed, the clamp and beep on
// leaving the edit, the dialog exchange and the grid lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/view/coord_edit.h"
#include "tests/support/scripted_shell.h"

namespace {
// Checks how coordinate text is stepped, clamped, exchanged with a dialog and listed as grid
// sizes. Values are whole nanometres: 1 mm is 1000000 and 1 mil is 25400. Text without a unit
// letter is read in the board unit, a process-wide setting, so the tests set it through Unit,
// which also resets the unit letter on entry and exit. Units may nest, as destruction in reverse
// order brings back the outer setting first.
struct Unit {
  explicit Unit(int32_t u) : old(board_unit_get()) {
    board_unit_set(u);
    coord_unit_letter_set(0);
  }
  ~Unit() {
    board_unit_set(old);
    coord_unit_letter_set(0);
  }
  int32_t old;
};

TEST(CoordEdit, SpinStepInTheUnitOfTheText) {
  ScriptedShell shell;
  Unit mm(0);
  CCoordEdit e;
  // The leading M marks millimetres, where one step is 0.1; in mil below, one step is 1.
  e.set_text("M 1.000000");
  e.stepBy(1);
  EXPECT_EQ(e.text_().toStdString(), "M 1.100000");
  Unit mil(1);
  e.set_text("10.00");
  e.stepBy(1);
  EXPECT_EQ(e.text_().toStdString(), "11.00");
  e.stepBy(-1);
  EXPECT_EQ(e.text_().toStdString(), "10.00");
  EXPECT_EQ(shell.beeps, 0);
}

TEST(CoordEdit, RangeClampsTheStepAndLeavingTheEditThenBeeps) {
  ScriptedShell shell;
  Unit mil(1);
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* e = new CCoordEdit(&dialog);
  ui::set_id(e, 1500);
  auto* other = new QLineEdit(&dialog);
  layout->addWidget(e);
  layout->addWidget(other);
  // Setup finds the edit by its id within the dialog and sets the range 0 to 254000, which is 10
  // mil.
  ASSERT_EQ(CCoordEdit::Setup(1500, 0, &dialog, 32, 0, 254000), e);
  EXPECT_EQ(CCoordEdit::Setup(1501, 0, &dialog, 32, 0, 1), nullptr);
  dialog.show();
  e->set_text("10.00");
  e->stepBy(1);   // 11 mil is above 10 mil
  EXPECT_EQ(e->text_().toStdString(), "I 10.00");
  EXPECT_EQ(shell.beeps, 1);

  e->setFocus();
  e->set_text("-3");
  // The event is sent directly, so the check on leaving does not depend on the window being
  // active.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(e, &out);
  EXPECT_EQ(e->text_().toStdString(), "I 0.00");
  EXPECT_EQ(shell.beeps, 2);

  int notices = 0;
  // The comma expression counts the call, then answers -1 for this edit, which keeps the beep
  // silent.
  e->notify_parent = [&](int32_t id) { return ++notices, id == 1500 ? -1 : 0; };
  QTest::keyClick(e, Qt::Key_X);   // not a coordinate character
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(shell.beeps, 2);       // the parent answered -1
  char letter;
  int32_t v;
  e->set_text("M 1");
  e->GetCoord(&letter, &v);
  EXPECT_EQ(letter, 'M');
  // GetCoord gives the parsed value unclamped: 1000000 is far above the limit of 254000.
  EXPECT_EQ(v, 1000000);
}


TEST(DdxCoord, EmptyIsZeroAndMinusOneLeavesTheText) {
  Unit mil(1);
  QWidget dialog;
  auto* edit = new QLineEdit(&dialog);
  ui::set_id(edit, 1200);
  int32_t v = 7;
  // True moves text from the control into the variable, false the other way.
  ui::DataExchange save(&dialog, true);
  DDX_Coord(save, 1200, v);
  EXPECT_EQ(v, 0);
  edit->setText("   16.67");
  DDX_Coord(save, 1200, v);
  // Plain entry is taken literally, giving 423418; the grid list below reads 16.67 as a third of
  // 50 mil.
  EXPECT_EQ(v, 16 * 25400 + 67 * 254);
  ui::DataExchange load(&dialog, false);
  edit->setText("keep");
  v = -1;
  DDX_Coord(load, 1200, v);
  EXPECT_EQ(edit->text().toStdString(), "keep");
  v = 25400;
  DDX_Coord(load, 1200, v);
  EXPECT_EQ(edit->text().toStdString(), "I 1.00");
  EXPECT_FALSE(save.failed());
}

TEST(GridSizeList, ListsParseInTheirUnitWithTheThirdsSnapped) {
  Unit mm(0);
  CGridSizeList list;
  list.Load();
  EXPECT_EQ(list.GetGrid(1), 0);   // no combo box yet
  QComboBox combo;
  combo.setEditable(true);
  list.FillCombo(&combo, 1);
  ASSERT_EQ(combo.count(), 16);
  combo.setCurrentIndex(4);
  // 50 / 3 mil is 423333.3, rounded to 423333.
  EXPECT_EQ(list.GetGrid(1), 423333);   // "   16.67  mil"
  combo.setCurrentIndex(7);
  // 25 / 3 mil is 211666.7, rounded up; a literal 8.33 mil would give 211582.
  EXPECT_EQ(list.GetGrid(1), 211667);   // "     8.33  mil"
  EXPECT_EQ(board_unit_get(), 0);       // restored
  list.FillCombo(&combo, 0);
  ASSERT_EQ(combo.count(), 23);
  combo.setCurrentIndex(0);
  EXPECT_EQ(list.GetGrid(0), 2540000);
  list.SetGrid(1270000, 1);
  EXPECT_EQ(combo.currentText().toStdString(), "I 50.00");
  EXPECT_EQ(list.GetGrid(1), 1270000);
}
}  // namespace
