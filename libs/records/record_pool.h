// Record pools: records of one size handed out from blocks of at most 254
// records, with a one-byte free list per block.
//
// Invariants:
//  (1) a block is on the pool's list only while at least one of its records
//      is in use; a block whose records are all free leaves it at once
//      (the pool keeps the last one aside, zeroed again when it serves as
//      the next new block, and frees any other);
//  (2) new blocks go to the head of the list;
//  (3) a block's free list links exactly its free records (link 255 ends it,
//      254 marks a record in use);
//  (4) a record handed out keeps what its previous user left in it; only a
//      fresh block is zeroed.
// Within a block the record released last is the next one handed out.
//
// Both calls avoid walking the list: the blocks with a free record are kept
// ordered by creation (the list's order, newest first), and every block by
// its address (from the first release that needs the look-up), so large
// pools stay cheap.
#pragma once
#include <cstddef>
#include <cstdint>

// A block: this header, then the records from an aligned offset.
struct BlkBlock {
  BlkBlock* next;       // next (older) block of the list, null at the end
  BlkBlock* prev;       // previous (newer) block, null at the head
  uint64_t serial;      // creation number; the list runs from high to low
  uint8_t free_count;   // free records in this block
  uint8_t first_free;   // first record of the free list, BLK_END when full
  uint8_t touched;      // records 0 to touched - 1 may have been handed out since the block was zeroed
  uint8_t links[1];     // per_block free-list bytes in fact
};

// What blkget reads without a call; the rest of the index is the pool's own.
struct BlkIndexHead {
  BlkBlock* top = nullptr;  // the head-most block with a free record (null: none)
  size_t header = 0;        // bytes before a block's records
};

struct BlkPool {
  BlkBlock* first;     // head of the block list, null while the pool has none
  uint16_t tag;        // BLK_POOL_TAG while the pool lives, 0 just before it is freed
  int32_t rec_size;    // bytes per record
  int32_t per_block;   // records per block, 1 to 254
  BlkIndexHead* index;  // open blocks by creation, all blocks by address
};

inline constexpr uint16_t BLK_POOL_TAG = 0x7701;
inline constexpr uint8_t BLK_END = 255;     // free-list end / block full
inline constexpr uint8_t BLK_IN_USE = 254;  // free-list byte of a record in use

// A pool without blocks; null (with "** blksize > 254\n\r" on the status line)
// when per_block is 255 or more, null without a text when it is below 1.
BlkPool* blk_create(int32_t rec_size, int32_t per_block);
// blkget's cases that take more than the head block's free list.
void* blkget_slow(BlkPool* pool);
// 0 when the record was given back; -1 when p belongs to no block of the
// pool, lies in a block header, or names a free record (nothing changes).
int blk_release(BlkPool* pool, void* p);
// n records (n >= 0) into out: the same records in the same order as n
// calls of blkget give, with the block's bookkeeping written once per
// block, not once per record.
void blkget_many(BlkPool* pool, void** out, int32_t n);
// Frees every block (records in use included) and the header; null accepted.
int blk_destroy(BlkPool* pool);

// Number of blocks on the pool's list (for tests and statistics).
int blk_block_count(const BlkPool* pool);

// One record: the first free record of the first block that has one, else
// record 0 of a new zeroed block at the head. Never null: running out of
// memory or a corrupt free list is fatal. A record that leaves its block
// open is taken here, in the caller; the other cases (a new block, the
// block filling, a damaged free list) are blkget_slow's.
inline void* blkget(BlkPool* pool) {
  BlkIndexHead* index = pool->index;
  if (BlkBlock* b = index->top) {
    const uint8_t a = b->first_free;
    if (a < pool->per_block && b->links[a] != BLK_IN_USE && b->links[a] != BLK_END) {
      b->first_free = b->links[a];
      b->links[a] = BLK_IN_USE;
      b->free_count--;
      if (a >= b->touched) b->touched = static_cast<uint8_t>(a + 1);
      return reinterpret_cast<unsigned char*>(b) + index->header +
             static_cast<size_t>(a) * static_cast<size_t>(pool->rec_size);
    }
  }
  return blkget_slow(pool);
}
