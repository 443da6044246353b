// The program itself: switches, data files from the program directory, and
// its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/process.h"
#include "tests/support/temp_home.h"

namespace {
int run_vexon(const std::vector<std::string>& args) {
  std::vector<std::string> argv{std::string(SV_BIN_DIR) + "/vexon"};
  argv.insert(argv.end(), args.begin(), args.end());
  int error = 0;
  pid_t pid = sys::spawn(argv, &error);
  return pid < 0 ? -1000 - error : sys::wait_exit(pid);
}

TEST(Vexon, StartsAndStopsWithTheDebugLogInTheCurrentDirectory) {
  TempHome home;   // the current directory
  EXPECT_EQ(run_vexon({"/D", home.path(), "-Xn"}), 0);   // X exact, its letter any case
  std::string log = home.read("DEBUG.LOG");
  EXPECT_EQ(log.rfind("\r\n\r\nStarting Stravelin on  [", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n\r\nEnded Stravelin on  ["), std::string::npos) << log;
  std::remove(home.file("DEBUG.LOG").c_str());
  EXPECT_EQ(run_vexon({"/Xq", "/d", "/xn"}), 0);   // ignored switches: no log
  EXPECT_FALSE(home.exists("DEBUG.LOG"));
}
}  // namespace
