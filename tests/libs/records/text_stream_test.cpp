/*
 * Drives the scan reader over real files: tokens cut at delimiters, single characters with line
 * counting, and seeks. A test writes its bytes to the scratch file, opens it in text mode (0) or
 * binary mode (1), reads, and closes the stream before the file is written again. The first tests
 * compare with expected values written out by hand. The last two read the same file twice, with
 * buffered token cutting off and then on, and compare full transcripts, so the character loop acts
 * as the reference. That switch outlives a stream, so each run puts back the setting it found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "libs/records/memory.h"
#include "libs/records/text_stream.h"
#include "tests/libs/records/scratch_dir.h"

namespace {

class TextStream : public ScratchDir {
 protected:
  // Hides the two-argument write of the base. Every call truncates and refills the same in.txt.
  std::string write(const std::string& bytes) { return ScratchDir::write("in.txt", bytes); }
};

// What one scan_get_token call should give. A nonzero result ends the case, so token and delim of
// such a row are not compared.
struct Tok {
  int result;
  std::string token;
  int delim;
};

// An unterminated tail gives -1 and no token: in "A,B\r\nC" cut at commas, only A comes out. The
// limit n includes the terminating NUL, so with n = 4 "ABCDEF" gives "ABC", the rest is dropped up
// to the comma, and GH follows whole.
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
      // Starts as junk so that an empty token must really write its terminator to compare equal to
      // "".
      char out[80] = "junk";
      ASSERT_EQ(scan_get_token(s, out, k.delims, k.n), t.result) << k.what << " at " << t.token;
      if (t.result != 0) break;
      EXPECT_EQ(std::string(out), t.token) << k.what;
      EXPECT_EQ(scan_last_delim(s), t.delim) << k.what << " at " << t.token;
      EXPECT_STREQ(scan_last_token(s), out) << k.what;
    }
    scan_close(s);
  }
}

TEST_F(TextStream, GetcCountsLinesAndStaysAtTheEnd) {
  // Compared again after both streams are closed, so a block kept by scan_close would show as a
  // difference.
  int64_t before = mem_total();
  ScanStream* s = scan_open(write("x\ny\nz").c_str());
  ASSERT_NE(s, nullptr);
  std::string got;
  // The result stays an int until it is tested: byte 0xFF must arrive as a non-negative value,
  // apart from the -1 of the end.
  for (int c; (c = scan_getc(s)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, "x\ny\nz");
  EXPECT_EQ(scan_line_number(s), 3);
  EXPECT_EQ(scan_getc(s), -1);
  scan_close(s);

  // A NUL reads as a line end; text mode drops the CR of CR LF even where the
  // pair straddles a block, and keeps a lone CR.
  std::string bytes(SCAN_BLOCK - 1, 'a');
  // After SCAN_BLOCK - 1 letters the CR takes the last place of the first block and the LF the
  // first place of the second.
  bytes += "\r\nb\rc";
  bytes += '\0';
  bytes += "\xFF";
  s = scan_open(write(bytes).c_str());
  got.clear();
  for (int c; (c = scan_getc(s)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, std::string(SCAN_BLOCK - 1, 'a') + "\nb\rc\n\xFF");
  // Counting starts at 1; the LF and the NUL add one each, the lone CR adds nothing.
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
  // Origin 1 is the caller's position, not that of the file, which buffering has moved further:
  // 600 characters read plus 10 gives index 610.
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

// Tokens cut in the buffer are those the character loop reads, on random
// bytes with every kind of line end, around block edges, in both modes.
TEST_F(TextStream, BufferTokensReadAsCharacterLoop) {
  // A fixed seed, with plain remainders instead of library distributions, makes a failing round
  // repeatable.
  std::mt19937 rng(48);
  // The count 27 takes the 26 characters and the literal's own NUL; with the one appended, NUL
  // stands twice among 29 bytes, as the separators do.
  const std::string alphabet = std::string("0123456789-ab x,,;;::\n\n\r\r\t", 27) + '\0' + "\xFF";
  const char* delim_sets[] = {",", ",\n", " \n", "\r", ";=\n", " ", "", ", \t", ":;\n\r"};
  const int32_t sizes[] = {1, 2, 4, 80, 255};
  for (int round = 0; round < 60; ++round) {
    size_t length = round % 10 == 0 ? SCAN_BLOCK + rng() % 600 : rng() % 400;
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += alphabet[rng() % alphabet.size()];
    const std::string file = write(bytes);
    const int binary = round % 2;
    const char* delims = delim_sets[rng() % std::size(delim_sets)];
    const int32_t n = sizes[rng() % std::size(sizes)];
    // Drawn once per round so that both runs mix character reads and token reads in the same
    // order; otherwise their transcripts could not match.
    const unsigned seed = static_cast<unsigned>(rng());
    std::vector<std::string> runs[2];
    for (int fast = 0; fast < 2; ++fast) {
      bool was = scan_buffer_tokens_enable(fast == 1);
      std::mt19937 steps(seed);
      ScanStream* s = scan_open_mode(file.c_str(), binary);
      for (;;) {
        // Now and then a character read between tokens moves the cut.
        if (steps() % 8 == 0) {
          runs[fast].push_back("c" + std::to_string(scan_getc(s)));
          continue;
        }
        char out[256];
        // The whole buffer goes into the transcript, so a stray write behind the terminator shows
        // up too.
        std::memset(out, '#', sizeof out);
        int r = scan_get_token(s, out, delims, n);
        runs[fast].push_back(std::to_string(r) + ":" + std::string(out, sizeof out) + ":" +
                             std::to_string(scan_last_delim(s)) + ":" + std::to_string(scan_line_number(s)) + ":" +
                             scan_last_token(s));
        // Tested after the entry is stored, so the state left by the failing call is compared as
        // well.
        if (r != 0) break;
      }
      scan_close(s);
      scan_buffer_tokens_enable(was);
    }
    ASSERT_EQ(runs[0], runs[1]) << "round " << round << " delimiters '" << delims << "' n " << n;
  }
}

// Tokens of every length around the short copy of the last token (16
// characters) and the 254 kept, ending just before, at and after the end of
// the first block, with LF or CR LF after them: the buffered cut keeps the
// same last token, token, delimiter and line as the character loop.
TEST_F(TextStream, LastTokenOfEveryLengthAtTheBlockEnd) {
  const int32_t lengths[] = {1, 7, 15, 16, 17, 33, 253, 254, 255, 300};
  const int32_t shifts[] = {-20, -18, -17, -16, -15, -3, -1, 0, 1, 2};  // its end's place from the block end
  for (int32_t length : lengths) {
    for (int32_t shift : shifts) {
      for (const char* line_end : {"\n", "\r\n"}) {
        for (int binary = 0; binary < 2; ++binary) {
          std::string bytes;
          for (int32_t i = 0; static_cast<int32_t>(bytes.size()) < SCAN_BLOCK + shift - length - 1; ++i)
            bytes += i % 4 == 3 ? std::string(line_end) : std::string(40, static_cast<char>('a' + i % 26)) + ",";
          // The loop above has reached at least this size, so this just cuts the overshoot. The
          // comma and the token then follow, and the token ends at SCAN_BLOCK + shift. With shift
          // -1 and CR LF, the CR closes the block and the LF opens the next.
          bytes.resize(static_cast<size_t>(SCAN_BLOCK + shift - length - 1), 'q');
          bytes += ',';
          for (int32_t i = 0; i < length; ++i) bytes += static_cast<char>('A' + i % 26);
          bytes += line_end;
          // Four characters between two tokens of the tested length, so the kept last token
          // changes size twice.
          bytes += "tail,";
          bytes += std::string(length, 'z');
          bytes += line_end;
          const std::string file = write(bytes);
          std::vector<std::string> runs[2];
          for (int fast = 0; fast < 2; ++fast) {
            bool was = scan_buffer_tokens_enable(fast == 1);
            ScanStream* s = scan_open_mode(file.c_str(), binary);
            for (;;) {
              char out[256];
              std::memset(out, '#', sizeof out);
              int r = scan_get_token(s, out, ",\n", sizeof out);
              runs[fast].push_back(std::to_string(r) + ":" + std::string(out, sizeof out) + ":" +
                                   std::to_string(scan_last_delim(s)) + ":" + std::to_string(scan_line_number(s)) +
                                   ":" + scan_last_token(s));
              if (r != 0) break;
            }
            scan_close(s);
            scan_buffer_tokens_enable(was);
          }
          ASSERT_EQ(runs[0], runs[1]) << "length " << length << " shift " << shift << " binary " << binary;
        }
      }
    }
  }
}

}  // namespace
