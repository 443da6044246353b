// The old-format fixtures under tests/data/oldformat, walked record by
// record through the format's own line functions with the reader's
// failure rules (2 read, 4 bad header, 7 a record that fails), so that each
// fixture is shown to hold what it is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "addins/oldformat/field_scan.h"
#include "addins/oldformat/old_codes.h"
#include "addins/oldformat/old_records.h"

namespace {

// What a walk collected, in file order. The lists run on across all shapes of a file, so tests
// index them by position, and after a failure they keep what was read before it.
struct Census {
  std::vector<std::string> shapes, placements, attributes, texts;
  std::vector<std::pair<int16_t, int16_t>> pairs;
  std::vector<OldArcLine> arcs;
  std::vector<OldPinLine> pins;
  std::vector<std::array<int32_t, 4>> runs;
  std::vector<OldLineKind> lines;
  std::vector<int> orientations;
};

// Holds the file as lines and steps through them with one cursor, which record and block share.
// The list doesn't change after construction, so references to a line stay valid while the cursor
// moves on.
class Walker {
 public:
  explicit Walker(const std::string& name) {
    std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/" + name,
                     std::ios::binary);
    // A fatal assertion can't be used in a constructor, so a file that won't open is noted here
    // and construction goes on.
    EXPECT_TRUE(in) << name;
    std::string line;
    while (read_line(in, &line)) lines_.push_back(line);
  }

  int walk(Census* c) {
    OldFrame frame;
    // The size is tested first because the header needs three lines to exist.
    if (lines_.size() < 3 || !old_read_header(lines_[0], lines_[1], lines_[2], &frame)) return 4;
    for (pos_ = 3; pos_ < lines_.size();) {
      const std::string& line = lines_[pos_++];
      // Passes over lines left outside any block, which have no star. The length test protects
      // line[1] in record.
      if (line.find('*') == std::string::npos || line.size() < 2) continue;
      if (!record(line, c)) return 7;
    }
    return 2;
  }

 private:
  // The continuation lines of a block up to the one with ';'; false when
  // the file ends first.
  template <class F>
  bool block(F&& each) {
    // The line with ';' is handed to each before the end is tested, so data standing on it still
    // counts.
    while (pos_ < lines_.size()) {
      const std::string& line = lines_[pos_++];
      each(line);
      if (old_ends_block(line)) return true;
    }
    return false;
  }

  // A line that doesn't parse is skipped; the block fails just when its ';' is missing.
  bool attributes(Census* c) {
    return block([&](const std::string& l) {
      OldAttribute a;
      if (old_read_attribute(l, false, &a)) c->attributes.push_back(a.name + "=" + a.value);
    });
  }

  bool record(const std::string& line, Census* c) {
    switch (line[1]) {
      case 'S': {
        std::string name;
        int32_t w, h;
        // The order matters: the cursor is checked before the size line is fetched, so a file
        // ending after the shape name fails instead of reading past the list.
        if (!old_read_shape_name(line, &name) || pos_ >= lines_.size() ||
            !old_read_size(lines_[pos_++], &w, &h))
          return false;
        c->shapes.push_back(name);
        // Four blocks follow in fixed order: pairs, pins, arcs, attributes. Each starts where the
        // one before left the cursor, and the && chain stops at the first without an end.
        return block([&](const std::string& l) {
                 for (auto p : old_read_pairs(l)) c->pairs.push_back(p);
               }) &&
               block([&](const std::string& l) {
                 OldPinLine p;
                 if (old_read_pin(l, &p)) c->pins.push_back(p);
               }) &&
               block([&](const std::string& l) {
                 OldArcLine a;
                 if (!old_read_arc(l, &a)) return;
                 old_normalize_arc(&a.start, &a.sweep);
                 c->arcs.push_back(a);
               }) &&
               attributes(c);
      }
      case 'C': {
        OldPlacement p;
        if (!old_read_placement(line, &p)) return false;
        // A placement must name a shape met earlier in the file, spelled the same; this is what
        // makes broken_order.sch give 7.
        if (std::find(c->shapes.begin(), c->shapes.end(), p.name) == c->shapes.end()) return false;
        c->placements.push_back(p.name);
        c->orientations.push_back(old_orientation(p.orientation));
        return attributes(c);
      }
      case 'A': {
        OldAttribute a;
        // The prefix keeps these apart from attributes found in blocks. One that can't be read is
        // dropped without failing the file, unlike a placement or a free text.
        if (old_read_attribute(line, true, &a)) c->attributes.push_back("*A " + a.name + "=" + a.value);
        return true;
      }
      case 'X': {
        OldFreeText t;
        if (!old_read_free_text(line, &t)) return false;
        // The bar marks vertical text and the dash horizontal; the dash is no minus sign.
        // "Justification nine -6" is horizontal with 9 out of range, which reads as 6.
        c->texts.push_back(t.text + (t.vertical() ? " |" : " -") +
                           std::to_string(old_model_justification(t.justification)));
        return true;
      }
      case 'L':
        if (line.size() > 2 && line[2] == 'V') {
          OldSegment s;
          if (!old_read_segment(line, &s)) return false;
          c->lines.push_back(old_line_kind(s.kind, s.b));
          return true;
        }
        if (line.size() > 2 && line[2] == 'T') {
          OldRunHeader run;
          if (!old_read_run_header(line, &run)) return false;
          // Declared outside the lambda so that it lasts from step to step: a step with an unknown
          // direction leaves it alone and the previous segment is stored again.
          std::array<int32_t, 4> seg{};
          return block([&](const std::string& l) {
            OldRunStep step;
            if (!old_read_run_step(l, &step)) return;
            old_run_segment(step.dir, step.a, step.b, run.c, &seg[0], &seg[1], &seg[2], &seg[3]);
            c->runs.push_back(seg);
          });
        }
        return true;
      // The content is ignored, but a missing ';' still fails the file.
      case 'V': return block([](const std::string&) {});
      // Unknown records pass; lines after them without a star are skipped by walk.
      default: return true;
    }
  }

  std::vector<std::string> lines_;
  size_t pos_ = 0;
};

int walk(const std::string& name, Census* c) { return Walker(name).walk(c); }

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(OldFixtures, SingleSheet) {
  Census c;
  ASSERT_EQ(walk("single.sch", &c), 2);
  EXPECT_EQ(c.shapes, std::vector<std::string>{"RES"});
  EXPECT_EQ(c.placements, std::vector<std::string>{"RES"});
  EXPECT_TRUE(has(c.attributes, "*A LABEL=IN"));
  EXPECT_TRUE(has(c.attributes, "*A TXT=Single sheet"));
  EXPECT_TRUE(has(c.attributes, "WIRELABEL=OUT"));
  EXPECT_EQ(c.lines, (std::vector<OldLineKind>{OldLineKind::Wire, OldLineKind::Wire,
                                                OldLineKind::Bus, OldLineKind::Graphic}));
  // Fatal, as is the size check on arcs further down, because the elements are then read by index.
  ASSERT_EQ(c.pairs.size(), 9u);
  EXPECT_TRUE(old_pen(c.pairs[3].second).wide);  // pen 268: colour 12, wide
}

TEST(OldFixtures, TreeOfThreeFilesLinkedByFile) {
  Census top, sub1, sub2;
  ASSERT_EQ(walk("top.sch", &top), 2);
  ASSERT_EQ(walk("sub1.sch", &sub1), 2);
  ASSERT_EQ(walk("sub2.sch", &sub2), 2);  // LF line ends
  // The top names both sub-sheets and itself; sub1 names its own file.
  for (const char* f : {"FILE=SUB1.SCH", "FILE=SUB2.SCH", "FILE=TOP.SCH"})
    EXPECT_TRUE(has(top.attributes, f)) << f;
  EXPECT_TRUE(has(sub1.attributes, "FILE=SUB1.SCH"));
  EXPECT_TRUE(has(sub1.attributes, "PORT=1"));  // a port on the sub-sheet
  EXPECT_EQ(sub2.texts, std::vector<std::string>{"Second sub-sheet, LF line ends -0"});
}

TEST(OldFixtures, MultiGateShapesWithAndWithoutGate1) {
  Census c;
  ASSERT_EQ(walk("gates.sch", &c), 2);
  EXPECT_EQ(c.shapes, (std::vector<std::string>{"7400/1", "DUAL/1", "DUAL/2"}));
  EXPECT_EQ(c.placements, (std::vector<std::string>{"7400/1", "7400/1", "DUAL/1", "DUAL/2"}));
  // Counted rather than looked up, so a second GATE1 entry would fail the test.
  EXPECT_EQ(std::count_if(c.attributes.begin(), c.attributes.end(),
                          [](const std::string& a) { return a.starts_with("GATE1="); }),
            1);
  EXPECT_TRUE(has(c.attributes, "PARTS=4"));
  EXPECT_TRUE(has(c.attributes, "#=1,4,9,12"));
  EXPECT_TRUE(has(c.attributes, "SIGNAL=GND,7"));
  // One entry for each placement above, already reduced below eight: the second 7400/1 has 5 and
  // DUAL/2 has 2.
  EXPECT_EQ(c.orientations, (std::vector<int>{0, 5, 0, 2}));
}

TEST(OldFixtures, FeaturesAndSixteenBitWraps) {
  Census c;
  ASSERT_EQ(walk("features.sch", &c), 2);  // a grid of 0 reads as 1
  EXPECT_EQ(c.shapes, (std::vector<std::string>{"TIED", "PORT_IN"}));
  ASSERT_GE(c.pairs.size(), 4u);
  // Values wrap at 16 bits: 40000 - 65536 = -25536.
  EXPECT_EQ(c.pairs[1], (std::pair<int16_t, int16_t>{-25536, 0}));  // 40000
  EXPECT_EQ(c.pairs[3], (std::pair<int16_t, int16_t>{100, -25536}));
  ASSERT_EQ(c.arcs.size(), 2u);
  // The negative sweep is turned positive by moving the start back: -300 + 23040 = 22740, with
  // sweep 200.
  EXPECT_EQ(c.arcs[0].start, 22740);  // -100 - 200 brought into range
  EXPECT_EQ(c.arcs[0].sweep, 200);
  // 70000 - 65536 = 4464, whose low byte is 112. That is past the sixteen colours, hence white in
  // the next check.
  EXPECT_EQ(c.arcs[0].color, 4464);  // 70000 in 16 bits, white as a colour
  EXPECT_EQ(old_color_from_index(c.arcs[0].color), 0xFFFFFFu);
  EXPECT_EQ(old_arc_style(c.arcs[0].style), 2);
  EXPECT_EQ(c.arcs[1].start, 23000);
  EXPECT_EQ(c.arcs[1].sweep, 23040);
  EXPECT_EQ(old_arc_style(c.arcs[1].style), 2);  // code 9
  EXPECT_TRUE(has(c.attributes, "#=1|2|3"));
  // Both copies must be kept, as the walk merges nothing.
  EXPECT_EQ(std::count(c.attributes.begin(), c.attributes.end(), "#=5"), 2);  // duplicates
  EXPECT_TRUE(has(c.attributes, "SIGNAL=VCC,14,28"));
  EXPECT_TRUE(has(c.attributes, "value=has a"));  // cut at ';', which ends the block
  EXPECT_FALSE(has(c.attributes, "LABEL=read outside the block"));
  EXPECT_TRUE(has(c.attributes, "LABEL=CLK"));
  // "*LT": horizontal, the two diagonals with odd values, vertical, then a
  // dir of 9 keeping the segment before it.
  const std::vector<std::array<int32_t, 4>> runs = {{100, 300, 200, 300},
                                                    {153, -148, 158, -143},
                                                    {148, 153, 146, 155},
                                                    {300, 200, 300, 300},
                                                    {300, 200, 300, 300},
                                                    {0, 100, 100, 100}};
  EXPECT_EQ(c.runs, runs);
  EXPECT_EQ(c.lines, std::vector<OldLineKind>{OldLineKind::Wire});  // kind 70000 is 4464
  EXPECT_EQ(c.texts, (std::vector<std::string>{"Vertical text, with blanks |4",
                                               "Justification nine -6"}));
}

TEST(OldFixtures, BrokenFilesGiveTheirResults) {
  const std::pair<const char*, int> rows[] = {{"broken_header.sch", 4},
                                              {"broken_lv.sch", 7},      // short "*LV"
                                              {"broken_order.sch", 7},   // "*C" before its "*S"
                                              {"broken_block.sch", 7}};  // a block without ';'
  for (auto [name, result] : rows) {
    // A new Census for each file: shapes left from an earlier one could satisfy the placement in
    // broken_order.sch and hide its failure.
    Census c;
    EXPECT_EQ(walk(name, &c), result) << name;
  }
}

}  // namespace
