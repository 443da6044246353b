#include "libs/records/record_pool.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>

#include "core/services.h"
#include "libs/records/memory.h"

struct BlkIndex {
  using OpenMap = std::map<uint64_t, BlkBlock*, std::greater<>>;
  std::map<uintptr_t, BlkBlock*> by_addr;  // every block by start address, the spare too
  OpenMap open;                            // blocks with a free record, head-most first
  OpenMap::node_type open_node;            // a node of open kept for the next entry
  uint64_t next_serial = 0;                // serial of the next new block
  BlkBlock* spare = nullptr;               // the last emptied block, kept for the next new one
  BlkBlock* last = nullptr;                // the block of the last release (null: none)
};

namespace {

size_t header_size(const BlkPool* pool) {
  // The fields, the links and a byte of slack.
  size_t raw = offsetof(BlkBlock, links) + static_cast<size_t>(pool->per_block) + 1;
  static_assert(offsetof(BlkBlock, links) == 27);
  constexpr size_t a = alignof(std::max_align_t);
  return (raw + a - 1) / a * a;
}

size_t block_size(const BlkPool* pool) {
  return header_size(pool) + static_cast<size_t>(pool->per_block) * static_cast<size_t>(pool->rec_size);
}

unsigned char* records_of(const BlkPool* pool, BlkBlock* b) {
  return reinterpret_cast<unsigned char*>(b) + header_size(pool);
}

// Map entries of open without a heap node each time where one is kept.
void open_add(BlkIndex* index, BlkBlock* b) {
  if (index->open_node.empty()) {
    index->open.emplace(b->serial, b);
    return;
  }
  index->open_node.key() = b->serial;
  index->open_node.mapped() = b;
  index->open.insert(std::move(index->open_node));
}

void open_remove(BlkIndex* index, BlkBlock* b) {
  if (index->open_node.empty()) index->open_node = index->open.extract(b->serial);
  else index->open.erase(b->serial);
}

// Free-list links of a fresh block: record i links to i + 1.
struct FreshLinks {
  uint8_t next[254];
  FreshLinks() {
    for (int i = 0; i < 254; ++i) next[i] = static_cast<uint8_t>(i + 1);
  }
};

BlkBlock* new_block(BlkPool* pool) {
  // A get and release at a block's edge would otherwise take and free a
  // block from the heap each time; the spare comes back as if fresh. Only
  // the records it ever handed out need zeroing again: the others were
  // never touched since it was zeroed.
  auto* b = pool->index->spare;
  if (b) {
    pool->index->spare = nullptr;
    std::memset(b, 0, header_size(pool) + static_cast<size_t>(b->touched) * static_cast<size_t>(pool->rec_size));
  } else {
    b = static_cast<BlkBlock*>(mem_alloc_at("LIBBLK", __LINE__, block_size(pool)));
    if (!b) mem_fatal("out of memory for a record block");
    pool->index->by_addr.emplace(reinterpret_cast<uintptr_t>(b), b);
  }
  static const FreshLinks kFresh;
  int n = pool->per_block;
  std::memcpy(b->links, kFresh.next, static_cast<size_t>(n - 1));
  b->links[n - 1] = BLK_END;
  b->first_free = 0;
  b->free_count = static_cast<uint8_t>(n);
  b->serial = pool->index->next_serial++;
  b->prev = nullptr;
  b->next = pool->first;
  if (b->next) b->next->prev = b;
  pool->first = b;
  open_add(pool->index, b);
  return b;
}

void free_block(BlkPool* pool, BlkBlock* b) {
  if (b->prev) b->prev->next = b->next;
  else pool->first = b->next;
  if (b->next) b->next->prev = b->prev;
  open_remove(pool->index, b);
  if (pool->index->spare) {
    pool->index->by_addr.erase(reinterpret_cast<uintptr_t>(b));
    if (pool->index->last == b) pool->index->last = nullptr;
    mem_free(b);
  } else {
    // It stays in by_addr: a release into it finds no record in use.
    pool->index->spare = b;
  }
}

}  // namespace

BlkPool* blk_create(int32_t rec_size, int32_t per_block) {
  if (per_block >= 255) {
    stat_printf("** blksize > 254\n\r");
    return nullptr;
  }
  if (per_block < 1 || rec_size < 1) return nullptr;
  auto* pool = static_cast<BlkPool*>(mem_alloc_at("LIBBLK", __LINE__, sizeof(BlkPool)));
  if (!pool) return nullptr;
  pool->first = nullptr;
  pool->tag = BLK_POOL_TAG;
  pool->rec_size = rec_size;
  pool->per_block = per_block;
  pool->index = new BlkIndex;
  return pool;
}

void* blkget(BlkPool* pool) {
  // The head-most block with a free record is the one a walk from the head
  // would find first.
  auto& open = pool->index->open;
  BlkBlock* b = open.empty() ? new_block(pool) : open.begin()->second;
  uint8_t a = b->first_free;
  if (a >= pool->per_block || b->links[a] == BLK_IN_USE) {
    stat_printf("  ERROR IN blkget() rec %d  ", a);
    mem_fatal("corrupt record pool free list");
  }
  b->first_free = b->links[a];
  b->links[a] = BLK_IN_USE;
  b->free_count--;
  if (a >= b->touched) b->touched = static_cast<uint8_t>(a + 1);
  if (b->first_free == BLK_END) open_remove(pool->index, b);
  return records_of(pool, b) + static_cast<size_t>(a) * static_cast<size_t>(pool->rec_size);
}

int blk_release(BlkPool* pool, void* p) {
  auto addr = reinterpret_cast<uintptr_t>(p);
  // Releases come in runs into one block: try the last one first.
  BlkBlock* b = pool->index->last;
  const auto at = reinterpret_cast<uintptr_t>(b);
  if (!b || addr < at || addr >= at + block_size(pool)) {
    auto& by_addr = pool->index->by_addr;
    auto it = by_addr.lower_bound(addr);  // first block starting at or after p
    if (it == by_addr.begin()) return -1;
    --it;  // the block starting below p, the only one p can lie in
    b = it->second;
    if (addr >= it->first + block_size(pool)) return -1;
    pool->index->last = b;
  }
  auto recs = reinterpret_cast<uintptr_t>(records_of(pool, b));
  if (addr < recs) return -1;
  size_t i = (addr - recs) / static_cast<size_t>(pool->rec_size);
  if (i >= static_cast<size_t>(pool->per_block) || b->links[i] != BLK_IN_USE) return -1;
  if (b->first_free == BLK_END) open_add(pool->index, b);
  b->links[i] = b->first_free;
  b->first_free = static_cast<uint8_t>(i);
  b->free_count++;
  if (b->free_count == pool->per_block) free_block(pool, b);
  return 0;
}

int blk_destroy(BlkPool* pool) {
  if (!pool) return 0;
  BlkBlock* b = pool->first;
  while (b) {
    BlkBlock* next = b->next;
    mem_free(b);
    b = next;
  }
  if (pool->index->spare) mem_free(pool->index->spare);
  delete pool->index;
  pool->tag = 0;
  mem_free(pool);
  return 0;
}

int blk_block_count(const BlkPool* pool) {
  if (!pool) return 0;
  return static_cast<int>(pool->index->by_addr.size()) - (pool->index->spare ? 1 : 0);
}
