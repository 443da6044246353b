#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
TEST(StatusLine, ColumnsFillCutAndAppend) {
  ScriptedShell shell;
  struct Row {
    const char* before;
    int32_t col;
    const char* text;
    std::string after;
  } rows[] = {
      {"", 10, "abc", "          abc"},        // blanks up to the column
      {"old", 300, "x", "x"},                  // a column above 254 means 0
      {"0123456789", 5, "ab", "01234ab"},      // the old text behind the column goes
      {"100", 0, "100%", "100%"},              // placed unformatted
      {"", 250, "abcdefgh", "          "},     // only 4 of 8 fit: filled below
  };
  rows[4].after = std::string(250, ' ') + "abcd";
  for (const Row& r : rows) {
    stat_print(0, r.before);
    stat_print(r.col, r.text);
    EXPECT_EQ(stat_line_text(), r.after) << r.col << " " << r.text;
  }
  stat_print(0, std::string(250, 'a').c_str());
  stat_append("%s", "123456789");
  EXPECT_EQ(std::string(stat_line_text()), std::string(250, 'a') + "1234");
  EXPECT_EQ(shell.status.back(), stat_line_text());
}

TEST(StatusLine, FramedTextsAndBlanks) {
  ScriptedShell shell;
  stat_alert("oops");
  EXPECT_STREQ(stat_line_text(), "+++ oops +++   ");
  stat_reset();
  EXPECT_STREQ(stat_line_text(), " ");
  stat_clear_right();
  EXPECT_EQ(std::string(stat_line_text()), " " + std::string(254, ' '));
  stat_notice("n");
  EXPECT_EQ(std::string(stat_line_text()).substr(193), "^r n" + std::string(39, ' ') + " ^r");
  char* text = reinterpret_cast<char*>(1);
  int32_t col = 0;
  stat_printf("abc");
  stat_end_col(&text, &col);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(col, 4);
  stat_printf_at(1, 0, "err %d", 5);   // error flag: a box, the line stays
  EXPECT_STREQ(stat_line_text(), "abc");
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_EQ(shell.boxes.back().title, "Stravelin error");
  EXPECT_EQ(shell.boxes.back().text, "err 5");
  stat_free();
}

TEST(StatusLine, DebugTextOnlyWhileSwitchedOn) {
  ScriptedShell shell;
  stat_printf("before");
  stat_debug_printf("dbg");
  EXPECT_STREQ(stat_line_text(), "before");
  stat_debug_enable(1);
  stat_debug_printf("dbg %d", 1);
  EXPECT_STREQ(stat_line_text(), "dbg 1");
  stat_debug_enable(0);
}

TEST(DiskSpace, LowAtOrBelow256KiBOrUnknown) {
  ScriptedShell shell;
  shell.set_free_bytes(int64_t(5) << 30);
  EXPECT_EQ(disk_space_low("/tmp/x.err"), 0);
  shell.set_free_bytes(262144);
  EXPECT_EQ(disk_space_low("x.err"), 1);
  shell.set_free_bytes(-1);
  EXPECT_EQ(disk_space_low("x.err"), 1);
}
}  // namespace
