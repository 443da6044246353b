// Damaged and hostile files: numbers at the edge of 32 bits, versions that
// are no versions, and entries a save could not read back. Each gives a
// clear error or a design whose save loads to the same save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/attributes.h"
#include "core/board/board_texts.h"
#include "core/board/cmplist_import.h"
#include "core/board/components.h"
#include "core/board/design_file.h"
#include "core/board/tech_file.h"
#include "core/board/technology.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

class HostileFiles : public DesignFileTest {
 protected:
  static std::string source(const std::string& path) {
    std::FILE* f = std::fopen((std::string(SV_SOURCE_DIR) + "/" + path).c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    std::string bytes;
    char buf[4096];
    for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    if (f) std::fclose(f);
    return bytes;
  }
  static std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  }
  // Loads text, saves it, loads the save and saves again: the first save,
  // after checking that the second is the same.
  std::string round_trip(const std::string& text) {
    EXPECT_EQ(load_text("in.ddf", text), 0) << boxes();
    std::string first = save("first.ddf");
    dsg_delete_contents();
    EXPECT_EQ(load("first.ddf"), 0) << boxes();
    EXPECT_EQ(save("second.ddf"), first);
    return first;
  }
  // Reads every kind of record of the technology file text.
  void read_tec(const std::string& text) {
    home.write("t.tec", text);
    for (int32_t kind : {'D', 'T', 'G'}) EXPECT_EQ(tec_read_records("t.tec", kind, 0), 1);
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(tec_read_pad_row("t.tec", row, 0), 1);
  }
};

TEST_F(HostileFiles, VersionNumbersThatFormNoVersionAreASyntaxError) {
  for (const char* v : {"4 2147483647", "5 -1", "2147483647 0", "3 100", "-2147483648 50"}) {
    EXPECT_EQ(load_text("v.ddf", std::string("*P OLD\n") + v + "\n1, 2, 3;\n"), DDF_SYNTAX) << v;
    EXPECT_EQ(boxes(), "Error: ERROR: Bad character(s) in DDF line 3|") << v;
  }
  // A technology file keeps the version it had (3.00 without one): drills in
  // 0.1 mm.
  read_tec("*V 4 2147483647\n*D 5, 10\n");
  EXPECT_EQ(tec_drill_table()[5], 1000002);
  // A component list with such a header is refused as a bad header.
  home.write("v.plc", "*VERSION 5 2147483647\nR1, 1K, R0805, 0, 0, 0;\n");
  cmp_list_import("v.plc");
  EXPECT_NE(boxes(), "");
  EXPECT_EQ(cmp_first(), nullptr);
}

TEST_F(HostileFiles, CodesAndDrillsAtTheEdgeOf32Bits) {
  tec_drill_table()[1] = 1000;
  struct Case { const char* text; int32_t code, diameter, radius; } cases[] = {
      // Old pad-row and drill codes far above 255 are out of range, not shifted.
      {"*V 4 10\n*P0 2147483647, 1, 1, 1, 1, 1\n*D 2147483647, 5\n", 1, 1000, 1000 / 2},
      // A radius whose diameter would not fit, and an oldest drill that would not.
      {"*V 4 10\n*D 1, 1073741824\n", 1, 1000, 500},
      {"*D 1, 2147483647\n", 1, 1000, 500},
      // An old trace size or pad entry whose conversion leaves 32 bits.
      {"*V 4 80\n*D 1, 2147483647\n", 1, 1000, 500},
      // The largest current diameter has its radius.
      {"*V 5 50\n*D 1, 2147483647\n", 1, 2147483647, 1073741824},
  };
  for (const Case& c : cases) {
    tec_drill_table()[1] = 1000;
    tec_drill_radius_table()[1] = 500;
    read_tec(c.text);
    EXPECT_EQ(tec_drill_table()[c.code], c.diameter) << c.text;
    EXPECT_EQ(tec_drill_radius_table()[c.code], c.radius) << c.text;
  }
  tec_trace_table()->code[1] = {254000, 200000};
  read_tec("*V 4 80\n*T 1, 2147483647, 10\n*P0 1, 2147483647, 1, 1, 1, 1\n");
  EXPECT_EQ(tec_trace_table()->code[1].width, 254000);
  EXPECT_EQ(tec_trace_table()->code[1].clearance, 200000);
  EXPECT_NE(tec_pad_row(0)[1].x1, 2147483647);
  // The design file's drills: a current diameter at the limit loads.
  ASSERT_EQ(load_text("d.ddf", p_record(5, 50) + "*TD 1, 2147483647\n"), 0);
  EXPECT_EQ(tec_drill_radius_table()[1], 1073741824);
}

TEST_F(HostileFiles, OldLengthsThatLeave32BitsAreASyntaxError) {
  // 1/1200 inch: 2,147,483,647 units are far beyond what nm in 32 bits hold.
  EXPECT_EQ(load_text("o.ddf", p_record(4, 80) + "*X 0 0 2147483647 100 100 0 1 T\n"), DDF_SYNTAX);
  EXPECT_EQ(load_text("o.ddf", p_record(4, 80) + "*TT 1, 2147483647, 10\n"), DDF_SYNTAX);
  EXPECT_EQ(load_text("o.ddf", p_record(4, 80) + "*X 0 0 100 100 100 0 1 T\n"), 0);
  // A 3.50 shape label that fits 32 bits until it is moved to the centre.
  std::string v350 = source("tests/data/ddf/v350.ddf");
  EXPECT_EQ(load_text("l.ddf", replaced(v350, "*SOLD\n6 0 60 2", "*SOLD\n101452 0 60 2")), DDF_SYNTAX);
  EXPECT_EQ(load_text("l.ddf", replaced(v350, "*SOLD\n6 0 60 2", "*SOLD\n101000 0 60 2")), 0);
  // A 4.01 component's force factors give words; one that cannot is refused.
  std::string v401 = source("tests/data/ddf/v401.ddf");
  EXPECT_EQ(load_text("f.ddf", replaced(v401, "0.5,0.25,0", "-2e9,0.25,0")), DDF_SYNTAX);
  EXPECT_EQ(load_text("f.ddf", replaced(v401, "0.5,0.25,0", "nan,0.25,0")), DDF_SYNTAX);
  EXPECT_EQ(load_text("f.ddf", v401), 0);
}

TEST_F(HostileFiles, WhatLoadsSavesIntoAFileThatLoadsTheSame) {
  // A negative trace clearance is written as it was read.
  std::string saved = round_trip(p_record(5, 50) + "*TT 1, 254000, -5\n");
  EXPECT_NE(saved.find("*TT 1, 254000, -5\r\n"), std::string::npos);
  // Unsigned lengths above 2^31 are written as they were read.
  saved = round_trip(p_record(5, 50) + "*TC 4294946129 7\n*TS H 4294967295 3\n");
  EXPECT_NE(saved.find("*TC 4294946129 7\r\n"), std::string::npos);
  EXPECT_NE(saved.find("*TS H 4294967295 3\r\n"), std::string::npos);
  // A text cut to its length before a blank.
  saved = round_trip(p_record(5, 50) + "*X 0 0 100 100 100 0 1 ABCDEFGHIJKLMNOPQRSTUVWXY Z\n");
  ASSERT_NE(txt_first(), nullptr);
  EXPECT_STREQ(txt_first()->text, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  // Attribute values without a name are left out; those after them stay.
  std::string demo = source("examples/demo_board.ddf");
  demo = replaced(demo, "TOLERANCE=5%", "5%\nTOLERANCE=5%");
  saved = round_trip(demo);
  EXPECT_EQ(saved.find("\n="), std::string::npos);
  EXPECT_NE(saved.find("TOLERANCE=5%"), std::string::npos);
}

}  // namespace
