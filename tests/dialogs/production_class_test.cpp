// The production-class dialog 331.
#include <QRadioButton>

#include "core/board/technology.h"
#include "shell/dialogs/production_class.h"
#include "tests/dialogs/prefs_fixture.h"

using ProductionClass = PrefsTest;

// Runs dialog 331 once per width of trace code 1 and notes which of its four radio buttons is
// checked on opening. Each pass then picks the last button and confirms, so the returned 3 does
// not depend on the preselection.
TEST_F(ProductionClass, PreselectsTheClassOfTraceCodeOnesWidth) {
  // Width 300000 shows button 0 with the preselect value 1 but button 1 with 0, so the width
  // counts only when preselection is asked for. Width 100000 also ends on button 1.
  struct Case { int32_t width, preselect, shown; } cases[] = {
      {254000, 1, 1}, {300000, 1, 0}, {200000, 1, 2}, {150000, 1, 3}, {100000, 1, 1}, {300000, 0, 1}};
  for (const Case& c : cases) {
    tec_set_trace_width(1, c.width);
    DialogValues v{{c.preselect}, {}};
    int shown = -1;
    answers.then([&](QWidget* d) {
      for (int i = 0; i < 4; ++i)
        if (qt_test::find<QRadioButton>(2017 + i, d)->isChecked()) shown = i;
      EXPECT_EQ(qt_test::find<QAbstractButton>(ui::IDCANCEL, d), nullptr);
      if (c.width == 254000) qt_test::screenshot(d, "331");
      qt_test::click(2020, d);
      qt_test::click(ui::IDOK, d);
    });
    EXPECT_EQ(ui_port().run_dialog(331, v), 1);
    EXPECT_EQ(shown, c.shown) << c.width;
    EXPECT_EQ(v.ints, std::vector<int32_t>{3});
  }
  DialogValues v;
  answers.close();
  EXPECT_EQ(ui_port().run_dialog(331, v), 0);   // closed: no class
}
