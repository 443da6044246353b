/*
 * Checks how coordinates turn into text and back, and how they snap to the grid. Values are 32-bit
 * integers with 25400 to the mil and 1000000 to the millimetre. Formatting follows the board unit,
 * while parsing follows a remembered unit letter that a typed prefix changes and that falls back
 * to the board unit once cleared. Both settings outlive a call, so the tests that depend on them
 * hold a UnitGuard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/services.h"

namespace {
// Sets the board unit for one scope and restores it at the end. The unit letter is cleared at both
// ends, not restored, so no prefix from an earlier text carries over.
struct UnitGuard {
  explicit UnitGuard(int32_t unit) : old(board_unit_get()) {
    board_unit_set(unit);
    coord_unit_letter_set(0);
  }
  ~UnitGuard() {
    board_unit_set(old);
    coord_unit_letter_set(0);
  }
  int32_t old;
};

std::string format(int32_t v, int32_t sign) {
  char buf[48];
  coord_format(v, buf, sign);
  return buf;
}

// A hundredth of a mil is 254 units, so rounding turns at 127: 126 gives 0.00 and 127 gives 0.01.
// In the same way 25273 is 99.5 hundredths and becomes 1.00, while 25272 stays at 0.99.
TEST(CoordFormat, MilAndMillimetreWithPrefix) {
  struct Row {
    int32_t unit, value, sign;
    const char* text;
  } rows[] = {
      {1, 25400, 1, "I 1.00"},     {1, -25400, 1, "I-1.00"},   // minus right after the letter
      {1, 126, 1, "I 0.00"},       {1, 127, 1, "I 0.01"},      // hundredths rounded, halves up
      {1, 25272, 1, "I 0.99"},     {1, 25273, 1, "I 1.00"},
      {1, 2147483647, 1, "I 84546.60"},
      {2, 25400, 1, "M 0.025400"}, {2, -1, 1, "M-0.000001"},
      {2, -2147483647 - 1, 1, "M-2147.483648"},
      {2, 1500000, 0, "M 1.500000"},
  };
  for (const Row& r : rows) {
    UnitGuard g(r.unit);
    EXPECT_EQ(format(r.value, r.sign), r.text) << r.value;
  }
}

TEST(CoordParse, MilAndMillimetreTexts) {
  struct Row {
    const char* text;
    bool mil;
    int32_t value, decimals, complete;
  } rows[] = {
      {"1.5", false, 1500000, 1, 1},       {"-0.000001", false, -1, 6, 1},
      {"2.1234567", false, 2123456, 6, 1}, // the seventh decimal is cut
      {"  7  ", false, 7000000, 0, 1},     {"7x", false, 7000000, 0, 0},
      {"", false, 0, 0, 1},                {"abc", false, 0, 0, 0},
      {"-1.5", true, -38100, 1, 1},        {"12.345", true, 12 * 25400 + 34 * 254, 2, 1},
      {"100", true, 2540000, 0, 1},        {"-", true, 0, 0, 1},
  };
  for (const Row& r : rows) {
    std::string t = r.text;
    int64_t v = r.mil ? coord_parse_mil(t.data()) : coord_parse_mm(t.data());
    // The result packs two numbers: the value in the low 32 bits and the count of decimals used in
    // the high 32. A negative value must not disturb the upper half: "-0.000001" still has to give
    // 6 there.
    EXPECT_EQ(static_cast<int32_t>(v), r.value) << r.text;
    EXPECT_EQ(static_cast<int32_t>(v >> 32), r.decimals) << r.text;
    EXPECT_EQ(coord_parse_complete(), r.complete) << r.text;
  }
}

// 3,000 mm is beyond 32 bits: the value stops at the limit with its sign
// instead of wrapping, and the parse is not complete.
TEST(CoordParse, BeyondThirtyTwoBitsStopsAtTheLimit) {
  struct Row {
    const char* text;
    bool mil;
    int32_t value;
  } rows[] = {
      {"3000", false, INT32_MAX},           {"-3000", false, INT32_MIN},
      {"2147.483647", false, INT32_MAX},    {"99999999999999", true, INT32_MAX},
      {"-100000", true, INT32_MIN},         {"84546.60", true, 2147483640},
  };
  for (const Row& r : rows) {
    std::string t = r.text;
    int64_t v = r.mil ? coord_parse_mil(t.data()) : coord_parse_mm(t.data());
    EXPECT_EQ(static_cast<int32_t>(v), r.value) << r.text;
    bool fits = r.value != INT32_MAX && r.value != INT32_MIN;
    // This text is exactly INT32_MAX, so reaching the limit does not by itself mean that the value
    // was cut.
    if (std::string(r.text) == "2147.483647") fits = true;
    EXPECT_EQ(coord_parse_complete(), fits ? 1 : 0) << r.text;
  }
  UnitGuard g(2);
  std::string m = "M 3000";
  EXPECT_EQ(static_cast<int32_t>(coord_parse(m.data())), INT32_MAX);
}

TEST(CoordParse, PrefixSetsTheUnitForLaterTexts) {
  // The board unit is mil, so the plain "3" below can be read as millimetres only through the
  // letter that "m2" left behind.
  UnitGuard g(1);
  std::string a = "m2", b = "3", c = "i 1";
  EXPECT_EQ(static_cast<int32_t>(coord_parse(a.data())), 2000000);
  EXPECT_EQ(coord_unit_letter(), 'M');
  EXPECT_EQ(coord_prefix_typed(), 1);
  EXPECT_EQ(static_cast<int32_t>(coord_parse(b.data())), 3000000);   // still mm
  EXPECT_EQ(coord_prefix_typed(), 0);
  EXPECT_EQ(static_cast<int32_t>(coord_parse(c.data())), 25400);
  coord_unit_letter_set(0);
  std::string d = "3";
  EXPECT_EQ(static_cast<int32_t>(coord_parse(d.data())), 3 * 25400);  // board unit
  EXPECT_EQ(coord_unit_letter(), 'I');
}

TEST(CoordStatusText, PrefixOnlyOutsideTheBoardUnit) {
  UnitGuard g(1);
  std::string t = "1";
  coord_parse(t.data());   // no prefix typed
  EXPECT_STREQ(coord_status_text('I', 25400), "1.00");
  // 128 units are just over half a hundredth of a mil, so the size rounds up to 0.01 and the sign
  // is kept.
  EXPECT_STREQ(coord_status_text('I', -128), "-0.01");
  board_unit_set(2);
  EXPECT_STREQ(coord_status_text('I', 25400), "I 1.00");
  EXPECT_STREQ(coord_status_text('M', -1500000), "-1.500000");
}

TEST(GridSnap, NearestMultipleHalvesAwayFromZero) {
  int32_t old = grid_get();
  // Half of this grid is 635000, the value at which snapping moves outwards. For 2147483647 the
  // nearest multiple, 1691 * 1270000, exceeds 32 bits, so the result is the one below, 1690 *
  // 1270000 = 2146300000.
  grid_set(1270000);
  struct Row {
    int32_t in, out;
  } rows[] = {{635000, 1270000},  {-635000, -1270000}, {634999, 0}, {-634999, 0},
              {1270000, 1270000}, {2147483647, 2146300000}};
  for (const Row& r : rows) EXPECT_EQ(grid_snap(r.in), r.out) << r.in;
  // Setting the grid sets the cursor step as well.
  EXPECT_EQ(cursor_get_step(), 1270000);
  via_set_shift(2);                  // refused on a coarse grid
  EXPECT_EQ(via_get_shift(), 0);
  grid_set(old);
}
}  // namespace
