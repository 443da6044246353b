#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "libs/records/idle_hooks.h"
#include "libs/records/lists.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

namespace {

struct Rec {
  Rec* next;
  int value;
};

TEST(Memory, RunningTotalMovesBySizePlusTwelve) {
  int64_t before = mem_total();
  void* p = mem_alloc(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mem_total(), before + 112);
  auto* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(mem_size(p), 100u);
  mem_free(p);
  EXPECT_EQ(mem_total(), before);
}

TEST(Memory, MoveAndFillTakeFullWidthLengths) {
  std::vector<unsigned char> a(70000, 1), b(70000, 0);
  mem_fill(a.data(), 0x1A7, 65536);
  EXPECT_EQ(a[0], 0xA7);
  EXPECT_EQ(a[65535], 0xA7);
  EXPECT_EQ(a[65536], 1);
  mem_move(b.data(), a.data(), 65536);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), 65536));
  // Overlapping move to the right keeps the source bytes.
  unsigned char s[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(mem_move(s + 1, s, 5), s + 1);
  EXPECT_EQ(0, std::memcmp(s, "\1\1\2\3\4\5", 6));
}

TEST(RecordPool, RefusesMoreThan254PerBlock) {
  BlkPool* ok = blk_create(sizeof(Rec), 254);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->tag, BLK_POOL_TAG);
  blk_destroy(ok);
  EXPECT_EQ(blk_create(sizeof(Rec), 255), nullptr);
  EXPECT_EQ(blk_destroy(nullptr), 0);
}

TEST(RecordPool, HandsOutInOrderAndGrowsAtTheHead) {
  int64_t before = mem_total();
  BlkPool* pool = blk_create(sizeof(Rec), 4);
  std::vector<Rec*> got;
  for (int i = 0; i < 4; ++i) got.push_back(static_cast<Rec*>(blkget(pool)));
  EXPECT_EQ(blk_block_count(pool), 1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(got[i], got[0] + i);
  Rec* fifth = static_cast<Rec*>(blkget(pool));
  EXPECT_EQ(blk_block_count(pool), 2);
  // The new block is at the head: a release there and a get return to it.
  fifth->value = 77;
  EXPECT_EQ(blk_release(pool, fifth), 0);
  EXPECT_EQ(blk_block_count(pool), 1);  // emptied block freed at once
  Rec* again = static_cast<Rec*>(blkget(pool));
  EXPECT_EQ(again->value, 0);  // a fresh block is zeroed
  blk_destroy(pool);
  EXPECT_EQ(mem_total(), before);
}

TEST(RecordPool, ReusesLastReleasedRecordWithItsContents) {
  BlkPool* pool = blk_create(sizeof(Rec), 10);
  Rec* r[8];
  for (auto& p : r) p = static_cast<Rec*>(blkget(pool));
  r[5]->value = 1234;
  r[2]->value = 99;
  ASSERT_EQ(blk_release(pool, r[2]), 0);
  ASSERT_EQ(blk_release(pool, r[5]), 0);
  Rec* a = static_cast<Rec*>(blkget(pool));
  EXPECT_EQ(a, r[5]);
  EXPECT_EQ(a->value, 1234);
  EXPECT_EQ(static_cast<Rec*>(blkget(pool)), r[2]);
  blk_destroy(pool);
}

// An emptied block that comes back as a new one hands out zeroed records
// again, in order, however its records were used and released.
TEST(RecordPool, EmptiedBlockComesBackFresh) {
  BlkPool* pool = blk_create(sizeof(Rec), 10);
  Rec* r[6];
  for (auto& p : r) p = static_cast<Rec*>(blkget(pool));
  for (int i = 0; i < 6; ++i) r[i]->value = 100 + i;
  for (int i : {3, 0, 5, 1, 4, 2}) ASSERT_EQ(blk_release(pool, r[i]), 0);
  EXPECT_EQ(blk_block_count(pool), 0);
  EXPECT_EQ(blk_release(pool, r[2]), -1);  // nothing of it is in use
  for (int i = 0; i < 10; ++i) {
    auto* again = static_cast<Rec*>(blkget(pool));
    EXPECT_EQ(again, r[0] + i);
    EXPECT_EQ(again->value, 0) << i;
  }
  EXPECT_EQ(blk_block_count(pool), 1);
  blk_destroy(pool);
}

TEST(RecordPool, RefusesDoubleAndForeignRelease) {
  BlkPool* pool = blk_create(sizeof(Rec), 10);
  Rec* a = static_cast<Rec*>(blkget(pool));
  Rec* b = static_cast<Rec*>(blkget(pool));
  EXPECT_EQ(blk_release(pool, b), 0);
  EXPECT_EQ(blk_release(pool, b), -1);  // already free
  Rec outside{};
  EXPECT_EQ(blk_release(pool, &outside), -1);
  // An address inside a record stands for that record.
  EXPECT_EQ(blk_release(pool, reinterpret_cast<char*>(a) + 3), 0);
  EXPECT_EQ(blk_block_count(pool), 0);
  blk_destroy(pool);
}

TEST(RecordPool, CorruptFreeListIsFatal) {
  EXPECT_EXIT(
      {
        BlkPool* pool = blk_create(sizeof(Rec), 3);
        blkget(pool);
        // Point the first-free index at the record in use.
        pool->first->first_free = 0;
        blkget(pool);
      },
      testing::ExitedWithCode(1), "corrupt record pool");
}

TEST(RecordPool, OrderHoldsAcrossManyBlocks) {
  // A release in an older block is taken only once every newer block is full.
  BlkPool* pool = blk_create(sizeof(Rec), 2);
  Rec* r[6];
  for (auto& p : r) p = static_cast<Rec*>(blkget(pool));  // blocks A(r0,r1) B(r2,r3) C(r4,r5)
  EXPECT_EQ(blk_block_count(pool), 3);
  ASSERT_EQ(blk_release(pool, r[0]), 0);  // oldest block
  ASSERT_EQ(blk_release(pool, r[3]), 0);  // middle block
  EXPECT_EQ(blkget(pool), r[3]);
  EXPECT_EQ(blkget(pool), r[0]);
  Rec* fresh = static_cast<Rec*>(blkget(pool));  // every block full: a new one at the head
  EXPECT_EQ(blk_block_count(pool), 4);
  EXPECT_EQ(pool->first->free_count, 1);  // the new head block gave its record 0
  EXPECT_EQ(pool->first->first_free, 1);
  EXPECT_NE(fresh, nullptr);
  // Emptying a middle block unlinks it and keeps the list whole.
  ASSERT_EQ(blk_release(pool, r[2]), 0);
  ASSERT_EQ(blk_release(pool, r[3]), 0);
  EXPECT_EQ(blk_block_count(pool), 3);
  int n = 0;
  for (BlkBlock* b = pool->first; b; b = b->next) {
    if (b->next) {
      EXPECT_EQ(b->next->prev, b);
    }
    ++n;
  }
  EXPECT_EQ(n, 3);
  blk_destroy(pool);
}

// Many blocks in random use, against a model of the rules: a get takes the
// first free record of the head-most block that has one (the record
// released last in it first), else record 0 of a new block at the head; a
// release gives back exactly the records in use, and an emptied block
// leaves the list. Addresses in headers, between blocks and of free records
// are refused.
TEST(RecordPool, ManyBlocksFollowTheModel) {
  struct ModelBlock {
    uintptr_t records;          // address of record 0
    std::vector<int> free;      // free records, the next one to hand out last
    std::vector<bool> used;
  };
  // Also with long runs of gets, a release now and then: the blocks made
  // in a run are looked up by address only from the first release on. And
  // with the gets taken by blkget_many, several at a time: the same records
  // in the same order.
  for (int mode : {1, 3, 17, -1, -3, -17, 1001, 1003, 1017, 999, 997, 983}) {
    const bool many = mode > 500;
    int per_block = many ? mode - 1000 : mode;
    const bool runs = per_block < 0;
    per_block = runs ? -per_block : per_block;
    BlkPool* pool = blk_create(sizeof(Rec), per_block);
    std::vector<ModelBlock> blocks;  // head first
    std::vector<Rec*> live;
    std::vector<Rec*> gone;
    std::mt19937 rng(7 + per_block);
    auto model_find = [&](uintptr_t a, size_t* bi, int* ri) {
      for (size_t i = 0; i < blocks.size(); ++i) {
        if (a < blocks[i].records) continue;
        size_t k = (a - blocks[i].records) / sizeof(Rec);
        if (k < static_cast<size_t>(per_block)) {
          *bi = i;
          *ri = static_cast<int>(k);
          return true;
        }
      }
      return false;
    };
    for (int step = 0; step < 8000; ++step) {
      const bool grow = runs && step < 3000 ? step % 600 != 599 : step < 4000 ? rng() % 3 != 0 : rng() % 3 == 0;
      // blkget_many takes runs of 1 to 24 on one grow step in twelve: about
      // as many records as one on each.
      const bool release = !grow && !live.empty();
      const bool get = many ? (grow && step % 12 == 0) || live.empty() : !release;
      std::vector<void*> got(1);
      if (get && many) {
        got.resize(1 + rng() % 24);
        blkget_many(pool, got.data(), static_cast<int32_t>(got.size()));
      }
      for (size_t g = 0; get && g < got.size(); ++g) {
        auto* r = static_cast<Rec*>(many ? got[g] : blkget(pool));
        const auto a = reinterpret_cast<uintptr_t>(r);
        size_t bi = 0;
        for (; bi < blocks.size() && blocks[bi].free.empty(); ++bi) {
        }
        if (bi == blocks.size()) {
          size_t old;
          int ri;
          ASSERT_FALSE(model_find(a, &old, &ri)) << step;
          ModelBlock b{a, {}, std::vector<bool>(per_block, false)};
          for (int i = per_block - 1; i > 0; --i) b.free.push_back(i);
          b.used[0] = true;
          blocks.insert(blocks.begin(), b);
        } else {
          ModelBlock& b = blocks[bi];
          const int want = b.free.back();
          b.free.pop_back();
          ASSERT_EQ(a, b.records + want * sizeof(Rec)) << step;
          b.used[want] = true;
        }
        live.push_back(r);
      }
      if (release) {
        const size_t k = rng() % live.size();
        Rec* r = live[k];
        live[k] = live.back();
        live.pop_back();
        size_t bi;
        int ri;
        ASSERT_TRUE(model_find(reinterpret_cast<uintptr_t>(r), &bi, &ri));
        // Inside the record stands for it.
        ASSERT_EQ(blk_release(pool, reinterpret_cast<char*>(r) + rng() % sizeof(Rec)), 0) << step;
        blocks[bi].used[ri] = false;
        blocks[bi].free.push_back(ri);
        if (blocks[bi].free.size() == static_cast<size_t>(per_block)) blocks.erase(blocks.begin() + static_cast<long>(bi));
        gone.push_back(r);
      }
      if (step % 50 == 0 && !gone.empty()) {
        // A record no longer in use, a header byte and the byte after a block.
        Rec* old = gone[rng() % gone.size()];
        size_t bi;
        int ri;
        const bool in_use = model_find(reinterpret_cast<uintptr_t>(old), &bi, &ri) && blocks[bi].used[ri];
        if (!in_use) {
          EXPECT_EQ(blk_release(pool, old), -1) << step;
        }
        if (!blocks.empty()) {
          const ModelBlock& b = blocks[rng() % blocks.size()];
          EXPECT_EQ(blk_release(pool, reinterpret_cast<void*>(b.records - 1)), -1) << step;
          const uintptr_t after = b.records + per_block * sizeof(Rec);
          if (!model_find(after, &bi, &ri)) {
            EXPECT_EQ(blk_release(pool, reinterpret_cast<void*>(after)), -1) << step;
          }
        }
      }
      ASSERT_EQ(blk_block_count(pool), static_cast<int>(blocks.size())) << step;
    }
    Rec outside{};
    EXPECT_EQ(blk_release(pool, &outside), -1);
    blk_destroy(pool);
  }
}

TEST(Lists, CountNthAndFindLink) {
  Rec c{nullptr, 3}, b{&c, 2}, a{&b, 1};
  Rec* head = nullptr;
  void** h = reinterpret_cast<void**>(&head);
  EXPECT_EQ(list_find_link(h, nullptr), h);
  head = &a;
  EXPECT_EQ(list_count(head), 3);
  EXPECT_EQ(list_count(nullptr), 0);
  EXPECT_EQ(list_nth(head, 2), &c);
  EXPECT_EQ(list_nth(head, 3), nullptr);
  EXPECT_EQ(list_find_link(h, &a), h);
  EXPECT_EQ(list_find_link(h, &c), reinterpret_cast<void**>(&b.next));
  EXPECT_EQ(list_find_link(h, nullptr), reinterpret_cast<void**>(&c.next));
  Rec stray{};
  EXPECT_EQ(list_find_link(h, &stray), nullptr);
  static int seen;
  seen = 0;
  list_for_each(head, [](void* e) { seen = seen * 10 + static_cast<Rec*>(e)->value; return e != nullptr ? 1 : 0; });
  EXPECT_EQ(seen, 123);
}

int g_calls;
void count_call() { ++g_calls; }

TEST(IdleHooks, RefusedSlotStillCallsTwice) {
  idle_hooks_clear();
  g_calls = 0;
  EXPECT_EQ(idle_hook_set(10, count_call), nullptr);
  EXPECT_EQ(g_calls, 2);
  g_calls = 0;
  EXPECT_EQ(idle_hook_set(3, count_call), nullptr);
  EXPECT_EQ(g_calls, 4);  // fn, hooks (fn), fn, hooks (fn)
  EXPECT_EQ(idle_hook_set(3, nullptr), count_call);
  idle_hooks_clear();
}

}  // namespace
