// The frame's commands in the whole program on the demonstration board,
// with the window's own boxes and file dialogs answered as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <fstream>

#include "core/board/netlist_compare.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "shell/app/app_paths.h"
#include "shell/app/main_frame.h"
#include "shell/app/vexon_app.h"
#include "tests/app/demo_home.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
// Runs menu commands in the fully started application and feeds the boxes they open with answers
// queued beforehand. Each test queues its answers, triggers the command through its enabled menu
// action, then checks the board, the window title and the titles of the boxes that appeared.
// Teardown also resets the netlist comparison, whose result is held outside the application
// object.
class FrameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app_data_names_reset();
    designs = demo_home(home, true);
    std::vector<std::string> args = {"vexon", "/D", home.path(), "demo_board.ddf"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data(), &status));
    QApplication::processEvents();
  }
  void TearDown() override {
    netlist_compare_reset();
    app.ExitInstance();
    app_data_names_reset();
    disp_state_reset();
  }
  // An assertion that fails inside the shared helper returns only from the helper, so the test
  // body still carries on.
  void run(int id) { frame_test::run(*app.frame(), id); }
  static bool via_at(int32_t x, int32_t y) {
    PadHandle* h = pad_get_at(x, y);
    pad_handle_free(h);
    return h != nullptr;
  }
  TempHome home;
  std::string designs;
  qt_test::ModalAnswers answers;
  CVexonApp app;
};
}  // namespace

TEST_F(FrameWindow, UnusedViasGoOnlyAfterYesInTheQuestionBox) {
  // Without a via here at the start, its absence at the end would prove nothing.
  ASSERT_TRUE(via_at(10160000, 8890000));
  // Queued before the command, since a modal box holds up the run until it is answered. After 7
  // the via stays and the title has no star; after 6 the via is gone and the star appears.
  answers.press(7);
  run(32840);
  EXPECT_TRUE(via_at(10160000, 8890000));
  EXPECT_EQ(app.frame()->windowTitle(), "Stravelin - demo_board.ddf");
  answers.press(6);
  run(32840);
  EXPECT_FALSE(via_at(10160000, 8890000));
  EXPECT_EQ(app.frame()->windowTitle(), "Stravelin - demo_board.ddf *");
  ASSERT_EQ(answers.titles.size(), 2u);
  EXPECT_EQ(answers.titles[0], "Stravelin question");
}

TEST_F(FrameWindow, CompareWithTheBoardsOwnListSaysIdentical) {
  const std::string list = designs + "/demo.net";
  std::ofstream(list, std::ios::binary)
      << "++++ Demo\r\n=4\r\n\r\n* GND\r\nU1-1, RN1-9, \r\n\r\n* VCC\r\nU1-8, R1-1, RN1-1, RN1-2, "
         "\r\n\r\n* OUT\r\nU1-3, \r\n\r\n* TRIG\r\nU1-2, U1-7, R1-2, RN1-3, \r\n\r\n"
         "+++++ End of List +++++\r\n";
  // Answers are used in the order the windows open, the file dialog first and the message box
  // second, which is why the message is titles[1].
  answers.file(list);
  answers.press(1);
  run(32817);
  ASSERT_EQ(answers.titles.size(), 2u);
  EXPECT_EQ(answers.titles[1], "Stravelin message");
  EXPECT_EQ(netlist_compare_identical(), 1);
}
