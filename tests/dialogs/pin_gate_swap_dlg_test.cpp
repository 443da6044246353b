// "Pin & Gate swap" as the core runs it by id 113: the values it opens
// with, the two counts following the method, and what OK and Cancel give.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/pin_gate_swap_dlg.h"
#include "tests/support/qt/qt_harness.h"

namespace {
using qt_test::ModalAnswers;

// Runs the dialog the way a caller does: registers it, finds its runner by id and hands over the
// values, whose ints hold level, method, gate count and pin count. A missing runner gives -1. Each
// test queues one callback that works the dialog, then compares the ints.
int32_t run(DialogValues& values) {
  register_swap_dialogs();
  const DialogRunner* runner = dialog_find(113);
  EXPECT_NE(runner, nullptr);
  return runner ? (*runner)(nullptr, values) : -1;
}

TEST(PinGateSwapDlg, OpensWithTheValuesAndTheCountsFollowTheMethod) {
  ModalAnswers answers;
  answers.then([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Pin & Gate swap");
    EXPECT_EQ(d->objectName(), "113");
    EXPECT_TRUE(qt_test::find<QRadioButton>(1497, d)->isChecked());  // level 2
    EXPECT_TRUE(qt_test::find<QRadioButton>(1500, d)->isChecked());  // automatic
    auto* gates = qt_test::find<QLineEdit>(1854, d);
    auto* pins = qt_test::find<QLineEdit>(1855, d);
    EXPECT_EQ(gates->text(), "7");
    EXPECT_EQ(pins->text(), "9");
    EXPECT_TRUE(gates->isEnabled() && pins->isEnabled());
    qt_test::screenshot(d, "pin_gate_swap");
    // Both other methods must grey out the two counts, and going back to 1500 must free them.
    for (int id : {1501, 1082}) {
      qt_test::click(id, d);
      EXPECT_FALSE(gates->isEnabled() || pins->isEnabled()) << id;
    }
    qt_test::click(1500, d);
    EXPECT_TRUE(gates->isEnabled() && pins->isEnabled());
    qt_test::click(1499, d);
    gates->setText("3");
    pins->setText("0");
    qt_test::click(1082, d);
    qt_test::click(1, d);
  });
  DialogValues v{{2, 2, 7, 9}, {}};
  EXPECT_EQ(run(v), 1);
  // Button 1499 gives level 4 and 1082 gives method 1. The counts 3 and 0 come back too, though
  // their fields are disabled by then.
  EXPECT_EQ(v.ints, (std::vector<int32_t>{4, 1, 3, 0}));
  EXPECT_EQ(answers.seen.size(), 1u);
}

TEST(PinGateSwapDlg, CancelLeavesTheValues) {
  ModalAnswers answers;
  answers.then([](QWidget* d) {
    qt_test::click(1495, d);
    qt_test::click(2, d);
  });
  DialogValues v{{3, 2, 10, 10}, {}};
  EXPECT_EQ(run(v), 0);
  // The level button was pressed before Cancel, so unchanged ints show that edits are not written
  // through early.
  EXPECT_EQ(v.ints, (std::vector<int32_t>{3, 2, 10, 10}));
}

}  // namespace
