// The message texts the program ships: every number of the readable sources
// is in the compiled file, every text fits its record, and the conversions
// of each text match the argument kinds its callers pass.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/records/msgfile.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"
#include "tools/msgc/msg_source.h"

namespace {

// Argument kind each consuming conversion letter reads.
std::string kinds_of(const std::string& text) {
  std::string kinds;
  for (char c : string_format_conversions(text.c_str()))
    kinds += c == 'S' ? 's' : c == 'C' ? 'c' : (c == 'E' || c == 'F' || c == 'G') ? 'f' : 'd';
  return kinds;
}

class MessageTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(MessageTexts, EveryListedTextIsCompiledAndFitsItsArguments) {
  const std::string name = GetParam();
  std::ifstream src(std::string(SV_SOURCE_DIR) + "/data/messages/" + name + ".txt");
  ASSERT_TRUE(src) << name;
  std::vector<MsgSourceLine> lines;
  std::string error;
  ASSERT_TRUE(msg_source_parse(src, 59, lines, error)) << error;
  ASSERT_FALSE(lines.empty());

  const std::string path = std::string(SV_BIN_DIR) + "/" + name + ".msg";
  MsgFile* mf = msg_open(path.c_str(), 1, 60);
  ASSERT_NE(mf, nullptr) << path;
  for (const MsgSourceLine& m : lines) {
    SCOPED_TRACE(name + " " + std::to_string(m.number));
    char stored[60];
    ASSERT_EQ(msg_read_record(mf->file, m.number, stored, 60), 0);
    EXPECT_EQ(stored, m.text);
    EXPECT_EQ(kinds_of(m.text), m.kinds) << m.text;
  }
  msg_close(mf);
}

INSTANTIATE_TEST_SUITE_P(Files, MessageTexts, ::testing::Values("sv_msg", "sv_err"));

// Every listed number is a message of the compiled file, and the one past
// the last is not.
TEST(MessageTexts, CompiledFilesLoadEveryNumber) {
  for (const char* name : {"sv_msg", "sv_err"}) {
    std::ifstream src(std::string(SV_SOURCE_DIR) + "/data/messages/" + name + ".txt");
    std::vector<MsgSourceLine> lines;
    std::string error;
    ASSERT_TRUE(msg_source_parse(src, 59, lines, error)) << error;
    MsgFile* mf = msg_open((std::string(SV_BIN_DIR) + "/" + name + ".msg").c_str(), 0, 60);
    ASSERT_NE(mf, nullptr) << name;
    int32_t last = 0;
    for (const MsgSourceLine& m : lines) last = std::max(last, m.number);
    EXPECT_STRNE(msg_text(mf, last), ("MSG : " + std::to_string(last)).c_str());
    EXPECT_EQ(std::string(msg_text(mf, last + 1)), "MSG : " + std::to_string(last + 1));
    msg_close(mf);
  }
}

// The program directory's own files serve start-up: the core's texts come
// from them, errors go through the error wrapper.
TEST(MessageTexts, StartUpReadsTheShippedFiles) {
  TempHome home;
  ScriptedShell shell;
  debug_log_state_reset();
  core_set_data_dir(SV_BIN_DIR);
  core_start();
  EXPECT_STREQ(msg_get_text(1), "Delete it?");
  EXPECT_STREQ(err_get_text(49), "No design loaded");
  char text[60];
  string_format(text, msg_get_text(362), 3);
  EXPECT_STREQ(text, "Inner 3");
  core_shutdown(0);
  core_set_data_dir("");
  debug_log_state_reset();
}

TEST(MessageSource, BadLinesAreRefused) {
  const char* bad[] = {
      "12 - no quotes",
      "12 - \"text\" trailing",
      "x1 - \"text\"",
      "12 q \"text\"",
      "12 \"text\"",
      "5 - \"a\"\n5 - \"b\"",
      "7 - \"0123456789\"",  // longer than the limit of 9 below
  };
  for (const char* text : bad) {
    std::istringstream in(text);
    std::vector<MsgSourceLine> lines;
    std::string error;
    EXPECT_FALSE(msg_source_parse(in, 9, lines, error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
  std::istringstream ok("# comment\n\n3 ds \"%d \\\"x\\\" %s\"\r\n");
  std::vector<MsgSourceLine> lines;
  std::string error;
  ASSERT_TRUE(msg_source_parse(ok, 59, lines, error)) << error;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].kinds, "ds");
  EXPECT_EQ(lines[0].text, "%d \\\"x\\\" %s");
}

}  // namespace
