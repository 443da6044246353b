#include "libs/records/msgfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/records/memory.h"

namespace {

namespace fs = std::filesystem;

// Builds a message file of 60-byte records: a header, then one record per
// text (padded with NULs), then optional raw bytes.
std::string records(const std::vector<std::string>& texts, const std::string& tail = "") {
  std::string bytes(60, 'H');
  for (const std::string& t : texts) {
    std::string rec = t;
    rec.resize(60, '\0');
    bytes += rec;
  }
  return bytes + tail;
}

class MessageFile : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("msgfile_test_" + std::to_string(getpid()) + "_" + name);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& bytes) {
    std::string path = (dir / "test.msg").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  MsgFile* open(const std::string& bytes) { return msg_open(write(bytes).c_str(), GetParam(), 60); }
  fs::path dir;
};

// Loading refuses a file without messages; keep-open mode opens it, and
// every lookup gives the default text.
TEST_P(MessageFile, FilesWithoutMessages) {
  int64_t before = mem_total();
  const std::string empty_files[] = {
      "",
      std::string(30, 'H'),        // shorter than its header
      records({}),                 // exactly the header
      records({}, "no NUL"),       // a short record without its NUL
  };
  for (const std::string& bytes : empty_files) {
    MsgFile* mf = open(bytes);
    if (GetParam() == 0) {
      EXPECT_EQ(mf, nullptr) << bytes.size();
      continue;
    }
    ASSERT_NE(mf, nullptr);
    EXPECT_STREQ(msg_text(mf, 0), "MSG : 0");
    msg_close(mf);
  }
  EXPECT_EQ(msg_open((dir / "missing.msg").c_str(), GetParam(), 60), nullptr);
  EXPECT_EQ(msg_open(write(records({"a"})).c_str(), GetParam(), 1), nullptr);
  EXPECT_EQ(mem_total(), before);
}

TEST_P(MessageFile, NumbersCountFromTheRecordAfterTheHeader) {
  MsgFile* mf = open(records({"zero", "one", ""}, "cut off"));
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(mf->tag, MSG_FILE_TAG);
  EXPECT_STREQ(msg_text(mf, 0), "zero");
  EXPECT_STREQ(msg_text(mf, 1), "one");
  EXPECT_STREQ(msg_text(mf, 2), "");
  // The last record lacks its NUL, so it is no message.
  EXPECT_STREQ(msg_text(mf, 3), "MSG : 3");
  EXPECT_STREQ(msg_text(mf, 4711), "MSG : 4711");
  EXPECT_STREQ(msg_text(mf, -1), "MSG : -1");
  EXPECT_STREQ(msg_text(mf, INT32_MAX), "MSG : 2147483647");
  msg_close(mf);
}

TEST_P(MessageFile, TextsStopAtTheRecordLimit) {
  std::string full(60, 'x');  // no NUL in the whole record
  MsgFile* mf = open(records({}, full + std::string("next") + std::string(56, '\0')));
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(std::string(msg_text(mf, 0)), std::string(59, 'x'));
  EXPECT_STREQ(msg_text(mf, 1), "next");
  msg_close(mf);
}

TEST_P(MessageFile, EscapesAreResolvedAtEachLookup) {
  MsgFile* mf = open(records({"Line\\nnext", "A\\\\B", "50\\% off", "end\\", "\\T\\R\\B\\F\\n|"}));
  ASSERT_NE(mf, nullptr);
  EXPECT_STREQ(msg_text(mf, 0), "Line\nnext");
  EXPECT_STREQ(msg_text(mf, 1), "A\\B");
  EXPECT_STREQ(msg_text(mf, 2), "50\\ off");
  EXPECT_STREQ(msg_text(mf, 3), "end\\");
  EXPECT_STREQ(msg_text(mf, 4), "\t\r\b\f\n|");
  EXPECT_STREQ(msg_text(mf, 1), "A\\B");  // the stored text is unchanged
  msg_close(mf);
}

TEST_P(MessageFile, LookupsShareOneBuffer) {
  MsgFile* mf = open(records({"first", "second"}));
  ASSERT_NE(mf, nullptr);
  const char* a = msg_text(mf, 0);
  const char* b = msg_text(mf, 1);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "second");
  msg_close(mf);
}

INSTANTIATE_TEST_SUITE_P(Modes, MessageFile, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param ? "KeepOpen" : "Loaded"; });

TEST(MessageRecord, ReadsStopAtNulLimitOrEnd) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string bytes = std::string(8, 'H') + "ab" + std::string(6, '\0') + "abcdefgh" + "xy";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  char buf[8];
  EXPECT_EQ(msg_read_record(f, 0, buf, 8), 0);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(msg_read_record(f, 1, buf, 8), 0);  // at the limit of 7
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(msg_read_record(f, 2, buf, 8), -1);  // the file ends first
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(msg_read_record(f, -2, buf, 8), -1);  // before the start
  EXPECT_STREQ(buf, "");
  std::fclose(f);
}

}  // namespace
