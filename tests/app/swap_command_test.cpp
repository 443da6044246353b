// "&Pin && Gate swap..." (32795) in the main frame: the real dialog over
// the window, the chosen method on the loaded board, the design-manager
// entry, and the mode ended afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/copper/pad_store.h"
#include "core/route/swap.h"
#include "core/route/swap_data.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "shell/app/main_frame.h"
#include "shell/app/qt_ui_port.h"
#include "shell/dialogs/pin_gate_swap_dlg.h"
#include "shell/log_writers.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
using qt_test::ModalAnswers;

// Global because the log writer installed in SetUp is a lambda without captures; SetUp empties it
// for each test.
std::vector<int32_t> g_design_entries;

// Each test queues an answer for the modal dialog, sends the menu command to the frame and then
// compares core state with what it was before. The swap state, log writers and data directory are
// global, so TearDown puts them back for later tests.
class SwapCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    // The package file of the swap fixtures in a program directory of our own.
    std::filesystem::create_directories(home.file("prog"));
    home.write("prog/PKG.DAT", read_file(SV_SOURCE_DIR "/tests/data/swap/PKG.DAT"));
    core_set_data_dir(home.file("prog").c_str());
    // A board that fails to load ends SetUp here. TearDown still runs, and deleting the frame and
    // port is then harmless because both are still null.
    ASSERT_NO_FATAL_FAILURE(frame_test::load_board(home, "tests/data/swap/auto_gain.ddf", "gain.ddf"));
    swap_state_reset();
    g_design_entries.clear();
    log_writers_set({[](const char*, int32_t code) { g_design_entries.push_back(code); }, nullptr});
    register_swap_dialogs();
    frame = new CMainFrame;
    // The port is built from the frame's pane and edit bar, so the frame has to exist first.
    port = new QtUiPort(frame, frame->pane0(), frame->edit_bar());
    ui_port_set(port);
    frame_test::show_frame(*frame, 900, 600);
  }
  void TearDown() override {
    // The port is unregistered before it is deleted, so the core keeps no pointer to it, and it
    // goes before the frame whose parts it was given.
    ui_port_set(nullptr);
    delete port;
    delete frame;
    log_writers_set({});
    swap_state_reset();
    frame_test::end_core();
    core_set_data_dir("");
  }
  // Pins are counted from 1 here and from 0 in pad_of_pin. The handle belongs to the caller and is
  // freed after the net is read; a pin without a pad gives 0xDEAD.
  static uint32_t pin_net(const char* ref, int32_t pin) {
    PadHandle* h = pad_of_pin(cmp_find_by_ref(ref), pin - 1);
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
  TempHome home;
  CMainFrame* frame = nullptr;
  QtUiPort* port = nullptr;
};

TEST_F(SwapCommand, OkRunsTheChosenMethodAndLogsIt) {
  // Both nets are read before the command, since afterwards G1 pin 1 must carry y and G2 pin 1
  // must carry x.
  const uint32_t x = pin_net("G1", 1), y = pin_net("G2", 1);
  ModalAnswers answers;
  // Queued before the command because the dialog is modal: this runs while OnCommand is still
  // waiting for it.
  answers.then([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Pin & Gate swap");
    EXPECT_TRUE(qt_test::find<QRadioButton>(1496, d)->isChecked());  // the board's level 1
    qt_test::screenshot(d, "pin_gate_swap_from_frame");
    qt_test::click(1497, d);                                         // external gates and pins
    qt_test::find<QLineEdit>(1854, d)->setText("4");
    qt_test::find<QLineEdit>(1855, d)->setText("2");
    qt_test::click(1, d);
  });
  frame->OnCommand(32795);
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(swap_level_get(), 2);
  EXPECT_EQ(swap_gate_iter_get(), 4);
  EXPECT_EQ(swap_pin_iter_get(), 2);
  EXPECT_EQ(pin_net("G1", 1), y);  // the automatic swap made its exchange
  EXPECT_EQ(pin_net("G2", 1), x);
  EXPECT_EQ(g_design_entries, std::vector<int32_t>{21});
  EXPECT_EQ(edit_mode_get_end(), nullptr);
  EXPECT_EQ(swap_mode_data(), nullptr);
}

// The other method is clicked before Cancel, so a level that is still 1 shows that the choice is
// taken over only on OK.
TEST_F(SwapCommand, CancelRunsNothingAndEndsTheMode) {
  const uint32_t x = pin_net("G1", 1);
  ModalAnswers answers;
  answers.then([](QWidget* d) {
    qt_test::click(1497, d);
    qt_test::click(2, d);
  });
  frame->OnCommand(32795);
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(swap_level_get(), 1);
  EXPECT_EQ(pin_net("G1", 1), x);
  EXPECT_TRUE(g_design_entries.empty());
  EXPECT_EQ(edit_mode_get_end(), nullptr);
}

}  // namespace
