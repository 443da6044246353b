/*
 * Table-driven checks for the text-to-number parsers and for the helpers that split names such as
 * R12 and add to them. A parser returns only a value, so its outcome is read from a shared status
 * straight after the call, before another parse replaces it. The name helpers work on buffers of
 * the caller: one splits a name in two, another tells which half holds the number, and the adding
 * ones edit the name in place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "libs/base/name_numbers.h"
#include "libs/base/numbers.h"

namespace {

// A result of 0 can be a real zero or a failure, so each row pairs the value with a status. "0"
// gives NUM_COMPLETE, two blanks give both flags, and an overflow gives NUM_NO_NUMBER alone. "
// -42x" has a value but leaves text behind, hence status 0.
TEST(Numbers, ParseValueAndStatus) {
  enum Fn { Int, Uint, Hex, Dec };
  struct Case {
    Fn fn;
    const char* text;
    int64_t value;
    int status;
  } cases[] = {
      {Int, " -42x", -42, 0},
      {Int, "  ", 0, NUM_NO_NUMBER | NUM_COMPLETE},
      {Int, "+7 \t", 7, NUM_COMPLETE},
      {Uint, "-5", 0, NUM_NO_NUMBER},
      {Hex, "0x1F", 31, NUM_COMPLETE},
      {Hex, "1f", 31, NUM_COMPLETE},
      {Hex, "0", 0, NUM_COMPLETE},
      {Dec, " -12", -12, NUM_COMPLETE},
      // Range limits: the largest values parse, one beyond is an error.
      {Int, "2147483647", 2147483647, NUM_COMPLETE},
      {Int, "-2147483648", -2147483648LL, NUM_COMPLETE},
      {Int, "2147483648", 0, NUM_NO_NUMBER},
      {Int, "-2147483649", 0, NUM_NO_NUMBER},
      {Int, "99999999999999999999999", 0, NUM_NO_NUMBER},
      {Uint, "4294967295", 4294967295LL, NUM_COMPLETE},
      {Uint, "4294967296", 0, NUM_NO_NUMBER},
      {Hex, "0xFFFFFFFF", 0xFFFFFFFFLL, NUM_COMPLETE},
      {Hex, "100000000", 0, NUM_NO_NUMBER},
  };
  for (const Case& k : cases) {
    int64_t got = 0;
    switch (k.fn) {
      case Int: got = string_to_int(k.text); break;
      case Uint: got = string_to_uint(k.text); break;
      case Hex: got = string_hex_to_int(k.text); break;
      case Dec: got = string_dec_to_int(k.text); break;
    }
    EXPECT_EQ(got, k.value) << k.text;
    EXPECT_EQ(num_parse_status(), k.status) << k.text;
    EXPECT_EQ(num_parse_complete() != 0, (k.status & NUM_COMPLETE) != 0) << k.text;
  }
}

TEST(Numbers, ParseMovesCursorPastEveryDigit) {
  const char* text = " 12 34";
  const char* cursor = text;
  // The leading blank is skipped but not counted as a digit, so the cursor stops at offset 3. The
  // next call goes on from there and reads 34 in base 8, which is 28.
  EXPECT_EQ(num_parse(&cursor, 10, 1), 12);
  EXPECT_EQ(cursor, text + 3);
  EXPECT_EQ(num_parse_digits(), 2);
  EXPECT_EQ(num_parse(&cursor, 8, 0), 034);
  EXPECT_EQ(*cursor, '\0');
  // An overflow still consumes its digits, so a caller's loop moves on.
  const char* big = "123456789012,5";
  cursor = big;
  EXPECT_EQ(num_parse(&cursor, 10, 1), 0);
  EXPECT_EQ(*cursor, ',');
  EXPECT_EQ(num_parse_digits(), 12);
}

// "2E" keeps its 2.0 although NUM_NO_NUMBER reports the missing exponent digits, while 1e400 lies
// beyond a double and yields 0.
TEST(Numbers, Double) {
  struct Case {
    const char* text;
    double value;
    int status;
  } cases[] = {
      {"1.5e2", 150.0, NUM_COMPLETE},
      {"12.", 12.0, NUM_COMPLETE},
      {"2E", 2.0, NUM_NO_NUMBER | NUM_COMPLETE},
      {" -0.25x", -0.25, 0},
      {"0.1", 0.1, NUM_COMPLETE},
      {"2.5e-3", 0.0025, NUM_COMPLETE},
      {"0e999", 0.0, NUM_COMPLETE},
      {".", 0.0, NUM_NO_NUMBER | NUM_COMPLETE},
      {"1e400", 0.0, NUM_NO_NUMBER},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(string_to_double(k.text), k.value) << k.text;
    EXPECT_EQ(num_parse_status(), k.status) << k.text;
  }
}

TEST(NameNumbers, SplitNameAndNumber) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool b_is_number;
  } cases[] = {
      {"R12", "R", "12   ", true},
      {"U12/3", "U", "12/3 ", true},
      {"U1A", "U", "1A  ", true},
      {"12AB", "12", "AB", false},
      {"ABC", "", "ABC", false},
      {"R12  ", "R", "12   ", true},  // trailing blanks ignored
  };
  for (const Case& k : cases) {
    char a[16], b[16], *text, *number;
    string_split_name_number(k.name, a, b);
    EXPECT_STREQ(a, k.a) << k.name;
    EXPECT_STREQ(b, k.b) << k.name;
    string_name_number_part(a, b, &text, &number);
    // These are char pointers, so addresses are compared, not text: the results must point into a
    // and b themselves.
    EXPECT_EQ(number, k.b_is_number ? b : a) << k.name;
    EXPECT_EQ(text, k.b_is_number ? a : b) << k.name;
  }
  char text[16], number[16];
  // The result matches the length of the number part plus its terminator: "1 2 " gives 4 + 1 = 5.
  EXPECT_EQ(string_split_trailing_number(text, number, "R1 2 "), 5);
  EXPECT_STREQ(text, "R");
  EXPECT_STREQ(number, "1 2 ");
  EXPECT_EQ(string_split_trailing_number(text, number, "42"), 3);
  EXPECT_STREQ(text, "");
}

// A number after letters loses its suffix (U12/3 becomes U13), a leading one keeps it (12AB
// becomes 13AB), and a missing one counts as 0. Names can grow, as R99 does to R100, so the buffer
// needs spare room.
TEST(NameNumbers, AddGivesTheNextName) {
  struct Case {
    const char* name;
    int32_t value;
    int result;
    const char* out;
  } cases[] = {
      {"R12", 1, 0, "R13"},      {"R99", 1, 0, "R100"},  {"12AB", 1, 0, "13AB"},
      {"ABC", 1, 0, "ABC1"},     {"U12/3", 1, 0, "U13"}, {"U1A", 1, 0, "U2"},
      {"VCC1", 1, 0, "VCC2"},    {"C7", 10, 0, "C17"},   {"R5", -5, 0, "R0"},
      // Refused, name unchanged: a number beyond 32 bits and a negative sum.
      {"R99999999999", 1, -1, "R99999999999"},
      {"R1", -2, -1, "R1"},
  };
  for (const Case& k : cases) {
    char buf[32];
    std::strcpy(buf, k.name);
    EXPECT_EQ(string_name_add(buf, k.value), k.result) << k.name;
    EXPECT_STREQ(buf, k.out) << k.name;
  }
  char ref[8] = "R12";
  string_name_increment(ref);
  EXPECT_STREQ(ref, "R13");
}

}  // namespace
