#include "libs/records/record_pool.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "libs/records/memory.h"

// Block layout: next pointer, free count, first free, one free-list byte per
// record, then the records from an aligned offset.
struct BlkBlock {
  BlkBlock* next;
  uint8_t free_count;
  uint8_t first_free;
  uint8_t links[1];  // per_block bytes in fact
};

namespace {

size_t header_size(const BlkPool* pool) {
  size_t raw = offsetof(BlkBlock, links) + static_cast<size_t>(pool->per_block) + 2;
  constexpr size_t a = alignof(std::max_align_t);
  return (raw + a - 1) / a * a;
}

size_t block_size(const BlkPool* pool) {
  return header_size(pool) + static_cast<size_t>(pool->per_block) * static_cast<size_t>(pool->rec_size);
}

unsigned char* records_of(const BlkPool* pool, BlkBlock* b) {
  return reinterpret_cast<unsigned char*>(b) + header_size(pool);
}

BlkBlock* new_block(BlkPool* pool) {
  auto* b = static_cast<BlkBlock*>(mem_alloc_at("LIBBLK", __LINE__, block_size(pool)));
  if (!b) mem_fatal("out of memory for a record block");
  int n = pool->per_block;
  for (int i = 0; i < n - 1; ++i) b->links[i] = static_cast<uint8_t>(i + 1);
  b->links[n - 1] = BLK_END;
  b->first_free = 0;
  b->free_count = static_cast<uint8_t>(n);
  b->next = pool->first;
  pool->first = b;
  return b;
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
  return pool;
}

void* blkget(BlkPool* pool) {
  BlkBlock* b = pool->first;
  while (b && b->first_free == BLK_END) b = b->next;
  if (!b) b = new_block(pool);
  uint8_t a = b->first_free;
  if (a >= pool->per_block || b->links[a] == BLK_IN_USE) {
    stat_printf("  ERROR IN blkget() rec %d  ", a);
    mem_fatal("corrupt record pool free list");
  }
  b->first_free = b->links[a];
  b->links[a] = BLK_IN_USE;
  b->free_count--;
  return records_of(pool, b) + static_cast<size_t>(a) * static_cast<size_t>(pool->rec_size);
}

int blk_release(BlkPool* pool, void* p) {
  auto addr = reinterpret_cast<uintptr_t>(p);
  BlkBlock** link = &pool->first;
  while (*link) {
    auto start = reinterpret_cast<uintptr_t>(*link);
    if (start < addr && addr < start + block_size(pool)) break;
    link = &(*link)->next;
  }
  BlkBlock* b = *link;
  if (!b) return -1;
  auto recs = reinterpret_cast<uintptr_t>(records_of(pool, b));
  if (addr < recs) return -1;
  size_t i = (addr - recs) / static_cast<size_t>(pool->rec_size);
  if (i >= static_cast<size_t>(pool->per_block) || b->links[i] != BLK_IN_USE) return -1;
  b->links[i] = b->first_free;
  b->first_free = static_cast<uint8_t>(i);
  b->free_count++;
  if (b->free_count == pool->per_block) {
    *link = b->next;
    mem_free(b);
  }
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
  pool->tag = 0;
  mem_free(pool);
  return 0;
}

int blk_block_count(const BlkPool* pool) {
  int n = 0;
  for (const BlkBlock* b = pool ? pool->first : nullptr; b; b = b->next) ++n;
  return n;
}
