#include "libs/records/record_pool.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "core/services.h"
#include "libs/records/memory.h"

// Blocks by address: an open-addressing table of the address ranges
// ("granules") of 2^shift bytes, 2^shift at least a block's size, so that a
// block meets at most two granules and a granule at most three blocks. Each
// block stands under every granule it meets; a look-up checks the blocks
// under the address's granule.
struct BlkAddrTable {
  struct Slot {
    uintptr_t granule;
    BlkBlock* block;  // null: an empty slot
  };
  std::vector<Slot> slots;  // a power of two of them, at most half in use
  size_t used = 0;
  int shift = 0;

  size_t home(uintptr_t g) const {
    return static_cast<size_t>((static_cast<uint64_t>(g) * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
  }
  void put(uintptr_t g, BlkBlock* b) {
    const size_t mask = slots.size() - 1;
    size_t i = home(g);
    while (slots[i].block) i = (i + 1) & mask;
    slots[i] = Slot{g, b};
    ++used;
  }
  void grow() {
    std::vector<Slot> old(slots.empty() ? 16 : slots.size() * 2);
    old.swap(slots);
    used = 0;
    for (const Slot& s : old)
      if (s.block) put(s.granule, s.block);
  }
  void add(BlkBlock* b, size_t bytes) {
    if ((used + 2) * 2 > slots.size()) grow();
    const auto at = reinterpret_cast<uintptr_t>(b);
    put(at >> shift, b);
    if (((at + bytes - 1) >> shift) != (at >> shift)) put((at + bytes - 1) >> shift, b);
  }
  // Linear probing's deletion: the entries after the hole that may not
  // stand before their home move back into it.
  void take(uintptr_t g, BlkBlock* b) {
    const size_t mask = slots.size() - 1;
    size_t i = home(g);
    while (slots[i].block != b || slots[i].granule != g) i = (i + 1) & mask;
    for (size_t j = i;;) {
      j = (j + 1) & mask;
      if (!slots[j].block) break;
      const size_t k = home(slots[j].granule);
      if (((j - k) & mask) < ((j - i) & mask)) continue;  // its home lies after the hole
      slots[i] = slots[j];
      i = j;
    }
    slots[i].block = nullptr;
    --used;
  }
  void remove(BlkBlock* b, size_t bytes) {
    const auto at = reinterpret_cast<uintptr_t>(b);
    take(at >> shift, b);
    if (((at + bytes - 1) >> shift) != (at >> shift)) take((at + bytes - 1) >> shift, b);
  }
  // The block whose bytes hold addr, or null.
  BlkBlock* find(uintptr_t addr, size_t bytes) const {
    if (slots.empty()) return nullptr;
    const uintptr_t g = addr >> shift;
    const size_t mask = slots.size() - 1;
    for (size_t i = home(g); slots[i].block; i = (i + 1) & mask) {
      if (slots[i].granule != g) continue;
      const auto at = reinterpret_cast<uintptr_t>(slots[i].block);
      if (addr >= at && addr - at < bytes) return slots[i].block;
    }
    return nullptr;
  }
};

struct BlkIndex : BlkIndexHead {
  using OpenMap = std::map<uint64_t, BlkBlock*, std::greater<>>;
  BlkAddrTable by_addr;                    // every block by its bytes, the spare too, but for
  std::vector<BlkBlock*> unindexed;        // the new blocks not put in yet: a pool that only
                                           // hands records out never looks a block up
  // Puts the new blocks in by_addr, the table grown once for all of them.
  void index_new_blocks() {
    while ((by_addr.used + 2 * unindexed.size() + 2) * 2 > by_addr.slots.size()) by_addr.grow();
    for (BlkBlock* b : unindexed) by_addr.add(b, bytes);
    unindexed.clear();
  }
  size_t blocks = 0;                       // blocks in by_addr
  OpenMap open;                            // the other blocks with a free record, head-most first
  OpenMap::node_type open_node;            // a node of open kept for the next entry
  uint64_t next_serial = 0;                // serial of the next new block
  BlkBlock* spare = nullptr;               // the last emptied block, kept for the next new one
  BlkBlock* last = nullptr;                // the block of the last release (null: none)
  size_t bytes = 0;                        // bytes of a block
};

namespace {

BlkIndex* index_of(BlkPool* pool) { return static_cast<BlkIndex*>(pool->index); }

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

// Map entries of open without a heap node each time where one is kept.
void map_add(BlkIndex* index, BlkBlock* b) {
  if (index->open_node.empty()) {
    index->open.emplace(b->serial, b);
    return;
  }
  index->open_node.key() = b->serial;
  index->open_node.mapped() = b;
  index->open.insert(std::move(index->open_node));
}

void map_remove(BlkIndex* index, uint64_t serial) {
  if (index->open_node.empty()) index->open_node = index->open.extract(serial);
  else index->open.erase(serial);
}

// The open blocks are top and the map: while a pool fills its head block,
// or takes and gives back one record, the map is not touched.
void open_add(BlkIndex* index, BlkBlock* b) {
  BlkBlock* top = index->top;
  if (!top) {
    index->top = b;
  } else if (b->serial > top->serial) {
    map_add(index, top);
    index->top = b;
  } else {
    map_add(index, b);
  }
}

void open_remove(BlkIndex* index, BlkBlock* b) {
  if (b != index->top) {
    map_remove(index, b->serial);
    return;
  }
  if (index->open.empty()) {
    index->top = nullptr;
    return;
  }
  auto first = index->open.begin();
  index->top = first->second;
  map_remove(index, first->first);
}

// Free-list links of a fresh block: record i links to i + 1.
struct FreshLinks {
  uint8_t next[254];
  FreshLinks() {
    for (int i = 0; i < 254; ++i) next[i] = static_cast<uint8_t>(i + 1);
  }
};

__attribute__((noinline)) BlkBlock* new_block(BlkPool* pool) {
  // A get and release at a block's edge would otherwise take and free a
  // block from the heap each time; the spare comes back as if fresh. Only
  // the records it ever handed out need zeroing again: the others were
  // never touched since it was zeroed.
  BlkIndex* index = index_of(pool);
  auto* b = index->spare;
  if (b) {
    index->spare = nullptr;
    std::memset(b, 0, index->header + static_cast<size_t>(b->touched) * static_cast<size_t>(pool->rec_size));
  } else {
    b = static_cast<BlkBlock*>(mem_alloc_at("LIBBLK", __LINE__, index->bytes));
    if (!b) mem_fatal("out of memory for a record block");
    index->unindexed.push_back(b);
    ++index->blocks;
    // A pool that grows takes its next block soon, and the heap mostly
    // hands it out right after this one: its lines are asked for now, so
    // that its zeroing does not wait for each of them.
    const char* after = reinterpret_cast<const char*>(b) + index->bytes;
    for (size_t at = 0; at < index->bytes + 64; at += 64) __builtin_prefetch(after + at, 1);
  }
  static const FreshLinks kFresh;
  int n = pool->per_block;
  std::memcpy(b->links, kFresh.next, static_cast<size_t>(n - 1));
  b->links[n - 1] = BLK_END;
  b->first_free = 0;
  b->free_count = static_cast<uint8_t>(n);
  b->serial = index->next_serial++;
  b->prev = nullptr;
  b->next = pool->first;
  if (b->next) b->next->prev = b;
  pool->first = b;
  open_add(index, b);
  return b;
}

void free_block(BlkPool* pool, BlkBlock* b) {
  BlkIndex* index = index_of(pool);
  if (b->prev) b->prev->next = b->next;
  else pool->first = b->next;
  if (b->next) b->next->prev = b->prev;
  open_remove(index, b);
  if (index->spare) {
    index->by_addr.remove(b, index->bytes);  // in by_addr: its release found it there
    --index->blocks;
    if (index->last == b) index->last = nullptr;
    mem_free(b);
  } else {
    // It stays in by_addr: a release into it finds no record in use.
    index->spare = b;
  }
}

__attribute__((noinline, noreturn)) void corrupt_free_list(uint8_t a) {
  stat_printf("  ERROR IN blkget() rec %d  ", a);
  mem_fatal("corrupt record pool free list");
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
  BlkIndex* index = new BlkIndex;
  pool->index = index;
  index->header = header_size(pool);
  index->bytes = block_size(pool);
  while ((size_t{1} << index->by_addr.shift) < index->bytes) ++index->by_addr.shift;
  return pool;
}

namespace {

// The block just filled leaves the open ones.
__attribute__((noinline)) void block_filled(BlkIndex* index, BlkBlock* b) { open_remove(index, b); }

}  // namespace

void* blkget_slow(BlkPool* pool) {
  // The head-most block with a free record is the one a walk from the head
  // would find first. blkget has done the common case (a record that
  // leaves its block open) already.
  BlkIndex* index = index_of(pool);
  BlkBlock* b = index->top;
  if (__builtin_expect(!b, 0)) b = new_block(pool);
  const uint8_t a = b->first_free;
  if (__builtin_expect(a >= pool->per_block || b->links[a] == BLK_IN_USE, 0)) corrupt_free_list(a);
  const uint8_t next = b->links[a];
  b->first_free = next;
  b->links[a] = BLK_IN_USE;
  b->free_count--;
  if (a >= b->touched) b->touched = static_cast<uint8_t>(a + 1);
  void* rec = reinterpret_cast<unsigned char*>(b) + index->header + static_cast<size_t>(a) * static_cast<size_t>(pool->rec_size);
  if (__builtin_expect(next == BLK_END, 0)) block_filled(index, b);
  return rec;
}

void blkget_many(BlkPool* pool, void** out, int32_t n) {
  BlkIndex* index = index_of(pool);
  const auto size = static_cast<size_t>(pool->rec_size);
  const int32_t per_block = pool->per_block;
  for (int32_t k = 0; k < n;) {
    BlkBlock* b = index->top;
    if (!b) {  // a new block, its first record as blkget takes it
      out[k++] = blkget_slow(pool);
      continue;
    }
    unsigned char* recs = reinterpret_cast<unsigned char*>(b) + index->header;
    uint8_t a = b->first_free, touched = b->touched;
    if (a == touched && a < per_block && b->links[a] == (a + 1 < per_block ? a + 1 : BLK_END)) {
      // No record from `touched` on was handed out since the block was
      // zeroed, so the free list runs on from there a record at a time to
      // the end: a run of them at once.
      const int32_t m = n - k < per_block - a ? n - k : per_block - a;
      std::memset(b->links + a, BLK_IN_USE, static_cast<size_t>(m));
      for (int32_t j = 0; j < m; ++j) out[k + j] = recs + static_cast<size_t>(a + j) * size;
      k += m;
      const auto end = static_cast<uint8_t>(a + m);
      b->first_free = end < per_block ? end : BLK_END;
      b->free_count = static_cast<uint8_t>(b->free_count - m);
      b->touched = end;
      if (end == per_block) block_filled(index, b);
      continue;
    }
    int32_t taken = 0;
    do {
      if (__builtin_expect(a >= per_block || b->links[a] == BLK_IN_USE, 0)) corrupt_free_list(a);
      const uint8_t next = b->links[a];
      b->links[a] = BLK_IN_USE;
      if (a >= touched) touched = static_cast<uint8_t>(a + 1);
      out[k++] = recs + static_cast<size_t>(a) * size;
      ++taken;
      a = next;
    } while (k < n && a != BLK_END);
    b->first_free = a;
    b->free_count = static_cast<uint8_t>(b->free_count - taken);
    b->touched = touched;
    if (a == BLK_END) block_filled(index, b);
  }
}

int blk_release(BlkPool* pool, void* p) {
  auto addr = reinterpret_cast<uintptr_t>(p);
  BlkIndex* index = index_of(pool);
  // Releases come in runs into one block: try the last one first.
  BlkBlock* b = index->last;
  const auto at = reinterpret_cast<uintptr_t>(b);
  if (!b || addr < at || addr - at >= index->bytes) {
    b = index->by_addr.find(addr, index->bytes);
    if (!b && !index->unindexed.empty()) {
      index->index_new_blocks();
      b = index->by_addr.find(addr, index->bytes);
    }
    if (!b) return -1;
    index->last = b;
  }
  auto recs = reinterpret_cast<uintptr_t>(b) + index->header;
  if (addr < recs) return -1;
  size_t i = (addr - recs) / static_cast<size_t>(pool->rec_size);
  if (i >= static_cast<size_t>(pool->per_block) || b->links[i] != BLK_IN_USE) return -1;
  if (b->first_free == BLK_END) open_add(index, b);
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
  BlkIndex* index = index_of(pool);
  if (index->spare) mem_free(index->spare);
  delete index;
  pool->tag = 0;
  mem_free(pool);
  return 0;
}

int blk_block_count(const BlkPool* pool) {
  if (!pool) return 0;
  const BlkIndex* index = static_cast<const BlkIndex*>(pool->index);
  return static_cast<int>(index->blocks) - (index->spare ? 1 : 0);
}
