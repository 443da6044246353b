#include "core/copper/drc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/copper/reports.h"
#include "core/services.h"
#include "tests/core/copper/checks_fixture.h"
#include "tests/support/temp_home.h"

namespace {

std::string golden(const std::string& name) {
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/checks/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Drc : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
    dsg_set_path(home.file("board.ddf").c_str());
    brd_ref_point_set(0, 0);
    board_unit_set(1);
  }
  void TearDown() override {
    drc_markers_clear();
    dsg_set_path("");
    msg_file_close();
    err_file_close();
    CheckTest::TearDown();
  }
  // Violations on layers 1 and 4 (checked in the order 1, 2, 4, 3), a copper
  // area of another net over a trace on layer 2, two overlapping vias.
  void board_with_errors() {
    trace(0, 0, 100000, 0, 1);
    trace(0, 25, 100000, 25, 2);
    trace(0, 300000, 0, 400000, 1, kCode10, 4);
    trace(20, 300000, 20, 400000, 2, kCode10, 4);
    trace(0, 800000, 50000, 850000, 1, kCode10, 2);
    area({{{-1000, 790000, 10000, 805000}}}, 3, 2);
    via(500000, 0, 1);
    via(500300, 0, 2);
  }
  TempHome home;
};

TEST_F(Drc, CleanBoardWritesOnlyTheEndLine) {
  trace(0, 0, 100000, 0, 1);
  trace(0, 10000, 100000, 10000, 2);
  EXPECT_EQ(drc_run_all(), 1);
  EXPECT_EQ(home.read("board.err"), "\r\n\r\n\r\n+++  No design rule errors  +++\r\n\x1a");
  EXPECT_EQ(drc_result_flag(), 0);
  EXPECT_EQ(std::string(report_last_name()), home.file("board.err"));
  EXPECT_EQ(shell.status.back(), "Design rule check passed");
}

TEST_F(Drc, ReportListsLayersAreasAndVias) {
  board_with_errors();
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_EQ(home.read("board.err"), golden("errors.err"));
  EXPECT_EQ(drc_result_flag(), 1);
  EXPECT_EQ(drc_error_count(), 8);
  EXPECT_FALSE(drc_is_running());
}

TEST_F(Drc, NetCheckSkipsOtherNets) {
  board_with_errors();
  EXPECT_EQ(drc_run_net(3), 0);
  EXPECT_EQ(home.read("board.err"), golden("net3.err"));
}

TEST_F(Drc, ClassRunCountsAndTellsFailuresApart) {
  board_with_errors();
  EXPECT_EQ(drc_run_class(4), 8);
  EXPECT_EQ(home.read("Class4DRC.err"), golden("errors.err"));
  // The report cannot be opened (its name is taken by a directory).
  ASSERT_EQ(std::system(("mkdir " + home.file("Class5DRC.err")).c_str()), 0);
  EXPECT_EQ(drc_run_class(5), DRC_NO_REPORT);
}

TEST_F(Drc, ClassRunBrokenOffIsNotACount) {
  board_with_errors();
  // A break after one error: its own value, never a count or "clean".
  shell.keys({'x', 'a', 27});
  EXPECT_EQ(drc_run_class(4), DRC_INTERRUPTED);
  EXPECT_EQ(drc_error_count(), 1);
  EXPECT_EQ(drc_result_flag(), 1);
}

TEST_F(Drc, EscapeInTheAreaPassLeavesThePadsOut) {
  board_with_errors();
  // The pending key is discarded, five traces are polled, then the area.
  shell.keys({'x', 'a', 'a', 'a', 'a', 'a', 27});
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_TRUE(drc_was_interrupted());
  EXPECT_EQ(home.read("board.err"), golden("interrupted.err"));
}

TEST_F(Drc, NoDesignNameNoReport) {
  dsg_set_path("");
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_EQ(report_open(".err", "x"), nullptr);
}

}  // namespace
