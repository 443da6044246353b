/*
 * Checks the edits that work on part of a trace: adding a line that merges with its neighbours,
 * cutting a section out, and trimming dangling ends back to a contact. Each test places elements
 * in the shared store, runs one or more edits and compares the text dump of the whole store, so an
 * element left over or lost shows up as well. In the dump L is the layer, n the net, c the width
 * code and f the flags in hex, where f80 is a variable trace and f00 a fixed one. Vias matter here
 * only as contacts that hold a trace.
 */
#include "core/copper/trace_sections.h"

#include "libs/graph/geo_objects.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

class SectionTest : public EditTest {};

struct Seg {
  int32_t x1, y1, x2, y2;
  uint32_t net;
};

struct AddCase {
  const char* name;
  std::vector<Seg> before;  // net 1 unless said, code 1, layer 1
  Seg add;
  // When set, a gap of one unit between the new line and an element is closed with a short trace
  // of its own.
  int gap_link;
  const char* after;
};

// Only elements on the same line with the same net merge. The dump lists the lower end first even
// when the line was given the other way round, as in the vertical case, which is added from
// 2,000,000 down to 500,000.
TEST_F(SectionTest, AddJoinsCollinearElementsOfItsNetAndCode) {
  const AddCase cases[] = {
      {"absorbs an element inside it", {{200000, 0, 300000, 0, 1}}, {0, 0, 1000000, 0, 1}, 0,
       "L1 (0,0)-(1000000,0) n1 c1 f80\n"},
      {"extends the element its first end lies on", {{0, 0, 1000000, 0, 1}}, {500000, 0, 2000000, 0, 1}, 0,
       "L1 (0,0)-(2000000,0) n1 c1 f80\n"},
      {"merges at both ends", {{0, 0, 400000, 0, 1}, {600000, 0, 900000, 0, 1}}, {400000, 0, 600000, 0, 1}, 0,
       "L1 (0,0)-(900000,0) n1 c1 f80\n"},
      {"leaves another net alone", {{200000, 0, 300000, 0, 2}}, {0, 0, 1000000, 0, 1}, 0,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL1 (200000,0)-(300000,0) n2 c1 f80\n"},
      {"one unit off: unchanged", {{1000000, 1, 2000000, 1, 1}}, {0, 0, 1000000, 0, 1}, 0,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL1 (1000000,1)-(2000000,1) n1 c1 f80\n"},
      {"one unit off with the gap link", {{1000000, 1, 2000000, 1, 1}}, {0, 0, 1000000, 0, 1}, 1,
       "L1 (0,0)-(1000000,0) n1 c1 f80\nL1 (1000000,0)-(1000000,1) n1 c1 f80\nL1 (1000000,1)-(2000000,1) n1 c1 f80\n"},
      {"extends a vertical element", {{0, 0, 0, 1000000, 1}}, {0, 2000000, 0, 500000, 1}, 0,
       "L1 (0,0)-(0,2000000) n1 c1 f80\n"},
      {"extends a '/' element", {{0, 0, 1000000, 1000000, 1}}, {500000, 500000, 1500000, 1500000, 1}, 0,
       "L1 (0,0)-(1500000,1500000) n1 c1 f80\n"},
      {"extends a '\\' element", {{0, 1000000, 1000000, 0, 1}}, {500000, 500000, 1500000, -500000, 1}, 0,
       "L1 (0,1000000)-(1500000,-500000) n1 c1 f80\n"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    for (const Seg& s : c.before) place(s.x1, s.y1, s.x2, s.y2, s.net);
    // The argument after the flags turns drawing on, and with it the answer is 1.
    EXPECT_EQ(trc_add_line(c.add.x1, c.add.y1, c.add.x2, c.add.y2, 1, c.add.net, kCode10, TRC_FLAG_VARIABLE, 1,
                           c.gap_link),
              1);
    EXPECT_EQ(traces(), c.after);
    // Merging takes elements out and puts others in, so the store's own consistency is tested
    // after each case.
    EXPECT_EQ(store_check::faults(), "");
  }
}

// The answer does not tell whether something was added: the first call adds a trace and gives 0,
// the second adds nothing and gives 1.
TEST_F(SectionTest, AddAnswersOneOnlyWhenDrawing) {
  EXPECT_EQ(trc_add_line(0, 0, 1000000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE, 0, 0), 0);
  EXPECT_EQ(traces(), "L1 (0,0)-(1000000,0) n1 c1 f80\n");
  EXPECT_EQ(trc_add_line(5, 5, 5, 5, 1, 1, kCode10, TRC_FLAG_VARIABLE, 0, 0), 1);  // two equal points
  EXPECT_EQ(traces(), "L1 (0,0)-(1000000,0) n1 c1 f80\n");
}

// The new line is variable, yet the joined element comes out as f00, so the flags of the stored
// element win over those passed in.
TEST_F(SectionTest, MergeKeepsTheTraceTypeOfTheElementTakenIn) {
  ASSERT_NE(trc_insert(0, 0, 1000000, 0, 1, 1, kCode10, 0), nullptr);  // a fixed trace
  trc_add_line(1000000, 0, 2000000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1, 0);
  EXPECT_EQ(traces(), "L1 (0,0)-(2000000,0) n1 c1 f00\n");
}

// The grid step is the shortest length a loose piece may have after a cut.
struct CutCase {
  const char* name;
  int32_t grid;
  bool via_left;  // a via at (100,000, 0) holds the left piece
  Seg cut;
  const char* after;
};

TEST_F(SectionTest, CutLeavesThePiecesThatAreLongEnoughOrTouched) {
  // The cut leaves two pieces of 400,000 each. They pass a step of 254,000 but fall short of
  // 508,000, where only a piece with a contact survives. In the last case the line ends 200,000
  // beyond the element, and the element grows to 1,200,000 instead of losing a part.
  const CutCase cases[] = {
      {"fine grid", 254000, false, {400000, 0, 600000, 0, 1},
       "L1 (0,0)-(400000,0) n1 c1 f80\nL1 (600000,0)-(1000000,0) n1 c1 f80\n"},
      {"coarse grid drops short pieces", 508000, false, {400000, 0, 600000, 0, 1}, ""},
      {"coarse grid keeps a touched piece", 508000, true, {400000, 0, 600000, 0, 1},
       "L1 (0,0)-(400000,0) n1 c1 f80\n"},
      {"reaching past lengthens", 254000, false, {800000, 0, 1200000, 0, 1}, "L1 (0,0)-(1200000,0) n1 c1 f80\n"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    // A via left from the case before would hold a piece that is expected to go.
    pad_tree_clear();
    grid_set(c.grid);
    if (c.via_left) full_via(100000, 0);
    place(0, 0, 1000000, 0);
    EXPECT_EQ(trc_cut_line(c.cut.x1, c.cut.y1, c.cut.x2, c.cut.y2, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1, 0), 1);
    EXPECT_EQ(traces(), c.after);
  }
}

// Both stubs are equally short, so what decides is whether the place they hang on is still there:
// x = 500,000 lies in the removed section, x = 900,000 on a kept piece.
TEST_F(SectionTest, CutRemovesAStubThatHungOnTheRemovedSection) {
  place(0, 0, 1000000, 0);
  place(500000, 0, 500000, 100000);  // short stub on the part cut away
  place(900000, 0, 900000, 100000);  // short stub on a kept piece
  trc_cut_line(300000, 0, 700000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1, 0);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(300000,0) n1 c1 f80\nL1 (700000,0)-(1000000,0) n1 c1 f80\n"
            "L1 (900000,0)-(900000,100000) n1 c1 f80\n");
}

TEST_F(SectionTest, CutOfADiagonalKeepsPiecesOnItsLine) {
  place(0, 0, 1000000, 1000000);
  trc_cut_line(300000, 300000, 600000, 600000, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1, 0);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(300000,300000) n1 c1 f80\nL1 (600000,600000)-(1000000,1000000) n1 c1 f80\n");
}

struct TrimCase {
  const char* name;
  std::vector<int32_t> vias;  // x of full vias on the element's line
  const char* after;
};

// A trace needs two separate contacts to carry anything, so with one or none it goes completely;
// with more it shrinks to the span between the outermost ones.
TEST_F(SectionTest, TrimCutsDanglingEndsBackToTheNearestContact) {
  const TrimCase cases[] = {
      {"no contact: removed", {}, ""},
      {"a via at one end only: removed", {0}, ""},
      {"vias at both ends: unchanged", {0, 1000000}, "L1 (0,0)-(1000000,0) n1 c1 f80\n"},
      {"vias inside: trimmed to their span", {200000, 700000}, "L1 (200000,0)-(700000,0) n1 c1 f80\n"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    for (int32_t x : c.vias) full_via(x, 0);
    place(0, 0, 1000000, 0);
    // The handle belongs to the caller and is freed after the trim, also in the cases where the
    // trim removed the element itself.
    TrcHandle* e = trc_find_at(500000, 0, 1, 1, TRC_HORZ);
    ASSERT_NE(e, nullptr);
    trc_trim_ends(e, 1);
    trc_handle_free(e);
    EXPECT_EQ(traces(), c.after);
  }
}

TEST_F(SectionTest, TrimStopsAtATraceContact) {
  place(0, 0, 1000000, 0);
  // The branch touches the trace at x = 300,000 and counts as a contact like a via, so only the
  // part from 0 to 300,000 is cut off.
  place(300000, 0, 300000, 800000);  // a branch
  full_via(300000, 800000);
  full_via(1000000, 0);
  TrcHandle* e = trc_find_at(500000, 0, 1, 1, TRC_HORZ);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(trc_trim_ends(e, 1), 1);
  trc_handle_free(e);
  EXPECT_EQ(traces(), "L1 (300000,0)-(1000000,0) n1 c1 f80\nL1 (300000,0)-(300000,800000) n1 c1 f80\n");
}

// trc_trim_ends would accept the via at x = 0 and leave that end alone. The inner variant skips it
// and goes on to the next contact at 600,000. The other end has no contact and still stays at
// 1,000,000, so just one end is trimmed.
TEST_F(SectionTest, InnerTrimIgnoresAContactExactlyAtTheTrimmedEnd) {
  full_via(0, 0);
  full_via(600000, 0);
  place(0, 0, 1000000, 0);
  TrcHandle* e = trc_find_at(500000, 0, 1, 1, TRC_HORZ);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(trc_trim_ends_inner(e, 1, 1), 1);
  trc_handle_free(e);
  EXPECT_EQ(traces(), "L1 (600000,0)-(1000000,0) n1 c1 f80\n");
}

TEST_F(SectionTest, ArcCutKeepsThePartBeyondTheSecondPoint) {
  // Arc angles count 64 to the degree: 180 * 64 = 11,520, and the cut at 90 degrees shows up as
  // 5,760 in the dump.
  GeoArc* arc = arc_new(0, 0, 1000000, 0, 11520);  // half circle from 0 to 180 degrees
  ASSERT_NE(trc_insert_arc(arc, 1, 1, kCode10, TRC_FLAG_VARIABLE), nullptr);
  // The caller still owns the arc after the insert and has to free it.
  arc_free(arc);
  EXPECT_EQ(trc_cut_arc_between(1000000, 0, 0, 1000000, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1), 1);
  EXPECT_EQ(traces(), "L1 arc (0,0) r1000000 5760..11520 n1 c1\n");
  // The first point is 5,000,000 from the centre, far off the radius of 1,000,000, so no arc is
  // matched.
  EXPECT_EQ(trc_cut_arc_between(0, 5000000, 0, 1000000, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1), 0);  // no arc there
}

}  // namespace

namespace {

TEST_F(SectionTest, DrawFlagErasesWhatIsTakenInAndDrawsWhatIsMade) {
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  place(0, 0, 400000, 0);
  // The new line joins the placed one into a single element from 0 to 1,000,000, which is what the
  // cut below has to erase.
  trc_add_line(400000, 0, 1000000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE, 0, 0);  // not drawn
  EXPECT_TRUE(canvas.calls.empty());
  // This leaves 200,000 on the left, which is too short and dropped, and 400,000 on the right.
  trc_cut_line(200000, 0, 600000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE, 1, 0);
  std::string all;
  for (const std::string& c : canvas.calls) all += c + "\n";
  // the whole element is erased and the one piece long enough is drawn
  size_t lines = 0;
  // Erasing and drawing are both recorded as line calls, so one of each makes two.
  for (size_t at = all.find("line "); at != std::string::npos; at = all.find("line ", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << all;
  EXPECT_NE(all.find("line 0 0 1000000 0"), std::string::npos) << all;
  EXPECT_NE(all.find("line 600000 0 1000000 0"), std::string::npos) << all;
  // The canvas is a local object, so the shell must let go of it before the test returns.
  shell.set_draw_view(nullptr);
}

}  // namespace
