/*
 * Checks a linked list of group entries: adding, walking with a callback, filtering by kind and
 * removing. The callbacks receive nothing but an entry, so they reach the list head and the log of
 * visited numbers through globals, which SetUp resets for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/board/group_entries.h"

namespace {

std::vector<int> g_seen;
GroupEntry* g_head = nullptr;

int record(GroupEntry* e) {
  g_seen.push_back(*static_cast<int*>(e->object));
  return 1;
}

int remove_self(GroupEntry* e) {
  // The number is read first, because the entry is gone once it has been removed.
  record(e);
  grp_entry_remove(&g_head, e);
  return 1;
}

int stop_at_two(GroupEntry* e) { return *static_cast<int*>(e->object) == 2 ? 0 : 1; }

class GroupLists : public ::testing::Test {
 protected:
  void SetUp() override {
    grp_pools_create();
    g_seen.clear();
    g_head = nullptr;
  }
  void TearDown() override {
    grp_entry_list_clear(&g_head);
    grp_pools_destroy();
  }
  int a = 1, b = 2, c = 3;
};

TEST_F(GroupLists, NewestFirstAndAWalkMayRemoveItsEntry) {
  grp_entry_add(&g_head, &a, GRP_KIND_TRACE);
  grp_entry_add(&g_head, &b, GRP_KIND_VIA);
  grp_entry_add(&g_head, &c, GRP_KIND_TRACE);
  EXPECT_EQ(grp_list_walk(g_head, stop_at_two)->object, &b);
  grp_list_walk_kind(g_head, GRP_KIND_TRACE, record);
  EXPECT_EQ(g_seen, (std::vector<int>{3, 1}));
  g_seen.clear();
  // This works only if the walk fetches the following entry before it runs the callback; nullptr
  // means that no callback returned 0.
  EXPECT_EQ(grp_list_walk(g_head, remove_self), nullptr);
  EXPECT_EQ(g_seen, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(g_head, nullptr);
}

TEST_F(GroupLists, PoolsAreMadeOnceAndRemovingAStrangerOnlyFreesIt) {
  BlkPool* pool = grp_entry_pool();
  grp_pools_create();
  EXPECT_EQ(grp_entry_pool(), pool);
  ASSERT_NE(grp_comp_pool(), nullptr);
  ASSERT_NE(grp_prefix_pool(), nullptr);
  GroupEntry* other = nullptr;
  GroupEntry* stranger = grp_entry_add(&other, &a, GRP_KIND_TEXT);
  grp_entry_add(&g_head, &b, GRP_KIND_TEXT);
  grp_entry_remove(&g_head, stranger);
  ASSERT_NE(g_head, nullptr);
  EXPECT_EQ(g_head->object, &b);
}

}  // namespace
