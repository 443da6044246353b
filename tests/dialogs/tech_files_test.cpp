// "Design rules" and "Import Design Rules" (167).
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>
#include <vector>

#include "core/board/technology.h"
#include "platform/sys/config.h"
#include "shell/dialogs/tech_files.h"
#include "tests/dialogs/prefs_fixture.h"

namespace {
// Checks how rule file names typed on preferences page 10 reach the global file settings, and
// which pad row dialog 167 overwrites on import. Each test starts from empty settings, and the
// earlier ones are put back afterwards, since they are shared by the whole program. Page tests
// type and press inside the function given to Open and examine the settings once the sheet has
// closed. The import test compares copies of the pad rows taken before and after.
class TechFiles : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    saved = *tec_file_settings();
    *tec_file_settings() = TecFileSettings{};
  }
  void TearDown() override {
    *tec_file_settings() = saved;
    PrefsTest::TearDown();
  }
  // In Qt, setText does not emit the signal for user edits, so the page's OnChange is called
  // directly. The page that owns the field must be the active one.
  static void Type(CMyPropSheet* s, int id, const std::string& text) {
    Control<QLineEdit>(s, id)->setText(QString::fromStdString(text));
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
  }
  // Returns a copy, so a row taken before an import stays as it was when the table is overwritten.
  static std::vector<PadStackEntry> Row(int r) {
    return std::vector<PadStackEntry>(tec_pad_row(r), tec_pad_row(r) + TEC_PAD_CODES);
  }
  TecFileSettings saved;
};

// Compares bytes over the length of a, so b must be at least as long; rows from Row have equal
// length.
bool same(const std::vector<PadStackEntry>& a, const std::vector<PadStackEntry>& b) {
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(PadStackEntry)) == 0;
}
}  // namespace

TEST_F(TechFiles, WithoutUserRulesNamesAreStoredUntested) {
  Open(10, -1, [](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_FALSE(Control<QLineEdit>(s, 1002)->isEnabled());
    Type(s, 1006, "nowhere/trace.tec");
    Press(s, ui::IDOK);
  });
  EXPECT_STREQ(tec_file_settings()->table_file[1], "nowhere/trace.tec");
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(TechFiles, UserRulesTestTheirFilesAndKeepTheSheetOpen) {
  const std::string class3 = sys::program_dir() + "/Class3.tec";
  Open(10, -1, [&](CMyPropSheet* s) {
    Press(s, 2024);
    // The first press selects one file for all parts and enables 1959, whose empty name is
    // refused. The second press, further down, returns to the separate files.
    Press(s, 1958);
    EXPECT_TRUE(Control<QLineEdit>(s, 1959)->isEnabled());
    Press(s, ui::IDOK);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "No file selected. Please select a valid file.");
    EXPECT_EQ(Control<QLineEdit>(s, 1959)->selectedText(), "");
    Press(s, 1958);   // the five part files
    // Four fields get an existing file, so the missing name in 1006 is the only one that can be
    // reported.
    for (int id : {1002, 1003, 1004, 1005}) Type(s, id, class3);
    Type(s, 1006, "missing/dir/trace.tec");
    Press(s, ui::IDOK);
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[1].text, "File 'missing/dir/trace.tec' doesn't exist.");
    EXPECT_EQ(Control<QLineEdit>(s, 1006)->selectedText(), "missing/dir/trace.tec");
    Type(s, 1006, class3);
    Press(s, ui::IDOK);
    if (s->isVisible()) Press(s, ui::IDCANCEL);
  });
  EXPECT_EQ(tec_file_settings()->load_at_defaults, 1);
  EXPECT_EQ(tec_file_settings()->one_file_for_all, 0);
  // The program directory may make the path long; a stored name is expected to keep at most its
  // first 79 characters.
  EXPECT_EQ(std::string(tec_file_settings()->table_file[3]), class3.substr(0, 79));
}

TEST_F(TechFiles, ImportTopPadsReadsPadRowOneOnly) {
  const auto row0 = Row(0), row1 = Row(1), row2 = Row(2);
  // The file choice is queued before the dialog runs. Class6.tec has to differ from the current
  // rules in pad row 1, or the last comparison would fail.
  shell.answer_file(sys::program_dir() + "/Class6.tec");
  answers.then([](QWidget* d) {
    qt_test::screenshot(d, "167");
    qt_test::find<QRadioButton>(1459, d)->setChecked(true);
    qt_test::click(ui::IDOK, d);
  });
  DialogValues v;
  EXPECT_EQ(ui_port().run_dialog(167, v), 1);
  EXPECT_TRUE(same(Row(0), row0));
  EXPECT_TRUE(same(Row(2), row2));
  EXPECT_FALSE(same(Row(1), row1));
  answers.press(ui::IDCANCEL);
  EXPECT_EQ(ui_port().run_dialog(167, v), 0);
}
