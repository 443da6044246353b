// The 32 display colours: clamped reads, the nearest entry, the swatch
// group's selection and the palette dialog writing every colour on OK.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QTest>

#include "shell/display_colours.h"
#include "shell/view/color_palette.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// Checks colour lookup, swatch selection and the two colour dialogs against the 32-entry palette,
// which the whole process shares. PaletteGuard copies the entries when it is built and writes them
// back when it goes out of scope, so a test that changes them declares the guard first. EditColor
// and DoModal block while a dialog is open, so the lambda that answers is queued in ModalAnswers
// before the call.
struct PaletteGuard {
  PaletteGuard() { CPaletteColors::Load(saved); }
  ~PaletteGuard() {
    for (int i = 0; i < 32; ++i) scr_set_palette_color(i, saved[i]);
  }
  CPaletteColors::Array saved;
};

TEST(PaletteColors, ClampedIndexAndFirstOfEqualNearest) {
  PaletteGuard guard;
  CPaletteColors::Array c;
  for (int i = 0; i < 32; ++i) c[i] = rgb(i * 8, 0, 0);
  EXPECT_EQ(CPaletteColors::GetAt(c, -1), c[0]);
  EXPECT_EQ(CPaletteColors::GetAt(c, 32), c[31]);
  EXPECT_EQ(CPaletteColors::GetAt(c, 40), c[31]);
  // Two equal entries make a tie, which the lower index must win.
  c[3] = c[7] = rgb(1, 200, 3);
  EXPECT_EQ(CPaletteColors::FindNearest(c, rgb(1, 200, 3)), 3);
  EXPECT_EQ(CPaletteColors::FindNearest(c, rgb(2, 190, 3)), 3);
  EXPECT_EQ(CPaletteColors::FindNearest(c, rgb(100, 0, 0)), 12);   // 96 is 4 away, 104 as well
  // The distance is the sum of the absolute channel differences, 10 + 10 + 3, with no squaring.
  EXPECT_EQ(palette_color_distance(rgb(10, 20, 30), rgb(0, 30, 27)), 23);
  scr_set_palette_color(5, rgb(9, 9, 9));
  CPaletteColors::Load(c);
  EXPECT_EQ(c[5], rgb(9, 9, 9));
}

TEST(ColorSwatch, ClickMovesTheSelectionWithinTheGroup) {
  QWidget parent;
  CColorSwatch a(&parent), b(&parent);
  // The object names repeat the numbers in ids, and both swatches have the same parent.
  a.setObjectName("10");
  b.setObjectName("11");
  const int32_t ids[] = {10, 11};
  a.SetGroup(ids, 2);
  b.SetGroup(ids, 2);
  QTest::mouseClick(&a, Qt::LeftButton);
  EXPECT_TRUE(a.IsSelected());
  QTest::mouseClick(&a, Qt::LeftButton);   // already selected: nothing
  EXPECT_TRUE(a.IsSelected());
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_FALSE(a.IsSelected());
  EXPECT_TRUE(b.IsSelected());
}

TEST(ColorSwatch, CancelLeavesTheColourAndOkTakesIt) {
  PaletteGuard guard;
  CColorSwatch s;
  s.colour = rgb(1, 2, 3);
  s.edit_kind = 1;
  qt_test::ModalAnswers answers;
  answers.then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(s.EditColor(), 0);
  EXPECT_EQ(s.colour, rgb(1, 2, 3));
  answers.then([](QWidget* w) {
    auto* d = qobject_cast<QColorDialog*>(w);
    // ASSERT_NE leaves only this lambda, not the test body.
    ASSERT_NE(d, nullptr);
    d->setCurrentColor(QColor(40, 50, 60));
    d->accept();
  });
  EXPECT_EQ(s.EditColor(), 1);
  EXPECT_EQ(s.colour, rgb(40, 50, 60));
  // No answer is queued for this call: kind 3 must return 0 without opening a dialog.
  s.edit_kind = 3;
  EXPECT_EQ(s.EditColor(), 0);
}

TEST(ColorPaletteDlg, OkWritesTheThirtyTwoColours) {
  PaletteGuard guard;
  for (int i = 0; i < 32; ++i) scr_set_palette_color(i, rgb(i, i, i));
  CColorPaletteDlg dlg;
  // Entry 7 is 1 away from this colour and entry 8 is 2 away, so swatch 7 starts selected.
  dlg.SetColor(rgb(7, 7, 8));
  qt_test::ModalAnswers answers;
  answers.then([](QWidget* w) {
    auto* d = static_cast<CColorPaletteDlg*>(w);
    EXPECT_TRUE(d->swatch(7)->IsSelected());   // the nearest to the current colour
    d->swatch(20)->colour = rgb(200, 100, 50);
    qt_test::screenshot(w, "palette_dialog");
    qt_test::click(1, w);
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  EXPECT_EQ(scr_get_palette_color(20), rgb(200, 100, 50));
  EXPECT_EQ(scr_get_palette_color(3), rgb(3, 3, 3));
  // The result is the selected swatch's own colour, not the one passed to SetColor.
  EXPECT_EQ(dlg.GetColor(), rgb(7, 7, 7));
}
}  // namespace
