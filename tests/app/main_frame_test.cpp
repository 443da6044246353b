// The main frame: its menus, bars and panes, the shape-editor switch, the
// layer menu, the command gate, auto save and the close.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimerEvent>
#include <cstdlib>

#include "core/board/core_start.h"
#include "core/board/groups.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/cust_toolbar.h"
#include "shared/registry.h"
#include "shell/app/app_paths.h"
#include "shell/app/main_frame.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// Checks the main frame on a freshly started core without the application object around it: bars
// and panes, menu switching, command handling, auto save and stored settings. The core is started
// before the frame is built and shut down only after the frame is deleted. The frame is held by
// pointer so that a test can delete it and build another, which teardown then deletes. Several
// checks depend on the difference between a command that acts at once and one that is posted and
// acts only when events are processed.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    frame = new CMainFrame;
    frame_test::show_frame(*frame, 1100, 760);
  }
  void TearDown() override {
    delete frame;
    frame_test::end_core();
  }
  QStringList menu_texts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
      if (!a->isSeparator()) out << a->text();
    return out;
  }
  CMainFrame* frame = nullptr;
};
}  // namespace

TEST_F(MainFrameTest, MenusBarsAndFourteenPanes) {
  QList<QAction*> tops = frame->menuBar()->actions();
  ASSERT_GE(tops.size(), 3);
  EXPECT_EQ(tops[0]->text(), "&File");
  EXPECT_EQ(tops[1]->text(), "&View");
  EXPECT_EQ(frame->standard_bar()->actions().size(), 21);
  EXPECT_EQ(frame->shape_edit_bar()->actions().size(), 7);
  EXPECT_EQ(frame->display_bar()->actions().size(), 5);
  EXPECT_EQ(frame->interface_bar()->actions().size(), 7);
  EXPECT_TRUE(frame->standard_bar()->isVisible());
  EXPECT_TRUE(frame->display_bar()->isVisible());
  EXPECT_FALSE(frame->shape_edit_bar()->isVisible());
  EXPECT_FALSE(frame->interface_bar()->isVisible());
  EXPECT_TRUE(frame->trace_bar()->isVisible());
  EXPECT_TRUE(frame->birdseye_bar()->isVisible());
  const char* texts[14] = {nullptr, "R", "00000", "00000", "", "(TOP) BOTTOM", "", "[]", "",
                           "NONE", "", "00000", "", "[dbu]"};
  // Starts at 1 because entry 0 is a null placeholder; pane 0 is not checked.
  for (int i = 1; i < 14; ++i) EXPECT_EQ(frame->pane(i)->text(), texts[i]) << i;
  EXPECT_EQ(frame->GetDrawView(), frame->centralWidget());
  frame->InitDialogBars();  // the trace bar's lists
  ASSERT_NE(qt_test::find<QComboBox>(1455, frame->trace_bar()), nullptr);
  EXPECT_EQ(qt_test::find<QComboBox>(1455, frame->trace_bar())->itemText(0), "Calculated");
  qt_test::screenshot(frame, "main_frame");
}

TEST_F(MainFrameTest, ShapeEditorSwitchKeepsTheBarsVisibility) {
  // Hidden before the switch, so the return to menu 128 must bring back this state and not simply
  // show the bar.
  frame->trace_bar()->hide();
  frame->SwitchMenu(191);
  EXPECT_EQ(frame->menuBar()->actions()[2]->text(), "&Shape");
  EXPECT_FALSE(frame->standard_bar()->isVisible());
  EXPECT_TRUE(frame->shape_edit_bar()->isVisible());
  EXPECT_FALSE(frame->interface_bar()->isVisible());
  // Shown only while the shape menu is up; after switching back the bar is hidden again, as it was
  // before the first switch.
  frame->interface_bar()->show();
  frame->SwitchMenu(128);
  EXPECT_FALSE(frame->trace_bar()->isVisible());
  EXPECT_TRUE(frame->standard_bar()->isVisible());
  EXPECT_FALSE(frame->shape_edit_bar()->isVisible());
  EXPECT_FALSE(frame->interface_bar()->isVisible());
}

TEST_F(MainFrameTest, LayerMenusGetTheKeyHints) {
  for (int32_t count : {12, 14}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(lay_count_assign(count), 1);
    frame->BuildLayerMenu();
    QStringList layers;
    for (QAction* a : frame->view_menu()->actions()) {
      int id = ui::id_of(a);
      // Keeps what follows the first tab, the key hint; a text without a tab gives an empty
      // string, so layers without a hint still count.
      if (id >= 33031 && id <= 33063) layers << a->text().section('\t', 1);
    }
    ASSERT_EQ(layers.size(), count);
    QStringList want = {"T", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // Hints run out after T and ten digits. With 12 layers the loop adds nothing and B is the
    // twelfth entry; with 14 it adds two blanks, for layers 11 and 12, before B.
    for (int32_t i = 11; i < count - 1; ++i) want << "";
    want << "B";
    EXPECT_EQ(layers, want);
  }
}

TEST_F(MainFrameTest, TheGateEndsASelectedGroupUnlessExempt) {
  core_interaction_state_set(3);
  frame->OnCommand(32847);                    // Zoom In keeps the group
  EXPECT_EQ(core_interaction_state(), 3);
  qt_test::ModalAnswers answers;
  // Has to be queued before events are processed, because the sheet is modal and would otherwise
  // wait for an answer.
  answers.close();                            // the Options sheet it opens
  frame->commands().run(33002);               // the options button: its own command
  QApplication::processEvents();              // posts 33068, which is exempt
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(core_interaction_state(), 3);
  // The button's own command leaves the group alone; the group ends only when the posted command
  // is handled, so the state is checked on both sides of processEvents.
  frame->commands().run(32955);               // the place-trace button posts 32773
  EXPECT_EQ(core_interaction_state(), 3);
  QApplication::processEvents();
  EXPECT_NE(core_interaction_state(), 3);
}

TEST_F(MainFrameTest, AutoSavePostsSave) {
  int saves = 0;
  // The handler refers to a local count, so it must not run once the test has returned.
  frame->OnMenu(57603, [&] { ++saves; });
  frame->SetAutoSaveTime(100);                // off: only stored
  EXPECT_EQ(frame->AutoSaveTimer(), 0);
  frame->SetAutoSaveOn(1);
  ASSERT_NE(frame->AutoSaveTimer(), 0);
  // A hand-made tick carrying the frame's own timer id stands in for waiting out the interval.
  QTimerEvent tick(frame->AutoSaveTimer());
  QApplication::sendEvent(frame, &tick);
  EXPECT_EQ(saves, 0);                        // posted, not called
  QApplication::processEvents();
  EXPECT_EQ(saves, 1);
  frame->SetAutoSaveOn(0);
  EXPECT_EQ(frame->AutoSaveTimer(), 0);
}

TEST_F(MainFrameTest, CloseSavesTheSettings) {
  disp_set_visual_grid(500000);
  frame->SetAutoSaveTime(900);
  EXPECT_TRUE(frame->close());
  CRegistry reg(kAppKey);
  // The fallback of 0 differs from the expected value, so a setting that was never written fails
  // here; the checks below work the same way.
  EXPECT_EQ(reg.GetNumberFromReg("Settings\\Display items", "Visual grid distance", 0), 500000u);
  EXPECT_EQ(reg.GetNumberFromReg("Settings\\Auto save", "Auto save time", 0), 900u);
  EXPECT_EQ(reg.GetNumberFromReg("Settings", "Toolbar version", 0), 103u);
  EXPECT_NE(std::string(reg.GetStringFromReg("Settings", "WindowPos", "")), "");
  // Clears the closing state so that it does not carry over into the next test.
  input_set_closing(0);
}

TEST_F(MainFrameTest, ARemovedButtonIsStoredAndRestoredAtTheNextStart) {
  for (CCustToolBar* bar : {frame->standard_bar(), frame->shape_edit_bar(), frame->display_bar(),
                            frame->interface_bar()})
    EXPECT_TRUE(bar->inherits("CCustToolBar"));
  EXPECT_EQ(frame->standard_bar()->GetElementCount(), 21);
  // Reads the command ids in bar order, so comparing two lists catches a moved button as well as a
  // missing one.
  auto ids = [](CCustToolBar* bar) {
    std::vector<TBBUTTON> b;
    bar->GetButtons(b);
    std::vector<int> out;
    for (const TBBUTTON& x : b) out.push_back(x.idCommand);
    return out;
  };
  const std::vector<int> before = ids(frame->standard_bar());
  qt_test::ModalAnswers answers;
  // Runs while the customize dialog is open: it selects the first current button, removes it and
  // closes the dialog so that the click below can return.
  answers.then([](QWidget* dlg) {
    auto* current = qt_test::find<QListWidget>(IDC_CUST_CURRENT, dlg);
    ASSERT_TRUE(current);
    current->setCurrentRow(0);
    qt_test::click(IDC_CUST_REMOVE, dlg);
    qt_test::click(IDC_CUST_CLOSE, dlg);
  });
  CCustToolBar* bar = frame->standard_bar();
  QTest::mouseClick(bar->widgetForAction(bar->actions()[0]), Qt::RightButton);
  ASSERT_EQ(answers.seen.size(), 1u);
  const std::vector<int> after = ids(bar);
  ASSERT_EQ(after.size(), before.size() - 1);
  // With the first button gone, the former second one leads the bar.
  EXPECT_EQ(after[0], before[1]);

  EXPECT_TRUE(frame->close());
  input_set_closing(0);
  std::string data;
  ASSERT_TRUE(GetProfileBinary("StandardBar", "ToolBar State(0xE7C1)", data));
  // The stored state is 8 bytes plus 20 for each button; 20 of the 21 buttons remain, which makes
  // 408.
  EXPECT_EQ(data.size(), 8u + 20 * after.size());
  delete frame;
  // Assigned to the fixture's member so that teardown deletes this frame; bar still points into
  // the deleted one and must not be used from here on.
  frame = new CMainFrame;
  EXPECT_EQ(ids(frame->standard_bar()), before);  // the resource until the bars are restored
  frame->RestoreBars();
  EXPECT_EQ(ids(frame->standard_bar()), after);
}
