/*
 * Checks how a command line becomes arguments and how a program is started and waited for without
 * a shell in between. The spawn tests run the argv_probe helper, which writes the arguments it got
 * to a file and exits with the status it was told, so both can be compared with what was sent. A
 * started child has to be collected once, by wait_exit or poll_exit.
 */
#include "platform/sys/process.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/sys/config.h"
#include "tests/platform/temp_home.h"

using namespace sys;

namespace {

// Backslashes are special only before a quote: two of them give one, and an odd one makes the
// quote literal. A doubled quote inside quotes gives one quote.
TEST(CommandLine, SplitsLikeTheOriginalPlatform) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"notepad  C:\\work\\a.err", {"notepad", "C:\\work\\a.err"}},
      {"\"C:\\Program Files\\r.exe\" -x", {"C:\\Program Files\\r.exe", "-x"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"say \\\"hi\\\"", {"say", "\"hi\""}},
      {"\"\" x", {"", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"  ", {}},
      {"a;rm -rf $HOME `x`", {"a;rm", "-rf", "$HOME", "`x`"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}


// A quoted word splits back into exactly the argument it came from.
TEST(CommandLine, QuotedArgumentsSplitBackWhole) {
  for (const char* arg : {"/tmp/a dir/board.con", "", "plain", "trail\\", "q\"uote", "a\\\"b",
                          "two\\\\", "\\\\server\\share x", "tab\there"}) {
    const std::string line = "viewer " + quote_command_arg(arg);
    EXPECT_EQ(split_command_line(line), (std::vector<std::string>{"viewer", arg})) << line;
  }
}
using Process = TempHome;

TEST_F(Process, ArgumentsReachTheProgramUnchanged) {
  const std::string out = path("args.txt");
  const std::vector<std::string> odd = {"a b", "$(touch " + path("pwned") + ")", "x;y", "*", "'q'"};
  std::vector<std::string> argv = {"argv_probe", out, "3"};  // found in the program directory
  argv.insert(argv.end(), odd.begin(), odd.end());
  int err = 0;
  pid_t pid = spawn(argv, &err);
  ASSERT_GT(pid, 0) << err;
  EXPECT_EQ(wait_exit(pid), 3);
  std::string expected;
  for (const std::string& a : odd) expected += a + "\n";
  EXPECT_EQ(slurp(out), expected);
  // A shell would have run the $(touch ...) argument and left this file.
  EXPECT_FALSE(std::filesystem::exists(path("pwned")));
  EXPECT_EQ(wait_exit(pid), -1);  // already reaped
}

TEST_F(Process, MissingProgramIsReportedAndPollReaps) {
  int err = 0;
  EXPECT_EQ(spawn({path("no-such-program")}, &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(spawn({}, &err), -1);
  EXPECT_TRUE(find_program("no-such-program-anywhere").empty());

  pid_t pid = spawn({"argv_probe", path("o.txt"), "0"}, &err);
  ASSERT_GT(pid, 0);
  // The start value -5 cannot be an exit status, so the 0 below must come from poll_exit.
  int status = -5;
  while (!poll_exit(pid, &status)) usleep(1000);
  EXPECT_EQ(status, 0);
}

}  // namespace
