#include "core/copper/drc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/board_texts.h"
#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/copper/clearance.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/reports.h"
#include "core/services.h"
#include "tests/core/copper/checks_fixture.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/point_index.h"
#include "tests/support/temp_home.h"

namespace {

// Two full checks, each result with its error count and report; the second
// runs over what the first left (the table of columns made).
std::string checked_twice(const TempHome& home) {
  std::string out;
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t clean = drc_run_all();  // before the count and the report are read
    out += std::to_string(clean) + " " + std::to_string(drc_error_count()) + "\n" + home.read("board.err");
    drc_markers_clear();
  }
  return out;
}

// A ratsnest built from nothing, and every connection of the nets.
std::string ratsnest_built(const std::vector<uint16_t>& nets) {
  std::string out = std::to_string(rat_build(NET_NONE)) + "\n";
  for (uint16_t net : nets)
    for (const RatConn* r = Fndnnet(net)->connections; r; r = r->next)
      out += std::to_string(net) + ": " + std::to_string(r->x1) + "," + std::to_string(r->y1) + " " +
             std::to_string(r->x2) + "," + std::to_string(r->y2) + " " + std::to_string(r->score) + "\n";
  return out;
}

// Every pin and trace element as the plain walks give them, for checks
// run over each one by one.
std::vector<PadHandle> copy_pads() {
  static std::vector<PadHandle>* out;
  std::vector<PadHandle> pads;
  out = &pads;
  pad_walk_plain([](PadHandle* p) { return out->push_back(*p), 0; });
  return pads;
}

std::vector<TrcHandle> copy_traces() {
  static std::vector<TrcHandle>* out;
  std::vector<TrcHandle> traces;
  out = &traces;
  trc_walk_layer_plain(0, TRC_ALL, [](TrcHandle* h) { return out->push_back(*h), 0; });
  return traces;
}

std::string marks(const DrcMark* m) {
  std::string out;
  for (; m; m = m->next) out += " " + std::to_string(m->x) + "," + std::to_string(m->y);
  return out;
}

class Drc : public ReportCheckTest {
 protected:
  void TearDown() override {
    drc_markers_clear();
    ReportCheckTest::TearDown();
  }
  // Violations on layers 1 and 4 (checked in the order 1, 2, 4, 3), a copper
  // area of another net over a trace on layer 2, two overlapping vias.
  void board_with_errors() {
    trace(0, 0, 100000, 0, 1);
    trace(0, 25, 100000, 25, 2);
    trace(0, 300000, 0, 400000, 1, kCode10, 4);
    trace(20, 300000, 20, 400000, 2, kCode10, 4);
    trace(0, 800000, 50000, 850000, 1, kCode10, 2);
    area({{{-1000, 790000, 10000, 805000}}}, 3, 2);
    via(500000, 0, 1);
    via(500300, 0, 2);
  }
};

TEST_F(Drc, CleanBoardWritesOnlyTheEndLine) {
  trace(0, 0, 100000, 0, 1);
  trace(0, 10000, 100000, 10000, 2);
  EXPECT_EQ(drc_run_all(), 1);
  EXPECT_EQ(home.read("board.err"), "\r\n\r\n\r\n+++  No design rule errors  +++\r\n\x1a");
  EXPECT_EQ(drc_result_flag(), 0);
  EXPECT_EQ(std::string(report_last_name()), home.file("board.err"));
  EXPECT_EQ(shell.status.back(), "Design rule check passed");
}

TEST_F(Drc, ReportListsLayersAreasAndVias) {
  board_with_errors();
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_EQ(home.read("board.err"), golden("errors.err"));
  EXPECT_EQ(drc_result_flag(), 1);
  EXPECT_EQ(drc_error_count(), 8);
  EXPECT_FALSE(drc_is_running());
}

TEST_F(Drc, NetCheckSkipsOtherNets) {
  board_with_errors();
  EXPECT_EQ(drc_run_net(3), 0);
  EXPECT_EQ(home.read("board.err"), golden("net3.err"));
}

TEST_F(Drc, ClassRunCountsAndTellsFailuresApart) {
  board_with_errors();
  EXPECT_EQ(drc_run_class(4), 8);
  EXPECT_EQ(home.read("Class4DRC.err"), golden("errors.err"));
  // The report cannot be opened (its name is taken by a directory).
  ASSERT_EQ(std::system(("mkdir " + home.file("Class5DRC.err")).c_str()), 0);
  EXPECT_EQ(drc_run_class(5), DRC_NO_REPORT);
}

TEST_F(Drc, ClassRunBrokenOffIsNotACount) {
  board_with_errors();
  // A break after one error: its own value, never a count or "clean".
  shell.keys({'x', 'a', 27});
  EXPECT_EQ(drc_run_class(4), DRC_INTERRUPTED);
  EXPECT_EQ(drc_error_count(), 1);
  EXPECT_EQ(drc_result_flag(), 1);
}

TEST_F(Drc, EscapeInTheAreaPassLeavesThePadsOut) {
  board_with_errors();
  // The pending key is discarded, five traces are polled, then the area.
  shell.keys({'x', 'a', 'a', 'a', 'a', 'a', 27});
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_TRUE(drc_was_interrupted());
  EXPECT_EQ(home.read("board.err"), golden("interrupted.err"));
}

// Nets of ten segments in a few long columns, crossed by traces and neared
// by vias of another net: the report, the error count and the ratsnest are
// the same through the indexes (over long rows their tables of rows) as
// through the trees.
TEST_F(Drc, LongColumnsCheckAndConnectAsThroughTheTrees) {
  std::vector<uint16_t> nets;
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t i = 0; i < 25; ++i) {
      const int32_t x = c * 20000, y = i * 7000;
      const uint16_t net = net_create(("V" + std::to_string(nets.size())).c_str(), kCode10);
      nets.push_back(net);
      pin(x, y, net);
      pin(x, y + 5000, net);
      pin(x + 3000, y, net);  // left unconnected
      for (int32_t s = 0; s < 10; ++s) trace(x, y + s * 500, x, y + (s + 1) * 500, net);
    }
  const uint16_t other = net_create("X", kCode10);
  nets.push_back(other);
  for (int32_t k = 0; k < 9; ++k) {
    const int32_t x = (k % 4) * 20000, y = k * 19000 + 1700 + 100 * k;
    trace(x - 300, y, x + 300, y, other);
    via(x + 250, y + 1300, other);
  }
  auto run = [&](bool indexed) {
    const bool old = pidx_walks_enable(indexed);
    const int32_t clean = drc_run_all();
    std::string out = std::to_string(clean) + " " + std::to_string(drc_error_count()) + "\n";
    out += home.read("board.err");
    rat_set_stale();
    out += ratsnest_built(nets);
    drc_markers_clear();
    pidx_walks_enable(old);
    return out;
  };
  const std::string indexed = run(true), walked = run(false);
  EXPECT_NE(indexed.find("Errors in layer"), std::string::npos);
  EXPECT_NE(indexed.find("VIA X"), std::string::npos);
  EXPECT_EQ(indexed, walked);
}

// Any-angle elements among others: the searches that offer only the
// vectors within what their pair tests can reach (the check of an element,
// of a line not yet laid with a code no element uses, the contacts of an
// element, the element on a segment) find what the sweep over every vector
// finds, in the same order. Among them vectors of the outline's code,
// wider than any code in use, and outline vectors.
TEST_F(Drc, AnyAngleElementsCheckAndConnectAsOverEveryVector) {
  constexpr uint8_t kWide = 3;      // clearance 400: used by no element
  constexpr uint8_t kOutline = 33;  // the outline's code, width 300 here
  tec_set_trace_width(kWide, 30);
  tec_set_trace_clearance(kWide, 400);
  tec_trace_table()->outline_width = 300;
  tec_trace_table()->outline_clearance = 60;
  uint64_t seed = 48;
  auto next = [&seed](int32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % static_cast<uint64_t>(n));
  };
  // A segment neither axis-parallel nor at 45 degrees.
  auto slant = [&](int32_t x, int32_t y, int32_t len, int32_t out[4]) {
    int32_t dx = 1 + next(len), dy = next(2 * len + 1) - len;
    if (dy == 0 || dy == dx || dy == -dx) dy = dx / 3 + 1;
    if (dy == dx || dy == -dx) dy += 1;
    out[0] = x, out[1] = y, out[2] = x + dx, out[3] = y + dy;
  };
  std::vector<uint16_t> nets;
  for (int i = 0; i < 12; ++i) nets.push_back(net_create(("A" + std::to_string(i)).c_str(), kCode10));
  for (size_t i = 0; i < nets.size(); ++i) {  // a zigzag of vectors between two pins
    int32_t x = 2000 + static_cast<int32_t>(i % 4) * 15000, y = 2000 + static_cast<int32_t>(i / 4) * 15000;
    pin(x, y, nets[i]);
    for (int k = 0; k < 5; ++k) {
      const int32_t nx = x + 1500 + next(400), ny = y + (k % 2 ? -1 : 1) * (300 + next(700));
      trace(x, y, nx, ny, nets[i], k % 2 ? kCode40 : kCode10);
      x = nx, y = ny;
    }
    pin(x, y, nets[i]);
    pin(x + 3000, y + 4000, nets[i]);  // left unconnected
  }
  for (int k = 0; k < 160; ++k) {  // strays of every net, now and then of the outline's code
    int32_t v[4];
    slant(next(60000), next(45000), 3000, v);
    trace(v[0], v[1], v[2], v[3], nets[static_cast<size_t>(next(12))], k % 9 == 0 ? kOutline : kCode10);
  }
  for (int k = 0; k < 30; ++k) {  // straight ones
    const int32_t x = next(60000), y = next(45000), len = 200 + next(3000);
    trace(x, y, k % 2 ? x + len : x, k % 2 ? y : y + len, nets[static_cast<size_t>(next(12))]);
  }
  for (int k = 0; k < 8; ++k) {  // outline vectors
    int32_t v[4];
    slant(next(60000), next(45000), 5000, v);
    trc_insert(v[0], v[1], v[2], v[3], TRC_LAYER_OUTLINE, 0xFFFE, kOutline, 0);
  }
  // Every element numbered in walk order; the vectors of layer 1 kept.
  static std::vector<TrcHandle> vectors;
  static std::map<const TrcRec*, size_t> number;
  vectors.clear();
  number.clear();
  trc_walk_layer_plain(0, TRC_ALL, [](TrcHandle* h) {
    number.emplace(h->rec, number.size());
    if ((h->kind & 0x7F) == TRC_VECTOR) vectors.push_back(*h);
    return 0;
  });
  ASSERT_GT(vectors.size(), 150u);
  auto id = [](const TrcRec* r) {
    auto it = number.find(r);
    return it == number.end() ? std::string("?") : std::to_string(it->second);
  };
  auto run = [&](bool near) {
    const bool old = trc_sweep_reach_enable(near);
    std::string out = std::to_string(drc_run_all());
    out += " " + std::to_string(drc_error_count()) + "\n" + home.read("board.err");
    drc_markers_clear();
    rat_set_stale();
    out += ratsnest_built(nets);
    for (const TrcHandle& v : vectors) {
      ConnNode* list = conn_traces_at_trace(&v);
      out += "at " + id(v.rec) + ":";
      for (ConnNode* n = list; n; n = n->next)
        out += " " + id(n->trc->rec) + "@" + std::to_string(n->x) + "," + std::to_string(n->y);
      conn_list_free(list);
      DrcMark* m = trc_check_marks(&v);
      out += " |" + marks(m) + "\n";
      drc_mark_list_free(m);
    }
    uint64_t saved = seed;
    seed = 7;  // the same lines and segments in both runs
    for (int k = 0; k < 80; ++k) {
      int32_t l[4];
      slant(next(60000), next(45000), 4000, l);
      const uint8_t code = k % 2 ? kWide : kCode10;
      out += "line " + std::to_string(drc_check_line(l[0], l[1], l[2], l[3], 1, nets[0], code));
      out += marks(drc_marks()) + "\n";
      const TrcHandle& v = vectors[static_cast<size_t>(next(static_cast<int32_t>(vectors.size())))];
      auto* r = static_cast<const TrcVectorRec*>(v.rec);
      const int32_t d = next(60);
      TrcHandle* on = trc_find_on_segment(r->x1 + next(2 * d + 1) - d, r->y1, r->x2, r->y2 - next(d + 1), d,
                                          k % 3 ? 1 : 0, TRC_TRACES);
      out += "on " + (on ? id(on->rec) : std::string("-")) + "\n";
      trc_handle_free(on);
    }
    seed = saved;
    trc_sweep_reach_enable(old);
    return out;
  };
  const std::string near = run(true), every = run(false);
  EXPECT_NE(near.find("Errors in layer"), std::string::npos);
  EXPECT_NE(near.find("line 0"), std::string::npos);
  EXPECT_EQ(near, every);
  // The near form does offer fewer vectors.
  static int offered;
  auto count = [](TrcHandle*) { return ++offered, 0; };
  int counts[2];
  for (int on = 0; on < 2; ++on) {
    const bool old = trc_sweep_reach_enable(on != 0);
    offered = 0;
    trc_sweep_reach(1000, 1000, 4000, 2000, SWEEP_SEGMENT, 50, 1, TRC_VECTOR, 50, count);
    counts[on] = offered;
    trc_sweep_reach_enable(old);
  }
  EXPECT_LT(counts[1], counts[0] / 4);
}

// Pins and vias in long columns over layers of which some hold no trace (2
// none, 3 only a copper area), traces between the columns and across them:
// the pin checks that pass over the empty layers, and the trace checks whose
// pin search asks the table of columns first, report, count and mark as the
// checks that make every box and walk every window.
TEST_F(Drc, ChecksPassingOverEmptyLayersAndColumnsAsOverAll) {
  const uint16_t a = net_create("A", kCode10), b = net_create("B", kCode10);
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t x = c * 12000, y = i * 3000;
      const uint16_t net = (i + c) % 2 ? a : b, other = (i + c) % 2 ? b : a;
      pin(x, y, net);
      if (i % 5 == 0) pin(x + 1050, y, i % 10 ? net : other);  // some pairs too close
      via(x + 6000, y + 1500, net);
      // Segments between the columns, some grazing a via or a pin.
      const int32_t ty = y + 1500 + (i % 4 == 0 ? 250 : 900), layer = i % 3 ? 1 : 4;
      for (int32_t s = 0; s < 8; ++s) trace(x + 1500 + s * 1000, ty, x + 2500 + s * 1000, ty, other, kCode10, layer);
      if (i % 7 == 0) trace(x - 400, y + 560, x + 400, y + 560, other, kCode10, 1);
    }
  area({{{5000, 4000, 7000, 5000}}}, b, 3);  // under a via of net A that nothing else comes near
  const std::vector<PadHandle> pads = copy_pads();
  const std::vector<TrcHandle> traces = copy_traces();
  ASSERT_EQ(pads.size(), 198u);
  auto run = [&](bool on) {
    const bool old_skip = pad_check_skip_empty_enable(on), old_rows = pad_search_rows_first_enable(on);
    std::string out = checked_twice(home);
    for (const PadHandle& p : pads) {
      out += std::to_string(pad_check_others(&p, 1)) + marks(drc_marks()) + "\n";
      out += std::to_string(pad_check_others(&p, 0)) + "\n";
    }
    for (const TrcHandle& t : traces) {
      DrcMark* m = trc_check_marks(&t);
      out += std::to_string(trc_check_result()) + marks(m) + "\n";
      drc_mark_list_free(m);
    }
    for (int32_t i = 0; i < 12; ++i)
      out += std::to_string(pad_check_at(i * 3000 + 500, 400 + i * 7000, a, kVia, 0, 0xF, 0, 1)) +
             marks(drc_marks()) + "\n";
    pad_check_skip_empty_enable(old_skip);
    pad_search_rows_first_enable(old_rows);
    return out;
  };
  const std::string skipped = run(true), every = run(false);
  EXPECT_NE(skipped.find("Errors in pins"), std::string::npos);
  EXPECT_NE(skipped.find("Errors in layer"), std::string::npos);
  EXPECT_EQ(skipped, every);
  // The columns' table was there to ask: a window between them meets none.
  EXPECT_EQ(pidx_rows_meet(pad_tree_index(), 2000, 5000), 0);
  EXPECT_EQ(pidx_rows_meet(pad_tree_index(), 2000, 12000), 1);
}

// A board of every kind on four layers, crowded enough for errors of every
// sort: the checks whose sweeps of one layer in the window form take their
// own set-up, and whose trace checks keep a pin's box from one element to
// the next within a run, report, count, mark and connect as the checks
// through the set-up of every form that make every box anew.
TEST_F(Drc, ChecksOfEveryKindSweepingOneWindowAsThroughEveryForm) {
  uint64_t seed = 12;
  auto next = [&seed](int32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % static_cast<uint64_t>(n));
  };
  std::vector<uint16_t> nets;
  for (int i = 0; i < 8; ++i) nets.push_back(net_create(("N" + std::to_string(i)).c_str(), kCode10));
  auto net = [&] { return nets[static_cast<size_t>(next(8))]; };
  for (int k = 0; k < 40; ++k) {  // pins in rows (some turned), vias between
    const int32_t x = (k % 8) * 4000, y = (k / 8) * 4000;
    const int16_t turn = k % 11 == 0 ? 2880 : k % 5 == 0 ? 5760 : 0;
    pin(x, y, net(), k % 3 ? kSquare : kRound, turn, k % 4 ? 0xF : 0x1);
    if (k % 2) via(x + 2000 + next(300), y + 2000, net());
  }
  for (int k = 0; k < 300; ++k) {  // traces of every kind, from pins now and then
    const bool from_pin = k % 4 == 0;
    const int32_t x = from_pin ? next(8) * 4000 : next(32000), y = from_pin ? next(5) * 4000 : next(20000);
    const int32_t len = 300 + next(3500), layer = 1 + next(4), kind = next(10) / 2;
    const uint8_t code = next(4) ? kCode10 : kCode40;
    if (kind == 0) trace(x, y, x + len, y, net(), code, layer);
    else if (kind == 1) trace(x, y, x, y + len, net(), code, layer);
    else if (kind == 2) trace(x, y, x + len, y + len, net(), code, layer);
    else if (kind == 3) trace(x, y, x + len, y - len, net(), code, layer);
    else trace(x, y, x + len, y + len / 3 + 1, net(), code, layer);
  }
  area({{{9000, 5000, 11000, 6500}}, {{13000, 9000, 14500, 9600}}}, nets[1], 3);
  area({{{1000, 13000, 3000, 14000}}}, nets[2], 2);
  area({{{21000, 1000, 23000, 2500}}}, nets[3], 1);
  area({{{5000, 17000, 7500, 18000}}}, nets[4], 4);
  const std::vector<PadHandle> pads = copy_pads();
  const std::vector<TrcHandle> traces = copy_traces();
  auto found = [](TrcHandle* h) {
    std::string out = h ? std::to_string(h->kind & 0x7F) + ":" + std::to_string(h->key) + ":" +
                              std::to_string(h->start)
                        : std::string("-");
    trc_handle_free(h);
    return out;
  };
  auto run = [&](bool one_window, bool keep_box) {
    const bool old_one = trc_sweep_one_window_enable(one_window);
    const bool old_keep = conn_run_keep_enable(keep_box);
    std::string out = checked_twice(home);
    rat_set_stale();
    out += ratsnest_built(nets);
    for (const PadHandle& p : pads) {
      out += std::to_string(pad_check_others(&p, 1)) + marks(drc_marks()) + "\n";
      out += std::to_string(pad_check_others(&p, 0)) + "\n";
      ConnNode* list = conn_traces_at_pad(&p, TRC_ALL, 1 + static_cast<int32_t>(&p - pads.data()) % 4);
      for (ConnNode* n = list; n; n = n->next) out += " " + std::to_string(n->x) + "," + std::to_string(n->y);
      conn_list_free(list);
      out += "\n";
    }
    for (const TrcHandle& t : traces) {
      DrcMark* m = trc_check_marks(&t);
      out += std::to_string(trc_check_result()) + marks(m) + "\n";
      drc_mark_list_free(m);
    }
    uint64_t saved = seed;
    seed = 3;  // the same points in both runs
    for (int k = 0; k < 60; ++k) {
      const int32_t x = next(32000), y = next(20000), d = next(400), layer = 1 + k % 4;
      out += found(trc_find_at(x, y, d, layer, TRC_ALL)) + " " + found(trc_pick_at(x, y, d, layer, TRC_ALL)) + " " +
             found(trc_find_on_segment(x, y, x + next(2) * 300, y, d, layer, TRC_TRACES)) + " ";
      out += std::to_string(drc_check_line(x, y, k % 2 ? x : x + 2000, k % 2 ? y + 2000 : y, layer, nets[0],
                                           kCode10)) +
             marks(drc_marks()) + "\n";
    }
    seed = saved;
    trc_sweep_one_window_enable(old_one);
    conn_run_keep_enable(old_keep);
    return out;
  };
  const std::string every = run(false, false);
  EXPECT_NE(every.find("Errors in pins"), std::string::npos);
  EXPECT_NE(every.find("Errors in layer"), std::string::npos);
  EXPECT_EQ(run(true, true), every);
  EXPECT_EQ(run(true, false), every);
  EXPECT_EQ(run(false, true), every);
}

// A rule check run keeps what its checks take again and again: the box of
// the pin the trace checks met last, a code's width, whether a layer holds
// any element. A pin whose pad grew, a code made wider and a layer given
// its first trace after one run are checked as they are now by the next.
TEST_F(Drc, PinsCodesAndLayersChangedBetweenRunsAreCheckedAsTheyAreNow) {
  for (int row = 0; row < 3; ++row)  // the largest pad, so that the trace's pin search reaches the pin
    tec_pad_row(row)[TEC_MAX_ENTRY] = tec_pad_row(row)[kSquare];
  const uint16_t a = net_create("A", kCode10), b = net_create("B", kCode10);
  trace(0, 0, 1000, 0, a);
  PadHandle* p = pin(500, 500, b, kRound);  // 195 clear of the trace; the square pad reaches over it
  struct Step {
    uint8_t code;
    int32_t width;  // of the trace's code: 400 reaches the round pad
    bool layer_2;   // a trace of net A across the pin on layer 2, else none there
  };
  const Step steps[] = {{kRound, 10, false}, {kSquare, 10, false}, {kRound, 400, false}, {kRound, 10, true}};
  std::string reports[2];
  for (bool keep : {true, false}) {
    const bool old = conn_run_keep_enable(keep);
    std::string& out = reports[keep ? 0 : 1];
    TrcHandle* across = nullptr;
    for (const Step& st : steps) {
      p->rec->code = st.code;
      tec_set_trace_width(kCode10, st.width);
      if (st.layer_2) across = trace(500, -1000, 500, 2000, a, kCode10, 2);
      out += std::to_string(drc_run_all()) + " ";  // before the report is read
      out += home.read("board.err") + "\n";
      drc_markers_clear();
    }
    trc_unlink(across);
    trc_handle_free(across);
    conn_run_keep_enable(old);
  }
  EXPECT_EQ(reports[0].find("1 "), 0u) << reports[0];  // the first run is clean
  size_t errors_in_layer = 0, errors_in_pins = 0;
  for (size_t at = 0; (at = reports[0].find("Errors in layer", at)) != std::string::npos; ++at) ++errors_in_layer;
  for (size_t at = 0; (at = reports[0].find("Errors in pins", at)) != std::string::npos; ++at) ++errors_in_pins;
  EXPECT_EQ(errors_in_layer, 3u) << reports[0];
  EXPECT_EQ(errors_in_pins, 2u) << reports[0];  // the pin checks search as far as the table's widest code
  EXPECT_EQ(reports[0], reports[1]) << reports[0];
  pad_handle_free(p);
}

// The code's width is kept through a run: an element of a code made wider
// after one run searches for pins as far as its new width reaches.
TEST_F(Drc, ACodeWidenedBetweenRunsSearchesAsFarAsItReachesNow) {
  for (int row = 0; row < 3; ++row)  // the largest pad is the round one: the pin search reaches 305
    tec_pad_row(row)[TEC_MAX_ENTRY] = tec_pad_row(row)[kRound];
  const uint16_t a = net_create("A", kCode10), b = net_create("B", kCode10);
  trace(0, 0, 1000, 0, a);
  PadHandle* p = pin(500, 500, b, kRound);  // beyond the search of the narrow trace; the wide one overlaps it
  std::string reports[2];
  for (bool keep : {true, false}) {
    const bool old = conn_run_keep_enable(keep);
    std::string& out = reports[keep ? 0 : 1];
    for (int32_t width : {10, 800}) {
      tec_set_trace_width(kCode10, width);
      out += std::to_string(drc_run_all()) + " ";  // before the report is read
      out += home.read("board.err") + "\n";
      drc_markers_clear();
    }
    conn_run_keep_enable(old);
  }
  EXPECT_EQ(reports[0].find("1 "), 0u) << reports[0];  // the first run is clean
  EXPECT_NE(reports[0].find("Errors in layer"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0], reports[1]) << reports[0];
  pad_handle_free(p);
}

// The pin side's short cuts: axis-parallel elements measured against pad
// boxes from their keys, the pads' boxes over the rows read directly, the
// pair tests passing over rows and drills that cannot meet, the pad walk
// asking for its next nodes ahead, the via spans' masks kept. With each off
// and all on, a board of every kind (pins square, round and turned, wider
// on one row, drilled pins of one net close together, vias, traces from the
// pins and past them, copper areas) gives the same reports, marks,
// contacts, ratsnest and debug log as with all off.
TEST_F(Drc, PinSideShortCutsCheckConnectAndLogAsWithout) {
  for (int row = 0; row < 3; ++row)  // the trace checks' pin search reaches the largest pad
    tec_pad_row(row)[TEC_MAX_ENTRY] = tec_pad_row(row)[kSquare];
  constexpr uint8_t kDrilled = 12, kWideBottom = 13;  // a round pin pad with a hole; a pad wider on the bottom
  for (int row = 0; row < 3; ++row) {
    tec_pad_row(row)[kDrilled] = PadStackEntry{250, 250, 500, 250, 100, {}};
    tec_pad_row(row)[kWideBottom] = row == 2 ? PadStackEntry{1300, 900, 1000, 0, 100, {}} : tec_pad_row(row)[kSquare];
  }
  tec_set_drill(kDrilled, 150);
  uint64_t seed = 48;
  auto next = [&seed](int32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % static_cast<uint64_t>(n));
  };
  std::vector<uint16_t> nets;
  for (int i = 0; i < 6; ++i) nets.push_back(net_create(("P" + std::to_string(i)).c_str(), kCode10));
  auto net = [&] { return nets[static_cast<size_t>(next(6))]; };
  for (int k = 0; k < 48; ++k) {  // pins in columns (some turned or drilled), vias between
    const int32_t x = (k % 6) * 3000, y = (k / 6) * 2500 + next(200);
    const int16_t turn = k % 13 == 0 ? 2880 : k % 7 == 0 ? 5760 : 0;
    const uint8_t code = k % 5 == 0 ? kDrilled : k % 7 == 3 ? kWideBottom : k % 3 ? kSquare : kRound;
    pin(x, y, net(), code, turn, k % 4 ? 0xF : 0x1);
    if (k % 3 == 0) via(x + 1500, y + next(400), net());
  }
  for (int k = 0; k < 6; ++k) {  // drilled pins of one net, their holes near the other's copper
    pin(30000 + k * 900, 0, nets[0], kDrilled);
    pin(30000 + k * 900 + 700 + k * 20, 300, nets[0], k % 2 ? kDrilled : kSquare);
  }
  for (int k = 0; k < 260; ++k) {  // horizontal and vertical mostly, from pins now and then
    const bool from_pin = k % 3 == 0;
    const int32_t x = from_pin ? next(6) * 3000 + next(3) * 250 : next(36000);
    const int32_t y = from_pin ? next(8) * 2500 + next(3) * 250 : next(20000);
    const int32_t len = next(4) ? 200 + next(2500) : next(3), layer = 1 + next(4), kind = next(12);
    const uint8_t code = next(4) ? kCode10 : kCode40;
    if (kind < 5) trace(x, y, x + len, y, net(), code, layer);
    else if (kind < 10) trace(x, y, x, y + len, net(), code, layer);
    else if (kind == 10) trace(x, y, x + len, y + len, net(), code, layer);
    else trace(x, y, x + len, y + len / 3 + 1, net(), code, layer);
  }
  area({{{9000, 5000, 11000, 6500}}}, nets[1], 3);
  area({{{1000, 12000, 3500, 13000}}}, nets[2], 2);
  const std::vector<PadHandle> pads = copy_pads();
  const std::vector<TrcHandle> traces = copy_traces();
  auto run = [&](bool axis, bool direct, bool shortcut, bool ahead, bool spans = true) {
    const bool was_axis = obj_pad_axis_enable(axis), was_direct = pad_bbox_direct_enable(direct);
    const bool was_shortcut = pad_pair_shortcut_enable(shortcut), was_ahead = pad_walk_ahead_enable(ahead);
    const bool was_spans = via_span_mask_keep_enable(spans);
    debug_log_state_reset();
    std::remove("DEBUG.LOG");
    debug_log_enable();
    std::string out = checked_twice(home);
    rat_set_stale();
    out += ratsnest_built(nets);
    for (const PadHandle& p : pads) {
      out += std::to_string(pad_check_others(&p, 1)) + marks(drc_marks()) + " ";
      out += std::to_string(pad_check_others(&p, 0)) + " ";
      for (const PadHandle& q : pads) out += std::to_string(pad_pad_test(&p, &q));
      for (int32_t layer = 1; layer <= 4; ++layer) {
        ConnNode* list = conn_traces_at_pad(&p, TRC_ALL, layer);
        for (ConnNode* n = list; n; n = n->next) out += " " + std::to_string(n->x) + "," + std::to_string(n->y);
        conn_list_free(list);
      }
      out += "\n";
    }
    for (const TrcHandle& t : traces) {
      DrcMark* m = trc_check_marks(&t);
      out += std::to_string(trc_check_result()) + marks(m) + " " + std::to_string(chk_net_met());
      drc_mark_list_free(m);
      ConnNode* list = conn_pads_at_trace(&t);
      for (ConnNode* n = list; n; n = n->next) out += " " + std::to_string(n->x) + "," + std::to_string(n->y);
      conn_pad_list_free(list);
      out += "\n";
    }
    debug_log_close();
    out += "log\n" + home.read("DEBUG.LOG");
    debug_log_state_reset();
    obj_pad_axis_enable(was_axis);
    pad_bbox_direct_enable(was_direct);
    pad_pair_shortcut_enable(was_shortcut);
    pad_walk_ahead_enable(was_ahead);
    via_span_mask_keep_enable(was_spans);
    return out;
  };
  const std::string without = run(false, false, false, false, false);
  EXPECT_NE(without.find("Errors in pins"), std::string::npos);
  EXPECT_NE(without.find("Errors in layer"), std::string::npos);
  EXPECT_NE(without.find("!"), std::string::npos);  // the pair tests' progress characters are in the log
  EXPECT_EQ(run(true, true, true, true), without);
  EXPECT_EQ(run(false, true, true, true), without);
  EXPECT_EQ(run(true, false, true, true), without);
  EXPECT_EQ(run(true, true, false, true), without);
  EXPECT_EQ(run(true, true, true, false), without);
  EXPECT_EQ(run(true, true, true, true, false), without);
}

// A run keeps each pad code's reach over the rows: a code made wider
// between runs (its largest sizes left as they were) reaches its
// neighbour in the next run, whose strip starts from the wider pad.
TEST_F(Drc, APadWidenedBetweenRunsReachesAsFarAsItDoesNow) {
  constexpr uint8_t kNarrow = 16;
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kNarrow] = PadStackEntry{300, 300, 600, 0, 100, {}};
  const uint16_t a = net_create("A", kCode10), b = net_create("B", kCode10);
  PadHandle* left = pin(0, 0, a, kNarrow);
  PadHandle* right = pin(2850, 0, b, kNarrow);  // 50 from the left pin once that reaches 2500
  std::string reports[2];
  for (bool keep : {true, false}) {
    const bool old = conn_run_keep_enable(keep);
    std::string& out = reports[keep ? 0 : 1];
    for (int32_t reach : {300, 2500}) {
      for (int row = 0; row < 3; ++row) tec_pad_row(row)[kNarrow].x2 = reach;
      out += std::to_string(drc_run_all()) + " ";  // before the report is read
      out += home.read("board.err") + "\n";
      drc_markers_clear();
    }
    conn_run_keep_enable(old);
  }
  EXPECT_EQ(reports[0].find("1 "), 0u) << reports[0];  // the first run is clean
  EXPECT_NE(reports[0].find("Errors in pins"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0], reports[1]) << reports[0];
  pad_handle_free(left);
  pad_handle_free(right);
}

TEST_F(Drc, NoDesignNameNoReport) {
  dsg_set_path("");
  EXPECT_EQ(drc_run_all(), 0);
  EXPECT_EQ(report_open(".err", "x"), nullptr);
}

// Board texts on copper: checked on their own and inside the trace and pad
// passes of the design rule check.
class DrcText : public Drc {
 protected:
  void SetUp() override {
    Drc::SetUp();
    ASSERT_EQ(font_init_screen((std::string(SV_BIN_DIR) + "/ibm.fnt").c_str(), 1), 1);
    txt_pool_create();
  }
  void TearDown() override {
    drag_set_in_progress(0);
    txt_pool_destroy();
    font_free();
    Drc::TearDown();
  }
  // "AB" on layer 1 at (x, 0), 10,000 high with a pen of 1,000; its box.
  TextRec* text(int32_t x = 0, uint8_t layer = 1) {
    TextRec* t = txt_new();
    t->x = x, t->height = 10000, t->width = 8000, t->thickness = 100, t->layer = layer;
    std::snprintf(t->text, sizeof t->text, "AB");
    txt_insert(t);
    font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), t->rotation, 4, &box[0], &box[1],
                       &box[2], &box[3]);
    return t;
  }
  int32_t marks() {
    int32_t n = 0;
    for (const DrcMark* m = drc_marks(); m; m = m->next) ++n;
    return n;
  }
  int32_t box[4] = {};
};

TEST_F(DrcText, TextAgainstPadsAndTracesOfItsLayer) {
  // A trace needs its clearance of 20 beyond its edge, the square pin 100.
  struct Case {
    const char* what;
    int32_t trace_gap, trace_layer, pin_gap;
    uint8_t text_layer;
    int drag;
    int32_t clean, marks;
  };
  const Case cases[] = {
      {"trace too close", 19, 1, -1, 1, 0, 0, 1},  {"trace clear", 20, 1, -1, 1, 0, 1, 0},
      {"pin too close", -1, 1, 99, 1, 0, 0, 1},    {"pin clear", -1, 1, 100, 1, 0, 1, 0},
      {"both", 0, 1, 0, 1, 0, 0, 2},               {"trace on another layer", 0, 2, -1, 1, 0, 1, 0},
      {"text on no copper", 0, 1, 0, 0, 0, 1, 0},  {"drag stops at the first", 0, 1, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextRec* t = text(0, c.text_layer);
    TrcHandle* tr = nullptr;
    PadHandle* p = nullptr;
    const int32_t ty = box[3] + 5 + c.trace_gap;  // centre line of the trace
    if (c.trace_gap >= 0) tr = trace(box[0], ty, box[2], ty, 1, kCode10, c.trace_layer);
    if (c.pin_gap >= 0) p = pin(box[2] + 500 + c.pin_gap, 0, 2, kSquare, 0, 1);
    drag_set_in_progress(c.drag);
    EXPECT_EQ(txt_drc_check(t), c.clean);
    EXPECT_EQ(marks(), c.marks);
    if (c.marks == 1 && tr) {
      ASSERT_NE(drc_marks(), nullptr);
      EXPECT_EQ(drc_marks()->x, 0);  // on the trace, nearest the anchor
      EXPECT_EQ(drc_marks()->y, ty);
    }
    drag_set_in_progress(0);
    drc_marks_clear();
    if (tr) {
      trc_unlink(tr);
      trc_handle_free(tr);
    }
    if (p) {
      pad_unlink(p);
      pad_handle_free(p);
    }
    txt_delete(t);
  }
  TextRec* far = text(1000000000);
  EXPECT_EQ(txt_drc_check(far), 0);
}

TEST_F(DrcText, DesignRuleCheckReportsCopperNearTexts) {
  text();
  trace(box[0], box[3] + 10, box[2], box[3] + 10, 1);
  via(box[2] + 200 + 50, 0, 2);
  trace(box[0], box[1] - 100, box[2], box[1] - 100, 1);  // clear
  EXPECT_EQ(drc_run_all(), 0);
  const std::string report = home.read("board.err");
  EXPECT_NE(report.find("\r\n\r\nErrors in layer"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\nErrors in pins\r\n\r\nVIA X:"), std::string::npos) << report;
  EXPECT_EQ(drc_error_count(), 2);  // the trace below the text is clear
}

}  // namespace
