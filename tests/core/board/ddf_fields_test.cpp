#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/board/ddf_fields.h"
#include "core/board/design_file.h"
#include "libs/base/numbers.h"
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

// The direct writers' conversion gives what printf gives around every power
// of ten, at the limits and on random values, and writes no further than
// eight bytes past its end.
TEST(DdfUnits, WideNumbersFormatAsPrintf) {
  std::vector<int64_t> values = {0, INT32_MAX, INT32_MIN, UINT32_MAX, int64_t{UINT32_MAX} + 1, INT64_MAX, INT64_MIN};
  for (int64_t p = 1; p <= 100000000000LL; p *= 10)
    for (int64_t v : {p - 1, p, p + 1, 2 * p, 4 * p + 7, 9 * p + 1})
      for (int64_t s : {1, -1}) values.push_back(s * v);
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int64_t>(rng()) >> (rng() % 64));
  for (int64_t v : values) {
    char ours[48], theirs[32];
    std::memset(ours, '#', sizeof ours);
    char* end = ddf_format_int_wide(ours, v);
    std::snprintf(theirs, sizeof theirs, "%lld", static_cast<long long>(v));
    ASSERT_EQ(std::string(ours, static_cast<size_t>(end - ours)), theirs) << v;
    for (char* q = end + 8; q < ours + sizeof ours; ++q) ASSERT_EQ(*q, '#') << v;
  }
}

// Reals, whole ones (written as integers) among them, as "%g" writes them.
TEST(DdfUnits, RealsFormatAsPrintf) {
  std::vector<double> values = {0.0, -0.0, 1, -1, 9, 10, 99999, 999999, -999999, 1e6, -1e6, 1e6 + 1, 123456,
                                0.5, -0.125, 1e-5, 1e300, -1e300, 2147483648.0, -2147483649.0, 1.0 / 0.0,
                                -1.0 / 0.0, 0.0 / 0.0, 4.9e-324};
  std::mt19937_64 rng(17);
  for (int i = 0; i < 3000; ++i) {
    const double whole = static_cast<double>(static_cast<int64_t>(rng() % 4000000) - 2000000);
    values.push_back(i % 2 ? whole : whole / 64);
  }
  for (double v : values) {
    char ours[64], theirs[64];
    const int32_t n = ddf_format_real(ours, sizeof ours, v);
    const int m = std::snprintf(theirs, sizeof theirs, "%g", v);
    EXPECT_EQ(n, m) << v;
    EXPECT_STREQ(ours, theirs) << v;
  }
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
                             scan_last_token(s));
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
                             std::to_string(scan_line_number(s)) + ":" + scan_last_token(s));
        if (r == DDF_EOF) break;
      }
      scan_close(s);
      scan_buffer_tokens_enable(was);
    }
    ASSERT_EQ(runs[0], runs[1]) << "round " << round;
  }
}

}  // namespace

namespace {
// The ways a field can be read: character by character, in the buffer
// one field (or the old number scan) at a time, and with the fast number
// scan of rows.
struct ReadWay {
  bool buffer, fast;
};
constexpr ReadWay kReadWays[] = {{false, false}, {true, false}, {true, true}};

struct RowCase {
  const char* what;
  std::vector<DdfRowField> fields;
};

// The readers' rows, and a few beside them.
const std::vector<RowCase>& row_cases() {
  static const std::vector<RowCase> cases = {
      {"trace element",
       {{" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_UINT}, {" ", DDF_UINT}, {" ;\n", DDF_UINT, 0, ';'}, {" ;\n", DDF_UINT}}},
      {"via",
       {{" ", DDF_INT}, {" ", DDF_UINT}, {" ", DDF_INT}, {" ;\n", DDF_HEX}, {" ", DDF_INT}, {" ", DDF_INT},
        {" ", DDF_INT}, {" ;\n", DDF_INT}}},
      {"pin", {{" ", DDF_UINT}, {" \n", DDF_HEX}}},
      {"net",
       {{" ", DDF_UINT}, {" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_INT64},
        {" ", DDF_INT64}, {";", DDF_INT16}}},
      {"text places",
       {{",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT},
        {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {"\n", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}}},
      {"component tail", {{",", DDF_UINT}, {",", DDF_UINT}, {",", DDF_INT}, {",", DDF_FLOAT}, {"\n", DDF_INT}}},
      {"name and point", {{" ", DDF_TEXT, 12}, {" ", DDF_INT}, {" \n:;", DDF_INT, 0, ':'}, {" \n:;", DDF_INT}}},
      {"line ends", {{"\n", DDF_INT}, {" \n", DDF_HEX}, {"\n", DDF_INT64}, {"\n", DDF_UINT}}},
  };
  return cases;
}

// A number as a writer would write it for the field type, of any length.
std::string number_text(std::mt19937& rng, int type) {
  static const char* const kEdges[] = {"0", "2147483647", "-2147483648", "2147483648", "-2147483649", "4294967295",
                                       "4294967296", "9999999999", "-9999999999", "10000000000", "0000000001",
                                       "-0", "999999999", "-999999999", "1000000000", "32767", "-32768", "65536"};
  if (rng() % 8 == 0) return kEdges[rng() % std::size(kEdges)];
  if (type == DDF_HEX) {
    static const char kHex[] = "0123456789abcdefABCDEF";
    std::string s;
    for (int i = 1 + static_cast<int>(rng() % 9); i > 0; --i) s += kHex[rng() % 22];
    return s;
  }
  std::string s = type != DDF_UINT && rng() % 3 == 0 ? "-" : "";
  const int digits = 1 + static_cast<int>(rng() % 11);
  for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// Rows of the cases written out, line ends LF or CR LF, then mutated now
// and then: bytes replaced, put in or taken out.
std::string row_text(std::mt19937& rng, size_t length, bool crlf, int mutations) {
  std::string text;
  while (text.size() < length) {
    const RowCase& row = row_cases()[rng() % row_cases().size()];
    for (size_t i = 0; i < row.fields.size(); ++i) {
      const DdfRowField& f = row.fields[i];
      if (f.type == DDF_TEXT) text += "N" + std::to_string(rng() % 100000);
      else if (f.type == DDF_FLOAT) text += rng() % 2 ? "-1" : "0.25";
      else text += number_text(rng, f.type);
      char end = f.separators[0];
      if (f.ends_run && rng() % 4 == 0) end = static_cast<char>(f.ends_run);
      else if (i + 1 == row.fields.size() && std::strchr(f.separators, '\n')) end = '\n';
      if (end == '\n' && crlf) text += '\r';
      text += end;
    }
  }
  static const char kNoise[] = "0123456789-+x ;,:\t\n\r\n\r\xFF";
  for (int m = 0; m < mutations; ++m) {
    const size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0: text[at] = kNoise[rng() % (sizeof kNoise - 1)]; break;
      case 1: text.insert(at, 1, kNoise[rng() % (sizeof kNoise - 1)]); break;
      case 2: text.erase(at, 1); break;
      default: text[at] = '\0'; break;
    }
  }
  return text;
}

// Every row of the cases read from file until its end in one way: each
// read's result, every destination's bytes, the separator, the line, the
// last token, with now and then a field read alone or a character between.
std::vector<std::string> read_rows(const std::string& file, int binary, unsigned seed, ReadWay way) {
  const bool was_buffer = scan_buffer_tokens_enable(way.buffer);
  const bool was_fast = scan_fast_fields_enable(way.fast);
  std::vector<DdfRow> rows;
  for (const RowCase& c : row_cases()) rows.push_back(ddf_row(c.fields.data(), static_cast<int32_t>(c.fields.size())));
  std::mt19937 steps(seed);
  std::vector<std::string> out;
  ScanStream* s = scan_open_mode(file.c_str(), binary);
  for (int step = 0; step < 200000; ++step) {
    const size_t which = steps() % rows.size();
    const RowCase& c = row_cases()[which];
    char bytes[DDF_ROW_MAX][16];
    std::memset(bytes, 0xA5, sizeof bytes);
    void* dst[DDF_ROW_MAX];
    for (int i = 0; i < DDF_ROW_MAX; ++i) dst[i] = bytes[i];
    int r;
    const unsigned pick = steps() % 16;
    if (pick == 0) {
      out.push_back("c" + std::to_string(scan_getc(s)));
      continue;
    }
    if (pick == 1) {
      const DdfRowField& f = c.fields[steps() % c.fields.size()];
      r = ddf_read_field(s, bytes[0], f.separators, f.type, f.size);
    } else {
      r = ddf_read_row(s, rows[which], dst);
    }
    out.push_back(std::string(c.what) + " " + std::to_string(r) + ":" +
                  std::string(&bytes[0][0], sizeof bytes) + ":" + std::to_string(ddf_last_separator()) + ":" +
                  std::to_string(scan_line_number(s)) + ":" + scan_last_token(s));
    if (r == DDF_EOF) break;
  }
  scan_close(s);
  scan_fast_fields_enable(was_fast);
  scan_buffer_tokens_enable(was_buffer);
  return out;
}
}  // namespace

// The rows of the readers, well-formed, mutated and cut short, read with
// the fast number scan as in the buffer one field at a time and as
// character by character: the same results, values, untouched
// destinations, separators, lines and last tokens. The rows are moved
// over a block end by one byte each round, in both modes, with LF and
// CR LF line ends.
TEST_F(DdfField, FastRowsReadAsOtherWays) {
  std::mt19937 rng(7);
  for (int round = 0; round < 72; ++round) {
    const bool crlf = round % 3 == 1;
    const int mutations = round % 4 == 0 ? 0 : round % 4 == 1 ? 40 : 400;
    std::string text = std::string(static_cast<size_t>(round), ' ') +
                       row_text(rng, static_cast<size_t>(SCAN_BLOCK) + 1500, crlf, mutations);
    // Cut short somewhere after the block end.
    text.resize(static_cast<size_t>(SCAN_BLOCK) + 200 + rng() % 1200);
    home.write("rows.txt", text);
    const std::string file = home.file("rows.txt");
    const unsigned seed = static_cast<unsigned>(rng());
    const int binary = round / 2 % 2;
    const std::vector<std::string> slow = read_rows(file, binary, seed, kReadWays[0]);
    for (const ReadWay& way : {kReadWays[1], kReadWays[2]}) {
      const std::vector<std::string> other = read_rows(file, binary, seed, way);
      ASSERT_EQ(slow.size(), other.size()) << "round " << round << " fast " << way.fast;
      for (size_t i = 0; i < slow.size(); ++i)
        ASSERT_EQ(slow[i], other[i]) << "round " << round << " fast " << way.fast << " step " << i;
    }
  }
}

// Numbers at the edges of what the fast scan takes, each in a row of two
// fields: the values and results they must give, alike in the three ways.
TEST_F(DdfField, NumbersAtTheEdgesReadAlikeEveryWay) {
  struct Case {
    const char* text;
    int type;
    int result;
    int64_t value;
  } cases[] = {
      {"2147483647 7\n", DDF_INT, DDF_OK, 2147483647},
      {"-2147483648 7\n", DDF_INT, DDF_OK, INT32_MIN},
      {"2147483648 7\n", DDF_INT, DDF_SYNTAX, 0},
      {"4294967295 7\n", DDF_UINT, DDF_OK, 4294967295},
      {"4294967296 7\n", DDF_UINT, DDF_SYNTAX, 0},
      {"-1 7\n", DDF_UINT, DDF_SYNTAX, 0},
      {"00000000001 7\n", DDF_INT, DDF_OK, 1},
      {"+5 7\n", DDF_INT, DDF_OK, 5},
      {"-9999999999 7\n", DDF_INT64, DDF_OK, -9999999999},
      {"123456789012 7\n", DDF_INT64, DDF_OK, 123456789012},
      {"70000 7\n", DDF_INT16, DDF_OK, static_cast<int16_t>(70000)},
      {"ffffffff 7\n", DDF_HEX, DDF_OK, 0xFFFFFFFF},
      {"0x1F 7\n", DDF_HEX, DDF_OK, 0x1F},
      {"1ffffffff 7\n", DDF_HEX, DDF_SYNTAX, 0},
      {"12\n7\n", DDF_INT, DDF_SYNTAX, 0},
      {"12\r\n7\n", DDF_INT, DDF_SYNTAX, 0},
      {"12x 7\n", DDF_INT, DDF_SYNTAX, 0},
      {"  \t12  7\n", DDF_INT, DDF_OK, 12},
      {"12", DDF_INT, DDF_EOF, 0},
  };
  for (const Case& c : cases) {
    // A character first: the buffer is filled before the row is read.
    home.write("n.txt", std::string("#") + c.text);
    // The fourth way: many rows at once, where the row is of their forms.
    std::string seen[4];
    for (int w = 0; w < 4; ++w) {
      const bool was_buffer = scan_buffer_tokens_enable(kReadWays[w == 3 ? 2 : w].buffer);
      const bool was_fast = scan_fast_fields_enable(kReadWays[w == 3 ? 2 : w].fast);
      const DdfRowField fields[] = {{" ", c.type}, {" \n", DDF_INT}};
      const DdfRow row = ddf_row(fields);
      int64_t value = 0;
      int32_t next = 0;
      void* const dst[] = {&value, &next};
      ScanStream* s = scan_open(home.file("n.txt").c_str());
      EXPECT_EQ(scan_getc(s), '#');
      ScanRows rows;
      int r;
      if (w == 3 && ddf_read_rows(s, row, -1, &rows, 1) == 1) {
        ddf_rows_done(s, rows, 0);
        std::memcpy(&value, &rows.values[0][0], 4);
        next = static_cast<int32_t>(rows.values[0][1]);
        r = DDF_OK;
      } else {
        r = ddf_read_row(s, row, dst);
      }
      int64_t v = value;
      if (c.type == DDF_INT || c.type == DDF_HEX) v = static_cast<int32_t>(value);
      if (c.type == DDF_UINT || c.type == DDF_HEX) v = static_cast<uint32_t>(value);
      if (c.type == DDF_INT16) v = static_cast<int16_t>(value);
      EXPECT_EQ(r, c.result) << c.text << " way " << w;
      if (r == DDF_OK) {
        EXPECT_EQ(v, c.value) << c.text << " way " << w;
        EXPECT_EQ(next, 7) << c.text << " way " << w;
      }
      seen[w] = std::to_string(r) + " " + std::to_string(value) + " " + std::to_string(next) + " " +
                std::to_string(scan_line_number(s)) + " " + scan_last_token(s);
      scan_close(s);
      scan_fast_fields_enable(was_fast);
      scan_buffer_tokens_enable(was_buffer);
    }
    EXPECT_EQ(seen[0], seen[1]) << c.text;
    EXPECT_EQ(seen[0], seen[2]) << c.text;
    EXPECT_EQ(seen[0], seen[3]) << c.text;
  }
}

namespace {
// The rows read many at once: trace elements with their kind (six fields)
// or without (five), and component pins (a net, then layers in hex).
enum RowForm { kKind, kNoKind, kPins };

// Pin rows as the component writer writes them, four to a line, in
// components of 1 to 40 pins: nets, none (65535) and now and then numbers
// of the edges; layers of every hexadecimal form, a few too long or with
// "0x".
std::string pin_text(std::mt19937& rng, size_t length, bool crlf) {
  static const char* const kLayers[] = {"3", "ffffffff", "FFF00003", "1", "0", "aBcDeF", "00000003", "7fffffff"};
  std::string text;
  while (text.size() < length) {
    const int pins = 1 + static_cast<int>(rng() % 40);
    for (int p = 0; p < pins; ++p) {
      std::string net = rng() % 12 == 0 ? "65535" : std::to_string(rng() % 35000);
      if (rng() % 10 == 0) net = number_text(rng, DDF_UINT);
      std::string layers = kLayers[rng() % std::size(kLayers)];
      if (rng() % 10 == 0) layers = number_text(rng, DDF_HEX);
      if (rng() % 60 == 0) layers = "0x" + layers;
      text += (p % 4 == 0 ? (crlf ? "\r\n" : "\n") : rng() % 30 == 0 ? "  " : " ") + net + " " + layers;
    }
  }
  return text + (crlf ? "\r\n" : "\n");
}

// Trace element rows as a writer writes them (six fields, or five in the
// old form), in groups ended by ';' after the last field or (six fields)
// after the flags, or pin rows, LF or CR LF; then mutated now and then.
// Steady: each group's fields after the net the same in all its rows but
// now and then, as writers mostly give them.
std::string element_text(std::mt19937& rng, size_t length, bool crlf, RowForm form, int mutations,
                         bool steady = false) {
  const bool has_kind = form == kKind;
  std::string text = form == kPins ? pin_text(rng, length, crlf) : "";
  const std::string eol = crlf ? "\r\n" : "\n";
  while (text.size() < length) {
    const int rows = 1 + static_cast<int>(rng() % 150);  // groups longer than one call's rows, too
    const long long key = static_cast<long long>(rng() % 2000000000) - 1000000000;
    for (int e = 0; e < rows; ++e) {
      const long long start = key + (e - rows / 2) * 6000000LL;
      std::string f[6] = {std::to_string(start), std::to_string(start + 4000000), std::to_string(rng() % 35000), "0",
                          rng() % 2 ? "128" : "0", std::to_string(1 << (rng() % 4))};
      if (steady && rng() % 16 != 0) f[4] = "128", f[5] = std::to_string(1 << (key & 3));
      if (rng() % 10 == 0) f[rng() % 6] = number_text(rng, rng() % 2 ? DDF_INT : DDF_UINT);
      const int count = has_kind ? 6 : 5;
      const bool last = e + 1 == rows;
      const int ends_at = last && has_kind && rng() % 4 == 0 ? 4 : count - 1;  // ';' after the flags
      for (int i = 0; i <= ends_at; ++i) {
        text += f[i];
        if (i < ends_at) text += rng() % 30 == 0 ? "  " : " ";
      }
      text += last ? ";" + eol : eol;
      if (rng() % 200 == 0) text += eol;  // a blank line
    }
  }
  static const char kNoise[] = "0123456789-+x ;,:\t\n\r\n\r\xFF";
  for (int m = 0; m < mutations; ++m) {
    const size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0: text[at] = kNoise[rng() % (sizeof kNoise - 1)]; break;
      case 1: text.insert(at, 1, kNoise[rng() % (sizeof kNoise - 1)]); break;
      case 2: text.erase(at, 1); break;
      default: text[at] = '\0'; break;
    }
  }
  return text;
}

// What a later reader can see of the stream and the field reader: the
// stream's state as it stands (the last token not asked for).
std::string stream_state(const ScanStream* s) {
  return std::to_string(s->position) + "/" + std::to_string(s->bytes_read) + "/" + std::to_string(s->at_end) +
         " line " + std::to_string(s->line_number) + " delim " + std::to_string(s->last_delim) + " token " +
         std::to_string(s->token_pending) + "," + std::to_string(s->token_floor) + "," +
         std::to_string(s->token_end) + " sep " + std::to_string(ddf_last_separator());
}

// What is done after an element row: nothing, or one of the things a
// reader may do next (which end a run of rows read at once).
enum RowStep { kNext, kCut, kAskToken, kChar, kField, kStepCount };
RowStep step_after(unsigned seed, int64_t row) {
  std::mt19937 rng(seed ^ static_cast<unsigned>(row * 2654435761u));
  const unsigned pick = rng() % 32;
  return pick < 26 ? kNext : static_cast<RowStep>(1 + pick % (kStepCount - 1));
}

std::string after_row(ScanStream* s, RowStep step, unsigned seed, int64_t row) {
  switch (step) {
    case kAskToken: return std::string(" last ") + scan_last_token(s);
    case kChar: return " char " + std::to_string(scan_getc(s));
    case kField: {
      const char* seps[] = {" ", " ;\n", "\n"};
      uint32_t v = 0xA5A5A5A5;
      const int r = ddf_read_field(s, &v, seps[(seed + row) % 3], row % 2 ? DDF_UINT : DDF_INT, 0);
      return " field " + std::to_string(r) + " " + std::to_string(v) + " " + stream_state(s);
    }
    default: return "";
  }
}

// After a group's last row the trace reader stops: a character read.
std::string group_end(ScanStream* s, int r) {
  return r == DDF_OK && ddf_last_separator() == ';' ? " end " + std::to_string(scan_getc(s)) : "";
}

std::string row_record(int r, const uint32_t* v, int32_t fields, const ScanStream* s) {
  std::string line = std::to_string(r);
  for (int i = 0; i < 6; ++i) line += " " + std::to_string(i < fields ? v[i] : 0xA5A5A5A5u);
  return line + " " + stream_state(s);
}

// The element rows of a file read as the trace reader reads them: row by
// row (ddf_read_row), or many at once (ddf_read_rows) with each row's
// state taken as ddf_rows_done leaves it. After each row what step_after
// says is done, at the same rows both ways.
// quick: the rows' digits eight at once and their tails taken as they
// were where they can be (else each read anew).
std::vector<std::string> read_elements(const std::string& file, int binary, RowForm form, unsigned seed,
                                       bool at_once, int64_t* read_at_once = nullptr, bool quick = true) {
  const bool was_wide = scan_rows_wide_enable(quick);
  const bool was_tails = scan_rows_tails_enable(quick);
  static const DdfRow kRows[3] = {
      ddf_row({{" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_UINT}, {" ", DDF_UINT}, {" ;\n", DDF_UINT, 0, ';'},
               {" ;\n", DDF_UINT}}),
      ddf_row({{" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_UINT}, {" ", DDF_UINT}, {" ;\n", DDF_UINT}}),
      ddf_row({{" ", DDF_UINT}, {" \n", DDF_HEX}})};
  const DdfRow& row = kRows[form];
  EXPECT_TRUE(row.rows_ok);
  std::vector<std::string> out;
  ScanStream* s = scan_open_mode(file.c_str(), binary);
  for (int64_t k = 0; k < 400000;) {
    if (at_once) {
      ScanRows rows;
      // The pin reader asks for the component's pins left, the trace reader
      // for as many as a call takes: both of any number here.
      const int32_t most = static_cast<int32_t>((seed ^ static_cast<unsigned>(k * 40503)) % 80);
      if (const int32_t n = ddf_read_rows(s, row, form == kPins ? -1 : ';', &rows, most)) {
        EXPECT_LE(n, most);
        // The rows up to the first after which something is done.
        int32_t cut = n - 1;
        for (int32_t i = 0; i < n; ++i)
          if (step_after(seed, k + i) != kNext) {
            cut = i;
            break;
          }
        // What ddf_rows_done sets is put back before each row's.
        const int32_t before[] = {s->position,      s->line_number, s->last_delim,
                                  s->token_pending, s->token_floor, s->token_end};
        for (int32_t i = 0; i <= cut; ++i) {
          s->position = before[0], s->line_number = before[1], s->last_delim = before[2];
          s->token_pending = before[3], s->token_floor = before[4], s->token_end = before[5];
          ddf_rows_done(s, rows, i);
          out.push_back(row_record(DDF_OK, rows.values[i], rows.fields[i], s));
        }
        out.back() += group_end(s, DDF_OK);
        out.back() += after_row(s, step_after(seed, k + cut), seed, k + cut);
        k += cut + 1;
        if (read_at_once) *read_at_once += cut + 1;
        continue;
      }
    }
    uint32_t v[6];
    std::memset(v, 0xA5, sizeof v);
    void* const dst[] = {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]};
    const int r = ddf_read_row(s, row, dst);
    out.push_back(row_record(r, v, 6, s));
    out.back() += group_end(s, r);
    out.back() += after_row(s, step_after(seed, k), seed, k);
    ++k;
    if (r == DDF_EOF) break;
  }
  scan_close(s);
  scan_rows_tails_enable(was_tails);
  scan_rows_wide_enable(was_wide);
  return out;
}
}  // namespace

// Trace element rows read many at once as row by row: the same results,
// values, untouched fields, separators, lines, stream positions and last
// tokens after every row, with the runs cut at group ends, at the block
// end, before rows the scan does not take (mutated ones, blank lines, CR
// at the block end) and where the reader does something else. Both row
// forms, LF and CR LF, text and binary mode, moved over the block end; the
// last rounds with tails that mostly repeat. At once also with the digits
// one at a time and every tail read anew.
TEST_F(DdfField, ElementRowsReadAtOnceAsRowByRow) {
  std::mt19937 rng(29);
  for (int round = 0; round < 60; ++round) {
    const bool crlf = round % 3 == 1;
    const RowForm form = round % 5 == 2 ? kNoKind : round % 5 == 4 ? kPins : kKind;
    const int mutations = round % 4 == 0 ? 0 : round % 4 == 1 ? 20 : 300;
    std::string text = std::string(static_cast<size_t>(round * 7 % 61), ' ') +
                       element_text(rng, static_cast<size_t>(SCAN_BLOCK) * (round % 6 == 0 ? 3 : 1) + 3000, crlf,
                                    form, mutations, round >= 48);
    // The first block ends at every place of a row; with CR LF every other
    // round between the two.
    size_t pad = static_cast<size_t>(round % 40);
    if (crlf && round % 2 == 0) {
      const size_t cr = text.find("\r\n", static_cast<size_t>(SCAN_BLOCK) - 100);
      if (cr + 3 <= static_cast<size_t>(SCAN_BLOCK)) pad = static_cast<size_t>(SCAN_BLOCK) - 3 - cr;  // after "#", "\n"
    }
    text.insert(0, "#" + std::string(pad, 'x') + "\n");
    home.write("rows.txt", text);
    const std::string file = home.file("rows.txt");
    const unsigned seed = static_cast<unsigned>(rng());
    const int binary = round / 2 % 2;
    const std::vector<std::string> one = read_elements(file, binary, form, seed, false);
    int64_t at_once = 0;
    const std::vector<std::string> many = read_elements(file, binary, form, seed, true, &at_once);
    ASSERT_EQ(one.size(), many.size()) << "round " << round;
    // Most rows are read at once (not those with numbers beyond the fast scan).
    if (mutations == 0) {
      EXPECT_GT(at_once * 2, static_cast<int64_t>(one.size())) << "round " << round;
    }
    for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], many[i]) << "round " << round << " row " << i;
    if (form != kPins) {
      const std::vector<std::string> slow = read_elements(file, binary, form, seed, true, nullptr, false);
      ASSERT_EQ(one.size(), slow.size()) << "round " << round;
      for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], slow[i]) << "round " << round << " row " << i;
    }
  }
  // Switched off (or with the fast scan off) nothing is read at once.
  home.write("on.txt", "#\n1 2 3 4 5 6\n1 2 3 4 5 6;\n");
  for (int off = 0; off < 3; ++off) {
    const bool was_rows = scan_fast_rows_enable(off != 1);
    const bool was_fast = scan_fast_fields_enable(off != 2);
    ScanStream* probe = scan_open(home.file("on.txt").c_str());
    EXPECT_EQ(scan_getc(probe), '#');
    EXPECT_EQ(scan_getc(probe), '\n');
    const DdfRow row = ddf_row({{" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_UINT}, {" ", DDF_UINT},
                                {" ;\n", DDF_UINT, 0, ';'}, {" ;\n", DDF_UINT}});
    ScanRows rows;
    EXPECT_EQ(ddf_read_rows(probe, row, ';', &rows), off == 0 ? 2 : 0) << off;
    scan_close(probe);
    scan_fast_fields_enable(was_fast);
    scan_fast_rows_enable(was_rows);
  }
  // Rows of other forms are not read at once; hexadecimal fields are.
  const DdfRow hex = ddf_row({{" ", DDF_INT}, {" \n", DDF_HEX}});
  const DdfRow narrow = ddf_row({{" ", DDF_INT}, {" \n", DDF_INT16}});
  const DdfRow wide = ddf_row({{" ", DDF_INT}, {" \n", DDF_INT64}});
  EXPECT_TRUE(hex.rows_ok);
  EXPECT_FALSE(narrow.rows_ok);
  EXPECT_FALSE(wide.rows_ok);
}

namespace {
// The two records read at once: a component's head (designator, value,
// shape, place, text places, target, tail with a real) and a net (name and
// fields), each also as the readers read them row by row.
enum RecordForm { kHead, kNet };

// Mostly a number of the plain form, now and then one of any.
std::string plain_number(std::mt19937& rng, int type) {
  if (rng() % 24 == 0) return number_text(rng, type);
  std::string s = type != DDF_UINT && rng() % 3 == 0 ? "-" : "";
  for (int i = 1 + static_cast<int>(rng() % 9); i > 0; --i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// Steady: from the rotation on one of three heads (or nets: one of three
// after the name) mostly, as designs of few shapes give them.
std::string head_text(std::mt19937& rng, bool crlf, bool steady = false) {
  const char* reals[] = {"-1", "0", "-0", "7", "123456789", "1234567890", "0.5", "+1", "1e3", " -1", "-1 ", "-"};
  std::mt19937 same(steady ? rng() % 3 : 0);
  const char* refs[] = {"U1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "\"q", "r7;=", "U\t1", "\xE9t\xE9"};
  std::string s = "* ";
  s += refs[rng() % 6];
  s += rng() % 9 ? " /V" : " V";
  s += std::to_string(rng() % 100);
  s += rng() % 9 ? " ROW10" : " row10 ";
  s += "\n";
  std::mt19937& g = steady && rng() % 12 ? same : rng;
  for (int i = 0; i < 15; ++i) {
    s += plain_number(i < 2 ? rng : g, DDF_INT);
    s += i == 14 ? "\n" : ",";
  }
  s += g() % 2 ? "-2000000001,-2000000001," : "5,-6,";
  s += std::to_string(g() % 70000) + "," + std::to_string(g()) + ",";
  s += plain_number(g, DDF_INT) + ",";
  s += g() % 3 ? "-1" : reals[g() % 12];
  s += "," + plain_number(g, DDF_INT) + "\n";
  if (crlf)
    for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2) s.insert(at, "\r");
  return s;
}

std::string net_text(std::mt19937& rng, bool crlf, bool steady = false) {
  std::string s = "* \"N" + std::to_string(rng() % 100000);
  if (rng() % 8 == 0) s += std::string(rng() % 300, 'n');
  std::mt19937 same(steady ? rng() % 3 : 0);
  std::mt19937& g = steady && rng() % 12 ? same : rng;
  for (int i = 0; i < 8; ++i) {
    s += g() % 12 ? " " : "  ";
    s += i >= 5 && g() % 4 == 0 ? std::to_string(static_cast<int64_t>(g()) * (g() % 3 == 0 ? -3 : 1))
                                : plain_number(g, i ? DDF_INT : DDF_UINT);
  }
  s += ";";
  s += crlf ? "\r\n" : "\n";
  return s;
}

// A record's values, result and everything the stream and the field
// reader leave after it, the kept token's bytes included.
std::string record_after(int r, const std::string& values, ScanStream* s) {
  std::string out = std::to_string(r) + " " + values + " " + stream_state(s) + " num " +
                    std::to_string(num_parse_status()) + "," + std::to_string(num_parse_digits()) + " kept ";
  out.append(s->last_token, sizeof s->last_token);
  return out + " last " + scan_last_token(s);
}

// The records of a file read row by row, or at once where the scan takes
// them; each found as the design reader finds it, after a '*'.
std::vector<std::string> read_records(const std::string& file, int binary, RecordForm form, bool at_once,
                                      int64_t* read_at_once, bool generic = false, bool tails = true) {
  const bool was_tails = scan_record_tails_enable(tails);
  static const DdfRow kRefdes = ddf_row({{" ", DDF_TEXT, 21}});
  static const DdfRow kValue = ddf_row({{" ", DDF_TEXT, 255}});
  static const DdfRow kShape = ddf_row({{" \n", DDF_TEXT, 21}});
  static const DdfRow kPlace = ddf_row({{",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}});
  static const DdfRow kSized =
      ddf_row({{",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT},
               {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {",", DDF_INT}, {"\n", DDF_INT},
               {",", DDF_INT}, {",", DDF_INT}});
  static const DdfRow kTail =
      ddf_row({{",", DDF_UINT}, {",", DDF_UINT}, {",", DDF_INT}, {",", DDF_FLOAT}, {"\n", DDF_INT}});
  static const DdfRow kName = ddf_row({{" ", DDF_TEXT, 42}});
  static const DdfRow kFields = ddf_row({{" ", DDF_UINT}, {" ", DDF_INT}, {" ", DDF_INT}, {" ", DDF_INT},
                                         {" ", DDF_INT}, {" ", DDF_INT64}, {" ", DDF_INT64}, {";", DDF_INT16}});
  std::vector<std::string> out;
  ScanStream* s = scan_open_mode(file.c_str(), binary);
  num_parse_reset();  // not what the other way left
  for (;;) {
    int c;
    do c = scan_getc(s);
    while (c >= 0 && c != '*');
    if (c < 0) break;
    char text[3][256];
    std::memset(text, 0x5A, sizeof text);
    int32_t v[24];
    int64_t wide[2];
    int16_t count = 0x5A5A;
    float real = 0.25f;
    double real_at_once = 0.25;
    std::memset(v, 0xA5, sizeof v);
    std::memset(wide, 0xA5, sizeof wide);
    int r = DDF_OK;
    bool done = false;
    if (at_once) {
      ScanRecord record;
      if (form == kHead) {
        ScanItem items[25] = {{SCAN_ITEM_TEXT, ' ', 21}, {SCAN_ITEM_TEXT, ' ', 255}, {SCAN_ITEM_TEXT, '\n', 21}};
        for (int i = 0; i < 17; ++i) items[3 + i] = {SCAN_ITEM_DEC32, i == 14 ? '\n' : ',', 0};
        items[20] = {SCAN_ITEM_UDEC32, ',', 0};
        items[21] = {SCAN_ITEM_UDEC32, ',', 0};
        items[22] = {SCAN_ITEM_DEC32, ',', 0};
        items[23] = {SCAN_ITEM_REAL, ',', 0};
        items[24] = {SCAN_ITEM_DEC32, '\n', 0};
        // Read by its own code, and by the code of any form.
        static const ScanRecordForm kHead = scan_record_form(items, 24);
        EXPECT_EQ(kHead.unrolled, 1);
        void* dst[25] = {text[0], text[1], text[2]};
        for (int i = 0; i < 20; ++i) dst[3 + i] = &v[i];
        dst[23] = &real_at_once;
        dst[24] = &v[20];
        ScanRecordForm any = kHead;
        any.unrolled = 0;
        done = ddf_read_record(s, (generic ? any : kHead), dst, &record) == 1;
      } else {
        ScanItem items[9] = {{SCAN_ITEM_TEXT, ' ', 42}, {SCAN_ITEM_UDEC32, ' ', 0}};
        for (int i = 0; i < 4; ++i) items[2 + i] = {SCAN_ITEM_DEC32, ' ', 0};
        items[6] = {SCAN_ITEM_DEC64, ' ', 0};
        items[7] = {SCAN_ITEM_DEC64, ' ', 0};
        items[8] = {SCAN_ITEM_DEC16, ';', 0};
        static const ScanRecordForm kNet = scan_record_form(items, 1);
        EXPECT_EQ(kNet.unrolled, 2);
        ScanRecordForm any = kNet;
        any.unrolled = 0;
        void* const dst[9] = {text[0], &v[0], &v[1], &v[2], &v[3], &v[4], &wide[0], &wide[1], &count};
        done = ddf_read_record(s, (generic ? any : kNet), dst, &record) == 1;
      }
      if (done) {
        ddf_record_done(s, record);
        real = static_cast<float>(real_at_once);
        ++*read_at_once;
      } else {
        // What the scan stored is of no use: as the readers start it.
        std::memset(text, 0x5A, sizeof text);
        std::memset(v, 0xA5, sizeof v);
        std::memset(wide, 0xA5, sizeof wide);
        count = 0x5A5A;
      }
    }
    if (!done && form == kHead) {
      void* const refdes[] = {text[0]};
      void* const value[] = {text[1]};
      void* const shape[] = {text[2]};
      void* const place[] = {&v[0], &v[1], &v[2]};
      void* const sized[] = {&v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13],
                             &v[14], &v[15], &v[16]};
      void* const tail[] = {&v[17], &v[18], &v[19], &real, &v[20]};
      for (const auto& [row, dst] : {std::pair{&kRefdes, refdes}, {&kValue, value}, {&kShape, shape},
                                     {&kPlace, place}, {&kSized, sized}, {&kTail, tail}})
        if ((r = ddf_read_row(s, *row, dst)) != DDF_OK) break;
    } else if (!done) {
      void* const name[] = {text[0]};
      void* const fields[] = {&v[0], &v[1], &v[2], &v[3], &v[4], &wide[0], &wide[1], &count};
      if ((r = ddf_read_row(s, kName, name)) == DDF_OK) r = ddf_read_row(s, kFields, fields);
    }
    std::string values;
    for (const auto& t : text) values.append(t, sizeof t);
    for (int32_t x : v) values += " " + std::to_string(x);
    uint32_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    values += " " + std::to_string(wide[0]) + " " + std::to_string(wide[1]) + " " + std::to_string(count) + " " +
              std::to_string(bits);
    out.push_back(record_after(r, values, s));
  }
  scan_close(s);
  scan_record_tails_enable(was_tails);
  return out;
}
}  // namespace

// Components' heads and nets read at once as row by row: the same results,
// values, untouched fields, separators, lines, positions, kept and last
// tokens and number parse state after every record, in plain and mutated
// records over block ends, LF and CR LF, text and binary mode; the last
// rounds of records that mostly repeat the one before or another, read at
// once also with their repeats read anew.
TEST_F(DdfField, RecordsReadAtOnceAsRowByRow) {
  std::mt19937 rng(61);
  const char noise[] = " \t,;\n\r-09x.\0";
  for (int round = 0; round < 36; ++round) {
    const bool steady = round >= 24;
    const RecordForm form = round % 2 ? kNet : kHead;
    const bool crlf = round % 3 == 1;
    const int mutations = round % 4 == 0 ? 0 : round % 4 == 1 ? 30 : 400;
    std::string text(static_cast<size_t>(round * 13 % 71), '#');
    while (text.size() < static_cast<size_t>(SCAN_BLOCK) * (round % 5 == 0 ? 3 : 1) + 4000)
      text += form == kHead ? head_text(rng, crlf, steady) : net_text(rng, crlf, steady);
    for (int m = 0; m < mutations; ++m) text[1 + rng() % (text.size() - 1)] = noise[rng() % (sizeof noise - 1)];
    home.write("records.txt", text);
    const std::string file = home.file("records.txt");
    const int binary = round / 2 % 2;
    int64_t at_once = 0;
    const std::vector<std::string> one = read_records(file, binary, form, false, &at_once);
    // Every other round by the code that reads records of any form.
    std::vector<std::string> many = read_records(file, binary, form, true, &at_once, round % 4 >= 2 && !steady);
    if (steady && round % 4 == 3) many = read_records(file, binary, form, true, &at_once, false, false);
    ASSERT_EQ(one.size(), many.size()) << "round " << round;
    if (mutations == 0) {
      EXPECT_GT(at_once * 3, static_cast<int64_t>(one.size())) << "round " << round;
    }
    for (size_t i = 0; i < one.size(); ++i) {
      if (one[i] == many[i]) continue;
      size_t at = 0;
      while (at < one[i].size() && at < many[i].size() && one[i][at] == many[i][at]) ++at;
      FAIL() << "round " << round << " record " << i << " differs at " << at << ": " << one[i].substr(at, 200)
             << " | " << many[i].substr(at, 200);
    }
  }
  // Switched off (or with the rows or the fast scan off) nothing is read at once.
  home.write("on.txt", "\"N1 0 0 0 0 0 0 0 0;\n");
  for (int off = 0; off < 4; ++off) {
    const bool was_records = scan_fast_records_enable(off != 1);
    const bool was_rows = scan_fast_rows_enable(off != 2);
    const bool was_fast = scan_fast_fields_enable(off != 3);
    ScanStream* probe = scan_open(home.file("on.txt").c_str());
    EXPECT_EQ(scan_getc(probe), '"');
    char name[42];
    uint32_t values[5];
    int64_t sums[2];
    int16_t count;
    const ScanRecordForm form = scan_record_form({{SCAN_ITEM_TEXT, ' ', 42},
                                                  {SCAN_ITEM_UDEC32, ' ', 0},
                                                  {SCAN_ITEM_DEC32, ' ', 0},
                                                  {SCAN_ITEM_DEC32, ' ', 0},
                                                  {SCAN_ITEM_DEC32, ' ', 0},
                                                  {SCAN_ITEM_DEC32, ' ', 0},
                                                  {SCAN_ITEM_DEC64, ' ', 0},
                                                  {SCAN_ITEM_DEC64, ' ', 0},
                                                  {SCAN_ITEM_DEC16, ';', 0}},
                                                 1);
    void* const dst[] = {name, &values[0], &values[1], &values[2], &values[3], &values[4], &sums[0], &sums[1], &count};
    ScanRecord record;
    EXPECT_EQ(ddf_read_record(probe, form, dst, &record), off == 0 ? 1 : 0) << off;
    scan_close(probe);
    scan_fast_fields_enable(was_fast);
    scan_fast_rows_enable(was_rows);
    scan_fast_records_enable(was_records);
  }
}
