// Component, trace and via records, through the demonstration board and
// small damaged files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/attributes.h"
#include "core/board/board_texts.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/copper_records.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// The walk callbacks capture nothing, so the counts pass through this global. Each counter zeroes
// it first, so counters must not be nested.
int32_t g_count;

// Adds up the matching elements of layers 1 to 32. The comma expression counts and then yields 0,
// which lets the walk go on to the next element.
int32_t count_traces(uint8_t kinds) {
  g_count = 0;
  for (int32_t layer = 1; layer <= 32; ++layer) trc_walk_layer_plain(layer, kinds, [](TrcHandle*) { return ++g_count, 0; });
  return g_count;
}

// Bit 0x80 of the flags marks a trace as variable, one that a routing result may replace; a fixed
// trace has it clear.
int32_t count_variable() {
  g_count = 0;
  for (int32_t layer = 1; layer <= 32; ++layer)
    trc_walk_layer_plain(layer, TRC_ALL, [](TrcHandle* h) { return g_count += h->rec->flags & 0x80 ? 1 : 0, 0; });
  return g_count;
}

// A via is a pad record without a component, so pins are walked too but add 0.
int32_t count_vias() {
  g_count = 0;
  pad_walk_plain([](PadHandle* h) { return g_count += h->rec->comp ? 0 : 1, 0; });
  return g_count;
}

int32_t count_components() {
  g_count = 0;
  cmp_walk([](CompRec*) { return ++g_count, 0; });
  return g_count;
}

class DesignCopperTest : public DesignFileTest {
 protected:
  // The bytes of the demonstration board.
  static std::string example() {
    // A function that returns a value cannot use ASSERT, so a failed open is only recorded here.
    // The loop and the close test f themselves, and the caller then gets an empty string.
    std::FILE* f = std::fopen(SV_SOURCE_DIR "/examples/demo_board.ddf", "rb");
    EXPECT_NE(f, nullptr);
    std::string bytes;
    char buf[4096];
    for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    if (f) std::fclose(f);
    return bytes;
  }
};

TEST_F(DesignCopperTest, DemonstrationBoardSavesAndReloadsIdentically) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0) << boxes();
  EXPECT_EQ(boxes(), "");
  EXPECT_EQ(count_components(), 3);
  EXPECT_EQ(count_traces(TRC_STRAIGHT), 6);
  EXPECT_EQ(count_traces(TRC_VECTOR | TRC_ARC | TRC_AREA), 3);
  EXPECT_EQ(count_vias(), 3);
  std::string first = save("a.ddf");
  ASSERT_EQ(load("a.ddf"), 0);
  EXPECT_EQ(save("b.ddf"), first);
  EXPECT_EQ(design_modified(), 0);
  CompRec* u1 = cmp_find_by_ref("U1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(u1->target_x, CMP_UNSET);
  EXPECT_EQ(u1->flags, 64);
  CompRec* r1 = cmp_find_by_ref("R1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->target_y, 12700000);
  EXPECT_EQ(r1->aux_word2, 5050);
}

TEST_F(DesignCopperTest, RecordLayoutOfTheSave) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0);
  // Line ends become LF here so that the fragments match the CR LF file. Each one is searched on
  // its own, so their order in the file is not tested.
  std::string f = lf(save("a.ddf"));
  const char* expected[] = {
      // Three elements of one key under one header; the group closes with ";".
      "*LT 1 -3810000\n-12700000 -3810000 0 1 0 1\n1270000 10160000 3 1 0 1\n12700000 15240000 3 1 128 1;\n",
      // The last straight group of layer 1 is closed before layer 2's segment.
      "-12700000 -7620000 4 1 128 8;\n*LV 2 -12700000 5080000 -3810000 8890000 4 0 128\n",
      "*LA 2 0 12700000 2540000 0 11520 1 1 128\n",
      // Area points: a line end before every sixth; fills after ":".
      " 2540000 15240000\n-2540000 15240000 -2540000 16510000 -22860000 16510000:\n -20320000 -13970000",
      // Two vias of one x share a group.
      "*V 10160000\n-8890000 3 240 00000003 0 0 0 1\n8890000 3 241 00000003 0 0 0 0;\n",
      // Nine pins: lines of four, four and one pair; no own attributes.
      "*C RN1 /4K7 SIP9\n",
      "-2000000001,-2000000001,0,0,0,-1,0\n1 3 1 3 4 3 65535 3\n65535 3 65535 3 65535 3 65535 3\n0 3\n;\n",
      // Own attributes and the shape's, in name order.
      "1 3\nFAMILY=TIMER\nMFR=TI\nPART=NE555P\n;\n",
  };
  for (const char* e : expected) EXPECT_NE(f.find(e), std::string::npos) << e;
}

TEST_F(DesignCopperTest, AttributesWithoutValueAreLeftOutAndSeparatorsInValuesKeepTheRest) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0);
  char name[] = "AAA", value[] = "", name2[] = "B", value2[] = "X;Y=Z";
  att_set(&cmp_find_by_ref("U1")->attributes, name, value);
  // In the file an attribute is NAME=VALUE and a semicolon ends the group, so a raw X;Y=Z would
  // cut the list short. B sorts before PART, so finding PART after the reload shows that reading
  // went on past B.
  att_set(&cmp_find_by_ref("U1")->attributes, name2, value2);
  std::string f = lf(save("a.ddf"));
  EXPECT_EQ(f.find("AAA"), std::string::npos);
  ASSERT_EQ(load("a.ddf"), 0);
  char key[] = "PART";
  AttrNode* part = att_find(&cmp_find_by_ref("U1")->attributes, key);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(att_value(part), "NE555P");
  char key2[] = "B";
  ASSERT_NE(att_find(&cmp_find_by_ref("U1")->attributes, key2), nullptr);
  EXPECT_STREQ(att_value(att_find(&cmp_find_by_ref("U1")->attributes, key2)), "X_Y_Z");
}

TEST_F(DesignCopperTest, NamesWithBlanksAreWrittenAsOneField) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0);
  // Blanks separate the fields of a record: NE 555 written as it is would leave 555 where the
  // shape name belongs. The blank becomes an underscore, and the reload keeps the underscore.
  std::snprintf(cmp_find_by_ref("U1")->value, CMP_NAME_LEN + 1, "%s", "NE 555");
  net_set_name(Fndnnet(3), "MY OUT");
  save("a.ddf");
  ASSERT_EQ(load("a.ddf"), 0) << boxes();
  EXPECT_STREQ(cmp_find_by_ref("U1")->value, "NE_555");
  EXPECT_STREQ(Fndnnet(3)->name, "MY_OUT");
  EXPECT_EQ(count_traces(TRC_ALL), 9);
}

TEST_F(DesignCopperTest, OldFormKeepsTheDemonstrationBoardAndUnsetTargets) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0);
  ASSERT_EQ(ddf_write_old(home.file("old1.ddf").c_str()), 1);
  std::string old1 = home.read("old1.ddf");
  EXPECT_NE(lf(old1).find("\n-2000000001,-2000000001,0,0,0,-1,64\n"), std::string::npos);
  ASSERT_EQ(load("old1.ddf"), 0);
  EXPECT_EQ(cmp_find_by_ref("U1")->target_x, CMP_UNSET);
  EXPECT_EQ(count_traces(TRC_ALL), 9);
  // The second export must match the first byte for byte, so a reload of the old form loses
  // nothing that this form can hold.
  ASSERT_EQ(ddf_write_old(home.file("old2.ddf").c_str()), 1);
  EXPECT_EQ(home.read("old2.ddf"), old1);
}

TEST_F(DesignCopperTest, RoutedResultReplacesTheVariableTraces) {
  ASSERT_EQ(load_text("demo.ddf", example()), 0);
  // The import reads the same board back, so the number of variable traces must stay equal: the
  // old ones are removed and those in the file take their place.
  int32_t variable = count_variable(), all = count_traces(TRC_ALL), vias = count_vias();
  ASSERT_GT(variable, 0);
  ASSERT_EQ(ddf_write_old(home.file("route.ddf").c_str()), 1);
  ASSERT_EQ(ddf_import_route_result(home.file("route.ddf").c_str()), 0);
  EXPECT_EQ(count_variable(), variable);
  // Areas come back as in a load; vias already there are not doubled.
  EXPECT_EQ(count_traces(TRC_ALL), all + 1);
  EXPECT_EQ(count_vias(), vias);
  // an unreadable result leaves the routing as it was
  all = count_traces(TRC_ALL);
  // A result of 1 is a failure here, while it means success for ddf_write_old. Variable traces
  // removed before the file was opened would show up as a lower count.
  EXPECT_EQ(ddf_import_route_result(home.file("missing.ddo").c_str()), 1);
  EXPECT_EQ(count_variable(), variable);
  EXPECT_EQ(count_traces(TRC_ALL), all);
  EXPECT_EQ(count_vias(), vias);
}

TEST_F(DesignCopperTest, EveryPrefixOfTheBoardLoadsOrFailsCleanly) {
  const std::string board = example();
  // Steps of 23 bytes put the cut at many places inside records, starting with an empty file.
  // Either result is accepted, but a failed load must clear the path, so that a later save cannot
  // overwrite the file, and must mark the design modified.
  for (size_t n = 0; n < board.size(); n += 23) {
    int32_t r = load_text("part.ddf", board.substr(0, n));
    if (r != 0) {
      EXPECT_EQ(std::string(dsg_path()), "") << n;
      EXPECT_EQ(design_modified(), 1) << n;
    }
  }
}

TEST_F(DesignCopperTest, DamagedCopperRecordsFailCleanly) {
  const std::string board = example();
  const struct { const char* from; const char* to; } cases[] = {
      {"*LT 1 10160000", "*LT 3 10160000"},                       // a layer the board lacks
      {"*LV 2 -12700000", "*LV 0 -12700000"},
      {"-8890000 3 240 00000003", "-8890000 9 240 00000003"},     // net 9 does not exist
      {"0 0 240 00000003 0 0 0 1;", "0 0 240 00000003 0 5 0 1;"},  // via shift 5
      {"0 0 240 00000003", "0 0 999 00000003"},                   // pad code
      {"1 1 4 1\n", "1 1 40 1\n"},                                 // pin net
      {"*C U1 /NE555 DIP8", "*C U1 /NE555 NOSUCH"},                // shape nowhere
      {"*C U1 /NE555", "*C U1 NE555"},                             // value without "/"
      {"7620000 12700000 1 1 0 4;", "7620000 12700000 1 1 0 4"},  // group never closed
  };
  // Each case damages the first match in a fresh copy of the board. boxes() also empties the list,
  // so a message from one case cannot satisfy the next.
  for (const auto& c : cases) {
    std::string text = board;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::strlen(c.from), c.to);
    EXPECT_EQ(load_text("bad.ddf", text), DDF_SYNTAX) << c.to;
    EXPECT_NE(boxes().find("Bad character(s) in DDF line"), std::string::npos) << c.to;
    EXPECT_EQ(std::string(dsg_path()), "") << c.to;
  }
  // A via span beyond the table becomes the last span.
  std::string text = board;
  // The pattern is 25 characters long and was already found by the via shift case above. The third
  // number after the layer mask changes from 0 to 7, and the load succeeds where a shift of 5 is
  // refused.
  text.replace(text.find("0 0 240 00000003 0 0 0 1;"), 25, "0 0 240 00000003 0 0 7 1;");
  EXPECT_EQ(load_text("span.ddf", text), 0);
}

}  // namespace

namespace {

// The first element of the kinds on the layer, as a copy.
TrcHandle g_found;
// The walk is not stopped at the first hit: later elements are skipped because g_found already has
// a record. The copy still points at the design's record, so it is of use only until the next
// load.
bool first_element(int32_t layer, uint8_t kinds) {
  g_found = TrcHandle{};
  trc_walk_layer_plain(layer, kinds, [](TrcHandle* h) {
    if (!g_found.rec) g_found = *h;
    return 0;
  });
  return g_found.rec != nullptr;
}

PadHandle g_via;
// Pads with a component are pins and are passed over. The result goes stale with the next load, so
// each version below searches again.
bool first_via() {
  g_via = PadHandle{};
  pad_walk_plain([](PadHandle* h) {
    if (!g_via.rec && !h->rec->comp) g_via = *h;
    return 0;
  });
  return g_via.rec != nullptr;
}

TEST_F(DesignFileTest, OldComponentsTracesAndViasLoadWithTheirValues) {
  // Every fixture moves its board by (-25,400,000, -12,700,000).
  {
    SCOPED_TRACE("3.50");
    dsg_set_path(fixture("v350.ddf").c_str());
    ASSERT_EQ(ddf_load(), 0) << boxes();
    CompRec* r9 = cmp_find_by_ref("R9");
    ASSERT_NE(r9, nullptr);
    EXPECT_STREQ(r9->shape->name, "OLD");
    EXPECT_EQ(r9->x, 12700000 - 25400000);
    EXPECT_EQ(r9->rotation, 5760);
    EXPECT_EQ(r9->target_x, CMP_UNSET);
    EXPECT_EQ(r9->value_text.dx, r9->ref_text.dx);
    PadHandle* p1 = pad_of_pin(r9, 0);
    PadHandle* p2 = pad_of_pin(r9, 1);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->rec->net, 0u);
    // Bit 0 stands for layer 1 and bit 1 for layer 2: the first pad is on both, the second on
    // layer 1 only. The mask of 3 leaves higher bits unchecked.
    EXPECT_EQ(p1->rec->layers & 3u, 3u);
    EXPECT_EQ(p2->rec->layers, 1u);
    pad_handle_free(p1);
    pad_handle_free(p2);
    ASSERT_TRUE(first_element(1, TRC_HORZ));
    // A horizontal trace is keyed by its y, so the y offset applies: 1270000 - 12700000 =
    // -11430000. The vertical one below is keyed by x and takes the x offset.
    EXPECT_EQ(g_found.key, 1270000 - 12700000);
    EXPECT_EQ(g_found.start, -25400000);
    EXPECT_EQ(g_found.rec->flags & 0x80, 0);   // "V": fixed
    ASSERT_TRUE(first_element(1, TRC_VERT));
    EXPECT_EQ(g_found.key, 5080000 - 25400000);
    EXPECT_EQ(g_found.rec->flags & 0x80, 0x80);
    EXPECT_EQ(g_found.rec->code, 2);
    ASSERT_TRUE(first_via());
    EXPECT_EQ(g_via.rec->code, 240);
    EXPECT_EQ(g_via.rec->layers & 3u, 3u);
  }
  {
    SCOPED_TRACE("4.01");
    dsg_set_path(fixture("v401.ddf").c_str());
    ASSERT_EQ(ddf_load(), 0) << boxes();
    CompRec* r1 = cmp_find_by_ref("R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->aux_word1, 5050);   // 0.5
    EXPECT_EQ(r1->aux_word2, 5025);
    EXPECT_EQ(r1->aux_real, -1.0);
    EXPECT_EQ(r1->ref_text.dy, 2540000);
    EXPECT_EQ(r1->ref_text.height, 1270000);   // from the shape's labels
    EXPECT_EQ(r1->ref_text.width, 1016000);
    EXPECT_EQ(r1->target_y, CMP_UNSET);
    ASSERT_TRUE(first_element(1, TRC_HORZ));   // flags 0x14: horizontal, variable
    EXPECT_EQ(g_found.key, 1270000 - 12700000);
    EXPECT_EQ(g_found.rec->flags & 0x80, 0x80);
    ASSERT_TRUE(first_via());
    EXPECT_EQ(g_via.rec->code, 241);           // old via code 34
  }
  {
    SCOPED_TRACE("4.80");
    dsg_set_path(fixture("v480.ddf").c_str());
    ASSERT_EQ(ddf_load(), 0) << boxes();
    ASSERT_TRUE(first_element(1, TRC_DIAG_UP));
    int32_t x1, y1, x2, y2;
    trc_get_ends(&g_found, &x1, &y1, &x2, &y2);
    // Rounding must not bend a diagonal. p_record writes 1200 in old files where current ones have
    // 25400000, so one old unit is 21166.67: x1 is one unit rounded up to 21167, y1 half a unit
    // rounded down to 10583. Rounding the far ends separately could make the two sides differ by
    // one.
    EXPECT_EQ(x2 - x1, y2 - y1);
    EXPECT_EQ(x1, 21167 - 25400000);
    EXPECT_EQ(y1, 10583 - 12700000);
  }
}

}  // namespace

namespace {

TEST_F(DesignFileTest, RealsAreWrittenWithADecimalPointInAnyLocale) {
  const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  const char* set = nullptr;
  // setlocale returns null for a locale that is not installed; the first that works stays active
  // for the load and the save.
  for (const char* l : comma_locales)
    if ((set = std::setlocale(LC_NUMERIC, l))) break;
  if (!set) GTEST_SKIP() << "no locale with a decimal comma is installed";
  std::FILE* f = std::fopen(SV_SOURCE_DIR "/examples/demo_board.ddf", "rb");
  std::string bytes;
  char buf[4096];
  for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  if (f) std::fclose(f);
  ASSERT_EQ(load_text("demo.ddf", bytes), 0);
  std::string saved = lf(save("a.ddf"));
  // Back to C before the last load, so a file written under the comma locale is read under another
  // one. A comma would give 0,000000 here and, in a comma-separated line, one field too many.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(saved.find("\n0.000000\n"), std::string::npos);
  EXPECT_NE(saved.find(",-1,64\n"), std::string::npos);
  ASSERT_EQ(load("a.ddf"), 0);
}

}  // namespace
