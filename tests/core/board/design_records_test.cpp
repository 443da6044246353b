// Parameter, technology, net and text records, and the old versions read
// from hand-written fixtures.
#include <gtest/gtest.h>

#include <string>

#include "core/board/board_texts.h"
#include "core/board/component_pads.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/tech_record.h"
#include "core/board/technology.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// One row per fixture: the file to load, then what the design must hold afterwards in internal
// units, 25400000 to the inch. The codes and rows among the fields are indexes, saying which table
// entry the loading test compares.
struct OldFile {
  const char* file;
  int32_t layers;
  // Via span expression expected after the load, compared as a string. Its marks follow the layer
  // count: 4 layers give three marks, 2 layers give one.
  const char* spans;
  int32_t via_code, margin;
  int64_t word;         // router option word; -1: the file does not carry it
  int32_t shift;
  uint32_t plane1;      // power-plane net of layer 1
  // drill_code picks the entry in both the diameter and the radius table. The radius is half the
  // diameter with a half rounded up, so 804333 and 804334 both give 402167.
  int32_t drill_code, diameter, radius;
  // row and pad_code choose the entry as tec_pad_row(row)[pad_code]; the other four are the values
  // expected in it.
  int32_t row, pad_code, x1, y, corner, aperture3;
  int32_t text_layer, text_rot, text_width;
  uint32_t pad_layers;
};

// Every file has extents 0..2 x 0..1 inch, grid 0.01 inch and a text at
// (0.5, 0.25) inch in its own units, so every board is moved by
// (-1, -0.5) inch and the text lands at (-0.5, -0.25) inch.
const OldFile kOldFiles[] = {
    {"v221.ddf", 20, "(|+|+|+|+|+|+|+|+|+|)", 0, 1, 0xB, 0, 65535, 241, 804333, 402167, 1, 241, 1270000,
     2540000, 1270000, 0, 1, 5760, 2540000, 0xFFF000FF},
    {"v350.ddf", 20, "(|+|+|+|+|+|+|+|+|+|)", 0, 1, 0xB, 0, 65535, 241, 804333, 402167, 1, 241, 1270000,
     2540000, 1270000, 0, 1, 5760, 2540000, 0xFFF000FF},
    {"v401.ddf", 4, "(|+|)", 0, 1, -1, 0, 65535, 241, 804334, 402167, 1, 241, 1270000, 2540000, 1270000, 0, 1,
     5760, 1905000, 0xFFFFFFFF},
    {"v410.ddf", 2, "(|)", 240, 1, 0xD, 0, 0, 247, 38100000, 19050000, 0, 247, 1270000, 2540000, 1270000, 10,
     2, 0, 1905000, 0xFFFFFFFF},
    {"v420.ddf", 2, "(|)", 241, 500, 0x2F, 2, 65535, 40, 19050000, 9525000, 2, 40, 1270000, 2540000, 1270000,
     4, 2, 0, 1905000, 0xFFFFFFFF},
    {"v480.ddf", 2, "(|)", 0, 1, 7, 1, 65535, 241, 804333, 402167, 1, 241, 1270000, 2540000, 1270000, 4, 2, 0,
     1905000, 0xFFFFFFFF},
    {"v502.ddf", 2, "(|)", 0, 1, -1, 0, 65535, 40, 804333, 402167, 1, 40, 1270000, 2540000, 1270000, 4, 1, 0,
     1905000, 0xFFFFFFFF},
};

// All files run through one test body with no clearing between them, so each load must also
// replace what the previous file left behind.
TEST_F(DesignFileTest, HandWrittenOldVersionsLoadWithTheirValues) {
  for (const OldFile& f : kOldFiles) {
    SCOPED_TRACE(f.file);
    // A pattern set before each load, so that a file without an option word shows itself by
    // leaving 0x55 in place, which is what a word of -1 expects below.
    route_option_flags_set(0x55);
    dsg_set_path(fixture(f.file).c_str());
    ASSERT_EQ(ddf_load(), 0);
    EXPECT_EQ(boxes(), "");
    EXPECT_EQ(dsg_converted(), 1);
    EXPECT_EQ(lay_count(), f.layers);
    EXPECT_STREQ(via_span_expr(), f.spans);
    int32_t x0, y0, x1, y1, rx, ry;
    brd_extents_get(&x0, &y0, &x1, &y1);
    brd_ref_point_get(&rx, &ry);
    // The move by (-1, -0.5) inch at work: x 0..2 inch becomes -25400000..25400000, and the top
    // edge goes from 25400000 to 12700000. The reference point below moves by the same amounts.
    EXPECT_EQ(x0, -25400000);
    EXPECT_EQ(x1, 25400000);
    EXPECT_EQ(y1, 12700000);
    EXPECT_EQ(rx, 2540000 - 25400000);
    EXPECT_EQ(ry, 1270000 - 12700000);
    EXPECT_EQ(grid_get(), 254000);
    EXPECT_EQ(dsg_default_via_code(), f.via_code);
    EXPECT_EQ(route_get_search_margin(), f.margin);
    EXPECT_EQ(route_option_flags(), f.word < 0 ? 0x55u : static_cast<uint32_t>(f.word));
    EXPECT_EQ(via_get_shift(), f.shift);
    EXPECT_EQ(dsg_power_net(1), f.plane1);
    EXPECT_EQ(tec_trace_width(1), 254000);
    EXPECT_EQ(tec_trace_clearance(1), 211667);
    EXPECT_EQ(tec_drill_clearance(), 105833);
    EXPECT_EQ(tec_drill_table()[f.drill_code], f.diameter);
    EXPECT_EQ(tec_drill_radius_table()[f.drill_code], f.radius);
    const PadStackEntry& pad = tec_pad_row(f.row)[f.pad_code];
    EXPECT_EQ(pad.x1, f.x1);
    EXPECT_EQ(pad.y, f.y);
    EXPECT_EQ(pad.radius, f.corner);
    EXPECT_EQ(pad.aperture[3], f.aperture3);
    EXPECT_EQ(pad_default_layers(), f.pad_layers);
    ASSERT_NE(Fndnnet(0), nullptr);
    EXPECT_STREQ(Fndnnet(0)->name, "GND");
    const TextRec* t = txt_first();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, -12700000);
    EXPECT_EQ(t->y, -6350000);
    EXPECT_EQ(t->height, 2540000);
    EXPECT_EQ(t->width, f.text_width);
    EXPECT_EQ(t->layer, f.text_layer);
    EXPECT_EQ(t->rotation, f.text_rot);
    // Only the first five characters are compared; whatever follows them may differ from file to
    // file.
    EXPECT_EQ(std::string(t->text).substr(0, 5), "TEXT ");
  }
  // Drill codes of 5.02 are not old via codes.
  EXPECT_EQ(tec_drill_table()[247], 0);
  // The checks after the loop see the tables as v502.ddf left them, since it is the last row. A
  // row added after it would change what they test. Code 247 was given a diameter by v410.ddf,
  // which must not survive the later loads.
  EXPECT_EQ(tec_trace_table()->outline_clearance, 211667);
}

// Returns line n, counted from 1, without its line end, by stepping over n - 1 newlines. A last
// line with no newline is returned to the end of the text. n must lie within the file, because a
// failed find plus 1 wraps to 0 and starts again at the first line.
std::string line_of(const std::string& file, int n) {
  size_t at = 0;
  for (int i = 1; i < n; ++i) at = file.find('\n', at) + 1;
  return file.substr(at, file.find('\n', at) - at);
}

// Pins the saved header line by line, so any change to the order, the separators or the trailing
// blanks fails here.
TEST_F(DesignFileTest, ParameterRecordLayout) {
  dsg_default_via_code_set(100);   // not a via code: written as 0
  dsg_power_net_set(32, 7);
  std::string f = lf(save("p.ddf"));
  EXPECT_EQ(line_of(f, 1), "*P PCB");
  EXPECT_EQ(line_of(f, 2), "5 50");
  EXPECT_EQ(line_of(f, 3), "81260000, 50470000, -78740000, -49530000, 1270000, 0, 2;");
  EXPECT_EQ(line_of(f, 6).substr(0, 6), "0 0 0 ");
  // The design itself also reads 0 after the save, in agreement with the file.
  EXPECT_EQ(dsg_default_via_code(), 0);
  EXPECT_EQ(line_of(f, 7), "2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 ");
  for (int l = 8; l <= 12; ++l) EXPECT_EQ(line_of(f, l), "65535 65535 65535 65535 65535 65535 ") << l;
  EXPECT_EQ(line_of(f, 13), "65535 7 ");
  EXPECT_EQ(line_of(f, 14), "*TP ffffffff");
}

// The name goes through a save and a load: a blank comes back as an underscore, and an empty name
// comes back as PCB, so the field is not left empty.
TEST_F(DesignFileTest, DesignNamesAreWrittenAsOneField) {
  for (const char* name : {"MY BOARD", ""}) {
    dsg_set_name(name);
    save("name.ddf");
    ASSERT_EQ(load("name.ddf"), 0) << name;
    char back[32];
    dsg_get_name(back, sizeof back - 1);
    EXPECT_STREQ(back, name[0] ? "MY_BOARD" : "PCB");
  }
}

// The first field is the via code 240 and the fourth is the option word 0xD in hexadecimal, both
// as the table above expects them for v410.ddf.
TEST_F(DesignFileTest, OldSwitchesAreSavedAsARouterWord) {
  dsg_set_path(fixture("v410.ddf").c_str());
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_EQ(line_of(lf(save("w.ddf")), 6), "240 0 0 d 45 1");
}

// Layers 5 and 6 do not exist on the two-layer board being loaded, so the active pair must fall
// back to 1 and 2.
TEST_F(DesignFileTest, LoadingFewerLayersResetsTheActiveLayer) {
  lay_count_assign(6);
  disp_set_active_layer1(5);
  disp_set_active_layer2(6);
  ASSERT_EQ(load_text("two.ddf", p_record(5, 50)), 0);
  EXPECT_EQ(lay_count(), 2);
  EXPECT_EQ(disp_get_active_layer1(), 1);
  EXPECT_EQ(disp_get_active_layer2(), 2);
}

TEST_F(DesignFileTest, TechnologyRecordsOfTheCurrentVersion) {
  const std::string p = p_record(5, 50);
  ASSERT_EQ(load_text("t.ddf", p + "*TD 40, 900\n*TD 41, 901\n*T1 300, 1, 1, 1, 1, 1, 0, 0, 0, 0\n"
                                   "*T1 241, 0, 0, 0, 0, 0, 0, 0, 0, 5\n*TS V 1000 2000\n"),
            0);
  // The file gives diameters only and the radii are derived: 900 gives 450, while 901 gives 450.5,
  // rounded up to 451.
  EXPECT_EQ(tec_drill_table()[40], 900);
  EXPECT_EQ(tec_drill_radius_table()[40], 450);
  EXPECT_EQ(tec_drill_radius_table()[41], 451);
  std::string f = lf(save("t2.ddf"));
  // Only entries with a value are written; a via code with only an aperture
  // byte is one of them. The side settings end the section with an empty line.
  EXPECT_EQ(f.find("*T0 "), std::string::npos);
  EXPECT_NE(f.find("\n*T1 241, 0, 0, 0, 0, 0, 0, 0, 0, 5\n"), std::string::npos);
  EXPECT_NE(f.find("\n*TS V 1000 2000\n\n"), std::string::npos);
  EXPECT_NE(f.find("\n*TD 40, 900\n*TD 41, 901\n"), std::string::npos);
}

TEST_F(DesignFileTest, OldPadLinesAreLimitedToTheirSides) {
  // 4.60: the corner radius (80) is larger than X1 (60).
  ASSERT_EQ(load_text("t.ddf", p_record(4, 60) + "*T1 5, 60, 70, 120, 80, 12, 1, 2, 3, 4\n"), 0);
  // 60 loads as 1270000, so one file unit is 1/1200 inch and a corner of 80 would be about
  // 1693333. It is cut to X1 instead.
  EXPECT_EQ(tec_pad_row(1)[5].radius, tec_pad_row(1)[5].x1);
  EXPECT_EQ(tec_pad_row(1)[5].x1, 1270000);
}

// Nets are found by number, here 0, 1 and 2 in order of creation, so the numbers must come through
// a save and a load unchanged.
TEST_F(DesignFileTest, NetRecordsKeepNumbersAndUnsetBoxes) {
  net_create("GND", 3);
  uint16_t gone = net_create("OLD", 0);
  net_create("VCC", 0);
  // The emptied net keeps its place and is saved as a record without a name. Were it dropped, VCC
  // would load as net 1 instead of 2.
  net_set_name(Fndnnet(gone), "");
  std::string f = lf(save("n.ddf"));
  EXPECT_NE(f.find("\n*N \"GND 3 -2000000001 -2000000001 -2000000001 -2000000001 0 0 0;\n*N \" 0 "),
            std::string::npos);
  ASSERT_EQ(load("n.ddf"), 0);
  EXPECT_STREQ(Fndnnet(2)->name, "VCC");
  EXPECT_EQ(Fndnnet(1)->name[0], '\0');
  EXPECT_EQ(Fndnnet(0)->net_class, 3);
  // Recomputed from the pins: an empty box.
  EXPECT_EQ(Fndnnet(0)->min_x, NET_EXTENT_EMPTY_MIN);
  EXPECT_EQ(Fndnnet(0)->max_x, NET_EXTENT_EMPTY_MAX);
}

}  // namespace
