/*
 * Checks the technology tables (drills, trace sizes and three rows of pad shapes) from allocation
 * through built-in defaults to edits and text output. The tables are state shared by the whole
 * process, so the fixture resets, allocates and fills them before each of its tests and resets
 * them again afterwards. Tests then read the tables through pointers or accessors, change single
 * codes, and look at derived values such as drill radii. Lengths are whole nanometres: 25400 make
 * one mil.
 */
#include "core/board/technology.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/services.h"
#include "libs/records/memory.h"

namespace {

class Technology : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: allocation keeps tables that already exist, and the defaults have nothing
    // to fill until there are tables.
    tech_reset();
    tech_tables_alloc();
    tech_defaults_set();
  }
  void TearDown() override { tech_reset(); }
};

// Uses plain TEST because the fixture would already have allocated the tables, hiding the state
// without any. The memory total is taken after the reset, so the final free must bring it back to
// exactly that figure.
TEST(TechnologyTables, AllocateOnceZeroFilledAndFreeAll) {
  tech_reset();
  EXPECT_EQ(tec_trace_width(1), -1);  // no table yet
  tech_defaults_set();                // nothing to fill: no crash
  int64_t before = mem_total();
  tech_tables_alloc();
  ASSERT_NE(tec_drill_table(), nullptr);
  int64_t after = mem_total();
  EXPECT_GT(after, before);
  int32_t* drill = tec_drill_table();
  tech_tables_alloc();  // existing tables stay
  EXPECT_EQ(tec_drill_table(), drill);
  EXPECT_EQ(mem_total(), after);
  for (int c = 0; c < TEC_PAD_CODES; ++c) {
    ASSERT_EQ(tec_drill_table()[c], 0);
    ASSERT_EQ(tec_pad_row(0)[c].x1, 0);
  }
  // Zero now means an allocated but unfilled code, where the same call gave -1 while no table
  // existed.
  EXPECT_EQ(tec_trace_width(1), 0);
  tech_tables_free();
  EXPECT_EQ(mem_total(), before);
  EXPECT_EQ(tec_pad_row(1), nullptr);
  tech_tables_free();  // twice is fine
}

TEST_F(Technology, BuiltInDrills) {
  struct Case {
    int code;
    int32_t diameter;
  };
  // The samples sit mostly at the edges of runs of codes, such as 239 against 240, where a fill
  // loop that is off by one would show. Code 256 is the last valid one.
  const Case cases[] = {
      {0, 592667},   {8, 3513667},  {9, 1185333},  {14, 0},       {15, 889000},
      {16, 0},       {198, 0},      {199, 2921000}, {201, 0},      {203, 5990167},
      {213, 719667}, {214, 0},      {217, 0},       {218, 1016000}, {239, 4191000},
      {240, 592667}, {255, 592667}, {256, 5990167},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tec_drill_table()[c.code], c.diameter) << c.code;
    // The radius is half the diameter rounded up, so the odd 592667 gives 592668 / 2 = 296334.
    EXPECT_EQ(tec_drill_radius_table()[c.code], (c.diameter + 1) / 2) << c.code;
  }
  EXPECT_EQ(tec_drill_radius_table()[240], 296334);
}

TEST_F(Technology, BuiltInTraceSizes) {
  const int32_t widths[9] = {0, 317500, 508000, 698500, 1016000, 1270000, 1481667, 1693333, 2010833};
  const int32_t clearances[9] = {635000, 232833, 317500, 317500, 317500,
                                 317500, 635000, 635000, 635000};
  // Codes 9 and up have no width but still carry the 635000 clearance, so the two fallbacks
  // differ.
  for (int c = 0; c < TEC_TRACE_CODES; ++c) {
    EXPECT_EQ(tec_trace_width(c), c < 9 ? widths[c] : 0) << c;
    EXPECT_EQ(tec_trace_clearance(c), c < 9 ? clearances[c] : 635000) << c;
  }
  const TraceSizeTable* t = tec_trace_table();
  EXPECT_EQ(t->max_width, 2010833);
  EXPECT_EQ(t->max_clearance, 635000);
  EXPECT_EQ(t->outline_width, 0);
  EXPECT_EQ(t->outline_clearance, 1016000);
}

// Setters hand back the code they were given even when they ignore it, so their result does not
// tell whether a value was stored. Getters answer -1 for a bad code.
TEST_F(Technology, TraceAccessorsIgnoreCodesOutOfRange) {
  EXPECT_EQ(tec_set_trace_width(32, 1), 32);
  EXPECT_EQ(tec_set_trace_clearance(-1, 1), -1);
  EXPECT_EQ(tec_trace_width(32), -1);
  EXPECT_EQ(tec_trace_clearance(-1), -1);
  EXPECT_EQ(tec_trace_table()->max_width, 2010833);  // word after code 31 untouched
  EXPECT_EQ(tec_set_trace_width(31, 12345), 31);
  EXPECT_EQ(tec_trace_width(31), 12345);
  EXPECT_EQ(tec_set_trace_clearance(0, 777), 0);
  EXPECT_EQ(tec_trace_clearance(0), 777);
}

void expect_pad(const PadStackEntry& e, int32_t x1, int32_t x2, int32_t y, int32_t r, int32_t clr,
                const std::string& what) {
  EXPECT_EQ(e.x1, x1) << what;
  EXPECT_EQ(e.x2, x2) << what;
  EXPECT_EQ(e.y, y) << what;
  EXPECT_EQ(e.radius, r) << what;
  EXPECT_EQ(e.clearance, clr) << what;
}

TEST_F(Technology, BuiltInPadRows) {
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    const PadStackEntry* p = tec_pad_row(row);
    std::string r = "row " + std::to_string(row);
    expect_pad(p[0], 635000, 635000, 1270000, 635000, 254000, r + " code 0");
    expect_pad(p[13], 762000, 762000, 1524000, 127000, 254000, r + " code 13");
    expect_pad(p[14], 5969000, 1524000, 1524000, 762000, 203200, r + " code 14");
    // Via codes are stored from 240 on, so via code 5 is entry 245.
    expect_pad(p[245], 508000, 508000, 1016000, 508000, 254000, r + " via code 5");
    expect_pad(p[256], 6350000, 6350000, 6604000, 3302000, 2794000, r + " largest");
    for (int c = 101; c <= 159; ++c) expect_pad(p[c], 0, 0, 0, 0, 0, r + " code " + std::to_string(c));
    for (int c = 0; c < TEC_MAX_ENTRY; ++c) {
      ASSERT_EQ(std::memcmp(p[c].aperture, "\0\0\0\0", 4), 0) << r << " code " << c;
    }
  }
  // Only the row 2 shape of this code is larger; the description test relies on that difference.
  expect_pad(tec_pad_row(0)[183], 508000, 508000, 1016000, 203200, 203200, "183 row 0");
  expect_pad(tec_pad_row(1)[183], 508000, 508000, 1016000, 203200, 203200, "183 row 1");
  expect_pad(tec_pad_row(2)[183], 635000, 635000, 1270000, 203200, 203200, "183 row 2");
}

TEST_F(Technology, OpenPadCodesAreOrdinaryShapes) {
  for (int c = 0; c <= 255; ++c) {
    if (c >= 101 && c <= 159) continue;
    const PadStackEntry& top = tec_pad_row(1)[c];
    // Code 189 lies between the two ranges and has the same shape in all three rows.
    bool bottom_differs = (c >= 181 && c <= 188) || (c >= 190 && c <= 192);
    EXPECT_EQ(std::memcmp(&tec_pad_row(0)[c], &top, sizeof top), 0) << c;
    EXPECT_EQ(std::memcmp(&tec_pad_row(2)[c], &top, sizeof top) != 0, bottom_differs) << c;
    // The limits below are checked for codes 16 to 100 and 160 to 239 only. Others may break them:
    // code 13 has a radius of 127000, under the 203200 minimum.
    if ((c < 16 || c > 100) && (c < 160 || c > 239)) continue;
    for (int row = 0; row < TEC_PAD_ROWS; ++row) {
      const PadStackEntry& e = tec_pad_row(row)[c];
      EXPECT_GT(e.x1, 0) << c;
      EXPECT_GT(e.x2, 0) << c;
      EXPECT_GT(e.y, 0) << c;
      EXPECT_GE(e.radius, 203200) << c;
      EXPECT_LE(e.radius, 787400) << c;
      EXPECT_GE(e.clearance, 152400) << c;
      EXPECT_LE(e.clearance, 508000) << c;
      // A drilled pad is larger than its hole.
      if (tec_drill_table()[c]) {
        EXPECT_GT(e.y, tec_drill_table()[c]) << c;
      }
    }
  }
}

TEST_F(Technology, DefaultsReplaceEveryEarlierValue) {
  // What a technology file left behind in a row the outer-row reset skips.
  tec_pad_row(0)[120] = {1, 2, 3, 4, 5, {6, 7, 8, 9}};
  tec_pad_row(2)[50].aperture[2] = 3;
  tec_set_drill(120, 999);
  tec_set_trace_width(20, 5);
  // Each code changed above has a default of zero, so this proves that the defaults write zeros
  // too and do not rely on freshly cleared tables.
  tech_defaults_set();
  expect_pad(tec_pad_row(0)[120], 0, 0, 0, 0, 0, "inner code 120");
  EXPECT_EQ(tec_pad_row(0)[120].aperture[0], 0);
  EXPECT_EQ(tec_pad_row(2)[50].aperture[2], 0);
  EXPECT_EQ(tec_drill_table()[120], 0);
  EXPECT_EQ(tec_drill_radius_table()[120], 0);
  EXPECT_EQ(tec_trace_width(20), 0);
}

TEST_F(Technology, SetDrillKeepsRadiusInStep) {
  // An odd diameter shows the rounding: (1001 + 1) / 2 = 501.
  tec_set_drill(7, 1001);
  EXPECT_EQ(tec_drill_radius_table()[7], 501);
  tec_set_drill(257, 5);  // out of range
  tec_set_drill(-1, 5);
  EXPECT_EQ(tec_drill_table()[256], 5990167);
}

TEST_F(Technology, ProductionClassTest) {
  struct Case {
    const char* name;
    int32_t width;  // of trace code 1
    int expected;
    const char* upper;
  };
  // The widths probe the limits of each class. 285750 fails for class 3 but passes for class 4, so
  // a width on that shared limit belongs to class 4 alone.
  const Case cases[] = {
      {"c:\\tec\\class3.tec", 317500, 1, "C:\\TEC\\CLASS3.TEC"},  // built-in width
      {"class3.tec", 285750, 0, "CLASS3.TEC"},    // lower bound excluded
      {"Class3.Tec", 349250, 1, "CLASS3.TEC"},    // upper bound included
      {"CLASS4.TEC", 285750, 1, "CLASS4.TEC"},
      {"CLASS4.TEC", 317500, 0, "CLASS4.TEC"},
      {"CLASS5.TEC", 232918, 1, "CLASS5.TEC"},
      {"CLASS6.TEC", 132335, 1, "CLASS6.TEC"},
      {"CLASS6.TEC", 132334, 0, "CLASS6.TEC"},
      {"class7.tec", 317500, 0, "CLASS7.TEC"},
      {"myclass3.tec.bak", 317500, 1, "MYCLASS3.TEC.BAK"},  // contained anywhere
  };
  for (const Case& c : cases) {
    tec_set_trace_width(1, c.width);
    // The name is converted to upper case in place, so the call needs a writable copy, not the
    // literal.
    char name[64];
    std::strcpy(name, c.name);
    EXPECT_EQ(tec_class_dims_by_name(name), c.expected) << c.name << " " << c.width;
    EXPECT_STREQ(name, c.upper);
  }
}

TEST_F(Technology, PadDescriptionIsBoundedAndEmptyOutOfRange) {
  char text[8];
  // Filling the buffer with a non-zero byte keeps an old zero from passing for the terminator the
  // call must write.
  std::memset(text, 'x', sizeof text);
  tec_pad_describe(-1, text, sizeof text, 3);
  EXPECT_LT(std::strlen(text), sizeof text);
  tec_pad_describe(3, text, sizeof text, 3);
  EXPECT_STREQ(text, "");
  // Code 256 has a pad entry, yet the description treats it as out of range and gives an empty
  // text.
  tec_pad_describe(0, text, sizeof text, 256);
  EXPECT_STREQ(text, "");
}

TEST_F(Technology, PadDescriptions) {
  ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
  board_unit_set(1);  // mil; earlier tests in the same process may have changed it
  // Code 20: rows as wide as each other, row 1 the one described.
  tec_pad_row(0)[20] = {254000, 254000, 254000, 203200, 203200, {}};
  tec_pad_row(1)[20] = {254000, 254000, 508000, 203200, 203200, {}};
  tec_pad_row(2)[20] = {254000, 254000, 762000, 203200, 203200, {}};
  struct Case {
    int row, code;
    const char* text;
  };
  // Row -1 describes the widest row, and row 1 on a tie. Code 183 therefore shows 635000 / 25400 =
  // 25.00 from row 2, not 20.00 from row 1. Code 20 ties at 10.00, so its Y is row 1's 508000 /
  // 25400 = 20.00. A round pad gives its full diameter: entry 245 has y 1016000, printed as 40.00.
  const Case cases[] = {
      {1, 3, "3  Round I 100.00  Drill I 51.67"},
      {0, 14, "14  X1 I 235.00  X2 I 60.00  Y I 60.00  Drill I 0.00"},
      {2, 245, "5  Round I 40.00  Drill I 23.33"},  // via code 5
      {-1, 183, "183  X1 I 25.00  X2 I 25.00  Y I 50.00  Drill I 0.00"},  // row 2 widest
      {-1, 20, "20  X1 I 10.00  X2 I 10.00  Y I 20.00  Drill I 0.00"},
  };
  for (const Case& c : cases) {
    char text[80];
    tec_pad_describe(c.row, text, sizeof text, c.code);
    EXPECT_STREQ(text, c.text) << c.row << " " << c.code;
  }
  msg_file_close();
}

}  // namespace
