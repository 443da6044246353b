/*
 * Runs the connectivity reports on a tiny board and compares the files they write with golden
 * files or literal text, control characters included. The fixture first builds one component with
 * three named pins by hand; a test then lays out the copper with board(), picks the nets with
 * conncheck_set and runs the report. The last test needs no copper: it checks how report_open
 * forms a file name and announces a failure.
 */
#include "core/copper/reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/ratsnest.h"
#include "core/services.h"
#include "shell/dialog_state.h"
#include "tests/core/copper/checks_fixture.h"
#include "tests/support/temp_home.h"

namespace {

class Reports : public ReportCheckTest {
 protected:
  void SetUp() override {
    ReportCheckTest::SetUp();
    // An octal escape takes at most three digits, so the 2 and the 3 are characters: the six bytes
    // are 1, 0, 2, 0, 3, 0, the last being the literal's own terminator.
    std::memcpy(names, "1\0002\0003", 6);
    shape.pad_count = 3;
    shape.pin_names = names;
    std::strcpy(u1.refdes, "U1");
    u1.shape = &shape;
  }
  PadHandle* pin_of(int32_t x, int32_t y, uint32_t net, uint16_t index) {
    PadHandle* h = pad_insert(x, y, &u1, net, kSquare, 0, 0, 0, 0xF, index);
    return h ? pad_handle_copy(pad_handle_alloc(), h) : nullptr;
  }
  // Net A: two pins 10 mil apart, unrouted; net B: routed.
  void board() {
    a = net_create("A", kCode10);
    b = net_create("B", kCode10);
    pin_of(0, 0, a, 0);
    pin_of(254000, 0, a, 1);
    pin_of(0, 2540000, b, 2);
    pin(254000, 2540000, b);
    trace(0, 2540000, 254000, 2540000, b);
  }
  ShapeRec shape{};
  char names[8] = {};
  CompRec u1{};
  uint16_t a = 0, b = 0;
};

TEST_F(Reports, ConnectivityReportOfTheBoard) {
  board();
  conncheck_set(0, 0);
  EXPECT_EQ(conn_check_report(), 0);
  EXPECT_EQ(home.read("board.con"), golden("board.con"));
  EXPECT_EQ(std::string(report_last_name()), home.file("board.con"));
  EXPECT_TRUE(disp_flags() & (0x40u << 8));
  con_report_unrouted();
  EXPECT_EQ(home.read("board.unc"), golden("board.unc"));
}

TEST_F(Reports, OneRoutedNetWritesOnlyTheEndLine) {
  board();
  conncheck_set(1, b);
  // The answer is 1 for the routed net B alone; the whole board, where net A is unrouted, and an
  // interrupted build both answer 0.
  EXPECT_EQ(conn_check_report(), 1);
  EXPECT_EQ(home.read("board.con"), "\r\n+++  No connectivity errors  +++\r\n\x1a");
}

TEST_F(Reports, EscapeDuringTheBuild) {
  board();
  conncheck_set(0, 0);
  // The key is waiting before the report starts, so the file holds nothing but the interruption
  // line.
  shell.key(27);
  EXPECT_EQ(conn_check_report(), 0);
  EXPECT_EQ(home.read("board.con"), "\r\n+++  Connectivity check interrupted  +++\r\n\x1a");
}

TEST_F(Reports, ExtensionOrFileName) {
  struct Case {
    const char* design;
    const char* arg;
    const char* file;
  };
  const Case cases[] = {
      {"board.ddf", ".con", "board.con"},
      {"board", ".err", "board.err"},
      {"board.ddf", "other", "other"},
  };
  for (const Case& c : cases) {
    dsg_set_path(home.file(c.design).c_str());
    FILE* f = report_open(c.arg, "t");
    ASSERT_NE(f, nullptr) << c.arg;
    report_puts(f, "x\n");
    report_close(f);
    EXPECT_EQ(home.read(c.file), "x\r\n\x1a") << c.arg;
  }
  dsg_set_path(home.file("missing/board.ddf").c_str());
  EXPECT_EQ(report_open(".con", "net connectivity"), nullptr);
  EXPECT_NE(shell.status.back().find("Cannot create the net connectivity file"), std::string::npos);
}

}  // namespace
