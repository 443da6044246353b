/*
 * Checks the text form of shape records by writing shapes out, reading them back and comparing the
 * text or the stored fields. Shapes go from the editor buffers into memory, through write_all() to
 * a file, and back through read_all(), with a shape reset between so that nothing is left over
 * from the first pass. Hand-written records cover what the writer does not produce: versions
 * before 4, empty pad slots, too many points and broken input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/board/ddf_fields.h"
#include "core/board/shape_records.h"
#include "core/services.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/startup_files.h"
#include "tests/support/temp_home.h"

namespace {

class ShapeRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test writes its own message file, so the text expected in the box does not depend on the
    // installed one; %s becomes the shape's name.
    std::vector<std::string> errors(133, "");
    errors[129] = "Shape %s: more than 1,000 outline points";
    errors[130] = "Shape %s: more than 1,000 pads";
    home.write("err.msg", message_file_bytes(errors));
    err_file_open(home.file("err.msg").c_str());
  }
  void TearDown() override {
    err_file_close();
    shp_module_reset();
    shp_records_reset();
    // Put back to 1 so that a divisor left by reading an old version does not reach the next test.
    ddf_old_divisor_set(1);
  }
  // The S section of every shape in memory, in the form given; its CR LF
  // line ends are checked and given back as LF.
  std::string write_all(int form) {
    std::string path = home.file("out.ddf");
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(shp_section_write(f, form), 0);
    std::fclose(f);
    std::string text = home.read("out.ddf"), lf;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
      }
      if (text[i] != '\r') lf += text[i];
    }
    return lf;
  }
  // Reads every S record of text with the version given; the result of the
  // first reader that fails, else 0.
  int read_all(const std::string& text, int32_t major, int32_t minor) {
    home.write("in.ddf", text);
    ScanStream* s = scan_open(home.file("in.ddf").c_str());
    int r = 0;
    // The test itself consumes '*' and the letter after it, so shp_record_read starts at the
    // shape's name. Other records, such as *P, are passed over, and the version comes from the
    // arguments instead.
    for (int c; r == 0 && (c = scan_getc(s)) >= 0;)
      if (c == '*' && scan_getc(s) == 'S') r = shp_record_read(s, major, minor, 0, 0);
    scan_close(s);
    return r;
  }
  TempHome home;
  ScriptedShell shell;
};

TEST_F(ShapeRecords, EmptyShapeIsFourSemicolonLinesAndReadsBackEmpty) {
  make_shape("E", {});
  std::string text = write_all(1);
  EXPECT_EQ(text,
            "*SE\n0 2540000 1270000 0 1058333 100\n0 5080000 1270000 0 1058333 100\n0.000000\n;\n;\n;\n;\n");
  shp_module_reset();
  ASSERT_EQ(read_all(text, 5, 50), 0);
  ShapeRec* s = shp_find("E");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->point_count + s->pad_count + s->arc_count + s->attr_count, 0);
  EXPECT_EQ(write_all(1), text);
}

TEST_F(ShapeRecords, FullShapeIsWrittenAndReadBackIdentically) {
  std::vector<ShapePoint> pts;
  for (int i = 0; i < 7; ++i) pts.push_back({i * 100 + (i == 0 ? SHP_NEW_LINE : 0), -i * 50});
  // Pads are given as 2, 1, PIN_... but stored in order of pin name, so pin 1 is written first.
  // Layers are written in hex, and rotations such as -1 keep their sign.
  make_shape("DIP_8", {{"2", 0, 100, 3, 0xFFFFFFFFu, 5760}, {"1", 0, 0, 3, 0x3, 0},
                       {"PIN_WITH_TWENTY_CHRS", 500, 0, 240, 1, -1}},
             pts, {{10, 20, 30, -5760, 11520}, {0, 0, 5, 0, -2880}}, {{"VALUE", "10K"}, {"NOTE", ""}});
  std::string text = write_all(1);
  EXPECT_NE(text.find("1,0,100,-50,200,-100,300,-150,400,-200,500,-250,\n600,-300;\n"), std::string::npos);
  EXPECT_NE(text.find("3,0,3,0,0,1,\n3,5760,ffffffff,0,100,2,\n240,-1,1,500,0,PIN_WITH_TWENTY_CHRS;\n"),
            std::string::npos);
  EXPECT_NE(text.find("10,20,30,-5760,11520,\n0,0,5,0,-2880;\nVALUE=10K\nNOTE=;\n"), std::string::npos);
  shp_module_reset();
  ASSERT_EQ(read_all(text, 5, 50), 0);
  EXPECT_EQ(write_all(1), text);
  EXPECT_EQ(pin_names(shp_find("DIP_8")), (std::vector<std::string>{"1", "2", "PIN_WITH_TWENTY_CHRS"}));
}

TEST_F(ShapeRecords, OldFormConvertsLengthsAndKeepsRotations) {
  fill_buffers({{"1", 254000, -254000, 1, 1, 5760}}, {{254000 | SHP_NEW_LINE, 508000}}, {{0, 0, 254000, 0, 100}});
  shp_edit_buffers().name_label = {254000, 254000, 50, 254000, 0, -5760};
  shp_edit_store("T");
  std::string old = write_all(0);
  // Lengths go from nm to 1/1200 inch with rounding: 254000 gives 12, and 1058333, which is
  // 49.99998 units, gives 50. The rotation -5760 and the 50 at the end are not lengths and stay as
  // they are.
  EXPECT_EQ(old.substr(0, old.find("0.000000")), "*ST\n12 0 12 -5760 12 50\n0 240 60 0 50 100\n");
  EXPECT_NE(old.find("13,24;\n1,5760,1,12,-12,1;\n0,0,12,0,100;\n"), std::string::npos);
  std::string current = write_all(1);
  shp_module_reset();
  ASSERT_EQ(read_all(old, 4, 80), 0);
  EXPECT_EQ(write_all(1), current);
}

TEST_F(ShapeRecords, EmptyPadSlotsAreDroppedWithoutShiftingNames) {
  std::string text =
      "*SQ\n0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n;\n"
      "1,0,1,0,0,A,\n255,0,1,50,0,GONE,\n1,0,1,100,0,B;\n;\n;\n";
  ASSERT_EQ(read_all(text, 4, 80), 0);
  ShapeRec* s = shp_find("Q");
  // Code 255 marks an empty slot. Its name GONE has to go with it, or B would be read as the name
  // of the wrong pad.
  EXPECT_EQ(pin_names(s), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(shp_pads(s)[1].x, ddf_len_from_old(100));
  EXPECT_EQ(shp_edit_buffers().pad_order, 0);
}

TEST_F(ShapeRecords, OverlongOutlineKeepsTheFirstThousandPointsAndReadsOn) {
  std::string text = "*SBIG\n0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n";
  // Each x is i * 2 because the lowest bit of x is the new-line flag; even values leave it clear,
  // and point 999 has x 1998. The three surplus points must still be read up to their ';', or the
  // pads after them would be misread.
  for (int i = 0; i < 1003; ++i) text += std::to_string(i * 2) + ",0" + (i == 1002 ? ";\n" : ",");
  text += "1,0,1,0,0,1;\n;\n;\n";
  ASSERT_EQ(read_all(text, 5, 50), 0);
  ShapeRec* s = shp_find("BIG");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->point_count, 1000);
  EXPECT_EQ(shp_points(s)[999].x, 1998);
  EXPECT_EQ(s->pad_count, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Shape BIG: more than 1,000 outline points"), std::string::npos);
}

TEST_F(ShapeRecords, FilesBeforeVersionFourUseCodesAndCentredLabels) {
  // 3.00: lengths in 1/1200 inch, a rotation code, pads named by number.
  std::string text = "*SOLD\n6 0 60 2\n;\n1,1,1000,0,0,\n1,3,2000,24,0;\n";
  ASSERT_EQ(read_all(text, 3, 0), 0);
  ShapeRec* s = shp_find("OLD");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pin_names(s), (std::vector<std::string>{"1", "2"}));
  // Pad codes count the other way round from angles: code 1 gives (4 - 1) * 5760 = 17280 and code
  // 3 gives 5760.
  EXPECT_EQ(shp_pads(s)[0].rotation, 17280);
  EXPECT_EQ(shp_pads(s)[1].rotation, 5760);
  EXPECT_EQ(shp_pads(s)[1].layers, 2u);
  EXPECT_EQ(shp_pads(s)[1].x, 508000);
  // Label at (6, 0) units plus the centre of the pads (254000, 0).
  EXPECT_EQ(s->name_label.x, 127000 + 254000);
  EXPECT_EQ(s->name_label.rotation, 11520);
  // Integer arithmetic: 60 * 5 / 7 is 42 units, converted to nm afterwards.
  EXPECT_EQ(s->name_label.width, ddf_len_from_old(60 * 5 / 7));
  EXPECT_EQ(s->alias_label.x, s->name_label.x);
  EXPECT_EQ(shp_old_nth(0), s);
  EXPECT_EQ(shp_old_nth(1), nullptr);
  shp_old_list_free();
  EXPECT_EQ(shp_old_nth(0), nullptr);
}

// A record that breaks off is not stored: the shape in memory stays as it
// was, so the components that use it keep a valid shape.
TEST_F(ShapeRecords, BrokenRecordLeavesTheShapeInMemory) {
  ShapeRec* before = make_shape("R", {{"1", 0, 0}, {"2", 1000, 0}});
  // The records break at an x that is no number, at an outline point without y, and at the end of
  // the file before the closing ';'. In the first, pad 1 has already been read when the error
  // comes.
  struct Case {
    const char* body;
    int result;
  } cases[] = {
      {"0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n;\n1,0,1,0,0,1,\n1,0,1,X,0,2;\n;\n;\n", DDF_SYNTAX},
      {"0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n12;\n", DDF_SYNTAX},
      {"0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n;\n1,0,1,0,0,1", DDF_EOF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all(std::string("*SR\n") + c.body, 5, 50), c.result) << c.body;
    // An assertion, since reading pad_count through before is valid only while that record is
    // still the stored one.
    ASSERT_EQ(shp_find("R"), before);
    EXPECT_EQ(before->pad_count, 2);
  }
}

}  // namespace
