/*
 * Drives the status line through its different writers and compares the one line they share, read
 * back with stat_line_text; a separate test covers the free-space limit. Calls made with the error
 * flag go to a message box that ScriptedShell records, and the line keeps its text. Checks within
 * a test build on each other, since a writer often starts from what the call before it left. The
 * RouteProgress fixture opens the message file for the labels and puts the router's mode and
 * counts back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/copper/ratsnest.h"
#include "core/route/route_state.h"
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
  // The line takes 254 characters here: 250 blanks leave room for "abcd", and the rest of the text
  // is dropped.
  rows[4].after = std::string(250, ' ') + "abcd";
  for (const Row& r : rows) {
    // Printing at column 0 replaces the whole line, so no row depends on the one before it.
    stat_print(0, r.before);
    stat_print(r.col, r.text);
    EXPECT_EQ(stat_line_text(), r.after) << r.col << " " << r.text;
  }
  stat_print(0, std::string(250, 'a').c_str());
  stat_append("%s", "123456789");
  EXPECT_EQ(std::string(stat_line_text()), std::string(250, 'a') + "1234");
  // The shell is handed the complete line, not just the appended part.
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
  // The notice starts at column 193, and its text is padded to 40 characters between the two
  // marks: one letter and 39 blanks.
  EXPECT_EQ(std::string(stat_line_text()).substr(193), "^r n" + std::string(39, ' ') + " ^r");
  // A non-null start value shows that stat_end_col itself clears the pointer. The column it gives
  // is one past the length: 3 characters give 4.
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
  // The switch outlives the test, so it is turned off again for those that follow.
  stat_debug_enable(0);
}

TEST(DiskSpace, LowAtOrBelow256KiBOrUnknown) {
  ScriptedShell shell;
  // The cast keeps the shift in 64 bits; 5 GiB does not fit a 32-bit int.
  shell.set_free_bytes(int64_t(5) << 30);
  EXPECT_EQ(disk_space_low("/tmp/x.err"), 0);
  shell.set_free_bytes(262144);
  EXPECT_EQ(disk_space_low("x.err"), 1);
  shell.set_free_bytes(-1);
  EXPECT_EQ(disk_space_low("x.err"), 1);
}
}  // namespace

namespace {
// The router's progress line over the message file's labels.
class RouteProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    old_mode = route_mode;
    // The counts start from none, whatever an earlier test left.
    old_counts = rat_counts();
    rat_counts_edit() = RatCounts{};
  }
  void TearDown() override {
    timer_status_stop();
    route_mode = old_mode;
    rat_counts_edit() = old_counts;
    msg_file_close();
  }
  ScriptedShell shell;
  int32_t old_mode = 0;
  RatCounts old_counts{};
};

TEST_F(RouteProgress, LabelsCompletionAndCountsStandInTheirColumns) {
  route_mode = 1;
  stat_route_labels();
  const std::string labels = stat_line_text();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(labels.rfind("Route all", 0), 0u) << labels;
  EXPECT_EQ(labels.substr(19, 4), "Open");
  EXPECT_EQ(labels.substr(37, 4), "Vias");
  EXPECT_EQ(labels.substr(50, 4), "Time");
  // No connections at all: everything is routed.
  stat_route_progress();
  // Values stand two columns behind their labels: "Open" at 19 ends before 23, so its count fills
  // 25 to 29, and "Vias" at 37 puts its count at 43.
  const std::string line = stat_line_text();
  EXPECT_EQ(line.substr(11, 7), "100.00%") << line;  // two columns after "Route all"
  EXPECT_EQ(line.substr(25, 5), "    0") << line;
  EXPECT_EQ(line.substr(43, 4), "   0") << line;
  stat_route_count(0, 3);  // three vias made
  EXPECT_EQ(std::string(stat_line_text()).substr(43, 4), "   3");
  EXPECT_EQ(shell.status.back(), stat_line_text());
}

TEST_F(RouteProgress, TheRoutingTimeIsHoursMinutesAndSeconds) {
  route_mode = 2;
  stat_route_labels();
  EXPECT_EQ(std::string(stat_line_text()).rfind("Route nets", 0), 0u);
  // The scripted clock is moved instead of waiting: 3725 s is 3600 + 2 * 60 + 5, shown as 1:02:05.
  shell.advance_ms(3725 * 1000);
  stat_route_time();
  EXPECT_STREQ(stat_line_text(), "Routing time  1:02:05");
}

TEST(StatusLine, EveryWriterFormatsOnceOnTheSameEngine) {
  ScriptedShell shell;
  stat_output(0, 0, 3, 7, "%s=%d", "n", 5);
  EXPECT_STREQ(stat_line_text(), "n=5");
  stat_print_at(0, 4, 0, "%s", "100%");
  EXPECT_STREQ(stat_line_text(), "n=5 100%");
  // A fill overwrites in place and keeps what follows: columns 2 to 4 held "5 1", and "00%"
  // survives. stat_print would have cut the line there.
  stat_fill(0, 2, 3, '-');
  EXPECT_STREQ(stat_line_text(), "n=---00%");
  // The line is 8 characters long, so four blanks lead up to column 12.
  stat_fill_at(0, 12, 2, 0, '*');
  EXPECT_STREQ(stat_line_text(), "n=---00%    **");
  stat_clear(0);
  EXPECT_STREQ(stat_line_text(), "");
  // An error goes to the box and leaves the line alone.
  stat_print(0, "kept");
  stat_output(1, 0, 0, 0, "bad %d", 1);
  stat_fill(1, 0, 4, 'x');
  stat_clear(1);
  EXPECT_STREQ(stat_line_text(), "kept");
  ASSERT_GE(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "bad 1");
}
}  // namespace
