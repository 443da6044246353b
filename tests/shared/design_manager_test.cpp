/*
 * Checks the design log, which takes its switch and file name from an ini file in the Windows
 * directory. The fixture gives each test a temporary home, resets the process-wide flags and
 * replaces the message box with a recorder; tests then write a profile and add entries. New
 * manager objects are made between entries, so what must persist has to live in those static flags
 * or in the log file.
 */
#include "shared/design_manager.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/sys/config.h"
#include "platform/sys/message_box.h"
#include "tests/platform/temp_home.h"

namespace {

std::vector<std::string> boxes;
// Answering OK at once keeps a message from blocking the test run.
int32_t record_box(const std::string& text, const std::string&, uint32_t) {
  boxes.push_back(text);
  return sys::IDOK;
}

class DesignLog : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // These flags last for the whole process; without the reset the result would depend on the
    // order of the tests.
    CDesignManager::s_bIniMissingShown = false;
    CDesignManager::s_bModifyLogged = false;
    boxes.clear();
    old_ = sys::set_message_box_handler(record_box);
  }
  void TearDown() override {
    sys::set_message_box_handler(old_);
    TempHome::TearDown();
  }
  void profile(const std::string& active, const std::string& file) {
    spit(sys::windows_dir() + "/Korvanti.ini", "[DesignManager Windows]\r\nDesignManagerActive=" +
                                                   active + "\r\nDesignManagerLogFile=" + file + "\r\n");
  }
  sys::MessageBoxHandler old_ = nullptr;
};

TEST_F(DesignLog, LineHoldsDateTimeActionTextAndProject) {
  profile("1", path("dm.log"));
  EXPECT_EQ(CDesignManager("X").AddLogEntry(3), 1);
  EXPECT_EQ(CDesignManager("Y").AddLogEntry(20), 1);
  std::string log = slurp(path("dm.log"));
  // The action number is padded to two places and its text to 32: "Load PCB design" has 15
  // characters and gets 17 spaces. Action 20 has no text, so its field is blank.
  std::regex line(
      "\\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d,  3, Load PCB design {17}, X\r\n"
      "\\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d, 20,  {32}, Y\r\n");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
}

TEST_F(DesignLog, ModifyIsLoggedOnceUntilALoadImportOrCheck) {
  profile("1", path("dm.log"));
  // Line counts run 1, 1, 2, 2, 3, 4, 5, 6. Action 4 is logged but does not re-enable the modify
  // entry, while 12 and 7 do. A suppressed entry still returns 1.
  struct Step {
    int action;
    bool written;
  } steps[] = {{24, true}, {24, false}, {4, true}, {24, false}, {12, true}, {24, true}, {7, true}, {24, true}};
  size_t lines = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(CDesignManager("P").AddLogEntry(s.action), 1);
    std::string log = slurp(path("dm.log"));
    size_t now = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    EXPECT_EQ(now, lines + (s.written ? 1 : 0)) << s.action;
    lines = now;
  }
}

TEST_F(DesignLog, OffMissingProfileAndUnopenableLog) {
  // No profile: logging is off, and the message is shown once per process.
  CDesignManager a("P");
  // Logging that is off counts as success.
  EXPECT_EQ(a.AddLogEntry(5), 1);
  EXPECT_EQ(CDesignManager("P").AddLogEntry(5), 1);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Unable to find the file Korvanti.ini in the Windows directory.\n"});
  EXPECT_EQ(a.GetLastError(), "Unable to find the file Korvanti.ini in the Windows directory.\n");

  profile("0", path("dm.log"));
  EXPECT_EQ(CDesignManager("P").AddLogEntry(5), 1);
  EXPECT_FALSE(std::filesystem::exists(path("dm.log")));

  profile("1", "");
  CDesignManager empty("P");
  EXPECT_EQ(empty.AddLogEntry(5), 0);
  EXPECT_NE(empty.GetLastError(), "");
  // Logging is on, but the missing directories are not created, so the failure reaches the caller
  // as 0.
  profile("1", path("no/such/dir/dm.log"));
  EXPECT_EQ(CDesignManager("P").AddLogEntry(5), 0);
}

}  // namespace
