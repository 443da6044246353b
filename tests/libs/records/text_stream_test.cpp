#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/records/memory.h"
#include "libs/records/text_stream.h"
#include "tests/libs/records/scratch_dir.h"

namespace {

class TextStream : public ScratchDir {
 protected:
  std::string write(const std::string& bytes) { return ScratchDir::write("in.txt", bytes); }
};

struct Tok {
  int result;
  std::string token;
  int delim;
};

TEST_F(TextStream, TokensOnLfAndCrLfInput) {
  struct Case {
    const char* what;
    std::string bytes;
    int binary;
    const char* delims;
    int32_t n;
    std::vector<Tok> tokens;
  } cases[] = {
      {"binary CR LF ends B once", "A,B\r\nC", 1, ",\n", 80, {{0, "A", ','}, {0, "B", '\n'}, {-1, "", 0}}},
      {"text without line delimiters", "A,B\r\nC", 0, ",", 80, {{0, "A", ','}, {-1, "", 0}}},
      {"text LF", "A,B\nC\n", 0, ",\n", 80, {{0, "A", ','}, {0, "B", '\n'}, {0, "C", '\n'}, {-1, "", 0}}},
      {"text CR LF", "A,B\r\nC\r\n", 0, ",\n", 80, {{0, "A", ','}, {0, "B", '\n'}, {0, "C", '\n'}, {-1, "", 0}}},
      {"binary CR LF, CR given", "A,B\r\nC\r\n", 1, ",\r", 80, {{0, "A", ','}, {0, "B", '\n'}, {0, "C", '\n'}}},
      {"blanks around", "  ab \t;\t x;", 0, ";", 80, {{0, "ab", ';'}, {0, "x", ';'}, {-1, "", 0}}},
      {"line ends skipped, kept inside", "\r\n\n a\n,b,", 0, ",", 80, {{0, "a\n", ','}, {0, "b", ','}}},
      {"too long", "ABCDEF,GH,", 0, ",", 4, {{0, "ABC", ','}, {0, "GH", ','}}},
      {"empty between", "a;;b;", 0, ";", 80, {{0, "a", ';'}, {0, "", ';'}, {0, "b", ';'}, {-1, "", 0}}},
      {"0xFF is data", "A\xFF" "B,\xFF,", 1, ",", 80, {{0, "A\xFF" "B", ','}, {0, "\xFF", ','}, {-1, "", 0}}},
      {"lone CR keeps next", "A\rB\n", 1, "\n", 80, {{0, "A", '\r'}, {0, "B", '\n'}}},
  };
  for (const Case& k : cases) {
    ScanStream* s = scan_open_mode(write(k.bytes).c_str(), k.binary);
    ASSERT_NE(s, nullptr) << k.what;
    for (const Tok& t : k.tokens) {
      char out[80] = "junk";
      ASSERT_EQ(scan_get_token(s, out, k.delims, k.n), t.result) << k.what << " at " << t.token;
      if (t.result != 0) break;
      EXPECT_EQ(std::string(out), t.token) << k.what;
      EXPECT_EQ(scan_last_delim(s), t.delim) << k.what << " at " << t.token;
      EXPECT_STREQ(s->last_token, out) << k.what;
    }
    scan_close(s);
  }
}

TEST_F(TextStream, GetcCountsLinesAndStaysAtTheEnd) {
  int64_t before = mem_total();
  ScanStream* s = scan_open(write("x\ny\nz").c_str());
  ASSERT_NE(s, nullptr);
  std::string got;
  for (int c; (c = scan_getc(s)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, "x\ny\nz");
  EXPECT_EQ(scan_line_number(s), 3);
  EXPECT_EQ(scan_getc(s), -1);
  scan_close(s);

  // A NUL reads as a line end; text mode drops the CR of CR LF even where the
  // pair straddles a block, and keeps a lone CR.
  std::string bytes(SCAN_BLOCK - 1, 'a');
  bytes += "\r\nb\rc";
  bytes += '\0';
  bytes += "\xFF";
  s = scan_open(write(bytes).c_str());
  got.clear();
  for (int c; (c = scan_getc(s)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, std::string(SCAN_BLOCK - 1, 'a') + "\nb\rc\n\xFF");
  EXPECT_EQ(scan_line_number(s), 3);
  scan_close(s);
  EXPECT_EQ(mem_total(), before);

  EXPECT_EQ(scan_open(path("missing.txt").c_str()), nullptr);
}

TEST_F(TextStream, SeekCountsFromWhatWasRead) {
  std::string bytes;
  for (int i = 0; i < 1500; ++i) bytes += static_cast<char>('a' + i % 26);
  ScanStream* s = scan_open_mode(write(bytes).c_str(), 1);
  for (int i = 0; i < 600; ++i) scan_getc(s);  // second block is buffered
  ASSERT_EQ(scan_seek(s, 10, 1), 0);
  EXPECT_EQ(scan_getc(s), bytes[610]);
  ASSERT_EQ(scan_seek(s, -1, 2), 0);
  EXPECT_EQ(scan_getc(s), bytes[1499]);
  EXPECT_EQ(scan_getc(s), -1);
  ASSERT_EQ(scan_seek(s, 3, 0), 0);  // reading goes on after the end was met
  EXPECT_EQ(scan_getc(s), bytes[3]);
  EXPECT_EQ(scan_line_number(s), 1);
  scan_close(s);
}

}  // namespace
