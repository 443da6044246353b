// The net dialogs on the checks fixture board (nets GND and SIG, trace
// codes 0 to 2), opened as the frame's commands open them: creating nets
// with their code, the pin list, renaming and code changes with their
// back-annotation entries, and what survives a save and a load.
#include "shell/dialogs/net_dlgs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/board/net_edit.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "platform/ui/control_ids.h"
#include "shared/grid_list.h"
#include "shell/dialog_state.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

class NetDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_net_dialogs();
    design = Load("checks/small_board.ddf", "board.ddf");
  }
  void TearDown() override {
    // Buttons 1916 and 1918 leave a current net in net_edit, outside the dialog objects, so it is
    // dropped here before the base class takes the rest down.
    net_edit_reset();
    BoardDialogsTest::TearDown();
  }
  static NetRec* Net(const char* name) {
    char b[64];
    std::snprintf(b, sizeof b, "%s", name);
    return net_find_by_name(b);
  }
  static void Type(QWidget* w, int id, const QString& text) {
    auto* e = qt_test::find<QLineEdit>(id, w);
    // Selecting the old text first makes the typed keys replace it. An empty text sends no keys
    // and would leave the old contents standing.
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static QString Text(QWidget* w, int id) { return qt_test::find<QLineEdit>(id, w)->text(); }
  // Trace code 1 left undefined.
  static void UndefineCode1() {
    tec_set_trace_width(1, -1);
    tec_set_trace_clearance(1, -1);
  }
  std::string design;
};

TEST_F(NetDialogs, CreateNextNormalisesCreatesWithTheCodeAndAdvancesTheName) {
  CCreateNewNetDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1914)->currentIndex(), 1);  // code 1
    EXPECT_FALSE(qt_test::find<QPushButton>(1915, w)->isEnabled());  // no name yet
    EXPECT_EQ(qt_test::find<QLineEdit>(1913, w)->maxLength(), 40);
    // The leading space goes and the letter is raised, so the net becomes D0; the field then moves
    // on to the next number, D1.
    Type(w, 1913, " d0");
    Combo(w, 1914)->setCurrentIndex(2);
    qt_test::click(1915, w);
    EXPECT_EQ(Text(w, 1913), "D1");
    ASSERT_NE(Net("D0"), nullptr);
    // The trace code sits in the low six bits of net_class, so the other bits are masked off
    // before comparing.
    EXPECT_EQ(Net("D0")->net_class & 0x3F, 2);
    net_create_named("D1", 0);  // D1 exists: the next press only advances
    const uint32_t before = net_next_number();
    qt_test::click(1915, w);
    EXPECT_EQ(Text(w, 1913), "D2");
    EXPECT_EQ(net_next_number(), before);
    Shot(w);
    qt_test::click(ui::IDCANCEL, w);
  });
  // DoModal reports Cancel as 0 and OK as 1, while a button that ends the dialog for a further
  // step comes back as its own id, such as 1916.
  EXPECT_EQ(least.DoModal(), 0);
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(NetDialogs, CreateNextLeavesANameThatWouldPassFortyCharactersUnchanged) {
  // Going from 98 to 99 keeps the second name at 40 characters, so it advances. The third would
  // turn 9 into 10 and reach 41, one past the field's limit, so the text stays.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"NET9", "NET10"},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA98", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA99"},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA9", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA9"},
  };
  for (const Case& c : cases) {
    CCreateNewNetDlg least;
    answers.then([&](QWidget* w) {
      Type(w, 1913, c.typed);
      qt_test::click(1915, w);
      EXPECT_EQ(Text(w, 1913).toStdString(), c.shown) << c.typed;
      qt_test::click(ui::IDCANCEL, w);
    });
    least.DoModal();
    EXPECT_NE(Net(c.typed), nullptr) << c.typed;
  }
}

TEST_F(NetDialogs, OkOnAnExistingNameClosesQuietlyAndAddPinsShowsError14) {
  const uint32_t before = net_next_number();
  CCreateNewNetDlg ok;
  answers.then([&](QWidget* w) {
    // Upper-casing turns this into the existing GND, so OK finds a net and has nothing to create.
    Type(w, 1913, "gnd");
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(ok.DoModal(), 1);
  EXPECT_TRUE(shell.boxes.empty());
  CCreateNewNetDlg pins;
  answers.then([&](QWidget* w) {
    Type(w, 1913, "SIG");
    qt_test::click(1916, w);
    EXPECT_TRUE(w->isVisible());  // stays open
    Type(w, 1913, "NEWNET");
    qt_test::click(1916, w);
  });
  EXPECT_EQ(pins.DoModal(), 1916);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{err_get_text(14)});
  // Three names were entered but GND and SIG existed, so the counter moves by one, for NEWNET.
  EXPECT_EQ(net_next_number(), before + 1);
  EXPECT_STREQ(net_edit_name(), "NEWNET");  // the current net of the pin picks
  EXPECT_EQ(Net("NEWNET")->net_class & 0x3F, 1);
}

TEST_F(NetDialogs, EmptyNameGivesError16AndKeepsTheDialogOpen) {
  CCreateNewNetDlg least;
  answers.then([&](QWidget* w) {
    qt_test::click(ui::IDOK, w);
    EXPECT_TRUE(w->isVisible());
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find(err_get_text(16)), std::string::npos);
}

// Without trace code 1 the first defined code is preselected, and "Net
// properties" shows a net of the missing code on an entry that exists.
TEST_F(NetDialogs, WithoutCode1TheFirstDefinedCodeIsPreselected) {
  UndefineCode1();
  CCreateNewNetDlg create;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1914)->count(), 31);
    EXPECT_EQ(Combo(w, 1914)->currentIndex(), 0);
    Type(w, 1913, "X");
    Combo(w, 1914)->setCurrentIndex(1);
    qt_test::click(ui::IDOK, w);
  });
  create.DoModal();
  EXPECT_EQ(Net("X")->net_class & 0x3F, 2);  // entry 1 is code 2
  CNetPropertiesDlg props;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1851)->currentText(), "GND");
    // GND holds code 1, which has no entry here, so the combo falls back to code 0; Cancel keeps
    // that fallback out of the net.
    EXPECT_EQ(Combo(w, 1013)->currentText().left(8), "code:  0");
    qt_test::click(ui::IDCANCEL, w);
  });
  props.DoModal();
}

TEST_F(NetDialogs, EditNetListsThePinsOfTheChosenNetAndEndsForThePicks) {
  CEditNetDlg least;
  answers.then([&](QWidget* w) {
    auto* grid = qt_test::find<CGridList>(1922, w);
    EXPECT_EQ(Combo(w, 1920)->currentText(), "GND");
    std::vector<std::string> rows;
    for (int r = 0; r < grid->GetItemCount(); ++r)
      rows.push_back(grid->GetItemText(r, 0) + " " + grid->GetItemText(r, 1));
    // Sorting keeps the check independent of the order in which the grid lists the pins.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"R1 1", "R2 2", "R3 1"}));
    Shot(w);
    Choose(Combo(w, 1920), Combo(w, 1920)->findText("SIG"));
    EXPECT_EQ(grid->GetItemCount(), 3);
    qt_test::click(1918, w);
  });
  EXPECT_EQ(least.DoModal(), 1918);
  EXPECT_EQ(least.NetName(), "SIG");
  EXPECT_STREQ(net_edit_name(), "SIG");
  CEditNetDlg again;
  again.SetNetName("SIG");
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1920)->currentText(), "SIG");
    qt_test::click(1921, w);
  });
  EXPECT_EQ(again.DoModal(), 1921);
}

TEST_F(NetDialogs, ApplyRenamesAndChangesTheCodeWithBackAnnotationAndMarksTheDesign) {
  design_modified_set(0);
  CNetPropertiesDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1851)->currentText(), "GND");
    EXPECT_EQ(Text(w, 1852), "GND");
    EXPECT_EQ(Combo(w, 1013)->currentIndex(), 1);
    Type(w, 1852, "SIG");
    qt_test::click(1553, w);  // the name is taken: error 14, nothing applied
    EXPECT_EQ(BoxTexts().size(), 1u);
    Type(w, 1852, "ground");
    Combo(w, 1013)->setCurrentIndex(2);
    qt_test::click(1553, w);
    EXPECT_EQ(Combo(w, 1851)->currentText(), "GROUND");
    EXPECT_EQ(Combo(w, 1851)->findText("GND"), -1);
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_NE(BoxTexts()[0].find(err_get_text(14)), std::string::npos);
  // Exactly two entries: the code change first, while the net is still called GND, then the
  // rename. The refused SIG and the OK after Apply add none.
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"11 GND I 20.00 I 40.00", "10 GND GND GROUND"}));
  EXPECT_TRUE(design_modified());
  // Success is 1 for the save but 0 for the load.
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  ASSERT_NE(Net("GROUND"), nullptr);
  EXPECT_EQ(Net("GROUND")->net_class & 0x3F, 2);
  EXPECT_EQ(Net("GND"), nullptr);
}

TEST_F(NetDialogs, SelectNetKeepsTheSelectionAcrossRoundsAndCancelChangesNothing) {
  // Saving once up front gives a file in the writer's own form, so the later comparison shows
  // changes made by the dialog and not differences in formatting.
  ASSERT_EQ(ddf_save(0), 1);
  const std::string saved = read_file(design);
  CNetPropertiesDlg least;
  answers.then([&](QWidget* w) {
    Type(w, 1852, "OTHER");
    qt_test::click(1853, w);
  });
  EXPECT_EQ(least.DoModal(), 1853);
  // The same object is shown again, so this pick must replace both the shown net and the typed
  // OTHER.
  least.SetNet(Net("SIG"));  // the command's pick
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1851)->currentText(), "SIG");
    EXPECT_EQ(Text(w, 1852), "SIG");
    Type(w, 1852, "CHANGED");
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
  EXPECT_TRUE(shell.backanno.empty());
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(read_file(design), saved);
}

TEST_F(NetDialogs, AnUnchangedCodeAndNameLogNothing) {
  design_modified_set(0);
  CNetPropertiesDlg least;
  answers.then([&](QWidget* w) { qt_test::click(ui::IDOK, w); });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_TRUE(shell.backanno.empty());
  EXPECT_FALSE(design_modified());
}

}  // namespace
