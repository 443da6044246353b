/*
 * Pins down the exact text the formatting functions produce, mostly as tables of calls beside the
 * wanted result. The fmt helper runs the owning form of string_format, while the buffer tests call
 * the forms that write into a char array. The formatter keeps state between calls, a pad character
 * and an installed conversion, so the order of calls within a test matters and the fixture resets
 * that state around every test.
 */
#include "libs/base/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The reset on both sides keeps a pad character or conversion left by one test out of the next,
// even when a test fails halfway.
class Format : public ::testing::Test {
 protected:
  void SetUp() override { string_format_reset(); }
  void TearDown() override { string_format_reset(); }
};

template <class... A>
std::string fmt(const char* format, const A&... a) {
  std::string out;
  return string_format(out, format, a...);
}

TEST_F(Format, FlagsWidthAndLettersAsSpecified) {
  struct Row {
    std::string got;
    const char* want;
  };
  // A braced list is evaluated from first to last, so the calls run in the order shown. In the
  // centred row, "abc" in width 6 has three spare places: one goes left and two go right.
  const Row rows[] = {
      {fmt("%5D|", 42), "   42|"},
      {fmt("%-5D|", 42), "42   |"},
      {fmt("%|6S|", "abc"), " abc  |"},
      {fmt("%05D", 42), "00042"},
      {fmt("%05D", -42), "00-42"},  // pad characters go before the whole text
      {fmt("%3D", 12345), "123"},   // the width also cuts
      {fmt("%+D", 42), "+42"},
      {fmt("%+D", -42), "-42"},
      {fmt("% D", 42), " 42"},
      {fmt("%X", 255), "FF"},
      {fmt("%x", 255), "FF"},
      {fmt("%O", 8), "10"},
      {fmt("%U", -1), "4294967295"},
      {fmt("%lu", -1), "4294967295"},
      {fmt("%ld", -7), "-7"},
      {fmt("%.3S", "abcdef"), "abc"},
      {fmt("%C", 65), "A"},
      {fmt("%%"), "%"},
      {fmt("%Q"), "%Q"},
      {fmt("%5ld.%2s% ", 1234, "56"), " 1234.56%"},
      {fmt("%F", 1.5), "See StrFmtFlts()"},
      {fmt("%+G|", 1.5), "+See StrFmtFlts()|"},
      {fmt("[%s]", std::string("owned")), "[owned]"},
      {fmt("%D %D", int64_t{-9000000000}, uint64_t{18000000000}), "-9000000000 18000000000"},
      {fmt("%D", 4294967295u), "-1"},  // a 32-bit argument keeps its 32-bit meaning
      {fmt("abc%"), "abc%"},
      {fmt("%-"), "%"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST_F(Format, PadCharacterIsStickyUntilTheNextP) {
  EXPECT_EQ(fmt("%P*%05D", 42), "***42");
  // Relies on the call before it: the star outlives that call, and the 0 flag pads with the
  // current pad character instead of a zero.
  EXPECT_EQ(fmt("%05D", 42), "***42");
  EXPECT_EQ(fmt("%P0%05D", 42), "00042");
  // A P at the very end of the format takes nothing past it.
  EXPECT_EQ(fmt("x%P"), "x");
  EXPECT_EQ(fmt("%05D", 42), "00042");
}

TEST_F(Format, MissingOrUnfittingArgumentsPrintNothing) {
  // More conversions than arguments: the extra ones print nothing and read
  // nothing (the sanitizers would report a read past the list).
  EXPECT_EQ(fmt("%D-%S-%C-%X-%F|"), "----|");
  EXPECT_EQ(fmt("%D,%D,%D", 1), "1,,");
  EXPECT_EQ(fmt("%5D|", 1, 2), "    1|");
  // A text where a number is wanted, and the reverse, print nothing but use
  // up their argument.
  EXPECT_EQ(fmt("%D|%S|%D", "text", 7, 8), "||8");
  // A typed null, so that it arrives as a text argument; it prints as empty text.
  const char* none = nullptr;
  EXPECT_EQ(fmt("[%S]", none), "[]");
}

TEST_F(Format, OutputIsBoundedByTheBuffer) {
  char small[4];
  std::memset(small, 'x', sizeof small);
  EXPECT_STREQ(string_format_n(small, 4, "abcdef"), "abc");
  EXPECT_STREQ(string_format(small, "%D", 123456), "123");
  // The width is cut to the room before padding: 10 becomes 3, which leaves one blank and "ab".
  // Padding to 10 first and cutting afterwards would give three blanks.
  EXPECT_STREQ(string_format(small, "%10S", "ab"), " ab");
  EXPECT_STREQ(string_format(small, "ab%S", "cdef"), "abc");
  // Room for the terminator alone, so the result is empty; with a capacity of 0 below, not even
  // that is written.
  char one[1] = {'x'};
  EXPECT_STREQ(string_format(one, "%D", 5), "");
  char untouched = 'x';
  string_format_n(&untouched, 0, "abc");
  EXPECT_EQ(untouched, 'x');
  // The owning form stops at the overall limit.
  std::string big(40000, 'a');
  std::string out;
  string_format(out, "%S", big);
  EXPECT_EQ(out.size(), size_t(STRING_FORMAT_LIMIT));
}

TEST_F(Format, InstalledConversionServesOneCallOnly) {
  FmtConvFn shout = [](char* out, int32_t capacity, char, const char*&, FmtArgs& args, int32_t,
                       char) {
    // Takes the argument this conversion stands for, as a built-in one would.
    args.next();
    std::strncpy(out, "!!", size_t(capacity));
    // strncpy adds no terminator when the text fills the capacity, so the last place is set by
    // hand.
    out[capacity - 1] = 0;
  };
  string_format_set_conv(shout);
  EXPECT_EQ(fmt("%D", 1), "!!");
  EXPECT_EQ(fmt("%D", 1), "1");
}

TEST_F(Format, ConversionListFollowsTheFieldParser) {
  EXPECT_EQ(string_format_conversions("%5ld.%2s% "), "DS");
  // The pad setting, the literal percent and the unknown letters add nothing to the list. The
  // letters come back in upper case without their size prefix, as "ld" and "s" give "DS" above.
  EXPECT_EQ(string_format_conversions("%P*%05D %% %Q %-|x %.3F"), "DF");
  EXPECT_EQ(string_format_conversions("no fields"), "");
}

TEST_F(Format, DateLetters) {
  // The seconds are split without a time zone shift: this value is 14:03:09 in UTC, although %Z
  // prints EST.
  const int64_t jan5_140309 = 884008989;  // Monday 5 January 1998, 14:03:09
  struct Row {
    const char* format;
    int64_t seconds;
    const char* want;
  };
  // In a date format %P is the half of the day, not the pad setting. Noon needs exactly 12:00:00
  // (884001600), while 12:30 (884003400) gives PM; likewise one minute past midnight (1109635260)
  // gives 0AM.
  const Row rows[] = {
      {"%02D %3M %C", jan5_140309, "05 Jan 1998"},
      {"  [%02D %.3M %C, %02T:%02I:%02S]", jan5_140309, "  [05 January 1998, 14:03:09]"},
      {"%H%P", 884008980, "2PM"},
      {"%H%P", 884001600, "12Noon"},
      {"%H%P", 883958400, "0Midnight"},
      {"%H%P", 884003400, "12PM"},
      {"%H%P", 1109635260, "0AM"},
      {"%Y", jan5_140309, "98"},
      {"%Y %02Y", 1109635260, "5 05"},
      {"%W %O/%D %Z", jan5_140309, "Monday 1/5 EST"},
      {"%D %M %C %T:%I:%S", 951868799, "29 February 2000 23:59:59"},
      {"%Q%%", jan5_140309, "%Q%%"},
  };
  for (const Row& r : rows) {
    std::string out;
    EXPECT_EQ(date_format(out, r.format, r.seconds), r.want) << r.format;
  }
  // The date conversion lasts one call only.
  EXPECT_EQ(fmt("%D", 3), "3");
}

TEST_F(Format, IntegersInARadix) {
  char buf[16];
  // Written as a subtraction because 2147483648 does not fit an int. The magnitude has no positive
  // int either, yet must print whole: 2 to the 31st is 20000000000 in octal.
  EXPECT_STREQ(string_from_int(buf, -2147483647 - 1, 8), "-20000000000");
  EXPECT_STREQ(string_from_uint(buf, 4294967295u, 36), "1Z141Z3");
  EXPECT_STREQ(string_from_short(buf, -32768, 16), "-8000");
  EXPECT_STREQ(string_from_ushort(buf, 65535, 10), "65535");
  EXPECT_STREQ(string_from_uint_radix(buf, 0, 10), "0");
  EXPECT_STREQ(string_from_uint_radix(buf, 5, 2), "");  // radix below 8 refused
}

TEST_F(Format, DoublesInFixedAndExponentialForm) {
  struct Row {
    double value;
    char letter;
    int32_t precision;
    const char* want;
  };
  // The exponential form keeps its mantissa below 1, so 1250 is 0.125E+04 and rounds to 0.13E+04.
  // Rounding may also lengthen the whole part, as 999.999 does.
  const Row rows[] = {
      {1250.0, 'E', 2, "0.13E+04"},   {123.456, 'F', 2, "123.46"}, {0.5, 'F', 3, "0.500"},
      {0.00123, 'F', 5, "0.00123"},   {999.999, 'F', 2, "1000.00"}, {-2.5, 'F', 3, "-2.500"},
      {1234567.0, 'G', 2, "0.12E+07"}, {0.00123, 'F', 1, "0.0"},   {0.0, 'F', 3, "0.000"},
      {1.5e-7, 'E', 2, "0.15E-06"},    {123.456, 'G', -4, "123."},
  };
  char buf[64];
  for (const Row& r : rows)
    EXPECT_STREQ(string_from_double(buf, sizeof buf, r.value, r.letter, r.precision), r.want)
        << r.value;
  EXPECT_STREQ(string_from_double(buf, 4, 123.456, 'F', 2), "123");
  // Rounding 0.96 to one digit carries over, so two digits come back where one was asked for.
  EXPECT_STREQ(float_digits(buf, sizeof buf, 0.96, 1), "10");
}

// Every power-of-ten estimate must leave a mantissa in [0.1, 1) once the
// single correction step has run, or the digit generator breaks.
TEST_F(Format, ExponentEstimateKeepsTheMantissaInRange) {
  // The factor gives about ten thousand values over sixty decades, at uneven places within each
  // decade.
  for (double v = 1e-30; v < 1e30; v *= 1.0137) {
    int32_t e = num_exp10(v);
    double m = num_pow10(v, -e, 10.0);
    // Only an estimate one too high can be mended: for 5, an exponent of 2 gives 0.05 and then
    // 0.5, but an exponent of 0 leaves 5 and fails the upper bound.
    if (m < 0.1) m *= 10;
    ASSERT_GE(m, 0.1) << v;
    ASSERT_LT(m, 1.0) << v;
  }
}

}  // namespace
