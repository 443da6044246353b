/*
 * Exercises the C-string helpers, which mostly change a caller's buffer in place and return a
 * pointer that the checks read directly. Many checks share one buffer, so each starts from the
 * text the previous call left and their order matters. The tokenizer also keeps its position in
 * the buffer itself, by cutting off what it has delivered, and reports the delimiter through a
 * separate call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/base/strings.h"

namespace {

// The size includes the terminator, so 4 leaves room for "abc". A size of 0 writes nothing, which
// is why "ab" from the call before survives.
TEST(Strings, CopyIsBoundedAndAlwaysTerminated) {
  char buf[16] = "zzzz";
  EXPECT_STREQ(string_copy(buf, "abcdef", 1), "");
  EXPECT_STREQ(string_copy(buf, "abcdef", 4), "abc");
  EXPECT_STREQ(string_copy(buf, "ab", 16), "ab");
  string_copy(buf, "abcdef", 0);  // no room even for the terminator
  EXPECT_STREQ(buf, "ab");
}

TEST(Strings, EditInPlace) {
  char buf[32] = "cd";
  EXPECT_STREQ(string_insert(buf, "ab"), "abcd");
  EXPECT_STREQ(string_insert_char(buf, '_'), "_abcd");
  EXPECT_STREQ(string_delete(buf, 2), "bcd");
  EXPECT_STREQ(string_concat(buf, buf, "ef"), "bcdef");
  char other[8] = "x";
  // Here the destination is also the second source: writing "12" to the front first would destroy
  // the "x" before it was read.
  EXPECT_STREQ(string_concat(other, "12", other), "12x");  // b inside dst
  EXPECT_STREQ(string_delete(buf, 5), "");
  char fill[8] = "keep";
  EXPECT_STREQ(string_fill(fill, 0, '*'), "keep");
  EXPECT_STREQ(string_fill(fill, 3, '*'), "***");
}

// Mode 0 fills on the right, 1 on the left and 2 on both sides, with an odd fill character going
// right: "ab" to width 5 needs 3, so 1 goes left and 2 right.
TEST(Strings, TrimPadAndAlign) {
  struct Case {
    const char* in;
    int n, how;
    char c;
    const char* out;
  } cases[] = {
      {"ab", 5, 2, '*', "*ab**"},
      {"ab", 5, 1, '*', "***ab"},
      {"ab", 5, 0, '*', "ab***"},
      {"ab", 4, 2, '-', "-ab-"},
      {"abcdef", 3, 1, '*', "abcdef"},  // longer strings stay
  };
  for (const Case& k : cases) {
    char buf[16];
    string_copy(buf, k.in, sizeof buf);
    EXPECT_STREQ(string_pad_align(buf, k.n, k.how, k.c), k.out) << k.in << " " << k.how;
  }
  char buf[16] = "ab";
  EXPECT_STREQ(string_pad_left(buf, 4), "  ab");
  string_copy(buf, "abcdef", sizeof buf);
  // Unlike string_pad_align, this cuts a longer string down to the width.
  EXPECT_STREQ(string_pad_left(buf, 3), "abc");
  EXPECT_STREQ(string_pad_right(buf, 5), "abc  ");
  string_copy(buf, " \t a b \t", sizeof buf);
  // The blanks are skipped by returning a later pointer; the buffer keeps them, as the next check
  // shows.
  EXPECT_STREQ(string_skip_blanks(buf), "a b \t");
  EXPECT_STREQ(string_trim_right(buf), " \t a b");
  EXPECT_STREQ(string_trim(buf), "a b");
}

TEST(Strings, NormalizeSearchCompare) {
  char name[16] = " r 1,5 ";
  EXPECT_STREQ(string_normalize_name(name), "R_1.5");
  EXPECT_EQ(string_index_of('c', "abc"), 2);
  EXPECT_EQ(string_index_of('z', "abc"), -1);
  EXPECT_EQ(string_index_of('\0', "abc"), -1);
  // The result is a position in the text, not in the set: ';' at 2 comes before ',' at 4, although
  // ',' is listed first.
  EXPECT_EQ(string_find_any(",;", "ab;c,"), 2);
  EXPECT_EQ(string_find_any(",;", "abc"), -1);
  EXPECT_TRUE(string_equal("ab", "ab"));
  EXPECT_FALSE(string_equal("ab", "abc"));
}

// As with strcmp, 0 means a match. A star may stand for nothing (U*1 matches U1), a question mark
// needs one character, and case counts.
TEST(Strings, WildcardCompare) {
  struct Case {
    const char* text;
    const char* pattern;
    int result;
  } cases[] = {
      {"R12", "R*", 0},     {"R12", "?1?", 0},   {"R12", "*3", 1},     {"", "*", 0},
      {"", "?", 1},         {"R12", "r*", 1},    {"R12", "R12*", 0},   {"R1", "R12", 1},
      {"R12", "R1", 1},     {"abcbd", "a*b*d", 0}, {"abcbx", "a*b*d", 1}, {"U1", "U*1", 0},
      // Many stars against a long near-miss must not take exponential time.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(string_wildcard_cmp(k.text, k.pattern), k.result) << k.text << " ~ " << k.pattern;
}

TEST(Strings, NextTokenCutsTrimmedTokens) {
  struct Step {
    int result;
    const char* token;
    int delim;
    const char* rest;
  };
  // The steps of a case run on one buffer, each getting the rest left by the one before. Two
  // delimiters in a row give an empty token, but one at the end adds none. When nothing is left
  // the result is -1 and the delimiter still reads as in the previous step.
  struct Case {
    const char* buf;
    const char* delims;
    std::vector<Step> steps;
  } cases[] = {
      {" a ; b", ";", {{0, "a", ';', "b"}, {0, "b", 0, ""}, {-1, "", 0, ""}}},
      {"a;;b;", ";", {{0, "a", ';', ";b;"}, {0, "", ';', "b;"}, {0, "b", ';', ""}, {-1, "", ';', ""}}},
      {"x , y;z", ",;", {{0, "x", ',', "y;z"}, {0, "y", ';', "z"}, {0, "z", 0, ""}}},
  };
  for (const Case& k : cases) {
    char buf[32], token[32];
    string_copy(buf, k.buf, sizeof buf);
    for (const Step& s : k.steps) {
      EXPECT_EQ(string_next_token(token, buf, k.delims), s.result) << k.buf;
      EXPECT_STREQ(token, s.token) << k.buf;
      EXPECT_EQ(string_token_delim(), s.delim) << k.buf << " token " << s.token;
      EXPECT_STREQ(buf, s.rest) << k.buf;
    }
  }
}

}  // namespace
