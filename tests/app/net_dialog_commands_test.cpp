// The main frame's net and trace commands with their real dialogs and the
// ">>" rounds: the dialog ends with its pick button, the command takes the
// scripted pick on the board (a net under a point, a typed component) and
// shows the same dialog again with it; a cancelled pick ends the command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/net_highlight.h"
#include "core/copper/trace_select.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/ui/control_ids.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/net_dlgs.h"
#include "shell/dialogs/trace_dlgs.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {

// Runs one command id per step through a real main frame, with the dialog answers queued in
// `answers` and the board picks, typed names and keys queued in `shell`. Both queues are used up
// in order, so a test fills them before run() and then checks the log of shown dialogs and the
// core state left behind. SetUp starts the core and registers the dialogs before the frame is
// built and the board loaded. Net view, highlight and trace selection live in the core, not in the
// fixture, so TearDown clears them once the frame is gone and before the core ends.
class NetDialogCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    register_net_dialogs();
    register_trace_dialogs();
    frame = new CMainFrame;
    frame_test::show_frame(*frame, 1000, 700);
    // A fatal failure inside load_board returns from that helper alone; the macro makes SetUp stop
    // as well instead of going on without a board.
    ASSERT_NO_FATAL_FAILURE(
        frame_test::load_board(home, "tests/data/checks/small_board.ddf", "board.ddf", frame));
    trc_sel_reset();
  }
  void TearDown() override {
    delete frame;
    disp_net_view_end();
    highl_memory_clear();
    highl_reset();
    trc_sel_reset();
    frame_test::end_core();
  }
  void run(int id) { frame_test::run(*frame, id); }
  // Copies the name into a writable buffer for the lookup. A name over 63 characters would be cut
  // by snprintf and looked up in its cut form.
  static uint32_t Net(const char* name) {
    char b[64];
    std::snprintf(b, sizeof b, "%s", name);
    return net_number_by_name(b);
  }
  static QComboBox* Combo(QWidget* w, int id) { return qt_test::find<QComboBox>(id, w); }
  TempHome home;
  QtDialogPort shell;  // the dialogs without an owner window
  qt_test::ModalAnswers answers;
  CMainFrame* frame = nullptr;
};

// (0, 0) is on the SIG trace across the board.
TEST_F(NetDialogCommands, SelectiveNetViewTakesThePickedNetAndACancelledPickEndsTheCommand) {
  // The first showing ends with its pick button, the point supplies the net, and the second
  // showing must come up with SIG already in its combo.
  answers.press(1838);
  shell.point(0, 0);
  answers.then([](QWidget* w) {
    EXPECT_EQ(Combo(w, 1837)->currentText(), "SIG");
    qt_test::click(ui::IDOK, w);
  });
  run(32972);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{276, 276}));
  ASSERT_NE(disp_net_view_list(), nullptr);
  EXPECT_EQ(disp_net_view_list()->net, static_cast<int32_t>(Net("SIG")));
  // Emptied so that the next count covers the two runs below and not the two showings above.
  shell.dialogs.clear();
  answers.then([](QWidget* w) { qt_test::click(ui::IDCANCEL, w); });  // ends the view
  // Queued for the second run: the pick button leads to a board pick, and key 27 cancels it.
  answers.press(1838);
  shell.key(27);
  run(32972);
  run(32972);
  // One showing for each run. Had the cancelled pick brought the dialog back, there would be a
  // third 276.
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{276, 276}));
  EXPECT_EQ(disp_net_view_active(), 0);
  EXPECT_EQ(core_interaction_state(), 0);
}

TEST_F(NetDialogCommands, PowerplanesAttachThePickedNet) {
  answers.press(1869);
  shell.point(0, 0);
  answers.then([](QWidget* w) {
    EXPECT_EQ(Combo(w, 1013)->currentText(), "SIG");
    qt_test::click(ui::IDOK, w);
  });
  run(32816);
  // The net is read back through the layer number that belongs to position 0, since dsg_power_net
  // takes a layer and not a position.
  EXPECT_EQ(dsg_power_net(layer_from_position(0)), Net("SIG"));
  EXPECT_TRUE(design_modified());
}

TEST_F(NetDialogCommands, EditTracesPicksWithPrompt167AndEndsTheEditMode) {
  answers.press(1928);
  shell.point(0, 0);
  answers.then([](QWidget* w) {
    // The reopened dialog must have the 1926 radio button set as well as the picked net's name in
    // the combo.
    EXPECT_TRUE(qt_test::find<QRadioButton>(1926, w)->isChecked());
    EXPECT_EQ(Combo(w, 1927)->currentText(), "SIG");
    qt_test::click(1992, w);
    qt_test::click(1938, w);
    qt_test::click(ui::IDOK, w);
  });
  run(33004);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{298, 298}));
  const std::string prompt = msg_get_text(167);
  // Searches the whole status log for a line containing the prompt, because other lines may come
  // after it and the line may hold more than the prompt.
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(),
                          [&](const std::string& s) { return s.find(prompt) != std::string::npos; }))
      << prompt;
  EXPECT_EQ(trc_sel_get_net(), Net("SIG"));
  EXPECT_EQ(trc_sel_get_new_fixed(), 0x80);
  EXPECT_EQ(core_interaction_state(), 0);
}

TEST_F(NetDialogCommands, NetlistListsTakeTheTypedComponentAndHighlightNetHighlights) {
  answers.then([](QWidget* w) {
    qt_test::click(1531, w);
    qt_test::click(1831, w);
  });
  // This pick is answered by a typed reference, R1, where the other tests give a point.
  shell.typed("R1", 2);
  answers.then([](QWidget* w) {
    auto* list = qt_test::find<QListWidget>(1529, w);
    ASSERT_EQ(list->count(), 1);  // every pin of R1 has its net
    EXPECT_EQ(list->item(0)->text().toStdString(), ui::load_string(61539));
    w->close();
  });
  run(32813);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{199, 199}));
  answers.then([](QWidget* w) {
    // findText gives -1 if SIG is not in the list, which would leave the combo without a
    // selection.
    Combo(w, 1832)->setCurrentIndex(Combo(w, 1832)->findText("SIG"));
    qt_test::click(ui::IDOK, w);
  });
  run(32971);
  EXPECT_EQ(highl_net(), Net("SIG"));
}

}  // namespace
