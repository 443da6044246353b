// The contact searches that gather handles give what the contact lists
// hold, in the lists' order, on a generated board of every element kind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/copper/spatial_search.h"
#include "tests/core/copper/checks_fixture.h"

namespace {

using ContactGather = CheckTest;

// Holds the record's address besides layer, kind, key and start, so equal strings mean the same
// stored record and not just equal geometry. The top bit of kind is masked off and can't cause a
// difference.
std::string describe(const TrcHandle& h) {
  return std::to_string(h.layer) + ":" + std::to_string(h.kind & 0x7F) + ":" + std::to_string(h.key) + "," +
         std::to_string(h.start) + "@" + std::to_string(reinterpret_cast<uintptr_t>(h.rec));
}

std::vector<TrcHandle*> g_elements;

// Walk callback; a plain function has no captures, hence the global vector. It stores copies,
// which outlive the walk and are freed one by one in the test's loop.
int keep(TrcHandle* h) {
  g_elements.push_back(trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

TEST_F(ContactGather, GatheredContactsAreTheListsInTheirOrder) {
  std::mt19937 rng(3);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int i = 0; i < 1500; ++i) {
    int32_t x = at(-40, 40) * 100, y = at(-40, 40) * 100, len = at(1, 20) * 100, kind = at(0, 4);
    // Kinds 0 to 3 give horizontal, vertical, rising and falling 45 degree traces, kind 4 a
    // shallow slope: len 300 from (0,0) ends at (300,100). A vertical also rises by only len / 3.
    int32_t x2 = kind == 1 ? x : x + len, y2 = kind == 0 ? y : kind == 2 ? y + len : kind == 3 ? y - len : y + len / 3;
    trace(x, y, x2, y2, 1 + i % 3, kCode10, 1 + i % 2);
  }
  for (int i = 0; i < 100; ++i) via(at(-40, 40) * 100, at(-40, 40) * 100, 1 + i % 3);
  g_elements.clear();
  trc_walk_layer_plain(0, TRC_ALL, keep);
  // Guards against a walk that yields too little, which would let the loop below pass without
  // testing much.
  ASSERT_GT(g_elements.size(), 1000u);
  ConnFound f;
  size_t contacts = 0;
  for (TrcHandle* e : g_elements) {
    std::vector<std::string> listed, gathered;
    ConnNode* list = conn_traces_at_trace(e);
    for (ConnNode* c = list; c; c = c->next) listed.push_back(describe(*c->trc));
    conn_list_free(list);
    ConnNode* pads = conn_pads_at_trace(e);
    for (ConnNode* c = pads; c; c = c->next) listed.push_back("pad " + std::to_string(c->pad->x) + "," + std::to_string(c->pad->y));
    conn_pad_list_free(pads);
    f.traces.clear();
    f.pads.clear();
    conn_traces_at_trace_into(e, &f);
    conn_pads_at_trace_into(e, &f);
    // The gathered contacts come in the reverse of the list order, so they are read from the back,
    // traces before pads as in listed.
    for (auto it = f.traces.rbegin(); it != f.traces.rend(); ++it) gathered.push_back(describe(*it));
    for (auto it = f.pads.rbegin(); it != f.pads.rend(); ++it)
      gathered.push_back("pad " + std::to_string(it->x) + "," + std::to_string(it->y));
    EXPECT_EQ(listed, gathered);
    // Both searches on one query give what the two give one after the other.
    ConnFound both;
    conn_contacts_at_trace_into(e, &both);
    // Stops on unequal sizes, since the loops below index both vectors by f's length.
    ASSERT_EQ(both.traces.size(), f.traces.size());
    ASSERT_EQ(both.pads.size(), f.pads.size());
    for (size_t k = 0; k < f.traces.size(); ++k) EXPECT_EQ(describe(both.traces[k]), describe(f.traces[k]));
    for (size_t k = 0; k < f.pads.size(); ++k)
      EXPECT_TRUE(both.pads[k].x == f.pads[k].x && both.pads[k].y == f.pads[k].y && both.pads[k].rec == f.pads[k].rec);
    contacts += listed.size();
    trc_handle_free(e);
  }
  EXPECT_GT(contacts, 1000u);
}

}  // namespace
