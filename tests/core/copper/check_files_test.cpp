// The checks end to end: a design file through ddftool, its reports
// against golden files byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/core/copper/checks_fixture.h"
#include "tests/support/temp_home.h"

namespace {

TEST(CheckFiles, ReportsOfASmallBoardMatchTheirGoldenFiles) {
  struct Case {
    const char* command;
    const char* report;
  };
  for (const Case& c : {Case{"drc", "small_board.err"}, Case{"conn", "small_board.con"}}) {
    SCOPED_TRACE(c.command);
    TempHome home;
    home.write("small_board.ddf", golden("small_board.ddf"));
    const std::string cmd =
        std::string(SV_BIN_DIR) + "/ddftool " + c.command + " '" + home.file("small_board.ddf") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(home.read(c.report), golden(c.report));
    EXPECT_EQ(home.read("small_board.ddf"), golden("small_board.ddf"));  // the design is left as it was
  }
}

}  // namespace
