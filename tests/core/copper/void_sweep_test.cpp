// A kept sweep must make due exactly the visits of the records voided, and
// re-check them in visit order, whatever the records and however often
// each is visited: checked against each record's visits listed plainly.
// A record is found at its first visit.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/copper/void_sweep.h"

namespace {

struct Rec {
  int id;
};
struct Handle {
  const Rec* rec;
  int at;  // its place, to see what a visit was
};
using Sweep = VoidSweep<Handle, Rec>;

struct Case {
  const char* what;
  int records, visits;
  int repeated;  // of every this many visits, one goes again to an early record (0: none)
  int voided;    // records voided before the re-check
};

TEST(VoidSweep, MakesDueTheVisitsOfTheVoidedRecordsInVisitOrder) {
  const Case cases[] = {
      {"one visit each", 300, 300, 0, 40},
      {"as many records as a table's power of two", 256, 256, 0, 10},
      {"a few again", 200, 500, 3, 30},
      {"most again, long chains", 12, 900, 1, 4},
      {"one record only", 1, 70, 1, 1},
      {"many records, table wrapped", 5000, 9000, 4, 700},
      {"nothing voided", 100, 200, 2, 0},
  };
  std::vector<Rec> recs(6000);
  for (size_t i = 0; i < recs.size(); ++i) recs[i].id = (int)i;
  Sweep sweep;  // kept from case to case, as the voiding keeps its sweeps
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(11);
    sweep.clear();
    std::map<const Rec*, std::vector<int>> visits;
    for (int k = 0; k < c.visits; ++k) {
      const Rec* r = c.repeated && k >= c.records && rng() % c.repeated == 0 ? &recs[rng() % c.records]
                                                                            : &recs[k % c.records];
      sweep.add({r, k}, true);
      visits[r].push_back(k);
    }
    sweep.seal();
    // Each record visited is found at its first visit; others are not found.
    for (const auto& [r, ks] : visits) {
      const Handle* h = sweep.find(r);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->at, ks.front());
    }
    EXPECT_EQ(sweep.find(&recs[recs.size() - 1]), nullptr);
    // Records never visited are told too: they make nothing due.
    std::set<int> due;
    std::vector<const Rec*> told;
    for (int v = 0; v < c.voided; ++v) {
      const Rec* r = &recs[rng() % c.records];
      told.push_back(r);
      sweep.voided(r);
      for (int k : visits[r]) due.insert(k);
      sweep.voided(&recs[recs.size() - 1 - (size_t)v % 100]);
    }
    EXPECT_EQ(std::set<int>(sweep.pending.begin(), sweep.pending.end()), due);
    // A re-check visiting a due record's first visit voids the next record
    // as well: its visits after that one come in this re-check, those
    // before wait for the next.
    std::vector<int> seen, expected;
    std::set<int> waiting(due.begin(), due.end());
    for (int last = -1;;) {
      auto it = waiting.upper_bound(last);
      if (it == waiting.end()) break;
      last = *it;
      waiting.erase(it);
      expected.push_back(last);
      const Rec* r = &recs[((size_t)last * 7 + 1) % (size_t)c.records];
      if (visits[r].empty() || last % 5) continue;
      for (int k : visits[r]) waiting.insert(k);
    }
    sweep.recheck([&](Handle* h) {
      seen.push_back(h->at);
      EXPECT_EQ(sweep.items[(size_t)h->at].rec, h->rec);
      const Rec* r = &recs[((size_t)h->at * 7 + 1) % (size_t)c.records];
      if (!visits[r].empty() && h->at % 5 == 0) sweep.voided(r);
    });
    EXPECT_EQ(seen, expected);
    std::vector<int> rest(waiting.begin(), waiting.end());
    EXPECT_EQ(std::vector<int>(sweep.pending.begin(), sweep.pending.end()), rest);
  }
}

TEST(VoidSweep, ASweepWithoutPlacesMakesNothingDue) {
  std::vector<Rec> recs(10);
  Sweep sweep;
  for (int k = 0; k < 10; ++k) sweep.add({&recs[(size_t)k], k}, false);
  sweep.seal();
  for (const Rec& r : recs) sweep.voided(&r);
  EXPECT_TRUE(sweep.pending.empty());
  EXPECT_EQ(sweep.find(&recs[0]), nullptr);
  std::vector<int> seen;
  sweep.resume([&](Handle* h) { seen.push_back(h->at); return h->at == 3 ? 1 : 0; });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  sweep.resume([&](Handle* h) { seen.push_back(h->at); return 0; });
  EXPECT_EQ(seen.size(), 4u + 7u);  // resumed at the visit that stopped it
}

}  // namespace
