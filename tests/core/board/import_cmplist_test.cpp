/*
 * Checks the component list import, from single text lines up to the user command. The first tests
 * hand a stream to the line and header readers; the later ones mostly import a whole list from a
 * temporary file and look at the resulting components, pads and message boxes. Positions are in nm
 * and rotations count 64 to the degree. Components without a usable position are expected in rows
 * above the board's top edge at y = 80000000.
 */
#include "core/board/cmplist_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/design_file.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/import_fixture.h"

namespace {

class CmpImport : public ImportBoard {
 protected:
  void SetUp() override {
    ImportBoard::SetUp();
    // Shape updating is a setting that outlives a single import, so it is reset on both sides of
    // each test; tests that expect R1 to keep its shape need it off.
    cmp_import_reset();
    narrow = make_shape("R", {{"1", 0, 0}, {"2", 2540000, 0}});
    wide = make_shape("DIP", {{"1", 0, 0}, {"2", 7620000, 0}, {"3", 7620000, 2540000}});
  }
  void TearDown() override {
    cmp_import_reset();
    ImportBoard::TearDown();
  }
  void import(const std::string& text) {
    home.write("a.plc", text);
    cmp_list_import("a.plc");
  }
  CompRec* comp(const char* ref) { return cmp_find_by_ref(ref); }
  ShapeRec* narrow = nullptr;
  ShapeRec* wide = nullptr;
};

TEST_F(CmpImport, LinesGiveDesignatorValueShapePositionAndRotation) {
  struct Case {
    const char* line;
    int32_t major, minor;
    const char* refdes;
    const char* value;
    int32_t x, y, rotation;
  };
  // Degrees are multiplied by 64 after whole turns are taken off, but the sign stays: 450 leaves
  // 90 and gives 5760, -30.5 gives -1952, while -720 ends at -360, which is -23040 and not 0.
  const Case cases[] = {
      {"r1,10k,0805,100,-200,450.00,RES;", 5, 50, "R1", "10K", 100, -200, 5760},
      {"R2,,X,0,0,-30.5;", 5, 50, "R2", "", 0, 0, -1952},
      {"R3, a b ,X,0,0,360;", 5, 50, "R3", "A_B", 0, 0, 0},
      {"R4,1,X,0,0,-720;", 5, 50, "R4", "1", 0, 0, -23040},
      {"R5,1,X,0,0,-360;", 5, 50, "R5", "1", 0, 0, -23040},
      // Before 5.50 positions are 1/1200 inch, halves away from zero.
      {"R6,1,X,1200,-1,270.00,RES;", 5, 5, "R6", "1", 25400000, -21167, 17280},
      // Before version 4 the rotation is an old code.
      {"R7,1,X,12,0,3;", 3, 0, "R7", "1", 254000, 0, 5760},
      // Empty designator, shape and position fields are passed over.
      {",R8,1,,X,,5,6,0;", 5, 50, "R8", "1", 5, 6, 0},
      {"VERYLONGDESIGNATOR123456,1,X,0,0,0;", 5, 50, "VERYLONGDESIGNATOR12", "1", 0, 0, 0},
  };
  for (const Case& c : cases) {
    home.write("l.plc", std::string(c.line) + "\r\n");
    ScanStream* s = scan_open("l.plc");
    ASSERT_NE(s, nullptr);
    CmpImportEntry e{};
    ASSERT_EQ(cmp_line_read(s, c.major, c.minor, &e), 1) << c.line;
    EXPECT_STREQ(e.refdes, c.refdes) << c.line;
    EXPECT_STREQ(e.value, c.value) << c.line;
    // An old unit is 25400000 / 1200 nm, so -1 comes to -21166.67 and is rounded to -21167.
    EXPECT_EQ(e.x, c.x) << c.line;
    EXPECT_EQ(e.y, c.y) << c.line;
    EXPECT_EQ(e.rotation, c.rotation) << c.line;
    EXPECT_EQ(cmp_line_read(s, c.major, c.minor, &e), 0);   // end of the list
    scan_close(s);
  }
  // A fractional position, a rotation that is no finite number and a missing closing semicolon
  // give 0, the same result as the end of the list.
  for (const char* bad : {"R1,1,X,1.5,0,0;", "R1,1,X,0,0,abc;", "R1,1,X,0,0,inf;", "R1,1,X,0,0"}) {
    home.write("l.plc", bad);
    ScanStream* s = scan_open("l.plc");
    CmpImportEntry e{};
    EXPECT_EQ(cmp_line_read(s, 5, 50, &e), 0) << bad;
    scan_close(s);
  }
}

TEST_F(CmpImport, HeaderGivesTheVersion) {
  struct Case {
    const char* text;
    int32_t result, major, minor;
  };
  // Result 0 means a version was read, even below other text or in small letters; -1 means no
  // header, which counts as version 3.0; -2 means a malformed header.
  const Case cases[] = {
      {"*VERSION 5 5\r\nR1,1,R,0,0,270.00,RES;\r\n", 0, 5, 5},
      {"written by hand\n* version 4 10\n", 0, 4, 10},
      {"R1,1,R,0,0,2;\n", -1, 3, 0},
      {"*VERSIONS 5 50\n", -2, 0, 0},
      {"*VERSION 5\n", -2, 0, 0},
  };
  for (const Case& c : cases) {
    home.write("h.plc", c.text);
    ScanStream* s = scan_open("h.plc");
    int32_t major = 0, minor = 0;
    EXPECT_EQ(cmp_list_header_read(s, &major, &minor), c.result) << c.text;
    if (c.result != -2) {
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
    }
    // A missing header must not cost the first component: the header reader has already looked at
    // R1's line, so the stream has to be back at its beginning.
    if (c.result == -1) {   // read again from the start
      CmpImportEntry e{};
      EXPECT_EQ(cmp_line_read(s, major, minor, &e), 1);
      EXPECT_STREQ(e.refdes, "R1");
    }
    scan_close(s);
  }
}

TEST_F(CmpImport, ComponentsWithoutPlaceGoIntoFreeRowsAboveTheBoard) {
  // With this reference point R9's 10000000, 20000000 becomes 11000000, 22000000. The other three
  // lines give 0, 0, which counts as no position.
  brd_ref_point_set(1000000, 2000000);
  import("*VERSION 5 50\n"
         "U1,TIMER,DIP,0,0,0;\n"
         "R2,47K,R,0,0,0;\n"
         "R1,10K,R,0,0,0;\n"
         "R9,1K,R,10000000,20000000,90.00;\n");
  CompRec* r9 = comp("R9");
  ASSERT_NE(r9, nullptr);
  EXPECT_EQ(r9->x, 11000000);   // relative to the reference point
  EXPECT_EQ(r9->y, 22000000);
  EXPECT_EQ(r9->rotation, 5760);
  EXPECT_STREQ(r9->value, "1K");
  // The narrow shapes first, in designator order, then the wider one, all in
  // the first row above the board's top edge, turned by 270 degrees.
  CompRec *r1 = comp("R1"), *r2 = comp("R2"), *u1 = comp("U1");
  ASSERT_TRUE(r1 && r2 && u1);
  for (CompRec* c : {r1, r2, u1}) {
    EXPECT_EQ(c->rotation, 17280) << c->refdes;
    EXPECT_EQ(c->x % 1270000, 0) << c->refdes;
    EXPECT_EQ(c->y % 1270000, 0) << c->refdes;
    int32_t x1, y1, x2, y2;
    shp_extent_rotated(c->shape, c->rotation, &x1, &y1, &x2, &y2);
    // y1 is the rotated shape's lower edge relative to the component's origin, so the sum is the
    // edge on the board. It must clear the top by 2116667 and lie less than two grid steps above
    // that, which keeps it in the first row.
    EXPECT_GE(c->y + y1, 80000000 + 2116667) << c->refdes;
    EXPECT_LT(c->y + y1, 80000000 + 2116667 + 2 * 1270000) << c->refdes;
  }
  EXPECT_LT(r1->x, r2->x);
  EXPECT_LT(r2->x, u1->x);
  EXPECT_TRUE(design_modified());
}

TEST_F(CmpImport, TakenPositionMovesToTheFreeRowsWithItsRotation) {
  cmp_create_with_shape(5080000, 5080000, narrow, "R1", "", 0, 0);
  import("*VERSION 5 50\nR2,1,R,5080000,5080000,90;\n");
  CompRec* r2 = comp("R2");
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->rotation, 5760);
  EXPECT_GT(r2->y, 80000000);
}

TEST_F(CmpImport, ExistingComponentsTakeValueAndOnRequestShape) {
  cmp_create_with_shape(5080000, 5080000, narrow, "R1", "10K", 0, 0);
  import("*VERSION 5 50\nR1,22K,DIP,0,0,270;\n");
  CompRec* r1 = comp("R1");
  EXPECT_STREQ(r1->value, "22K");
  // While updating is off, a placed component takes just the value; the shape, position and
  // rotation in the list are ignored.
  EXPECT_EQ(r1->shape, narrow);
  EXPECT_EQ(r1->x, 5080000);
  EXPECT_EQ(r1->rotation, 0);

  cmp_import_set_update_shapes(1);
  import("*VERSION 5 50\nR1,22K,DIP,0,0,270;\n");
  EXPECT_EQ(r1->shape, wide);   // swapped in place
  EXPECT_EQ(r1->x, 5080000);
  EXPECT_EQ(r1->y, 5080000);
  // The narrow shape has no pin at this offset, so a pad here shows that the pads were rebuilt
  // along with the shape pointer.
  EXPECT_NE(net_at(5080000 + 7620000, 5080000 + 2540000), 0xDEADu);
}

TEST_F(CmpImport, MissingShapesBecomeNoShapeWithoutPosition) {
  import("*VERSION 5 50\nR1,1,NOSUCH,5080000,5080000,0;\n");
  EXPECT_EQ(comp("R1"), nullptr);   // no NO_SHP either: nothing is placed
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: Shape NO_SHP not found: import stopped"});

  ShapeRec* none = make_shape("NO_SHP", {});
  import("*VERSION 5 50\nR1,1,NOSUCH,5080000,5080000,0;\n");
  CompRec* r1 = comp("R1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->shape, none);
  EXPECT_GT(r1->y, 80000000);   // in the free rows
}

TEST_F(CmpImport, UnreadableListsAreReported) {
  cmp_list_import("none.plc");
  import("*NOTAVERSION 1 2\nR1,1,R,0,0,0;\n");
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Error: The component list cannot be opened",
                                                   "Error: The component list has a bad header"}));
  EXPECT_EQ(cmp_first(), nullptr);
}

// A component whose every free position is taken is reported and left out
// after one sweep of the rows; the import goes on with the next one.
TEST_F(CmpImport, UnplaceableComponentIsReportedInsteadOfLooping) {
  ShapeRec* dot = make_shape("DOT", {{"1", 0, 0}});
  grid_set(100000000);   // a few rows of one position each
  cmp_free_row_start();
  // DOT's one pin sits at its origin, so a via at each offered position blocks it. 17280 is the
  // rotation the importer gives to components without a position.
  for (int i = 0; i < 40; ++i) {
    int32_t x, y;
    if (cmp_free_row_next(dot, 17280, &x, &y))
      pad_insert(x, y, nullptr, NET_NONE, 240, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
  }
  import("*VERSION 5 50\nD1,1,DOT,0,0,0;\n");
  EXPECT_EQ(comp("D1"), nullptr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Component D1 (shape DOT) cannot be placed: no free position"});

  // A shape update whose new pins meet a via at every offset tried.
  grid_set(1270000);
  shell.boxes.clear();
  make_shape("OFF", {{"1", 500000, 0}});   // its pin meets a via at every offset
  CompRec* r1 = cmp_create_with_shape(20000000, 20000000, narrow, "R1", "", 0, 0);
  // The vias form a staircase from the pin's target at 20500000, 20000000: k = 1 adds 0, 1, k = 2
  // adds 1, 1 and k = 3 adds 1, 2, up to 31, 32 at k = 63. Shifting the pin by small steps along
  // that path finds no free point.
  for (int k = 0; k < 64; ++k)
    pad_insert(20500000 + k / 2, 20000000 + (k + 1) / 2, nullptr, NET_NONE, 240, 0, 0, 0, 0xFFFFFFFFu,
               PAD_PIN_VIA);
  cmp_import_set_update_shapes(1);
  import("*VERSION 5 50\nR1,1,OFF,0,0,0;\n");
  EXPECT_EQ(r1->shape, narrow);
  EXPECT_EQ(r1->x, 20000000);
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Component R1 keeps its shape: the pins of shape OFF meet other pins"});
}

TEST_F(CmpImport, ExtentsTakeInEveryPlacedComponent) {
  cmp_create_with_shape(99000000, 79000000, wide, "U1", "", 0, 0);
  int32_t x1, y1, x2, y2;
  dsg_get_extents(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 99000000 + wide->x_max);
  EXPECT_EQ(y2, 79000000 + wide->y_max);
}

TEST_F(CmpImport, CommandAsksWhetherShapesAreUpdated) {
  home.write("b.plc", "*VERSION 5 50\nR1,1,R,0,0,0;\n");
  shell.answer_file(home.file("b.plc"));
  EXPECT_EQ(cmp_import_cmd(), 1);   // no components yet: no question
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(cmp_import_update_shapes(), 1);
  ASSERT_NE(comp("R1"), nullptr);
  // The net list path follows from the chosen component list: b.plc gives b.net.
  EXPECT_NE(std::string(ddf_net_list_path()).find("b.net"), std::string::npos);

  shell.answer_file(home.file("b.plc"));
  // R1 exists now, so the question appears; answer 7 turns off the updating that the first run
  // left on.
  shell.answer_box(7);
  EXPECT_EQ(cmp_import_cmd(), 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Update the shapes of placed components?");
  EXPECT_EQ(cmp_import_update_shapes(), 0);

  // Cancelling still returns 1, and the unchanged box count shows that no question follows without
  // a file.
  shell.cancel_file();
  EXPECT_EQ(cmp_import_cmd(), 1);
  EXPECT_EQ(shell.boxes.size(), 1u);
}

}  // namespace
