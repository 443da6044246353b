// A design loaded with the point trees' run inserts and with the old
// searching inserts gives the same trees, node for node, and the same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_design.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"
#include "libs/records/node_tree.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// A small design in the order a save writes, and some groups out of it:
// component rows (pins stepping through the columns), trace groups with
// rising, falling and shuffled starts, a key met twice, via columns up and
// down.
std::string generated() {
  std::string s;
  bench_design_head(s, 500000000);
  for (int n = 0; n < 40; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  for (int c = 0; c < 60; ++c) {
    const int at = c < 45 ? c : 104 - c;  // the last rows backwards
    bench_design_row10(s, c + 1, (at % 9 - 4) * 12000000LL, (at / 9 - 3) * 12000000LL, c * 10, 40);
  }
  std::mt19937 rng(5);
  const int kinds[4] = {1, 2, 4, 8};
  for (int k = 0; k < 4; ++k) {
    for (int key = 0; key < 12; ++key) {
      std::vector<int> order(70);
      for (int e = 0; e < 70; ++e) order[e] = e;
      if (key % 3 == 1) std::reverse(order.begin(), order.end());
      if (key % 3 == 2) std::shuffle(order.begin(), order.end(), rng);
      bench_design_line(s, "*LT %lld %lld\n", k < 2 ? 1 : 2, (key % 10 - 5) * 1000000LL + 500000);
      for (int i = 0; i < 70; ++i) {
        const long long start = (order[i] - 35) * 6LL * 1000000;
        bench_design_line(s, i + 1 < 70 ? "%lld %lld %lld 0 128 %lld\n" : "%lld %lld %lld 0 128 %lld;\n", start,
            start + 4000000, i % 40, kinds[k]);
      }
    }
  }
  s += ";\n";
  for (int col = 0; col < 6; ++col) {
    bench_design_line(s, col ? ";\n*V %lld" : "*V %lld", (col - 3) * 12000000LL + 6000000);
    for (int i = 0; i < 30; ++i) {
      const int row = col % 2 ? 29 - i : i;
      bench_design_line(s, "\n%lld %lld 240 00000003 0 0 0 1", (row - 15) * 3000000LL + 1500000, (col + i) % 40);
    }
  }
  s += ";\n*X 0 -480000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

// Pre-order key, balance and children of every node, each point with its
// record's fields.
void shape_of(const CNODE* t, bool pads, std::vector<int64_t>* out) {
  if (!t) {
    out->push_back(INT64_MIN);
    return;
  }
  out->push_back(t->key);
  out->push_back(t->balance);
  if (pads) {
    const auto* r = static_cast<const PadRec*>(t->data);
    out->push_back(r->pin);
    out->push_back(r->net);
  } else {
    const auto* r = static_cast<const TrcLineRec*>(t->data);
    out->push_back(r->end);
    out->push_back(r->net);
  }
  shape_of(t->left, pads, out);
  shape_of(t->right, pads, out);
}

void point_shape_of(const CNODE* t, bool pads, std::vector<int64_t>* out) {
  if (!t) {
    out->push_back(INT64_MIN);
    return;
  }
  out->push_back(t->key);
  out->push_back(t->balance);
  shape_of(static_cast<const CNODE*>(t->data), pads, out);
  point_shape_of(t->left, pads, out);
  point_shape_of(t->right, pads, out);
}

std::vector<int64_t> all_trees() {
  std::vector<int64_t> out;
  point_shape_of(*pad_tree_root(), true, &out);
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer)
    for (TrcKind kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      out.push_back(-layer);
      point_shape_of(*trc_tree_root(layer, kind), false, &out);
    }
  return out;
}

class DesignLoadTrees : public DesignFileTest {};

}  // namespace

TEST_F(DesignLoadTrees, RunInsertsBuildTheSearchingInsertsTrees) {
  home.write("generated.ddf", generated());
  const std::string designs[] = {
      home.file("generated.ddf"),
      SV_SOURCE_DIR "/examples/demo_board.ddf",
      SV_SOURCE_DIR "/tests/data/route/routegen4_200.ddf",
      SV_SOURCE_DIR "/tests/data/route/routegen2_50_routed.ddf",
      SV_SOURCE_DIR "/tests/data/swap/quad.ddf",
      SV_SOURCE_DIR "/tests/data/areas/clearance2.ddf",
  };
  for (const std::string& design : designs) {
    SCOPED_TRACE(design);
    std::vector<int64_t> trees[2];
    std::string saves[2];
    for (int way = 0; way < 2; ++way) {
      dsg_delete_contents();
      const bool was = avl_recursive_insert(way == 0);
      const bool built = pnt2d_build_enable(false);  // the inserts themselves
      dsg_set_path(design.c_str());
      const int32_t r = ddf_load();
      pnt2d_build_enable(built);
      avl_recursive_insert(was);
      ASSERT_EQ(r, 0) << boxes();
      trees[way] = all_trees();
      saves[way] = save("saved.ddf");
    }
    EXPECT_GT(trees[0].size(), 200u);
    EXPECT_EQ(trees[0], trees[1]);
    EXPECT_EQ(saves[0], saves[1]);
  }
}
