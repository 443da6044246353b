#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/board/ddf_fields.h"
#include "core/board/design_file.h"
#include "libs/records/text_stream.h"
#include "tests/support/temp_home.h"

namespace {

TEST(DdfUnits, OldFormRoundsHalvesUpward) {
  struct Case {
    int32_t nm, old;
  } cases[] = {{10583, 0}, {10584, 1}, {-10584, -1}, {-31750, -1}, {31750, 2}, {0, 0}, {25400000, 1200}};
  for (const Case& c : cases) EXPECT_EQ(ddf_len_to_old(c.nm), c.old) << c.nm;
}

TEST(DdfUnits, ReadingOldUnitsUsesTheDivisor) {
  EXPECT_EQ(ddf_len_from_old(1200), 25400000);
  EXPECT_EQ(ddf_len_from_old(1), 21167);   // 21,166.67
  EXPECT_EQ(ddf_len_from_old(-1), -21167);
  ddf_old_divisor_set(2);
  EXPECT_EQ(ddf_len_from_old(1), 10583);   // 10,583.33
  EXPECT_EQ(ddf_len_from_old(3), 31750);   // exact half upward
  EXPECT_EQ(ddf_len_from_old(-3), -31750);
  ddf_old_divisor_set(0);
  EXPECT_EQ(ddf_old_divisor(), 1);
}

// The writers' number conversions give what printf gives, at the edges of
// every width and on random values.
TEST(DdfUnits, NumbersFormatAsPrintf) {
  std::vector<int64_t> values = {0, 1, 9, 10, 99, 100, 101, 999, 1000, -1, -9, -10, -100, INT32_MAX, INT32_MIN,
                                 UINT32_MAX, int64_t{UINT32_MAX} + 1, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  std::mt19937_64 rng(3);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int64_t>(rng()) >> (rng() % 64));
  for (int64_t v : values) {
    char ours[32], theirs[32];
    *ddf_format_int(ours, v) = '\0';
    std::snprintf(theirs, sizeof theirs, "%lld", static_cast<long long>(v));
    EXPECT_STREQ(ours, theirs) << v;
    const auto u = static_cast<uint32_t>(v);
    for (int width : {0, 1, 8}) {
      *ddf_format_hex(ours, u, width) = '\0';
      std::snprintf(theirs, sizeof theirs, "%0*x", width, u);
      EXPECT_STREQ(ours, theirs) << u << " width " << width;
    }
  }
  char real[64];
  EXPECT_EQ(ddf_format_real(real, sizeof real, -1.0), 2);
  EXPECT_STREQ(real, "-1");
  ddf_format_real(real, sizeof real, 0.125);
  EXPECT_STREQ(real, "0.125");
}

class DdfField : public ::testing::Test {
 protected:
  ScanStream* open(const std::string& text) {
    home.write("f.txt", text);
    stream = scan_open(home.file("f.txt").c_str());
    return stream;
  }
  void TearDown() override {
    if (stream) scan_close(stream);
  }
  TempHome home;
  ScanStream* stream = nullptr;
};

TEST_F(DdfField, SeparatorsEmptyTokensAndLineEnds) {
  ScanStream* s = open("  12,,-7\n\n  ab c;0x1F 99\n1.5\n");
  int32_t v = 0;
  uint32_t u = 0;
  char text[3];
  EXPECT_EQ(ddf_read_field(s, &v, ",", DDF_INT, 0), DDF_OK);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(ddf_read_field(s, &v, ",\n", DDF_INT, 0), DDF_OK);  // ",," counts as one
  EXPECT_EQ(v, -7);
  EXPECT_EQ(ddf_read_field(s, text, ";", DDF_TEXT, sizeof text), DDF_OK);  // blank lines skipped
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(ddf_read_field(s, &u, " ", DDF_HEX, 0), DDF_OK);
  EXPECT_EQ(u, 0x1Fu);
  EXPECT_EQ(ddf_read_field(s, &v, ",", DDF_INT, 0), DDF_SYNTAX);  // ended by a line end
  float f = 0;
  EXPECT_EQ(ddf_read_field(s, &f, "\n", DDF_FLOAT, 0), DDF_OK);
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_EQ(ddf_read_field(s, &v, "\n", DDF_INT, 0), DDF_EOF);
}

TEST_F(DdfField, NumbersMustParseCompletely) {
  struct Case {
    const char* text;
    int type;
    int result;
  } cases[] = {
      {"12x;", DDF_INT, DDF_SYNTAX}, {"4294967296;", DDF_UINT, DDF_SYNTAX}, {"-5;", DDF_UINT, DDF_SYNTAX},
      {"4294967295;", DDF_UINT, DDF_OK}, {"ab;", DDF_INT, DDF_SYNTAX},     {"7;", 99, DDF_SYNTAX},
      {"-12;", DDF_INT16, DDF_OK},
  };
  for (const Case& c : cases) {
    ScanStream* s = open(c.text);
    int64_t out = 0;
    EXPECT_EQ(ddf_read_field(s, &out, ";", c.type, 0), c.result) << c.text;
    scan_close(s);
    stream = nullptr;
  }
}

// A run of fields read in one call (fast) or one field at a time, ending
// where the run's end separator comes.
int read_run(ScanStream* s, DdfFieldSpec* run, int count, bool fast) {
  if (fast) return ddf_read_fields(s, run, count);
  int r = 0;
  for (int i = 0; i < count && r == 0; ++i) {
    r = ddf_read_field(s, run[i].dst, run[i].separators, run[i].type, 0);
    if (r == 0 && run[i].ends_run && ddf_last_separator() == run[i].ends_run) break;
  }
  return r;
}

// Fields cut in the buffer, alone or in runs, read as those read one by one
// character by character: the same results, values, separators and lines,
// on random records with CR LF and LF line ends, in text and binary mode.
TEST_F(DdfField, BufferFieldsReadAsCharacterLoop) {
  std::mt19937 rng(48);
  const char* pieces[] = {"12", "-7", "0", "4294967295", "4294967296", "2147483648", "-2147483648", "999999999",
                          "1000000000", "0x1F", "ff", "00000003", "FFFFFFFF", "1FFFFFFFF", "1.5", "-", "ab",
                          "12x", " ", "  ", "\t", ",", ";", ":", "=", "\n", "\r\n", "\r", "\n\n", "+3"};
  const char* seps[] = {" ", "\n", " \n", ",", " ;\n", " \n:;", ";=\n", ", \n"};
  const int types[] = {DDF_INT, DDF_UINT, DDF_HEX, DDF_INT16, DDF_TEXT, DDF_FLOAT, DDF_INT64};
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const size_t length = round % 8 == 0 ? SCAN_BLOCK + 2000 : 3000;
    // Odd rounds: mostly well-formed fields, numbers each ended by one separator.
    const char* numbers[] = {"12", "-7", "0", "4294967295", "999999999", "-300000000", "1F", "00000003", "128"};
    const char* ends[] = {" ", " ", " ", "\n", "\r\n", ";", ",", ":", " \n", ";\n"};
    while (text.size() < length) {
      if (round % 2) text += std::string(numbers[rng() % std::size(numbers)]) + ends[rng() % std::size(ends)];
      else text += pieces[rng() % std::size(pieces)];
    }
    home.write("r.txt", text);
    const std::string file = home.file("r.txt");
    const unsigned seed = static_cast<unsigned>(rng());
    std::vector<std::string> runs[2];
    for (int fast = 0; fast < 2; ++fast) {
      bool was = scan_buffer_tokens_enable(fast == 1);
      std::mt19937 steps(seed);
      ScanStream* s = scan_open_mode(file.c_str(), round / 2 % 2);
      for (;;) {
        // A run of fields, read one by one or (now and then) in one call.
        const int count = steps() % 3 == 0 ? 1 + static_cast<int>(steps() % 6) : 0;
        char out[6][16];
        std::memset(out, '#', sizeof out);
        int r = 0;
        if (count == 0) {
          r = ddf_read_field(s, out[0], seps[steps() % std::size(seps)], types[steps() % std::size(types)], 9);
        } else {
          DdfFieldSpec run[6];
          for (int i = 0; i < count; ++i)
            run[i] = {out[i], seps[steps() % std::size(seps)], types[steps() % std::size(types)],
                      steps() % 3 == 0 ? ';' : 0};
          r = read_run(s, run, count, fast);
        }
        runs[fast].push_back(std::to_string(r) + ":" + std::string(&out[0][0], sizeof out) + ":" +
                             std::to_string(ddf_last_separator()) + ":" + std::to_string(scan_line_number(s)) + ":" +
                             s->last_token);
        if (r == DDF_EOF) break;
      }
      scan_close(s);
      scan_buffer_tokens_enable(was);
    }
    ASSERT_EQ(runs[0], runs[1]) << "round " << round;
  }
}

// Numbers of every length from none to eleven digits, signed or not, with
// letters or a second sign after them, in runs of fields of every number
// type: read in the buffer (digits taken eight at a time) as character by
// character, across block ends, in both modes.
TEST_F(DdfField, NumbersOfEveryLengthReadAsCharacterLoop) {
  std::mt19937 rng(5);
  const char* ends[] = {" ", "\n", "\r\n", ";", ",", "  ", " \n", "x ", "- ", "\r", "\t"};
  const char* seps[] = {" ", " \n", " ;\n", ", \n", "\n"};
  const int types[] = {DDF_INT, DDF_UINT, DDF_HEX, DDF_INT16};
  for (int round = 0; round < 6; ++round) {
    std::string text;
    while (text.size() < static_cast<size_t>(SCAN_BLOCK) + 5000) {
      if (rng() % 4 == 0) text += '-';
      const int digits = static_cast<int>(rng() % 12);
      for (int i = 0; i < digits; ++i) text += static_cast<char>((rng() % 5 == 0 ? 'a' : '0') + rng() % 10);
      text += ends[rng() % std::size(ends)];
    }
    home.write("n.txt", text);
    const std::string file = home.file("n.txt");
    const unsigned seed = static_cast<unsigned>(rng());
    std::vector<std::string> runs[2];
    for (int fast = 0; fast < 2; ++fast) {
      bool was = scan_buffer_tokens_enable(fast == 1);
      std::mt19937 steps(seed);
      ScanStream* s = scan_open_mode(file.c_str(), round % 2);
      for (;;) {
        const int count = 1 + static_cast<int>(steps() % 6);
        int32_t out[6];
        std::memset(out, 0x5A, sizeof out);
        DdfFieldSpec run[6];
        for (int i = 0; i < count; ++i)
          run[i] = {&out[i], seps[steps() % std::size(seps)], types[steps() % std::size(types)],
                    steps() % 4 == 0 ? ';' : 0};
        const int r = read_run(s, run, count, fast);
        std::string line = std::to_string(r);
        for (int32_t v : out) line += " " + std::to_string(v);
        runs[fast].push_back(line + ":" + std::to_string(ddf_last_separator()) + ":" +
                             std::to_string(scan_line_number(s)) + ":" + s->last_token);
        if (r == DDF_EOF) break;
      }
      scan_close(s);
      scan_buffer_tokens_enable(was);
    }
    ASSERT_EQ(runs[0], runs[1]) << "round " << round;
  }
}

}  // namespace
