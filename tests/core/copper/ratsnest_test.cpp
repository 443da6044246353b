#include "core/copper/ratsnest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/board/design_params.h"
#include "core/board/net_table.h"
#include "core/copper/spatial_search.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "tests/core/copper/checks_fixture.h"

namespace {

using Ratsnest = CheckTest;

constexpr int32_t kMil = 25400;
constexpr int32_t kBase = 10 + 2 * 20;  // class code 1: width + 2 x clearance

std::vector<RatConn> conns(uint16_t net) {
  std::vector<RatConn> v;
  for (RatConn* c = Fndnnet(net)->connections; c; c = c->next) v.push_back(*c);
  return v;
}

TEST_F(Ratsnest, ScoreTiersAndSinglePin) {
  struct Case {
    int32_t dx, dy;
    int32_t bonus;
  };
  const Case cases[] = {{50 * kMil, 0, 2}, {2000 * kMil, 50 * kMil, 1}, {2000 * kMil, 2000 * kMil, 0}};
  int32_t x = 0;
  for (const Case& c : cases) {
    uint16_t net = net_create("N", kCode10);
    pin(x, 0, net);
    pin(x + c.dx, c.dy, net);
    x += 5000 * kMil;
  }
  uint16_t lone = net_create("LONE", kCode10);
  pin(-5000 * kMil, 0, lone);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  for (uint16_t n = 0; n < 3; ++n) {
    auto v = conns(n);
    ASSERT_EQ(v.size(), 1u) << n;
    EXPECT_EQ(v[0].score, kBase + cases[n].bonus) << n;
    EXPECT_EQ(v[0].length, cases[n].dx + cases[n].dy);
  }
  EXPECT_EQ(Fndnnet(lone)->connections, nullptr);
  EXPECT_EQ(rat_counts().unrouted, 3);
  EXPECT_FALSE(rat_is_stale());
}

TEST_F(Ratsnest, CopperJoinsPins) {
  uint16_t two = net_create("TWO", kCode10);
  pin(0, 0, two);
  pin(10000, 0, two);
  trace(0, 0, 10000, 0, two);
  uint16_t three = net_create("THREE", kCode10);
  pin(0, 50000, three);
  pin(10000, 50000, three);
  pin(20000, 52000, three);
  trace(0, 50000, 5000, 50000, three);   // two segments and a via join the first two pins
  trace(5000, 50000, 10000, 50000, three);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  EXPECT_EQ(Fndnnet(two)->connections, nullptr);
  auto v = conns(three);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].x1 == 20000 || v[0].x2 == 20000, true);
  // The searches leave no visit mark behind.
  pad_walk([](PadHandle* p) {
    EXPECT_EQ(p->rec->shift & RAT_PAD_VISIT, 0);
    return 0;
  });
  trc_walk(0, TRC_ALL, [](TrcHandle* h) {
    EXPECT_EQ(h->rec->flags & RAT_TRC_VISIT, 0);
    return 0;
  });
}

// A build of every net while the router works on its marked nets frees and
// builds only those; the pins of the other nets are still pushed as seeds
// onto their old lists, newest first, where they stay.
TEST_F(Ratsnest, SeedsOfNetsNotBuiltStayOnTheirLists) {
  const uint16_t marked = net_create("M", kCode10), other = net_create("O", kCode10);
  pin(0, 0, marked);
  pin(10000, 0, marked);
  pin(0, 20000, other);
  pin(30000, 20000, other);
  pin(30000, 5000, other);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  const std::vector<RatConn> old = conns(other);
  ASSERT_EQ(old.size(), 2u);
  Fndnnet(marked)->net_class |= RT_NET_SELECTED;
  const int32_t old_mode = route_mode;
  route_mode = 2;
  rt_set_active(1);
  rat_set_stale();
  const int32_t built = rat_build(NET_NONE);
  rt_set_active(0);
  route_mode = old_mode;
  ASSERT_EQ(built, 1);
  ASSERT_EQ(conns(marked).size(), 1u);
  EXPECT_EQ(conns(marked)[0].length, 10000);
  const std::vector<RatConn> got = conns(other);
  // The walk takes x, then y, ascending: (0, 20000), (30000, 5000), (30000, 20000).
  const int32_t seeds[3][2] = {{30000, 20000}, {30000, 5000}, {0, 20000}};
  ASSERT_EQ(got.size(), 3 + old.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].x1, seeds[i][0]) << i;
    EXPECT_EQ(got[i].y1, seeds[i][1]) << i;
    EXPECT_EQ(got[i].x2, RAT_UNSET) << i;
    EXPECT_EQ(got[i].length, RAT_SEED_LENGTH) << i;
  }
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_EQ(got[3 + i].x1, old[i].x1) << i;
    EXPECT_EQ(got[3 + i].x2, old[i].x2) << i;
    EXPECT_EQ(got[3 + i].y2, old[i].y2) << i;
  }
}

TEST_F(Ratsnest, EqualScoresShorterFirst) {
  uint16_t n = net_create("N", kCode10);
  // Three pins in a row, far apart on both axes from each other pair except
  // along x: every pair scores base + 1 (within 100 mil in y).
  pin(0, 0, n);
  pin(3000 * kMil, 0, n);
  pin(5000 * kMil, 10 * kMil, n);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  auto v = conns(n);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].score, v[1].score);
  EXPECT_LT(v[0].length, v[1].length);
}

TEST_F(Ratsnest, AreaJoinsPinsAndIsWholeAfterTheBuild) {
  uint16_t n = net_create("GND", kCode10);
  pin(50, 50, n, kRound);
  pin(450, 50, n, kRound);
  area({{{0, 0, 100, 100}}, {{100, 0, 500, 100}}, {{2000, 2000, 2100, 2100}}}, n);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  EXPECT_EQ(Fndnnet(n)->connections, nullptr);
  int areas = 0;
  for (TrcListRec* r = trc_list_first(1, TRC_AREA); r; r = r->next) ++areas;
  EXPECT_EQ(areas, 1);
}

TEST_F(Ratsnest, EscapeLeavesItStale) {
  uint16_t n = net_create("N", kCode10);
  pin(0, 0, n);
  pin(10000, 0, n);
  rat_set_stale();
  shell.key(27);
  EXPECT_EQ(rat_build(NET_NONE), 0);
  EXPECT_TRUE(rat_is_stale());
  EXPECT_EQ(Fndnnet(n)->connections, nullptr);
  // Not stale: nothing is rebuilt.
  ASSERT_EQ(rat_build(NET_NONE), 1);
  EXPECT_EQ(conns(n).size(), 1u);
  EXPECT_EQ(rat_build(n), 1);
  EXPECT_EQ(conns(n).size(), 1u);
}

// A check outside a build leaves no mark, so nothing points at the records
// once the copper is gone (the clearing would write into freed memory).
TEST_F(Ratsnest, CheckOutsideABuildLeavesNoVisitMark) {
  uint16_t n = net_create("N", kCode10);
  pin(0, 0, n);
  pin(10000, 0, n);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  RatConn* c = Fndnnet(n)->connections;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(rat_conn_routed(c, 0), 0);
  trace(0, 0, 10000, 0, n);
  EXPECT_EQ(rat_conn_routed(c, 0), 1);
  int marks = 0;
  static int* counter;
  counter = &marks;
  trc_walk(0, TRC_ALL, [](TrcHandle* h) {
    *counter += h->rec->flags & RAT_TRC_VISIT ? 1 : 0;
    return 0;
  });
  pad_walk_plain([](PadHandle* p) {
    *counter += p->rec->shift & RAT_PAD_VISIT ? 1 : 0;
    return 0;
  });
  EXPECT_EQ(marks, 0);
  trc_clear_all();
  trc_pools_destroy();
  trc_pools_create();
  rat_clear_visit_marks();
}

// A plane net counts every pin as a connection: those with copper on the
// plane as made, the others as unrouted drops, so completion stays in range.
TEST_F(Ratsnest, PlaneNetCountsEveryPinOnce) {
  uint16_t gnd = net_create("GND", kCode10);
  pin(0, 0, gnd);                               // through the plane layer
  pin(10000, 0, gnd, kSquare, 0, 0x1);          // top only
  pin(20000, 0, gnd, kSquare, 0, 0x1);
  dsg_power_net_set(4, gnd);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  dsg_power_net_set(4, DSG_NO_PLANE);
  EXPECT_EQ(rat_counts().connections, 3);
  EXPECT_EQ(rat_counts().unrouted, 2);
  auto v = conns(gnd);
  ASSERT_EQ(v.size(), 2u);
  for (const RatConn& c : v) {
    EXPECT_EQ(c.x1, c.x2);
    EXPECT_EQ(c.layer2, 4);
  }
}

// The walks over every pin and via visit in the order of the store: columns
// by x, within a column by y, up and down in turn for the zigzag walks, up
// for the plain one; with the next nodes asked for ahead or by recursion;
// columns of one point to a thousand, filled in every order; stopped after
// any visit.
TEST_F(Ratsnest, PadWalksVisitColumnsInTheirOrderAheadOrByRecursion) {
  uint64_t seed = 31;
  auto next = [&seed](int32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % static_cast<uint64_t>(n));
  };
  std::map<int32_t, std::vector<int32_t>> columns;
  const int32_t sizes[] = {1, 2, 3, 7, 16, 33, 1000, 250, 1, 64};
  for (int k = 0; k < 10; ++k) {
    const int32_t x = k * 5000 - 20000;
    std::vector<int32_t>& ys = columns[x];
    for (int32_t i = 0; i < sizes[k]; ++i) ys.push_back(k % 3 == 0 ? i * 700 : k % 3 == 1 ? -i * 700 : next(2000000));
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<int32_t> order = ys;  // ascending, descending or shuffled insertion
    if (k % 3 == 2)
      for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<size_t>(next(static_cast<int32_t>(i)))]);
    for (int32_t y : order) pin(x, y, 1 + static_cast<uint32_t>(next(3)));
  }
  auto model = [&](bool zigzag) {
    std::vector<std::pair<int32_t, int32_t>> out;
    bool down = false;
    for (const auto& [x, ys] : columns) {
      if (down)
        for (auto it = ys.rbegin(); it != ys.rend(); ++it) out.push_back({x, *it});
      else
        for (int32_t y : ys) out.push_back({x, y});
      if (zigzag) down = !down;
    }
    return out;
  };
  static std::vector<std::pair<int32_t, int32_t>>* seen;
  static size_t stop_after;
  auto walk = [&](int way, bool ahead, size_t stop) {
    std::vector<std::pair<int32_t, int32_t>> got;
    seen = &got;
    stop_after = stop;
    const bool old = pad_walk_ahead_enable(ahead);
    RatPadFn fn = [](PadHandle* p) {
      EXPECT_EQ(pnt2d_find_data(*pad_tree_root(), p->x, p->y), p->rec);
      seen->push_back({p->x, p->y});
      return seen->size() == stop_after ? 1 : 0;
    };
    if (way == 0) pad_walk(fn);
    else if (way == 1) pad_walk_plain(fn);
    else EXPECT_EQ(pad_walk_break(fn), 1);
    pad_walk_ahead_enable(old);
    return got;
  };
  for (int way = 0; way < 3; ++way) {
    const auto want = model(way != 1);
    ASSERT_GT(want.size(), 1200u);
    for (bool ahead : {true, false}) {
      EXPECT_EQ(walk(way, ahead, 0), want) << "way " << way << (ahead ? " ahead" : "");
      for (size_t stop : {size_t{1}, size_t{2}, size_t{30}, size_t{61}, size_t{1100}, want.size()}) {
        const auto got = walk(way, ahead, stop);
        ASSERT_EQ(got.size(), stop);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "way " << way << " stop " << stop;
      }
    }
  }
}

}  // namespace

// The ratsnest's end map gives the entries of a position in the order the
// standard multimap it replaced gave them (newest first), through growth,
// clearing and reuse, so the chain and the accepted connections are looked
// at as before.
TEST(RatEndMapTest, EntriesOfAPositionComeAsFromTheStandardMultimap) {
  RatEndMap<size_t> map;
  uint64_t seed = 12345;
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
  for (int round = 0; round < 6; ++round) {
    std::unordered_multimap<uint64_t, size_t> model;
    map.clear();
    const size_t n = round % 2 ? 40 : 3000;  // small nets after large ones
    const uint64_t keys = 1 + next() % (n / 2 + 1);
    for (size_t i = 0; i < n; ++i) {
      const uint64_t key = (next() % keys) << (round * 7 % 40);
      map.insert(key, i);
      model.insert({key, i});
    }
    for (uint64_t k = 0; k <= keys; ++k) {
      const uint64_t key = k << (round * 7 % 40);
      std::vector<size_t> want, got;
      auto range = model.equal_range(key);
      for (auto it = range.first; it != range.second; ++it) want.push_back(it->second);
      map.each(key, [&](size_t v) {
        got.push_back(v);
        return true;
      });
      ASSERT_EQ(got, want) << "round " << round << " key " << key;
    }
  }
  std::vector<size_t> first;  // a false answer stops the walk
  map.each(0, [&](size_t v) {
    first.push_back(v);
    return false;
  });
  EXPECT_LE(first.size(), 1u);
}
