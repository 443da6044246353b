#include "core/board/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/board/core_start.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/startup_files.h"
#include "tests/support/temp_home.h"

namespace {
class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_log_state_reset();
    write_startup_files(home);
  }
  void TearDown() override {
    debug_log_state_reset();
    core_set_data_dir("");
  }
  TempHome home;
  ScriptedShell shell;   // its clock stands at 25 December 2026, 12:00:00
};

TEST_F(DebugLog, StartAndEndLinesReplaceAnOldLog) {
  home.write("DEBUG.LOG", "old run\r\n");
  debug_log_enable();
  core_start();
  debug_log_printf("design loaded");
  core_shutdown(0);
  EXPECT_EQ(home.read("DEBUG.LOG"),
            "\r\n\r\nStarting Stravelin on  [25 December 2026, 12:00:00]design loaded"
            "\r\n\r\nEnded Stravelin on  [25 December 2026, 12:00:00]\r\n\r\n");
  EXPECT_EQ(shell.status.back(), "\r\nLog file 'DEBUG.LOG' created\r\n");
}

TEST_F(DebugLog, WithoutTheSwitchNoFileAppearsOrGoes) {
  core_start();
  debug_log_printf("nothing");
  debug_log_char('.');
  core_shutdown(0);
  EXPECT_FALSE(home.exists("DEBUG.LOG"));
  home.write("DEBUG.LOG", "kept");
  core_start();
  core_shutdown(0);
  EXPECT_EQ(home.read("DEBUG.LOG"), "kept");
  for (const std::string& s : shell.status) EXPECT_EQ(s.find("DEBUG.LOG"), std::string::npos);
}

// A line holds at most 78 progress characters; the first one of a run and
// the first after debug_log_newline begin a new line.
TEST_F(DebugLog, ProgressCharactersWrapAfter78) {
  debug_log_enable();
  for (int i = 0; i < 79; ++i) debug_log_char('.');
  debug_log_newline();
  debug_log_char('x');
  debug_log_close();
  EXPECT_EQ(home.read("DEBUG.LOG"),
            "\r\n" + std::string(78, '.') + "\r\n.\r\nx");
}

TEST_F(DebugLog, ExtendedModeLeavesTheFileCompleteAfterEveryWrite) {
  debug_log_enable();
  debug_log_extended_enable();
  std::string expect;
  for (int i = 0; i < 3; ++i) {
    debug_log_printf("line %d\n", i);
    expect += "line " + std::to_string(i) + "\r\n";
    // Complete on disk, and no handle left open: removing it loses nothing
    // that a later write would have flushed.
    EXPECT_EQ(home.read("DEBUG.LOG"), expect);
  }
  std::remove(home.file("DEBUG.LOG").c_str());
  debug_log_printf("after");
  EXPECT_EQ(home.read("DEBUG.LOG"), "after");   // reopened, not written into the removed file
  core_end_log();
  EXPECT_EQ(shell.status.back(), "\r\nExtended log file 'DEBUG.LOG' created\r\n");
}

// A run of progress characters at once writes what one call per character
// writes, and leaves the column where those calls leave it (seen in the
// characters written after it), with the log on and off, from any column.
TEST_F(DebugLog, RunsOfCharactersWriteAsOneCallEach) {
  for (bool on : {false, true})
    for (int before : {0, 1, 40, 77, 78, 79, 200})
      for (int run : {0, 1, 2, 76, 77, 78, 79, 155, 156, 157, 400}) {
        std::string logs[2];
        for (int way = 0; way < 2; ++way) {
          debug_log_state_reset();
          std::remove(home.file("DEBUG.LOG").c_str());
          if (on) debug_log_enable();
          if (before == 200) debug_log_newline();
          for (int i = 0; i < before % 200; ++i) debug_log_char('a');
          const std::string chars(static_cast<size_t>(run), '/');
          if (way == 0) {
            for (char c : chars) debug_log_char(c);
          } else {
            debug_log_chars(chars.data(), run);
          }
          debug_log_enable();
          for (int i = 0; i < 100; ++i) debug_log_char('z');
          debug_log_close();
          logs[way] = home.read("DEBUG.LOG");
        }
        EXPECT_EQ(logs[0], logs[1]) << on << " " << before << " " << run;
      }
}

TEST_F(DebugLog, WriteThatCannotOpenIsDroppedAndTheNextTriesAgain) {
  debug_log_enable();
  std::filesystem::create_directory(home.file("DEBUG.LOG"));   // cannot be opened as a file
  debug_log_printf("lost");
  std::filesystem::remove(home.file("DEBUG.LOG"));
  debug_log_printf("kept");
  debug_log_close();
  EXPECT_EQ(home.read("DEBUG.LOG"), "kept");
}
}  // namespace
