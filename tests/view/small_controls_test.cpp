// The small controls: via-shift zones and bitmaps, the framed picture, the
// bitmap combo box, the warning dialog and the name comparison.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "shell/view/small_controls.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// Drives the small controls through real clicks and compares their grabbed images, with bitmaps
// loaded by resource number. The via-shift button turns a click position into a state from 0 to 4,
// and the combo box and framed picture show the same bitmaps. The warning test depends on a
// process-wide flag that must start at 0 and is left at 1, so a later warning in the same process
// would not appear.
TEST(ViaShiftButton, ZonesFollowTheBitmapAndTheSplitLineCountsAsLeft) {
  CViaShiftButton b;
  EXPECT_TRUE(b.LoadBitmaps(170, 171, 173, 174, 175));
  EXPECT_EQ(b.size(), QSize(54, 54));
  EXPECT_EQ(b.split_x(), 25);
  EXPECT_EQ(b.split_y(), 25);
  EXPECT_EQ(b.centre(), QRect(QPoint(12, 12), QPoint(38, 38)));
  b.show();
  // The button must be on screen before the clicks are sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  struct Case {
    int x, y, state;
  };
  // The centre is tested first and its border does not belong to it: x = 12 gives 4, x = 13 gives
  // 0. Outside it, 1 to 4 run clockwise from the top right. On the split lines x = 25 counts as
  // left, but y = 25 counts as the lower half, hence 2 for 45,25.
  for (const Case& k : {Case{25, 25, 0}, Case{26, 5, 1}, Case{45, 45, 2}, Case{5, 45, 3},
                        Case{5, 5, 4}, Case{25, 5, 4}, Case{25, 45, 3}, Case{12, 20, 4},
                        Case{13, 20, 0}, Case{45, 25, 2}}) {
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(k.x, k.y));
    EXPECT_EQ(b.state(), k.state) << k.x << "," << k.y;
  }
  // A click is reported even when the state stays the same, as from 5,5 to 25,5.
  EXPECT_EQ(clicks, 10);
  for (int s = 0; s <= 4; ++s) {
    b.SetState(s);
    qt_test::screenshot(&b, QString("state_%1").arg(s));
  }
  b.setFocus();
  b.SetState(1);
  QImage focused = b.grab().toImage();
  EXPECT_EQ(focused.pixelColor(1, 1), QColor(Qt::black));
  qt_test::screenshot(&b, "focused");
}

TEST(ViaShiftButton, AMissingStateBitmapFailsTheLoadAndShowsTheNormalOne) {
  CViaShiftButton normal_only, missing;
  // Zero means no bitmap for that state and does not fail the load.
  EXPECT_TRUE(normal_only.LoadBitmaps(170, 0, 0, 0, 0));
  EXPECT_FALSE(missing.LoadBitmaps(170, 171, 172, 174, 175));  // 172 is no bitmap
  EXPECT_EQ(missing.size(), QSize(54, 54));
  missing.SetState(2);
  normal_only.SetState(2);
  // State 2 has no picture of its own, so it looks like the normal one, while state 1 did load and
  // differs.
  EXPECT_EQ(missing.grab().toImage(), normal_only.grab().toImage());
  missing.SetState(1);
  EXPECT_NE(missing.grab().toImage(), normal_only.grab().toImage());
  missing.SetState(2);
  qt_test::screenshot(&missing, "missing_state_2");
  CViaShiftButton none;
  EXPECT_FALSE(none.LoadBitmaps(999, 171, 173, 174, 175));
}

TEST(BitmapStatic, ShowsTheBitmapInItsFrame) {
  CBitmapStatic s;
  s.ShowBitmap(171);
  s.ShowBitmap(174);  // the first is freed
  EXPECT_EQ(s.size(), QSize(54, 54));
  s.show();
  QImage img = s.grab().toImage();
  // Light on the right and shadow on the left make the frame look sunken.
  EXPECT_EQ(img.pixel(52, 30), s.palette().color(QPalette::Light).rgb());
  EXPECT_EQ(img.pixel(1, 30), s.palette().color(QPalette::Shadow).rgb());
  qt_test::screenshot(&s, "static");
}

TEST(BitmapComboBox, ItemsAreBitmapsFourPixelsTallerThanThePicture) {
  // The combo box hands back the same pointers, so the pixmaps are declared first and outlive it.
  QPixmap a, b;
  ASSERT_TRUE(load_bitmap(170, &a));
  ASSERT_TRUE(load_bitmap(173, &b));
  CBitmapComboBox combo;
  EXPECT_EQ(combo.AddBitmap(&a), 0);
  EXPECT_EQ(combo.AddBitmap(&b), 1);
  EXPECT_EQ(combo.bitmap_at(1), &b);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 80, 10);
  // The picture is 50 high; the 10 in option.rect plays no part.
  EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(0, 0)).height(), 54);
  combo.resize(90, 60);
  combo.setCurrentIndex(1);
  combo.show();
  qt_test::screenshot(&combo, "combo");
}

TEST(WarningDlg, NoSecondWarningOnceTheBoxWasChecked) {
  ASSERT_EQ(warning_suppressed, 0);
  qt_test::ModalAnswers answers;
  answers.then([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Warning");
    EXPECT_EQ(qt_test::find<QLabel>(2023, d)->text(), "You have changed <the> pad sizes.");
    qt_test::screenshot(d, "warning");
    qt_test::click(1, d);
  });
  EXPECT_TRUE(show_warning("You have changed <the> pad sizes.", nullptr));
  EXPECT_EQ(warning_suppressed, 0);  // not checked: asked again
  answers.then([](QWidget* d) {
    qt_test::click(2022, d);
    EXPECT_TRUE(qt_test::find<QCheckBox>(2022, d)->isChecked());
    qt_test::click(1, d);
  });
  EXPECT_TRUE(show_warning("Again", nullptr));
  EXPECT_EQ(warning_suppressed, 1);
  // No answer is queued, and the count of dialogs seen must stay at 2.
  EXPECT_FALSE(show_warning("Never shown", nullptr));
  EXPECT_EQ(answers.seen.size(), 2u);
}

TEST(RecordNameCompare, ComparesUnsignedBytes) {
  EXPECT_EQ(record_name_compare("ABC", "ABC"), 0);
  // A name that is the beginning of another sorts before it, and the result is exactly -1 or 1,
  // not a byte difference.
  EXPECT_EQ(record_name_compare("AB", "ABC"), -1);
  EXPECT_EQ(record_name_compare("b", "a"), 1);
  EXPECT_EQ(record_name_compare("\xe9", "z"), 1);  // 0xE9 above 'z' as unsigned
  EXPECT_EQ(record_name_compare("", ""), 0);
}
}  // namespace
