// A design read with its point trees built at once after the read (the
// trace trees' nodes taken at the build or at the inserts, the pins sorted
// into their index at the build or put into its leaves at the inserts), and
// read with every element inserted into its tree as it comes, holds the same
// trees in key order (valid AVL trees, the built ones of the balanced
// shape), the same indexes, and gives the same save, check and ratsnest;
// so does one read with its trace elements stored one by one, not in runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_design.h"
#include "core/board/components.h"
#include "core/board/copper_records.h"
#include "core/board/net_records.h"
#include "core/board/net_table.h"
#include "core/board/net_extents.h"
#include "core/copper/drc.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/reports.h"
#include "core/copper/trace_store.h"
#include "libs/records/memory.h"
#include "libs/records/node_tree.h"
#include "libs/records/record_pool.h"
#include "libs/records/point_index.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// Components in rows and some out of order, two on top of others (their
// pins refused), trace groups rising, falling and shuffled with elements
// met twice at one (key, start) under other nets and ends, and vias, two
// on a pin and one twice. Off centre: the load moves everything (the
// board's extents not about 0).
std::string generated(bool off_centre = false) {
  std::string s;
  bench_design_head(s, 500000000);
  if (off_centre) s.replace(s.find(", -500000000, -500000000,"), 24, ", -300000000, -400000000");
  for (int n = 0; n < 40; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  for (int c = 0; c < 62; ++c) {
    const int at = c < 45 ? c : c < 60 ? 104 - c : c - 60 + 7;  // the last two on U8 and U9
    bench_design_row10(s, c + 1, (at % 9 - 4) * 12000000LL, (at / 9 - 3) * 12000000LL, c * 10, 40);
  }
  std::mt19937 rng(7);
  const int kinds[4] = {1, 2, 4, 8};
  for (int k = 0; k < 4; ++k) {
    for (int key = 0; key < 12; ++key) {
      std::vector<int> order(70);
      for (int e = 0; e < 70; ++e) order[e] = e % 60;  // ten starts twice
      if (key % 3 == 1) std::reverse(order.begin(), order.end());
      if (key % 3 == 2) std::shuffle(order.begin(), order.end(), rng);
      bench_design_line(s, "*LT %lld %lld\n", k < 2 ? 1 : 2, (key % 10 - 5) * 1000000LL + 500000);
      for (int i = 0; i < 70; ++i) {
        const long long start = (order[i] - 35) * 6LL * 1000000;
        bench_design_line(s, i + 1 < 70 ? "%lld %lld %lld 0 128 %lld\n" : "%lld %lld %lld 0 128 %lld;\n", start,
            start + 4000000 + i * 1000, i % 40, kinds[k]);
      }
    }
  }
  s += ";\n";
  for (int col = 0; col < 6; ++col) {
    bench_design_line(s, col ? ";\n*V %lld" : "*V %lld", (col - 3) * 12000000LL + 6000000);
    for (int i = 0; i < 31; ++i) {
      const int row = i == 30 ? 3 : col % 2 ? 29 - i : i;  // row 3 twice
      bench_design_line(s, "\n%lld %lld 240 00000003 0 0 0 1", (row - 15) * 3000000LL + 1500000, (col + i) % 40);
    }
  }
  // Two vias on U1's sixth pin (U1 at -48, -36 mm).
  s += ";\n*V -48000000\n-36000000 5 240 00000003 0 0 0 1\n-36000000 6 240 00000003 0 0 0 1";
  s += ";\n*X 0 -480000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

// Checks order, balances and heights; with built set, also that every
// balance is 0 or +1 and the height the least for the node count. Returns
// the height, the node count in *n.
int checked(const CNODE* t, int64_t lo, int64_t hi, bool built, int64_t* n) {
  if (!t) return 0;
  EXPECT_GT(t->key, lo);
  EXPECT_LT(t->key, hi);
  int64_t nl = 0, nr = 0;
  const int l = checked(t->left, lo, t->key, built, &nl);
  const int r = checked(t->right, t->key, hi, built, &nr);
  EXPECT_EQ(t->balance, r - l) << "key " << t->key;
  EXPECT_LE(std::abs(r - l), 1) << "key " << t->key;
  if (built) {
    EXPECT_TRUE(t->balance == 0 || t->balance == 1) << "key " << t->key;
  }
  *n = nl + nr + 1;
  const int h = 1 + std::max(l, r);
  if (built) {
    EXPECT_EQ(h, std::bit_width(static_cast<uint64_t>(*n))) << "key " << t->key;
  }
  return h;
}

void expect_point_tree(const CNODE* root, bool built) {
  int64_t columns = 0;
  checked(root, INT64_MIN, INT64_MAX, built, &columns);
  std::vector<const CNODE*> stack;
  for (const CNODE* t = root; t || !stack.empty();) {
    for (; t; t = t->left) stack.push_back(t);
    const CNODE* c = stack.back();
    stack.pop_back();
    int64_t points = 0;
    EXPECT_NE(c->data, nullptr) << "column " << c->key;
    checked(static_cast<const CNODE*>(c->data), INT64_MIN, INT64_MAX, built, &points);
    t = c->right;
  }
}

void record_text(const void* data, bool pads, std::string* out) {
  if (pads) {
    const auto* r = static_cast<const PadRec*>(data);
    *out += (r->comp ? std::string(r->comp->refdes) : "-") + " " + std::to_string(r->pin) + " " +
            std::to_string(r->net) + " " + std::to_string(r->code) + " " + std::to_string(r->layers) + " " +
            std::to_string(r->rotation) + " " + std::to_string(r->span) + " " + std::to_string(r->shift);
  } else {
    const auto* r = static_cast<const TrcLineRec*>(data);
    *out += std::to_string(r->end) + " " + std::to_string(r->net) + " " + std::to_string(r->code) + " " +
            std::to_string(r->flags);
  }
}

void ytree_text(const CNODE* t, bool pads, std::string* out) {
  if (!t) return;
  ytree_text(t->left, pads, out);
  *out += "  " + std::to_string(t->key) + ": ";
  record_text(t->data, pads, out);
  *out += "\n";
  ytree_text(t->right, pads, out);
}

// Column by column in key order, each column's points in key order with
// their records.
void tree_text(const CNODE* t, bool pads, std::string* out) {
  if (!t) return;
  tree_text(t->left, pads, out);
  *out += "column " + std::to_string(t->key) + "\n";
  ytree_text(static_cast<const CNODE*>(t->data), pads, out);
  tree_text(t->right, pads, out);
}

struct IndexDump {
  const PointIndex* ix;
  bool pads;
  std::string* out;
} g_dump;

int dump_point(int32_t row, int32_t cell, void* data) {
  // A search finds every point the walk gives (the leaves' search keys
  // kept up by every insert path).
  EXPECT_EQ(pidx_find(g_dump.ix, row, cell), data) << row << " " << cell;
  *g_dump.out += "  " + std::to_string(row) + " " + std::to_string(cell) + ": ";
  record_text(data, g_dump.pads, g_dump.out);
  *g_dump.out += "\n";
  return 0;
}

// The index's points, the greatest row first. The pins' leaf count is left
// out: pins sorted in at the build fill their leaves, middle inserts split
// them.
void index_text(const PointIndex* ix, bool pads, std::string* out) {
  *out += "index " + std::to_string(ix->count) + " " + std::to_string(ix->rows);
  if (!pads) *out += " " + std::to_string(ix->leaves.size());
  *out += "\n";
  g_dump = IndexDump{ix, pads, out};
  EXPECT_EQ(pidx_walk_window(ix, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, dump_point), 1);
}

// Every point tree of the stores as text, each checked on the way.
std::string all_trees(bool built) {
  std::string out = "pads\n";
  expect_point_tree(*pad_tree_root(), built);
  tree_text(*pad_tree_root(), true, &out);
  index_text(pad_tree_index(), true, &out);
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer)
    for (TrcKind kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      out += "layer " + std::to_string(layer) + " kind " + std::to_string(kind) + "\n";
      const TrcTree* t = trc_tree(layer, kind);
      expect_point_tree(t->root, built);
      tree_text(t->root, false, &out);
      index_text(&t->index, false, &out);
    }
  return out;
}

int extent_visit(NetRec* net, uint16_t number, void* ctx) {
  *static_cast<std::string*>(ctx) += std::to_string(number) + ": " + std::to_string(net->min_x) + " " +
                                     std::to_string(net->max_x) + " " + std::to_string(net->min_y) + " " +
                                     std::to_string(net->max_y) + " " + std::to_string(net->sum_x) + " " +
                                     std::to_string(net->sum_y) + " " + std::to_string(net->pin_count) + "\n";
  return 0;
}

int conn_visit(NetRec* net, uint16_t number, void* ctx) {
  auto* out = static_cast<std::string*>(ctx);
  for (const RatConn* r = net->connections; r; r = r->next)
    *out += std::to_string(number) + ": " + std::to_string(r->x1) + "," + std::to_string(r->y1) + " " +
            std::to_string(r->x2) + "," + std::to_string(r->y2) + " " + std::to_string(r->score) + "\n";
  return 0;
}

class DesignLoadBuild : public DesignFileTest {
 protected:
  // Loads the design one way: the trees' text, then the save, the check's
  // report and the ratsnest (the load's result first).
  // late: the trace trees' nodes taken at the build (else at the inserts);
  // runs: the trace elements stored in runs (else one by one); staged: the
  // pins sorted into their index at the build (else put into its leaves at
  // the inserts); ahead: the pins' build, the net extents' recalc and the trace runs
  // loading their memory ahead (else as before they did); column_runs:
  // the trace trees' late nodes added to their columns by runs (else one by
  // one); pins: each component's pins staged in one call (else one insert
  // call each).
  std::vector<std::string> load_one_way(const std::string& design, bool build, bool late = true, bool runs = true,
                                        bool staged = true, bool ahead = true, bool column_runs = true,
                                        bool pins = true) {
    dsg_delete_contents();
    const bool was = pnt2d_build_enable(build);
    const bool was_late = trc_trees_late_nodes(late);
    const bool was_runs = trc_lines_batch_enable(runs);
    const bool was_staged = pad_tree_staged(staged);
    const bool was_ahead = pidx_build_ahead_enable(ahead);
    const bool was_net_ahead = net_extent_prefetch_enable(ahead);
    const bool was_column_runs = pnt2d_link_runs_enable(column_runs);
    const bool was_lines_ahead = trc_lines_ahead_enable(ahead);
    const bool was_pins = pad_insert_pins_enable(pins);
    dsg_set_path(design.c_str());
    const int32_t r = ddf_load();
    pad_insert_pins_enable(was_pins);
    pnt2d_build_enable(was);
    trc_trees_late_nodes(was_late);
    trc_lines_batch_enable(was_runs);
    pad_tree_staged(was_staged);
    pidx_build_ahead_enable(was_ahead);
    net_extent_prefetch_enable(was_net_ahead);
    pnt2d_link_runs_enable(was_column_runs);
    trc_lines_ahead_enable(was_lines_ahead);
    EXPECT_FALSE(trc_trees_waiting());
    EXPECT_FALSE(pad_tree_waiting());
    std::vector<std::string> out{std::to_string(r) + " " + boxes()};
    out.push_back(all_trees(build));
    out.push_back(std::to_string(blk_block_count(cnode_pool())) + " node blocks, " + std::to_string(mem_total()) +
                  " bytes\n");
    std::string counts = "trace codes";
    for (int k = 0; k < 64; ++k) counts += " " + std::to_string(trc_code_count(k));
    out.push_back(counts + "\n");
    out.push_back(save("saved.ddf"));
    // The writer's read of the trees' indexes gives what their walk gives.
    const bool was_index = trc_write_by_index(false);
    EXPECT_EQ(save("walked.ddf"), out.back()) << "written through the tree walk";
    trc_write_by_index(was_index);
    // And so does the writing of the trace rows element by element, and of
    // the component records gathered as a text first, the indexes' leaves
    // not asked for ahead.
    const bool was_rows = trc_write_rows_direct(false);
    const bool was_cmp = cmp_write_direct(false);
    const bool was_ahead_leaves = trc_write_leaves_ahead(false);
    EXPECT_EQ(save("by_element.ddf"), out.back()) << "trace rows element by element, components as texts";
    trc_write_leaves_ahead(was_ahead_leaves);
    cmp_write_direct(was_cmp);
    trc_write_rows_direct(was_rows);
    const int32_t clean = drc_run_all();
    out.push_back(std::to_string(clean) + " " + std::to_string(drc_error_count()) + "\n" + home.read("saved.err"));
    drc_markers_clear();
    std::string rats = std::to_string(rat_build(NET_NONE)) + "\n";
    net_walk(conn_visit, &rats);
    out.push_back(rats);
    std::string extents = "net extents " + std::to_string(net_extent_stale()) + "\n";
    net_walk(extent_visit, &extents);
    out.push_back(extents);
    return out;
  }
  void expect_same_both_ways(const std::string& design, int32_t result) {
    SCOPED_TRACE(design);
    // Once first, so that what a first load leaves allocated for good
    // (tables grown once) stands in every total compared.
    load_one_way(design, true);
    const std::vector<std::string> built = load_one_way(design, true);
    const std::vector<std::string> inserted = load_one_way(design, false);
    const std::vector<std::string> nodes_first = load_one_way(design, true, false);
    const std::vector<std::string> one_by_one = load_one_way(design, true, true, false);
    const std::vector<std::string> pins_in_leaves = load_one_way(design, true, true, true, false);
    const std::vector<std::string> nothing_ahead = load_one_way(design, true, true, true, true, false);
    const std::vector<std::string> cells_one_by_one = load_one_way(design, true, true, true, true, true, false);
    const std::vector<std::string> pin_by_pin = load_one_way(design, true, true, true, true, true, true, false);
    ASSERT_EQ(built.size(), inserted.size());
    ASSERT_EQ(built.size(), nodes_first.size());
    ASSERT_EQ(built.size(), one_by_one.size());
    ASSERT_EQ(built.size(), pins_in_leaves.size());
    ASSERT_EQ(built.size(), nothing_ahead.size());
    ASSERT_EQ(built.size(), cells_one_by_one.size());
    ASSERT_EQ(built.size(), pin_by_pin.size());
    EXPECT_EQ(built[0].substr(0, built[0].find(' ')), std::to_string(result)) << built[0];
    EXPECT_GT(built[1].size(), 2000u);
    for (size_t i = 0; i < built.size(); ++i) {
      EXPECT_EQ(built[i], inserted[i]) << "part " << i;
      EXPECT_EQ(built[i], nodes_first[i]) << "part " << i;
      EXPECT_EQ(built[i], one_by_one[i]) << "part " << i;
      EXPECT_EQ(built[i], pins_in_leaves[i]) << "part " << i;
      EXPECT_EQ(built[i], nothing_ahead[i]) << "part " << i;
      EXPECT_EQ(built[i], cells_one_by_one[i]) << "part " << i;
      EXPECT_EQ(built[i], pin_by_pin[i]) << "part " << i;
    }
  }
};

}  // namespace

TEST_F(DesignLoadBuild, BuiltTreesHoldWhatTheInsertsGive) {
  home.write("generated.ddf", generated());
  expect_same_both_ways(home.file("generated.ddf"), 0);
  home.write("off_centre.ddf", generated(true));
  expect_same_both_ways(home.file("off_centre.ddf"), 0);
  for (const char* design : {"/examples/demo_board.ddf", "/tests/data/route/routegen4_200.ddf",
                             "/tests/data/route/routegen2_50_routed.ddf", "/tests/data/swap/quad.ddf",
                             "/tests/data/areas/clearance2.ddf"})
    expect_same_both_ways(std::string(SV_SOURCE_DIR) + design, 0);
}

// The first of two elements at one place stays, the second is refused: the
// built trees hold the first ones' records, as the inserts do.
TEST_F(DesignLoadBuild, TheFirstOfTwoAtOnePlaceStays) {
  home.write("generated.ddf", generated());
  dsg_set_path(home.file("generated.ddf").c_str());
  ASSERT_EQ(ddf_load(), 0) << boxes();
  // The first element at key -4.5 mm (layer 1, horizontal) and start
  // -210 mm is the first of its group: net 0, its end 4 mm on. The group
  // at that key again and the group's own second one there are refused.
  const auto* r = static_cast<const TrcLineRec*>(pnt2d_find_data(*trc_tree_root(1, TRC_HORZ), -4500000, -210000000));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->net, 0u);
  EXPECT_EQ(r->end, -206000000);
  // The via twice at row 3 of the first column: the first one's net.
  const PadRec* via = pad_rec_at(-30000000, (3 - 15) * 3000000 + 1500000);
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->net, 3u);
  // The vias on U1's pins are refused: the pins stay.
  const PadRec* pin = pad_rec_at(-48000000, -36000000);
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->comp, nullptr);
  EXPECT_STREQ(pin->comp->refdes, "U1");
}

// A read that stops part way keeps what was read before: the same trees,
// built, as the inserts leave.
TEST_F(DesignLoadBuild, AFailedReadKeepsTheSameTrees) {
  std::string text = generated();
  // A damaged element in the middle of the traces, after the components.
  const size_t at = text.find("*LT 2 ");
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1, "12 x 3 0 128 4\n");
  home.write("damaged.ddf", text);
  expect_same_both_ways(home.file("damaged.ddf"), DDF_SYNTAX);
}

// Whatever asks for a tree during the read gets it built, and the rest of
// the read goes into it one by one: the same trees as without the build.
TEST_F(DesignLoadBuild, ATreeAskedForDuringTheReadIsBuiltFirst) {
  struct Step {
    int32_t x, y;
    bool ask;  // look the point up after the insert
  };
  const Step steps[] = {{5, 1, false}, {3, 2, false}, {5, 0, true}, {5, 0, false},
                        {9, 4, false}, {1, 1, true},  {7, 7, false}, {3, 2, false}};
  std::vector<std::string> texts;
  // Built with the trace nodes taken at the build, built with them made at
  // the inserts, not built, built with the pins put into the index's leaves
  // at the inserts.
  for (int way = 0; way < 4; ++way) {
    const bool build = way != 2;
    pad_tree_clear();
    trc_clear_all();
    const bool was = pnt2d_build_enable(build);
    const bool was_late = trc_trees_late_nodes(way == 0);
    const bool was_staged = pad_tree_staged(way != 3);
    trc_trees_defer(true);
    pad_tree_defer(true);
    std::string answers;
    bool asked = false;
    for (const Step& s : steps) {
      answers += pad_insert(s.x * 1000000, s.y * 1000000, nullptr, 1, 240, 0, 0, 0, 3, PAD_PIN_VIA) ? "+" : "-";
      answers += trc_insert_line(TRC_HORZ, s.y, s.x, s.x + 5, 1, 2, 3, 0) ? "+" : "-";
      // Waiting until the first look, then never again: the trees hold points.
      EXPECT_EQ(pad_tree_waiting(), build && !asked);
      EXPECT_EQ(trc_trees_waiting(), build && !asked);
      if (s.ask) {
        answers += pad_rec_at(s.x * 1000000, s.y * 1000000) ? "f" : "n";
        answers += pnt2d_find_data(*trc_tree_root(1, TRC_HORZ), s.y, s.x) ? "f" : "n";
        asked = true;
        EXPECT_FALSE(pad_tree_waiting());
        EXPECT_FALSE(trc_trees_waiting());
      }
    }
    trc_trees_defer(false);
    pad_tree_defer(false);
    pnt2d_build_enable(was);
    trc_trees_late_nodes(was_late);
    pad_tree_staged(was_staged);
    texts.push_back(answers + "\n" + all_trees(false));
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0], texts[2]);
  EXPECT_EQ(texts[0], texts[3]);
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\n')), "++++++ff--++++ff++--");
}
