// "Trace sizes": the working list, its errors and the write-back.
#include <QCheckBox>
#include <QLabel>

#include "core/board/technology.h"
#include "shell/dialogs/trace_sizes.h"
#include "shell/view/coord_edit.h"
#include "shell/view/small_controls.h"
#include "tests/dialogs/prefs_fixture.h"

namespace {
// warning_suppressed is a global that outlives the sheet, so it is cleared before and after each
// test; otherwise one test's tick would silence the warning in the next.
class TraceSizes : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    board_unit_set(1);
    warning_suppressed = 0;
  }
  void TearDown() override {
    warning_suppressed = 0;
    PrefsTest::TearDown();
  }
  // Undefines all 32 codes, then gives each listed code its own width, 254000 * (c + 1), so code 1
  // gets 508000; a width written to the wrong code would show.
  static void Codes(std::initializer_list<int> defined) {
    for (int c = 0; c < 32; ++c) tec_set_trace_width(c, -1), tec_set_trace_clearance(c, -1);
    for (int c : defined) tec_set_trace_width(c, 254000 * (c + 1)), tec_set_trace_clearance(c, 203200);
  }
  // The page alone in a sheet; look() ends it.
  int Run(std::function<void(CMyPropSheet*, CParmTraceSizes*)> look) {
    CMyPropSheet sheet("Options", nullptr);
    auto* page = new CParmTraceSizes;
    sheet.AddPage(page);
    answers.then([&](QWidget*) { look(&sheet, page); });
    return sheet.DoModal();
  }
  // Sets the text and then calls OnChange by hand, so the page handles it as an edit; Pick does
  // the same with OnSelect for the list.
  static void Type(CMyPropSheet* s, int id, const char* text) {
    static_cast<CCoordEdit*>(Control<QWidget>(s, id))->set_text(text);
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
  }
  static void Pick(CMyPropSheet* s, CParmTraceSizes* p, int position) {
    Control<QComboBox>(s, 1740)->setCurrentIndex(position);
    p->OnSelect();
  }
  void AnswerWarning(bool dont_ask) {
    answers.then([dont_ask](QWidget* w) {
      EXPECT_EQ(qt_test::find<QLabel>(2023, w)->text().toStdString(), ui::load_string(33090));
      if (dont_ask) qt_test::find<QCheckBox>(2022, w)->setChecked(true);
      qt_test::click(ui::IDOK, w);
    });
  }
};
}  // namespace

TEST_F(TraceSizes, EveryEntryGoesBackToItsOwnCodeAndIntoTheSavedFile) {
  Codes({0, 1, 3});
  Run([this](CMyPropSheet* s, CParmTraceSizes* p) {
    Screenshot(s);
    EXPECT_EQ(Control<QComboBox>(s, 1740)->count(), 3);
    // Code 2 is undefined, so list position and code part here: position 2 is code 3. With 25400
    // units to the mil, 30 becomes 762000 and 5 becomes 127000.
    Pick(s, p, 2);   // code 3
    Type(s, 1741, "I 30");
    EXPECT_TRUE(ApplyEnabled(s));
    Pick(s, p, 0);
    Type(s, 1001, "I 5");
    Pick(s, p, 2);   // the edited width of code 3 is kept
    EXPECT_EQ(static_cast<CCoordEdit*>(Control<QWidget>(s, 1741))->text_(), "I 30.00");
    // The warning is modal and comes up while OK is handled, so its answer is queued before the
    // press.
    AnswerWarning(false);
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(tec_trace_width(3), 762000);
  EXPECT_EQ(tec_trace_clearance(0), 127000);
  EXPECT_EQ(tec_trace_width(2), -1);   // still undefined
  EXPECT_EQ(tec_trace_width(1), 508000);
  ASSERT_EQ(ddf_save(0), 1);
  // Clearing the design first means the values checked last come from the file.
  dsg_clear();
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_EQ(tec_trace_width(3), 762000);
  EXPECT_EQ(tec_trace_clearance(0), 127000);
}

TEST_F(TraceSizes, ANegativeValueIsRefusedAndTheListStaysOnItsCode) {
  Codes({0, 1, 2});
  Run([this](CMyPropSheet* s, CParmTraceSizes* p) {
    Type(s, 1001, "I -3");
    Pick(s, p, 1);
    EXPECT_EQ(Control<QComboBox>(s, 1740)->currentIndex(), 0);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "Negative value(s) not allowed for trace sizes");
    Press(s, ui::IDOK);   // kill-active refuses too: the sheet stays
    EXPECT_EQ(shell.boxes.size(), 2u);
    EXPECT_TRUE(s->isVisible());
    Press(s, ui::IDCANCEL);
  });
  // Neither refusal may write: the clearance is still the 203200 from Codes.
  EXPECT_EQ(tec_trace_clearance(0), 203200);
}

TEST_F(TraceSizes, DontAskAgainHoldsForTheRunAndNoCodesWriteNothing) {
  Codes({0});
  for (const char* width : {"I 11", "I 12"}) {
    Run([this, width](CMyPropSheet* s, CParmTraceSizes*) {
      Type(s, 1741, width);
      // Only the first round queues an answer; its tick sets warning_suppressed, so the second OK
      // must raise no warning and still store 12 * 25400 = 304800.
      if (!warning_suppressed) AnswerWarning(true);
      Press(s, ui::IDOK);
    });
  }
  EXPECT_EQ(answers.left(), 0);
  EXPECT_EQ(answers.seen.size(), 3u);   // two sheets, one warning
  EXPECT_EQ(tec_trace_width(0), 304800);
  Codes({});
  Run([](CMyPropSheet* s, CParmTraceSizes*) {
    EXPECT_FALSE(Control<QComboBox>(s, 1740)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(s, 1740)->currentText(), "No trace codes available");
    Press(s, ui::IDOK);
  });
  for (int c = 0; c < 32; ++c) EXPECT_EQ(tec_trace_width(c), -1);
}
