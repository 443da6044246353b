// The batch router's commands on the real frame: the settings dialog, a run
// through the stand-in router, the results dialog and the chosen pass taking
// the design's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/copper/drc.h"
#include "core/copper/ratsnest.h"
#include "core/route/batch_files.h"
#include "core/route/router_links.h"
#include "core/route/route_state.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/grid_list.h"
#include "shell/app/main_frame.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {

// Drives the batch router commands through a real main frame in a temporary home. The tests of the
// settings dialog prepare QPsetup.dat, queue answers for the coming dialogs and then run command
// 33106, during which the answers are played. The checks afterwards read the files in the home,
// the boxes and launches the shell recorded, and the core's state. Router directory and log
// variable outlive a single test, so the fixture sets them up and takes them back.
const std::string kOutside = std::string(SV_BIN_DIR) + "/outside";
// One pass of the setup file: 15 values on a line. The settings list shows them after a running
// number, hence its 16 columns.
const char* const kPass = "3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n";

class ExtrouteCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    frame = new CMainFrame;
    frame_test::show_frame(*frame, 1000, 700);
    router_dir_set(kOutside.c_str());
    setenv("SV_STANDIN_LOG", home.file("standin.log").c_str(), 1);
    // Launches are really carried out, not just recorded: the run test needs the files the router
    // writes.
    shell.run_launches(true);
    // Starts from a fresh pass, so nothing chosen in an earlier test carries over.
    batch_current() = BatchPass();
  }
  void TearDown() override {
    // The frame goes first, while the core it was built on is still running.
    delete frame;
    router_dir_set("");
    unsetenv("SV_STANDIN_LOG");
    route_state_clear();
    frame_test::end_core();
  }
  void LoadBoard() {
    frame_test::load_board(home, "tests/data/route/route2.ddf", "board.ddf", frame);
  }
  void run(int id) { frame_test::run(*frame, id); }
  static QWidget* control(QWidget* dlg, int id) { return ui::find_control(dlg, id); }
  // The settings and the results dialog both keep their list under control 2060.
  static CGridList* list(QWidget* dlg) { return ui::control<CGridList>(dlg, 2060); }
  TempHome home;
  ScriptedShell shell;
  CMainFrame* frame = nullptr;
  qt_test::ModalAnswers answers;
};

TEST_F(ExtrouteCommands, SetupShowsThePassListAndAddFollowsTheCheckBoxes) {
  LoadBoard();
  const std::string setup = std::string(kPass) + "4, 1, 1, 0, 1, 1, 20, 0, 1, 1, 0, 2, 1, 0, 3\n" + kPass;
  home.write("QPsetup.dat", setup);
  // Set inside the answer, so a dialog that never opened fails the test instead of skipping its
  // checks.
  bool seen = false;
  answers.then([&](QWidget* dlg) {
    seen = true;
    qt_test::screenshot(dlg, "batch_settings");
    CGridList* l = list(dlg);
    ASSERT_EQ(l->GetItemCount(), 3);
    EXPECT_EQ(l->GetColumnCount(), 16);
    EXPECT_TRUE(control(dlg, 2066)->isEnabled());
    EXPECT_FALSE(control(dlg, 4)->isEnabled());  // no row selected
    QTest::mouseClick(ui::control<QCheckBox>(dlg, 2041), Qt::LeftButton);
    QTest::mouseClick(ui::control<QCheckBox>(dlg, 2042), Qt::LeftButton);
    EXPECT_FALSE(control(dlg, 2066)->isEnabled());
    EXPECT_FALSE(control(dlg, 2057)->isEnabled());
    EXPECT_FALSE(control(dlg, 2037)->isEnabled());
    // Remove of the first of three rows renumbers the others 1 and 2
    l->SetSelectedItem(0, 1);
    // The click notification is sent by hand, after the row is selected in code.
    emit l->notify(2060, CGridList::kClick);
    EXPECT_TRUE(control(dlg, 4)->isEnabled());
    QTest::mouseClick(ui::control<QPushButton>(dlg, 4), Qt::LeftButton);
    ASSERT_EQ(l->GetItemCount(), 2);
    EXPECT_EQ(l->GetItemText(0, 0), "1");
    // The passes began with 3, 4 and 3; with the first gone, row 0 is numbered 1 but holds the
    // pass that starts with 4.
    EXPECT_EQ(l->GetItemText(0, 1), "4");
    EXPECT_EQ(l->GetItemText(1, 0), "2");
    ui::ModalQueue::cancel(dlg);
  });
  run(33106);
  EXPECT_TRUE(seen);
  EXPECT_EQ(home.read("QPsetup.dat"), setup);  // Cancel saves nothing
}

TEST_F(ExtrouteCommands, AnUnwritableSetupFileIsReportedAndTheDialogStaysOpen) {
  LoadBoard();
  mkdir(home.file("QPsetup.dat").c_str(), 0755);  // a directory: no file can be written there
  bool still_open = false;
  answers.then([&](QWidget* dlg) {
    QTest::mouseClick(ui::control<QPushButton>(dlg, 1), Qt::LeftButton);
    still_open = dlg->isVisible();
    // The dialog is still open after the failed save, so it has to be cancelled for the command to
    // return.
    ui::ModalQueue::cancel(dlg);
  });
  run(33106);
  EXPECT_TRUE(still_open);
  ASSERT_EQ(shell.boxes.size(), 1u) << shell.boxes[0].text << "|" << shell.boxes[1].text;
  EXPECT_EQ(shell.boxes[0].text, "The batch settings could not be saved to " + home.file("QPsetup.dat") + ".");
}

TEST_F(ExtrouteCommands, RunWithTwoPassesRoutesAndTheChosenPassBecomesTheDesign) {
  LoadBoard();
  home.write("QPsetup.dat", std::string(kPass) + "4, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n");
  // Answers are used in the order queued: this one is for the settings dialog, the next for the
  // results.
  answers.press(3);  // Run
  bool results = false;
  answers.then([&](QWidget* dlg) {
    results = true;
    CGridList* l = list(dlg);
    EXPECT_EQ(l->GetColumnCount(), 19);
    ASSERT_EQ(l->GetItemCount(), 2);
    EXPECT_EQ(l->GetItemText(0, 2), "100.0 %");
    // The second pass starts with 4; that value stood in column 1 of the settings list and stands
    // in column 4 here, which fits 19 columns against 16.
    EXPECT_EQ(l->GetItemText(1, 4), "4");
    EXPECT_FALSE(control(dlg, 1)->isEnabled());
    // Row 1 is the second pass, so its output, QProut2.bae, must end up as board.ddf below.
    l->SetSelectedItem(1, 1);
    emit l->notify(2060, CGridList::kClick);
    EXPECT_TRUE(control(dlg, 1)->isEnabled());
    qt_test::screenshot(dlg, "batch_results");
    QTest::mouseClick(ui::control<QPushButton>(dlg, 1), Qt::LeftButton);
  });
  run(33106);
  ASSERT_TRUE(results);
  // Both passes go through a single launch, which is handed one script file.
  ASSERT_EQ(shell.launches.size(), 1u);
  EXPECT_EQ(shell.launches[0], (std::vector<std::string>{kOutside + "/zomek.exe", "*runzo*", kOutside + "/",
                                                         "*runscript*", home.file("QPscript.dat")}));
  EXPECT_NE(home.read("standin.log").find("argv: " + kOutside + "/zomek.exe | *runzo*"), std::string::npos);
  EXPECT_EQ(home.read("board.ddf"), home.read("QProut2.bae"));
  // Marked stale first, so that the count of unrouted connections comes from the newly loaded
  // design.
  rat_set_stale();
  rat_build(0xFFFF);
  EXPECT_EQ(rat_counts().unrouted, 0);
  rat_clear_visit_marks();
  EXPECT_EQ(drc_run_all(), 1);
}

TEST_F(ExtrouteCommands, BatchCommandsNeedTheRouterProgram) {
  LoadBoard();
  // The temporary home holds no zomek.exe, which must turn the commands off.
  router_dir_set(home.file("").c_str());
  frame->commands().update();
  // An id without an action passes as well, since the check only fails on an action that exists
  // and is enabled.
  for (int id : {33085, 33095, 33105, 33106, 33107})
    EXPECT_FALSE(frame->findChild<QAction*>(QString::number(id)) &&
                 frame->findChild<QAction*>(QString::number(id))->isEnabled())
        << id;
  router_dir_set(kOutside.c_str());
  frame->commands().update();
  for (int id : {33105, 33106, 33107}) EXPECT_TRUE(frame->findChild<QAction*>(QString::number(id))->isEnabled()) << id;
}

}  // namespace
