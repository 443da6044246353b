#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/startup_files.h"

namespace {
class MessageReports : public ::testing::Test {
 protected:
  void SetUp() override {
    // message 1 carries attribute codes, message 34 wraps every report
    home.write("m.msg", message_file_bytes({"zero", "a^rb^^c", "end^"}));
    std::string err = message_file_bytes({"e0", "bad net  \t"});
    home.write("e.msg", err);
    std::string msgs = message_file_bytes({});
    for (int i = 0; i <= 34; ++i) msgs += std::string(i == 34 ? "Error: %s" : "x").append(i == 34 ? 51 : 59, '\0');
    home.write("w.msg", msgs);
  }
  void TearDown() override {
    msg_file_close();
    err_file_close();
  }
  TempHome home;
  ScriptedShell shell;
};

TEST_F(MessageReports, AttributeCodesAreRemovedAndMissingMessagesNamed) {
  ASSERT_EQ(msg_file_open(home.file("m.msg").c_str()), 0);
  EXPECT_STREQ(msg_get_text(1), "ab^c");
  EXPECT_STREQ(msg_get_text(2), "end");
  EXPECT_STREQ(msg_get_text(0x10000 + 1), "ab^c");   // low 16 bits
  EXPECT_STREQ(msg_get_text(9), "MSG : 9");
  EXPECT_EQ(msg_file_open(home.file("none.msg").c_str()), -1);
  EXPECT_STREQ(msg_get_text(1), "MSG : 1");
}

TEST_F(MessageReports, ErrorReportsThroughMessage34) {
  ASSERT_EQ(msg_file_open(home.file("w.msg").c_str()), 0);
  EXPECT_EQ(err_get_text(1), nullptr);           // no error file yet
  err_status(1, 0, 0);                           // no text: its number
  EXPECT_STREQ(stat_line_text(), "Error: 1");
  ASSERT_EQ(err_file_open(home.file("e.msg").c_str()), 0);
  err_box(1, 0, 0);                              // trailing blanks trimmed
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Error: bad net");
  EXPECT_EQ(shell.beeps, 1);
  shell.answer_box(6);
  EXPECT_EQ(err_box(1, 1, 0), 1);                // asked: Yes
  EXPECT_EQ(err_box(1, 1, 0), 0);                // closed unanswered: shown, 0
  EXPECT_EQ(shell.boxes.back().title, "Stravelin message");
}

// A message file is outside input: a wrapper message with more conversions
// than the one text must not make the report read arguments never passed.
TEST_F(MessageReports, WrapperWithMoreConversionsReadsNoFurtherArgument) {
  std::string msgs = message_file_bytes({});
  for (int i = 0; i <= 34; ++i) msgs += std::string(i == 34 ? "%s|%s|%d|%n" : "x").append(i == 34 ? 49 : 59, '\0');
  home.write("p.msg", msgs);
  ASSERT_EQ(msg_file_open(home.file("p.msg").c_str()), 0);
  err_report_text("t", 0, 0, 0);
  EXPECT_STREQ(stat_line_text(), "t|||%n");
}
}  // namespace
