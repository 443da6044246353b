// The core's log entries through the shared library's log writers, as the
// program installs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/log_writers.h"
#include "shell/logs/ktgen_logs.h"
#include "tests/core/board/cmp_session_fixture.h"
#include "tests/support/temp_home.h"

namespace {

class CoreLogs : public CmpSession {
 protected:
  void SetUp() override {
    CmpSession::SetUp();
    ktgen_logs_install();
  }
  void TearDown() override {
    log_writers_set({});
    CmpSession::TearDown();
  }
};

// The deletion goes to the temporary back-annotation log beside the design;
// a design without a path writes none.
TEST_F(CoreLogs, ComponentDeleteWritesTheBackAnnotationLogBesideTheDesign) {
  TempHome home;
  place("R12", two_pin(), 0, 0);
  shell.typed("R12");
  shell.answer_box(6);
  ASSERT_EQ(cmp_delete_cmd(), 1);
  EXPECT_FALSE(home.exists("~amp.log"));
  dsg_set_path(home.file("amp.ddf").c_str());
  place("C3", two_pin(), 0, 0);
  shell.typed("C3");
  shell.answer_box(6);
  ASSERT_EQ(cmp_delete_cmd(), 1);
  dsg_set_path("");
  EXPECT_EQ(home.read("~amp.log"), std::string("\x01\x01\x02" "C3"));
  EXPECT_FALSE(home.exists("amp.log"));
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"1 R12", "1 C3"}));
}

// Without installed writers (the core's own suites) nothing is written, but
// the entry still reaches the UI port.
TEST_F(CoreLogs, WithoutWritersNothingIsWritten) {
  log_writers_set({});
  TempHome home;
  dsg_set_path(home.file("amp.ddf").c_str());
  place("C3", two_pin(), 0, 0);
  shell.typed("C3");
  shell.answer_box(6);
  ASSERT_EQ(cmp_delete_cmd(), 1);
  dsg_set_path("");
  EXPECT_FALSE(home.exists("~amp.log"));
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"1 C3"}));
}

}  // namespace
