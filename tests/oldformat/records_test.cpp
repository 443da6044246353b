// The record lines of the old-format file: what the writer produces, what
// the reader scans, and the field rules both share.
#include <gtest/gtest.h>

#include <sstream>

#include "addins/oldformat/field_scan.h"
#include "addins/oldformat/old_records.h"

namespace {

// Each number is read as 32 bits first and only then cut to its low 16: 40000 - 65536 = -25536,
// and 2147483647 is 0x7FFFFFFF, whose low half 0xFFFF is -1. A number that does not fit 32 bits
// fails the field instead. Input that ends before the first field gives -1, as sscanf does, while
// a wrong character gives 0.
TEST(OldFields, SixteenBitFieldsKeepTheLowBits) {
  struct Row {
    const char* text;
    int fields;
    int16_t value;
  } rows[] = {
      {"40000", 1, -25536},   {"-40000", 1, 25536},  {"32767", 1, 32767},
      {"65536", 1, 0},        {"2147483647", 1, -1}, {"2147483648", 0, 0},  // beyond 32 bits
      {"99999999999999999999999", 0, 0},           {"x", 0, 0},          {"", -1, 0},
  };
  for (const Row& r : rows) {
    int16_t v = 0;
    EXPECT_EQ(scan(r.text, "%hd", &v), r.fields) << r.text;
    // A failed field promises nothing about v, so the zeros in the failing rows are only filler.
    if (r.fields == 1) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
}

// Unlike %hd, a %ld or %u field is not cut to fit: a number one past the limit ends the scan. The
// return value counts the fields stored up to there, so callers must compare it with the number
// they need.
TEST(OldFields, ThirtyTwoBitFieldsFailBeyondTheirRange) {
  int32_t a = 7, b = 7;
  EXPECT_EQ(scan("-2147483648 2147483647", "%ld %ld", &a, &b), 2);
  EXPECT_EQ(a, INT32_MIN);
  EXPECT_EQ(b, INT32_MAX);
  EXPECT_EQ(scan("1 2147483648", "%ld %ld", &a, &b), 1);  // the second field fails
  uint32_t u = 0;
  EXPECT_EQ(scan("4294967295", "%u", &u), 1);
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(scan("-1", "%u", &u), 1);  // wraps as scanf's %u does
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(scan("4294967296", "%u", &u), 0);
}

// Blanks are skipped before a number but not before a literal. In "10 ,  20" the scan meets a
// blank where it wants ',' and stops after one field; in "10,   20" the comma follows at once and
// %ld passes over the blanks.
TEST(OldFields, LiteralsBlanksAndLongTokens) {
  int32_t x = 0, y = 0;
  EXPECT_EQ(scan("10 ,  20", "%ld,%ld", &x, &y), 1);  // ',' must follow the number
  EXPECT_EQ(scan("10,   20", "%ld,%ld", &x, &y), 2);  // numbers skip blanks
  std::string token(100000, 'N');
  std::string name;
  // %s fills a std::string, so there is no buffer size to keep to. It stops at the blank, which is
  // why " rest" is not part of the size.
  EXPECT_EQ(scan("*S" + token + " rest", "*S%s", &name), 1);
  EXPECT_EQ(name.size(), token.size());  // a token of any length is read whole
}

// An empty line is returned as "" and does not end the loop, and a last line without a line end
// still counts. Only the call after it returns false.
TEST(OldLines, CrLfAndLfAndALastLineWithoutEnd) {
  std::istringstream in("one\r\ntwo\n\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (read_line(in, &line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
}

TEST(OldHeader, WriterWidensByFourHundred) {
  EXPECT_EQ(old_frame_line(0, 0, 11000, 8000, 25), "-400, -400, 11400, 8400, 25;");
}

// After ordering the corners, the reader adds 425 to the low ones and takes 375 off the high ones:
// -400 + 425 = 25 and 11400 - 375 = 11025. The inset is the same for grids 25, 10 and 0. It does
// not mirror the writer's 400, so a frame written as 0..11000 reads back as 25..11025, moved by 25
// with its size kept.
TEST(OldHeader, ReaderOrdersCornersAndTakesTheFrameInside) {
  struct Row {
    const char* frame_line;
    bool ok;
    OldFrame frame;
  } rows[] = {
      {"-400, -400, 11400, 8400, 25;", true, {25, 25, 11025, 8025, 25}},
      {"11400,8400,-400,-400,10", true, {25, 25, 11025, 8025, 10}},  // corners ordered
      {"0, 0, 1000, 1000, 0;", true, {425, 425, 625, 625, 1}},       // grid 0 reads as 1
      {"0, 0, 1000, 1000, -5;", true, {425, 425, 625, 625, 1}},
      {"0, 0, 1000, 1000;", false, {}},
      {"0, 0, 1000, 4294967296, 5", false, {}},
  };
  for (const Row& r : rows) {
    OldFrame f;
    ASSERT_EQ(old_read_header("*P MRV", "4 60 00000000", r.frame_line, &f), r.ok) << r.frame_line;
    if (!r.ok) continue;
    EXPECT_EQ(f.x1, r.frame.x1) << r.frame_line;
    EXPECT_EQ(f.y1, r.frame.y1) << r.frame_line;
    EXPECT_EQ(f.x2, r.frame.x2) << r.frame_line;
    EXPECT_EQ(f.y2, r.frame.y2) << r.frame_line;
    EXPECT_EQ(f.grid, r.frame.grid) << r.frame_line;
  }
  OldFrame f;
  // The name and the three numbers of the second line are checked for presence, not for value. The
  // refusals below each lack one part: the blank after "*P", the name, and the third number.
  EXPECT_TRUE(old_read_header("*P ANYTHING", "-1 2 3", "0,0,1,1,1", &f));
  EXPECT_FALSE(old_read_header("*PMRV", "4 60 00000000", "0,0,1,1,1", &f));
  EXPECT_FALSE(old_read_header("*P ", "4 60 00000000", "0,0,1,1,1", &f));
  EXPECT_FALSE(old_read_header("*P MRV", "4 60", "0,0,1,1,1", &f));
}

// A line is seven numbers and then text, with "*A" in front when tagged. Colour and flags are the
// sixth and seventh numbers, cut to 16 bits: 70000 - 65536 = 4464. The text splits at its first
// '=', so "A=B=C" gives "A" and "B=C"; without '=' it is all name. Trailing blanks stay in the
// value.
TEST(OldAttributes, LineFieldsNameAndValue) {
  struct Row {
    const char* line;
    bool tagged;
    bool ok;
    const char* name;
    const char* value;
    int16_t color, flags;
  } rows[] = {
      {"0 -10 50 40 35 12 4 PARTS=4", false, true, "PARTS", "4", 12, 4},
      {"1 2 3 4 36 14 198 FILE=SUB1.SCH", false, true, "FILE", "SUB1.SCH", 14, 198},
      {"1 2 3 4 5 6 7 TXT=two words here  ", false, true, "TXT", "two words here  ", 6, 7},
      {"1 2 3 4 5 6 7 VALUE=10k;rest", false, true, "VALUE", "10k", 6, 7},  // cut at ';'
      {"1 2 3 4 5 6 7 NOVALUE", false, true, "NOVALUE", "", 6, 7},
      {"1 2 3 4 5 6 7 A=B=C", false, true, "A", "B=C", 6, 7},
      {"1 2 3 4 5 70000 7 X=1", false, true, "X", "1", 4464, 7},  // 16-bit colour
      {"*A 10 20 30 40 35 1 0 LABEL=CLK", true, true, "LABEL", "CLK", 1, 0},
      {"*A 10 20 30 40 35 1 0", true, false, "", "", 0, 0},  // eight fields needed
      {"1 2 3 4 5 6 LABEL=X", false, false, "", "", 0, 0},
  };
  for (const Row& r : rows) {
    OldAttribute a;
    ASSERT_EQ(old_read_attribute(r.line, r.tagged, &a), r.ok) << r.line;
    if (!r.ok) continue;
    EXPECT_EQ(a.name, r.name) << r.line;
    EXPECT_EQ(a.value, r.value) << r.line;
    EXPECT_EQ(a.color, r.color) << r.line;
    EXPECT_EQ(a.flags, r.flags) << r.line;
  }
}

TEST(OldAttributes, WrittenFormsReadBack) {
  OldAttribute a{0, -20, 100, 50, 35, 1, 4, "PINTYPE", "OUT"};
  EXPECT_EQ(old_attribute_line(a, false), "0 -20 100 50 35 1 4 PINTYPE=OUT");
  EXPECT_EQ(old_attribute_line(a, true), "*A 0 -20 100 50 35 1 4 PINTYPE=OUT");
  OldAttribute b;
  ASSERT_TRUE(old_read_attribute(old_attribute_line(a, true), true, &b));
  EXPECT_EQ(b.dy, -20);
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.value, "OUT");
  // A backslash before '^' is dropped and the '^' stays; a '^' without one passes unchanged.
  EXPECT_EQ(old_written_value("a\\^b\\^\\^c^"), "a^b^^c^");
  // The two conversions do not undo each other: 35 becomes 52 (35 * 3 / 2, cut down), and 52
  // becomes 34 (52 * 2 / 3, cut down). A size taken through both shrinks by one.
  EXPECT_EQ(old_font_height(35), 52u);
  EXPECT_EQ(old_text_size(52), 34u);
  EXPECT_EQ(old_text_size(1), 1u);  // at least 1
}

// The suffix is added only when there is more than one section, and then name and suffix together
// are held to twelve characters. "/1" leaves room for ten of the name, "/12" for nine. A part with
// a single section keeps its full name, even at sixteen characters.
TEST(OldNames, SectionSuffixCutsToTwelve) {
  struct Row {
    const char* name;
    int section, sections;
    const char* written;
  } rows[] = {
      {"ABCDEFGHIJKL", 1, 1, "ABCDEFGHIJKL"},  {"ABCDEFGHIJKL", 1, 2, "ABCDEFGHIJ/1"},
      {"ABCDEFGHIJKL", 12, 12, "ABCDEFGHI/12"}, {"7400", 2, 4, "7400/2"},
      {"ABCDEFGHIJKLMNOP", 1, 1, "ABCDEFGHIJKLMNOP"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(old_section_name(r.name, r.section, r.sections), r.written) << r.name;
  }
  // The suffix is never shortened: "/1234567890" takes eleven of the twelve places, so one
  // character of the name remains.
  EXPECT_EQ(old_section_name("ABC", 1234567890, 1234567891), "A/1234567890");  // suffix of 11
  EXPECT_EQ(old_section_name("ABC", 2147483647, 2147483647), "A/2147483647");  // 1 name character
}

// The whole name is compared without regard to case, so "CONSOLE" passes, and the '1' goes in
// front of the spelling as given. LPT1 is matched but LPT2 is not.
TEST(OldNames, DosDeviceNamesGetAPrefix) {
  const char* rows[][2] = {{"CON", "1CON"}, {"aux", "1aux"}, {"Nul", "1Nul"}, {"PRN", "1PRN"},
                           {"lpt1", "1lpt1"}, {"LPT2", "LPT2"}, {"CONSOLE", "CONSOLE"},
                           {"", ""}};
  for (auto [name, safe] : rows) EXPECT_EQ(old_device_safe_name(name), safe) << name;
  EXPECT_EQ(old_parent_line("Con", true), "*R 1Con");
  EXPECT_EQ(old_parent_line("A_VERY_LONG_SHEET_NAME", true), "*R A_VERY_LONG_SHEET_NAME");
  EXPECT_EQ(old_parent_line("con.sch", false), "*R con.sch");
  // The value is put in upper case and gets ".SCH" only if it does not already hold it anywhere.
  // The device prefix goes on as well, so "con" ends as "1CON.SCH".
  EXPECT_EQ(old_file_value("sub1"), "SUB1.SCH");
  EXPECT_EQ(old_file_value("con"), "1CON.SCH");
  EXPECT_EQ(old_file_value("power.sch"), "POWER.SCH");
  EXPECT_EQ(old_file_value("a.schx"), "A.SCHX");  // holds ".SCH"
}

TEST(OldShapeBlock, NameSizePinsAndArcs) {
  std::string name;
  // The name is the token right after "*S" and ends at the first blank; a line with nothing after
  // the tag is refused.
  EXPECT_TRUE(old_read_shape_name("*S7400/1 extra", &name));
  EXPECT_EQ(name, "7400/1");
  EXPECT_FALSE(old_read_shape_name("*S", &name));
  int32_t w = 0, h = 0;
  EXPECT_TRUE(old_read_size("200 300", &w, &h));
  EXPECT_FALSE(old_read_size("200", &w, &h));
  // The line holds the distances between two corners, whichever comes first: from 100 to -100 is
  // 200, and from 50 to 250 is 200.
  EXPECT_EQ(old_size_line(100, 50, -100, 250), "200 200");

  OldPinLine pin;
  ASSERT_TRUE(old_read_pin("3,2,0,40000,", &pin));
  EXPECT_EQ(pin.kind, 3);
  EXPECT_EQ(pin.side, 2);
  EXPECT_EQ(pin.y, 40000);  // positions are 32-bit
  // The flag picks the closing mark, ';' instead of ','. That ';' is what old_ends_block looks
  // for.
  EXPECT_EQ(old_pin_line({3, 2, 0, 100}, false), "3,2,0,100,");
  EXPECT_EQ(old_pin_line({3, 2, 0, 100}, true), "3,2,0,100;");

  OldArcLine arc;
  // Reading keeps negative angles as they stand in the line; bringing them into range is the
  // separate job of old_normalize_arc.
  ASSERT_TRUE(old_read_arc("50,60,25,-100,-200,12,1,2;", &arc));
  EXPECT_EQ(arc.start, -100);
  EXPECT_EQ(arc.sweep, -200);
  EXPECT_EQ(arc.style, 2);
  EXPECT_EQ(old_arc_line({50, 60, 25, 0, 23040, 12, 1, 2}, true), "50,60,25,0,23040,12,1,2;");
  EXPECT_FALSE(old_read_arc("50,60,25,0,100,12,1", &arc));
}

// A pair is read, then the position moves past two commas to the next one. This is why the blank
// before the comma in "20 ,30" does no harm, though a ',' in a scan format would fail there. A
// trailing comma or a lone ';' adds no pair.
TEST(OldShapeBlock, GraphicsPairsTwoCommasAtATime) {
  using P = std::vector<std::pair<int16_t, int16_t>>;
  EXPECT_EQ(old_read_pairs("1,12,0,0,100,0,"), (P{{1, 12}, {0, 0}, {100, 0}}));
  EXPECT_EQ(old_read_pairs("100,40000;"), (P{{100, -25536}}));  // 16-bit fields
  EXPECT_EQ(old_read_pairs(";"), P{});
  EXPECT_EQ(old_read_pairs("1, 3, 10, 20 ,30,40"), (P{{1, 3}, {10, 20}, {30, 40}}));
  EXPECT_EQ(old_read_pairs("1,3,x,20,30,40"), (P{{1, 3}}));  // stops at the first bad pair
  // Odd values move one step towards zero, so 7 gives 6 and -7 gives -6, not -8.
  EXPECT_EQ(old_even(1), 0);
  EXPECT_EQ(old_even(7), 6);
  EXPECT_EQ(old_even(-7), -6);
  EXPECT_EQ(old_even(8), 8);
}

// A full turn is 23040, and the start ends in 0..23039. A negative sweep is first added to the
// start and then made positive: 100 - 300 = -200, plus 23040 is 22840, with sweep 300. A sweep of
// a whole turn stays 23040 and is not folded to 0.
TEST(OldArcs, NegativeSweepAndStartAreNormalised) {
  struct Row {
    int32_t start, sweep, out_start, out_sweep;
  } rows[] = {
      {0, 23040, 0, 23040},        {100, 200, 100, 200},
      {1000, -200, 800, 200},      // negative sweep: start moved back
      {-1, 100, 23039, 100},       {-23040, 10, 0, 10},
      {-23041, 10, 23039, 10},     {100, -300, 22840, 300},  // both
      {INT32_MIN, 0, 5632, 0},  // no overflow on the way
  };
  for (const Row& r : rows) {
    // The call changes both numbers in place, so it works on copies and the row keeps its input
    // for the messages.
    int32_t s = r.start, w = r.sweep;
    old_normalize_arc(&s, &w);
    EXPECT_EQ(s, r.out_start) << r.start << " " << r.sweep;
    EXPECT_EQ(w, r.out_sweep) << r.start << " " << r.sweep;
  }
}

// The orientation is stored as read, 13 included, with no range applied here. The name is required
// on reading, and writing puts it in upper case.
TEST(OldPlacements, ReadAndWritten) {
  OldPlacement p;
  ASSERT_TRUE(old_read_placement("*C 100 -200 13 7400/2", &p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, -200);
  EXPECT_EQ(p.orientation, 13);
  EXPECT_EQ(p.name, "7400/2");
  EXPECT_FALSE(old_read_placement("*C 100 -200 1", &p));
  EXPECT_EQ(old_placement_line({10, 20, 3, "res/1"}), "*C 10 20 3 RES/1");
}

// Six numbers come before the text, and text of blanks alone counts as none. vertical() depends on
// the whole quarter turns of 5760 in the angle and holds when they are odd: 11520 has two, 23039
// has three.
TEST(OldFreeTexts, TextKeepsBlanksAndLosesTrailingOnes) {
  OldFreeText t;
  ASSERT_TRUE(old_read_free_text("*X 100 200 35 12 5760 4 Two  words here   ", &t));
  EXPECT_EQ(t.text, "Two  words here");
  EXPECT_EQ(t.angle, 5760);
  EXPECT_TRUE(t.vertical());
  ASSERT_TRUE(old_read_free_text("*X 1 2 3 4 11520 0 flat", &t));
  EXPECT_FALSE(t.vertical());
  ASSERT_TRUE(old_read_free_text("*X 1 2 3 4 23039 0 x", &t));
  EXPECT_TRUE(t.vertical());  // three whole quarter turns
  EXPECT_FALSE(old_read_free_text("*X 1 2 3 4 0 0", &t));  // no text
  EXPECT_FALSE(old_read_free_text("*X 1 2 3 4 0 0   ", &t));
}

TEST(OldSegments, WrittenFormsAndKinds) {
  EXPECT_EQ(old_wire_line(0, 0, 100, 0, 3), "*LV 1 0 0 100 0 3 0 0");
  EXPECT_EQ(old_bus_line(0, 0, 0, 50), "*LV 1 0 0 0 50 0 1 0");
  // The last two numeric arguments share one field: 12 + 3 * 256 = 780.
  EXPECT_EQ(old_graphic_line(1, 2, 3, 4, 12, 3, true), "*LV 2 1 2 3 4 780 1 0");
  OldSegment s;
  ASSERT_TRUE(old_read_segment(old_graphic_line(1, 2, 3, 4, 12, 3, true), &s));
  EXPECT_EQ(s.a, 780u);
  EXPECT_FALSE(old_read_segment("*LV 1 0 0 100 0 3 0", &s));  // all eight fields
  // A first number of 2 means graphic whatever the second is, and has to be tested first: a
  // written graphic line has a 1 in the same place as a bus line. Otherwise the second number
  // decides, 0 for a wire, 1 for a bus, and 2 is skipped.
  EXPECT_EQ(old_line_kind(2, 7), OldLineKind::Graphic);
  EXPECT_EQ(old_line_kind(1, 0), OldLineKind::Wire);
  EXPECT_EQ(old_line_kind(5, 1), OldLineKind::Bus);
  EXPECT_EQ(old_line_kind(1, 2), OldLineKind::Skipped);
}

// Direction 4 runs from a to b at height c, and 5 does the same upright. The diagonals take their
// start from halves of c + a and their end from b, rounding just x2 and deriving y2 from it. So 6
// keeps x - y constant (13 + 3 = 24 - 8) and 7 keeps x + y constant (13 + 3 = 24 - 8), however the
// halves round.
TEST(OldRuns, DirectionsFourToSevenWithOddValues) {
  struct Row {
    int32_t dir, a, b, c;
    int32_t x1, y1, x2, y2;
  } rows[] = {
      {4, 10, 90, 50, 10, 50, 90, 50},
      {5, 10, 90, 50, 50, 10, 50, 90},
      // h(a + c) = h(25) = 13, h(a - c) = h(-5) = -3; x2 = h(b + 16) = h(47) = 24.
      {6, 10, 31, 15, 13, -3, 24, 8},
      // h(15 + 10) = 13, h(15 - 10) = 3; x2 = h(13 + 3 + 31) = 24; y2 = 3 + 13 - 24.
      {7, 10, 31, 15, 13, 3, 24, -8},
      // negative odd values halve away from zero: h(-7) = -4, h(-3) = -2.
      {6, -5, -9, -2, -4, -2, -6, -4},
      {7, -5, -9, -2, -4, 2, -6, 4},
  };
  for (const Row& r : rows) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(old_run_segment(r.dir, r.a, r.b, r.c, &x1, &y1, &x2, &y2)) << r.dir;
    EXPECT_EQ(x1, r.x1) << r.dir << " " << r.a;
    EXPECT_EQ(y1, r.y1) << r.dir << " " << r.a;
    EXPECT_EQ(x2, r.x2) << r.dir << " " << r.a;
    EXPECT_EQ(y2, r.y2) << r.dir << " " << r.a;
  }
  int32_t x1 = 1, y1 = 2, x2 = 3, y2 = 4;
  EXPECT_FALSE(old_run_segment(8, 10, 20, 30, &x1, &y1, &x2, &y2));
  EXPECT_EQ(x1 + y1 + x2 + y2, 10);  // untouched: the previous segment stays
  OldRunHeader run;
  // The c of old_run_segment stands in the run header, while the direction is the fifth and last
  // number of a step line, so a step with four numbers is refused.
  ASSERT_TRUE(old_read_run_header("*LT 2 300", &run));
  EXPECT_EQ(run.c, 300);
  OldRunStep step;
  ASSERT_TRUE(old_read_run_step("10 90 12 1 4;", &step));
  EXPECT_EQ(step.dir, 4);
  EXPECT_FALSE(old_read_run_step("10 90 12 1", &step));
}

// A junction is spread over two kinds of line: x stands after "*V", and y is the first number of a
// point line. The reader wants all four numbers there, though it hands back only y.
TEST(OldJunctions, Lines) {
  int32_t x = 0, y = 0;
  EXPECT_EQ(old_junction_line(100), "*V 100");
  EXPECT_EQ(old_junction_point_line(200, 5), "200 5 0 0;");
  EXPECT_TRUE(old_read_junction_x("*V 100", &x));
  EXPECT_EQ(x, 100);
  EXPECT_TRUE(old_read_junction_y("200 5 0 0;", &y));
  EXPECT_EQ(y, 200);
  EXPECT_FALSE(old_read_junction_y("200 5 0", &y));
  EXPECT_TRUE(old_ends_block("200 5 0 0;"));
  EXPECT_FALSE(old_ends_block("200 5 0 0"));
}

}  // namespace
