// The connectivity and design rule check dialogs as the commands open them
// (their least forms through the port), on the checks fixture board and on
// a board without nets: result boxes, design-manager entries, the offer to
// view the report, Apply, the net picks and a report that cannot be written.
#include "shell/dialogs/check_dlgs.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <sys/stat.h>

#include "core/board/net_table.h"
#include "platform/ui/control_ids.h"
#include "core/copper/reports.h"
#include "shell/dialog_state.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

struct CheckIds {
  int id, combo, entire, selective, select;
  const char* caption;
  int clean_msg, error_msg, log_entry;
  const char* report_ext;
  const char* net_ok;  // the clean single-net text's start
};
const CheckIds kConn{110, 1239, 1237, 1240, 1244, "Connectivity Check", 297, 298, 13, ".con",
                     "--- Connectivity OK for net "};
const CheckIds kDrc{111, 1490, 1492, 1494, 1856, "Design Rule Check", 295, 296, 12, ".err",
                    "--- No design rule errors in net "};

class CheckDialogs : public BoardDialogsTest, public ::testing::WithParamInterface<CheckIds> {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_check_dialogs();
  }
  // The command's dialog: what the least form returns, look() acting on
  // the Qt dialog first and ending it.
  int32_t Open(CNetCheckDlg& least, std::function<void(QWidget*)> look) {
    answers.then(std::move(look));
    return least.DoModal();
  }
  int32_t Open(std::function<void(QWidget*)> look) {
    if (GetParam().id == 110) {
      CConnectivityCheckDlg d;
      return Open(d, std::move(look));
    }
    CDesignRuleCheckDlg d;
    return Open(d, std::move(look));
  }
  static std::string ErrorQuestion(int msg, const std::string& path) {
    std::string text = msg_get_text(msg);
    text.replace(text.find("%s"), 2, path);
    return text + "\n\nDo you want to view the error logfile ?";
  }
  static std::string Report(const std::string& design) {
    return design.substr(0, design.size() - 4) + GetParam().report_ext;
  }
};

TEST_P(CheckDialogs, EntireBoardWithErrorsAsksAndYesOpensTheReportAsOneArgument) {
  const CheckIds& c = GetParam();
  // A directory with blanks: the path still reaches the viewer whole.
  ASSERT_EQ(mkdir(home.file("my boards").c_str(), 0755), 0);
  const std::string design = Load("checks/small_board.ddf", "my boards/small board.ddf");
  shell.answer_box(6);
  EXPECT_EQ(Open([&](QWidget* w) {
              EXPECT_EQ(w->windowTitle().toStdString(), c.caption);
              EXPECT_TRUE(qt_test::find<QRadioButton>(c.entire, w)->isChecked());
              EXPECT_EQ(qt_test::find<QComboBox>(c.combo, w)->currentText(), "GND");  // the first name
              Shot(w);
              qt_test::click(ui::IDOK, w);
            }),
            1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{ErrorQuestion(c.error_msg, Report(design))});
  EXPECT_EQ(shell.boxes[0].style, 1);  // Yes/No
  EXPECT_EQ(shell.launches, (std::vector<std::vector<std::string>>{{text_viewer(), Report(design)}}));
  EXPECT_TRUE(design_log_codes().empty());
  EXPECT_FALSE(read_file(Report(design)).empty());
}

TEST_P(CheckDialogs, NoAnswerLaunchesNothing) {
  Load("checks/small_board.ddf", "small_board.ddf");
  shell.answer_box(7);
  Open([](QWidget* w) { qt_test::click(ui::IDOK, w); });
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_TRUE(shell.launches.empty());
}

TEST_P(CheckDialogs, ABoardWithoutNetsOffersOnlyTheEntireBoardAndPassesWithItsLogEntry) {
  const CheckIds& c = GetParam();
  Load("imports/empty_board.ddf", "empty.ddf");
  Open([&](QWidget* w) {
    auto* combo = qt_test::find<QComboBox>(c.combo, w);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), "No nets available");
    EXPECT_FALSE(qt_test::find<QRadioButton>(c.selective, w)->isEnabled());
    EXPECT_FALSE(qt_test::find<QPushButton>(c.select, w)->isEnabled());
    EXPECT_TRUE(qt_test::find<QRadioButton>(c.entire, w)->isChecked());
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{msg_get_text(c.clean_msg)});
  EXPECT_EQ(design_log_codes(), std::vector<int32_t>{c.log_entry});
  EXPECT_TRUE(shell.launches.empty());
}

// Choosing a net switches to "Selective net"; Apply checks it with the
// dialog open, once per press; Cancel then runs nothing more.
TEST_P(CheckDialogs, ChoosingANetSelectsItAndApplyChecksWhileTheDialogStaysOpen) {
  const CheckIds& c = GetParam();
  const std::string design = Load("checks/small_board.ddf", "small_board.ddf");
  shell.answer_box(7);  // GND: errors, not viewed
  EXPECT_EQ(Open([&](QWidget* w) {
              auto* combo = qt_test::find<QComboBox>(c.combo, w);
              Choose(combo, combo->findText("GND"));
              EXPECT_TRUE(qt_test::find<QRadioButton>(c.selective, w)->isChecked());
              qt_test::click(1553, w);
              EXPECT_TRUE(w->isVisible());
              Choose(combo, combo->findText("SIG"));
              qt_test::click(1553, w);
              EXPECT_EQ(shell.boxes.size(), 2u);
              qt_test::click(ui::IDCANCEL, w);
            }),
            0);
  ASSERT_EQ(shell.boxes.size(), 2u);
  const std::string head = c.id == 110 ? "Connectivity" : "Design rule";
  EXPECT_EQ(shell.boxes[0].text, head + " ERROR(S) in net GND,\nReport File : " + Report(design) +
                                     "\n\nDo you want to view the error logfile ?");
  if (c.id == 110) {
    EXPECT_EQ(shell.boxes[1].text, std::string(c.net_ok) + "SIG ---");
  }
  EXPECT_TRUE(design_log_codes().empty());  // single nets log nothing
}

// "&Select >>" hands the picks to the command, which checks every picked
// net with its own box.
TEST_P(CheckDialogs, SelectEndsForThePicksAndEveryPickedNetIsChecked) {
  const CheckIds& c = GetParam();
  Load("checks/small_board.ddf", "small_board.ddf");
  std::unique_ptr<CNetCheckDlg> least;
  if (c.id == 110) least = std::make_unique<CConnectivityCheckDlg>();
  else least = std::make_unique<CDesignRuleCheckDlg>();
  EXPECT_EQ(Open(*least, [&](QWidget* w) { qt_test::click(c.select, w); }), 1);
  EXPECT_TRUE(least->PickNets());
  EXPECT_TRUE(shell.boxes.empty());  // nothing checked yet
  char gnd[] = "GND", sig[] = "SIG";
  shell.answer_box(7);
  least->CheckNet(Fndnnet(net_number_by_name(gnd)));
  least->CheckNet(Fndnnet(net_number_by_name(sig)));
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_NE(shell.boxes[0].text.find("in net GND,"), std::string::npos);
  if (c.id == 110) {
    EXPECT_EQ(shell.boxes[1].text, std::string(c.net_ok) + "SIG ---");
  }
}

// A report that cannot be opened: the core's error 51 and nothing more,
// although an older report of the design exists.
TEST_P(CheckDialogs, AReportThatCannotBeOpenedShowsOnlyError51) {
  const std::string design = Load("checks/small_board.ddf", "small_board.ddf");
  Open([](QWidget* w) { qt_test::click(ui::IDOK, w); });  // writes the report
  ASSERT_FALSE(report_last_failed());
  shell.boxes.clear();
  ASSERT_EQ(std::remove(Report(design).c_str()), 0);
  ASSERT_EQ(mkdir(Report(design).c_str(), 0755), 0);  // the report's name is taken
  Open([](QWidget* w) { qt_test::click(ui::IDOK, w); });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Error: ") + err_get_text(51)});
  EXPECT_TRUE(shell.launches.empty());
  EXPECT_TRUE(design_log_codes().empty());
}

TEST_P(CheckDialogs, CancelRunsNoCheck) {
  const std::string design = Load("checks/small_board.ddf", "small_board.ddf");
  EXPECT_EQ(Open([](QWidget* w) { qt_test::click(ui::IDCANCEL, w); }), 0);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_FALSE(home.exists(Report(design).substr(home.path().size() + 1)));
}

INSTANTIATE_TEST_SUITE_P(Both, CheckDialogs, ::testing::Values(kConn, kDrc),
                         [](const ::testing::TestParamInfo<CheckIds>& p) {
                           return p.param.id == 110 ? "Connectivity" : "DesignRule";
                         });

TEST(CheckDialogsLayout, DesignRuleDialogKeepsItsAreaButtonHiddenAndDisabled) {
  dlg::CDesignRuleCheckDlg d(nullptr);
  auto* area = qt_test::find<QPushButton>(1857, &d);
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->isVisibleTo(&d));
  EXPECT_FALSE(area->isEnabled());
}

}  // namespace
