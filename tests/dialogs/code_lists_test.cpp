// The trace-code, via-code and corner lists and dialog 258.
#include "core/board/technology.h"
#include "shell/dialogs/code_lists.h"
#include "tests/dialogs/prefs_fixture.h"

using CodeLists = PrefsTest;

namespace {
// Marks all 32 codes undefined by writing -1 to their width and clearance, then defines the listed
// ones. The width grows with the code: code 0 gets 254000, which the lists show as "I 10.00", and
// code 3 gets 1016000, shown as "I 40.00". The clearance is 203200 throughout, shown as "I 8.00".
void only_codes(std::initializer_list<int> defined) {
  for (int c = 0; c < 32; ++c) tec_set_trace_width(c, -1), tec_set_trace_clearance(c, -1);
  for (int c : defined) tec_set_trace_width(c, 254000 * (c + 1)), tec_set_trace_clearance(c, 203200);
}
// Runs dlg_select_code while the dialog answers with fn.
int32_t select(qt_test::ModalAnswers& answers, int32_t kind, int32_t* index, std::function<void(QWidget*)> fn) {
  // The answer is queued first, because it must be waiting when dlg_select_code opens its dialog.
  answers.then(fn);
  return dlg_select_code(19, index, kind);
}
}  // namespace

TEST_F(CodeLists, TraceListsNumberTheDefinedCodesAndCarryThem) {
  only_codes({0, 1, 3});
  board_unit_set(1);
  CodeList a = trace_code_list(0), b = trace_code_list(1);
  ASSERT_EQ(a.texts.size(), 3u);
  EXPECT_EQ(a.texts[0], "code:  0, width:   I 10.00, clearance:    I 8.00");
  EXPECT_EQ(b.texts[2], "cd:  3, width:  I 40.00, clr:   I 8.00");
  EXPECT_EQ(a.codes, (std::vector<int32_t>{0, 1, 3}));
  // Code 2 is undefined, so positions and codes part ways from there: code 3 sits at position 2.
  EXPECT_EQ(a.position_of(3), 2);
  EXPECT_EQ(a.code_at(2), 3);
  tec_set_trace_width(0, 2000000000);   // "I 78740.16": cut to 9 and 8
  EXPECT_EQ(trace_code_list(0).texts[0], "code:  0, width: I 78740.1, clearance:    I 8.00");
  EXPECT_EQ(trace_code_list(1).texts[0], "cd:  0, width: I 78740., clr:   I 8.00");
  // With no code defined the list still holds one line of text, so filled is what tells this
  // notice from a real entry.
  only_codes({});
  CodeList none = trace_code_list(0);
  EXPECT_FALSE(none.filled);
  EXPECT_EQ(none.texts, std::vector<std::string>{"No trace codes available"});
  EXPECT_EQ(text_corner_list().texts.size(), 5u);
  EXPECT_EQ(via_code_list().texts[0], "Calculated via code");
}

TEST_F(CodeLists, DialogTakesAndGivesTraceCodesThroughTheList) {
  only_codes({0, 1, 3});
  int32_t code = 3;
  // The dialog must turn the incoming code 3 into position 2, and the chosen position 1 back into
  // code 1.
  EXPECT_EQ(select(answers, 1, &code, [](QWidget* d) {
    auto* c = qt_test::find<QComboBox>(1762, d);
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(d->windowTitle().toStdString(), msg_get_text(19));
    qt_test::screenshot(d, "258");
    c->setCurrentIndex(1);
    qt_test::click(ui::IDOK, d);
  }), 0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{258});
  code = 2;   // undefined: nothing selected, OK gives none
  select(answers, 1, &code, [](QWidget* d) { qt_test::click(ui::IDOK, d); });
  EXPECT_EQ(code, -1);
  code = 1;
  // If the Cancel click reports failure, the dialog is closed instead, so that the modal run ends
  // either way. The result is then -1 and the caller's code keeps its value.
  EXPECT_EQ(select(answers, 1, &code, [](QWidget* d) { qt_test::click(ui::IDCANCEL, d) || (d->close(), true); }), -1);
  EXPECT_EQ(code, 1);
}

TEST_F(CodeLists, WithoutTraceCodesTheListIsDisabledAndOkGivesMinusOne) {
  only_codes({});
  int32_t code = 0;
  select(answers, 1, &code, [](QWidget* d) {
    EXPECT_FALSE(qt_test::find<QComboBox>(1762, d)->isEnabled());
    qt_test::click(ui::IDOK, d);
  });
  EXPECT_EQ(code, -1);
  int32_t corner = 9;   // a position beyond the list: nothing
  // Kind 3 is the corner list with its five entries, so position 9 selects nothing, while position
  // 2 below comes back unchanged.
  select(answers, 3, &corner, [](QWidget* d) { qt_test::click(ui::IDOK, d); });
  EXPECT_EQ(corner, -1);
  corner = 2;
  select(answers, 3, &corner, [](QWidget* d) { qt_test::click(ui::IDOK, d); });
  EXPECT_EQ(corner, 2);
}
