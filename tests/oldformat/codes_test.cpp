// Every code table of the old-format file, both directions, with the
// entries where reader and writer differ named in the rows.
#include <gtest/gtest.h>

#include "addins/oldformat/old_codes.h"

namespace {

// Red sits in the low byte and blue in the third, so rgb(255, 0, 0) is 0x0000FF. Nothing is
// masked: channels must be 0 to 255.
constexpr COLORREF rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Reading turns an index into a colour, writing looks for the nearest entry in a palette of its
// own. Apart from entry 7, each index survives the way there and back.
TEST(OldColors, ReaderTableAndWriterPaletteDifferOnlyInSeven) {
  const COLORREF reader[16] = {rgb(0, 0, 0),       rgb(0, 0, 127),     rgb(0, 127, 0),
                               rgb(0, 127, 127),   rgb(127, 0, 0),     rgb(127, 0, 127),
                               rgb(127, 127, 0),   rgb(192, 192, 192), rgb(127, 127, 127),
                               rgb(0, 0, 255),     rgb(0, 255, 0),     rgb(0, 255, 255),
                               rgb(255, 0, 0),     rgb(255, 0, 255),   rgb(255, 255, 0),
                               rgb(255, 255, 255)};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(old_color_from_index(i), reader[i]) << i;
    // Left out because the writer holds 198 grey here where the reader gives 192; both greys are
    // checked after the loop.
    if (i != 7) {
      EXPECT_EQ(old_index_from_color(reader[i]), i) << i;
    }
  }
  EXPECT_EQ(old_index_from_color(rgb(198, 198, 198)), 7);  // the writer's own grey
  EXPECT_EQ(old_index_from_color(rgb(192, 192, 192)), 7);  // the reader's is nearest to it
}

// The index is cut to 8 bits before the lookup: 268 becomes 12, red, and -1 becomes 255, which
// lies past the sixteen entries and reads as white.
TEST(OldColors, IndexTakesTheLowByteAndSixteenUpIsWhite) {
  struct Row {
    int32_t index;
    COLORREF color;
  } rows[] = {{16, rgb(255, 255, 255)}, {255, rgb(255, 255, 255)}, {256, rgb(0, 0, 0)},
              {256 + 12, rgb(255, 0, 0)}, {-1, rgb(255, 255, 255)}};
  for (const Row& r : rows) EXPECT_EQ(old_color_from_index(r.index), r.color) << r.index;
}

// The distance is the sum of the absolute channel differences to the writer's palette, and an
// equal distance later in the table does not replace an earlier one. Grey 250 is 3 * 5 = 15 from
// white but 3 * 52 = 156 from the 198 grey.
TEST(OldColors, NearestBySumOfChannelsFirstOfEqualsWins) {
  struct Row {
    COLORREF color;
    int index;
  } rows[] = {
      {rgb(63, 0, 0), 0},     // 63 from black, 64 from dark red
      {rgb(64, 0, 0), 4},     // 64 against 63
      {rgb(0, 0, 191), 1},    // 64 from both blues: the first wins
      {rgb(160, 160, 160), 8},  // 99 from 8, 114 from 7's 198
      {rgb(170, 170, 170), 7},  // 129 from 8, 84 from 7
      {rgb(250, 250, 250), 15},
  };
  for (const Row& r : rows) EXPECT_EQ(old_index_from_color(r.color), r.index) << std::hex << r.color;
}

// Exchanging 2 and 3 is its own inverse, so one mapping serves both directions for 0 to 3. Outside
// that range the three functions part: arcs take style 2, lines report no style, and the writer
// puts 0.
TEST(OldStyles, CodesTwoAndThreeExchangedBothWays) {
  struct Row {
    int32_t code;
    int arc_style;
    int line_style;  // -1: none set
  } rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 3}, {3, 2, 2}, {4, 2, -1}, {-1, 2, -1}, {255, 2, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(old_arc_style(r.code), r.arc_style) << r.code;
    // An empty optional becomes -1, which is no style number, so it can't be mistaken for a real
    // result.
    EXPECT_EQ(old_line_style(r.code).value_or(-1), r.line_style) << r.code;
  }
  const int writer[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {4, 0}, {-1, 0}};
  for (auto [style, code] : writer) EXPECT_EQ(old_style_code(style), code) << style;
  for (int style = 0; style <= 3; ++style) EXPECT_EQ(old_arc_style(old_style_code(style)), style);
}

// The low byte is the colour, a bit set in the next four makes the pen wide, and the top four hold
// a style code with 2 and 3 exchanged as for arcs. In 0xF1FF that gives colour 255, wide, and code
// 15, which falls back to style 2.
TEST(OldPens, ColourWideAndStyleBits) {
  struct Row {
    int32_t code;
    int color;
    bool wide;
    int style;
  } rows[] = {
      {0x000C, 12, false, 0}, {0x010C, 12, true, 0}, {0x0800, 0, true, 0},
      {0x0200, 0, true, 0},   {0x1003, 3, false, 1}, {0x3000, 0, false, 2},
      {0x2000, 0, false, 3},  {0x4000, 0, false, 2}, {0xF1FF, 255, true, 2},
  };
  for (const Row& r : rows) {
    OldPen pen = old_pen(r.code);
    EXPECT_EQ(pen.color_index, r.color) << std::hex << r.code;
    EXPECT_EQ(pen.wide, r.wide) << std::hex << r.code;
    EXPECT_EQ(pen.style, r.style) << std::hex << r.code;
  }
  EXPECT_EQ(old_pen_code(12, 11, 0), 0x000C);
  EXPECT_EQ(old_pen_code(12, 12, 0), 0x010C);  // wide from 12
  EXPECT_EQ(old_pen_code(3, 4, 1), 0x1003);
  // Style 2 goes out as code 3, and style 3 as code 2 in the next line.
  EXPECT_EQ(old_pen_code(3, 4, 2), 0x3003);
  EXPECT_EQ(old_pen_code(3, 4, 3), 0x2003);
  for (int style = 0; style <= 3; ++style) EXPECT_EQ(old_pen(old_pen_code(1, 20, style)).style, style);
}

// This limit is 16, while old_pen_code already writes wide from 12. The widths given on reading,
// 20 and 4, fall on the same side of both limits, so a pen that is read and written again keeps
// its kind.
TEST(OldWidths, WideAndNarrow) {
  EXPECT_EQ(old_line_width(true), 20);
  EXPECT_EQ(old_line_width(false), 4);
  EXPECT_FALSE(old_is_wide(15));
  EXPECT_TRUE(old_is_wide(16));
}

// Types are numbered as in the electrical names below. The style is a set of bits and the order of
// the tests matters: for other types 0x14 gives 1, so bit 4 wins over 0x10, and 6 gives 1 while 7
// has a code of its own.
TEST(OldPinKinds, WriterTableByTypeAndStyle) {
  struct Row {
    int type, style, code;
  } rows[] = {
      {0, 0, 0},  {0, 4, 0},  {0, 1, 3},  {0, 5, 5},    // IN
      {1, 2, 0},  {1, 1, 4},  {1, 5, 6},  {1, 7, 6},    // OUT
      {4, 0, 0},  {4, 1, 8},  {4, 5, 8},                // BI
      {6, 4, 1},  {6, 6, 1},  {6, 2, 2},  {6, 7, 7},    // any other type
      {6, 1, 0},  {6, 3, 0},  {6, 0x10, 9}, {6, 0x11, 9}, {2, 0, 0}, {8, 0x14, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(old_pin_kind(r.type, r.style), r.code) << r.type << "/" << r.style;
}

TEST(OldPinKinds, ReaderTableIsNotTheWritersInverse) {
  // Several codes share a style because the writer also chose by pin type: 3, 4 and 8 all read as
  // 1, and 5 and 6 both as 5. The type can't be regained from the code.
  const uint8_t styles[] = {0, 4, 2, 1, 1, 5, 5, 7, 1, 16, 6, 0, 0};
  for (int code = 0; code < 13; ++code) EXPECT_EQ(old_pin_style(code), styles[code]) << code;
  EXPECT_EQ(old_pin_style(0x105), 5);  // low 8 bits
  // The low byte of -1 is 255, beyond the table, which reads as style 0.
  EXPECT_EQ(old_pin_style(-1), 0);
  // IN with style 1 is written as 3, which reads back as style 1; OUT
  // with 1 and 4 is written as 6, read as 5.
  EXPECT_EQ(old_pin_style(old_pin_kind(0, 1)), 1);
  EXPECT_EQ(old_pin_style(old_pin_kind(1, 5)), 5);
  EXPECT_EQ(old_pin_style(old_pin_kind(6, 2)), 2);
}

// The nine values form three rows of three; the first and last change places and the middle stays,
// so the mapping undoes itself.
TEST(OldJustification, FirstAndLastRowsExchanged) {
  const int file_of_model[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
  for (int m = 0; m < 9; ++m) {
    EXPECT_EQ(old_file_justification(m), file_of_model[m]) << m;
    EXPECT_EQ(old_model_justification(file_of_model[m]), m) << m;
  }
  // Bad values are treated as file code 0 in both directions: the reader gives the 6 that code 0
  // stands for, and the writer puts 0.
  EXPECT_EQ(old_model_justification(9), 6);  // reader: outside 0..8
  EXPECT_EQ(old_model_justification(-1), 6);
  EXPECT_EQ(old_file_justification(9), 0);  // writer: outside 0..8
  EXPECT_EQ(old_file_justification(-3), 0);
}

// The low four bits are the justification, bit 4 the quarter turn, and visibility is the number of
// bits set among 6 and 7. So 0xD2 splits into justification 2, read as 8, a turn, and visibility
// 2. The 15 in 0x0F is out of range and reads as 6.
TEST(OldTextFlags, JustificationTurnAndVisibility) {
  struct Row {
    int32_t flags;
    int justification, rotated, visibility;
  } rows[] = {
      {0x00, 6, 0, 0}, {0x06, 0, 0, 0}, {0x04, 4, 0, 0}, {0x10, 6, 1, 0},
      {0x20, 6, 0, 0},  // bit 5 alone: two quarter turns, not vertical
      {0x30, 6, 1, 0}, {0x40, 6, 0, 1}, {0x80, 6, 0, 1}, {0xC0, 6, 0, 2}, {0x0F, 6, 0, 0},
      {0xD2, 8, 1, 2},
  };
  for (const Row& r : rows) {
    OldTextFlags t = old_text_flags(r.flags);
    EXPECT_EQ(t.justification, r.justification) << std::hex << r.flags;
    EXPECT_EQ(t.rotated, r.rotated != 0) << std::hex << r.flags;
    EXPECT_EQ(t.visibility, r.visibility) << std::hex << r.flags;
  }
  EXPECT_EQ(old_flags_code(6, false, 0), 0x00);
  // 0x80 for visibility 1, 0x10 for the turn and 0x04 for the middle justification. The reader
  // accepts 0x40 alone as 1 too, but the writer picks 0x80.
  EXPECT_EQ(old_flags_code(4, true, 1), 0x94);
  EXPECT_EQ(old_flags_code(0, false, 2), 0xC6);
  EXPECT_EQ(old_flags_code(0, false, 3), 0x86);  // any other visibility counts as 1
  for (int v : {0, 1, 2}) EXPECT_EQ(old_text_flags(old_flags_code(5, true, v)).visibility, v);
}

// The remainder by 8 of the low byte: 13 gives 5, and -1 is first cut to 255, which gives 7.
TEST(OldOrientation, LowByteReducedBelowEight) {
  const int32_t rows[][2] = {{0, 0}, {7, 7}, {8, 0}, {13, 5}, {0x107, 7}, {-1, 7}, {255, 7}};
  for (auto [code, o] : rows) EXPECT_EQ(old_orientation(code), o) << code;
}

// Names are matched without case. Unknown names and numbers outside the table both end as PAS,
// type 6.
TEST(OldElectricalTypes, NamesBothWays) {
  const char* names[9] = {"IN", "OUT", "OC", "OE", "BI", "TRI", "PAS", "PWR", "NC"};
  for (int t = 0; t < 9; ++t) {
    EXPECT_STREQ(old_electrical_name(t), names[t]);
    EXPECT_EQ(old_electrical_type(names[t]), t);
  }
  EXPECT_EQ(old_electrical_type("in"), 0);
  EXPECT_EQ(old_electrical_type("Pwr"), 7);
  EXPECT_EQ(old_electrical_type("ANALOG"), 6);
  EXPECT_EQ(old_electrical_type(""), 6);
  EXPECT_STREQ(old_electrical_name(9), "PAS");
  EXPECT_STREQ(old_electrical_name(-1), "PAS");
}

// A net name on a pin becomes WIRELABEL because LABEL there already carries the pin name. Matching
// is by exact case, so kt_value passes unchanged.
TEST(OldNames, WriterRenamesByCarrier) {
  struct Row {
    const char* host;
    OldCarrier carrier;
    const char* old;
  } rows[] = {
      {"KT_DEVICE", OldCarrier::Other, "DEVICE"},     {"KT_PKGTYPE", OldCarrier::Pin, "PKG_TYPE"},
      {"KT_VALUE", OldCarrier::Wire, "VALUE"},        {"KT_NETNAME", OldCarrier::Wire, "LABEL"},
      {"KT_SHEETNETNAME", OldCarrier::Wire, "LABEL"}, {"KT_PINNAME", OldCarrier::Wire, "LABEL"},
      {"KT_NETNAME", OldCarrier::Pin, "WIRELABEL"},   {"KT_PINNAME", OldCarrier::Pin, "LABEL"},
      {"KT_SHEETNETNAME", OldCarrier::Pin, "LABEL"},  {"KT_PINNAME", OldCarrier::Symbol, "LABEL"},
      {"KT_SHEETNETNAME", OldCarrier::Symbol, "LABEL"},
      {"KT_NETNAME", OldCarrier::Symbol, "KT_NETNAME"},
      {"KT_NETNAME", OldCarrier::Other, "KT_NETNAME"}, {"kt_value", OldCarrier::Other, "kt_value"},
      {"TOLERANCE", OldCarrier::Pin, "TOLERANCE"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(old_attribute_name(r.host, r.carrier), r.old) << r.host << " " << int(r.carrier);
}

// Old names match without case, and attached decides which of LABEL and WIRELABEL means the net
// name. An attribute already spelled like one of the names the reader produces gets USR_ in front,
// its own spelling kept, so that it can't be taken for a renamed one.
TEST(OldNames, ReaderRenamesWithUsrPrefix) {
  struct Row {
    const char* old;
    bool attached;
    const char* model;
  } rows[] = {
      {"LABEL", false, "KT_NETNAME"},       {"label", false, "KT_NETNAME"},
      {"LABEL", true, "LABEL"},             {"WIRELABEL", true, "KT_NETNAME"},
      {"WIRELABEL", false, "WIRELABEL"},    {"Device", false, "KT_DEVICE"},
      {"PKG_TYPE", true, "KT_PKGTYPE"},     {"value", false, "KT_VALUE"},
      {"KT_VALUE", false, "USR_KT_VALUE"},  {"KT_NETNAME", true, "USR_KT_NETNAME"},
      {"kt_device", false, "USR_kt_device"}, {"KT_PKGTYPE", false, "USR_KT_PKGTYPE"},
      {"KT_PINNAME", false, "KT_PINNAME"},  {"REFDES", false, "REFDES"},
  };
  for (const Row& r : rows) EXPECT_EQ(model_attribute_name(r.old, r.attached), r.model) << r.old;
  // The writer's names read back as the host's.
  for (const char* host : {"KT_DEVICE", "KT_PKGTYPE", "KT_VALUE"})
    EXPECT_EQ(model_attribute_name(old_attribute_name(host, OldCarrier::Other), false), host);
  // The attached flag has to fit the carrier used for writing: a wire's LABEL reads back with
  // false, a pin's WIRELABEL with true.
  EXPECT_EQ(model_attribute_name(old_attribute_name("KT_NETNAME", OldCarrier::Wire), false),
            "KT_NETNAME");
  EXPECT_EQ(model_attribute_name(old_attribute_name("KT_NETNAME", OldCarrier::Pin), true),
            "KT_NETNAME");
}

}  // namespace
