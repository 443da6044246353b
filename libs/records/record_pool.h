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
#include <cstdint>

struct BlkIndex;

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

struct BlkPool {
  BlkBlock* first;     // head of the block list, null while the pool has none
  uint16_t tag;        // BLK_POOL_TAG while the pool lives, 0 just before it is freed
  int32_t rec_size;    // bytes per record
  int32_t per_block;   // records per block, 1 to 254
  BlkIndex* index;     // open blocks by creation, all blocks by address
};

inline constexpr uint16_t BLK_POOL_TAG = 0x7701;
inline constexpr uint8_t BLK_END = 255;     // free-list end / block full
inline constexpr uint8_t BLK_IN_USE = 254;  // free-list byte of a record in use

// A pool without blocks; null (with "** blksize > 254\n\r" on the status line)
// when per_block is 255 or more, null without a text when it is below 1.
BlkPool* blk_create(int32_t rec_size, int32_t per_block);
// One record: the first free record of the first block that has one, else
// record 0 of a new zeroed block at the head. Never null: running out of
// memory or a corrupt free list is fatal.
void* blkget(BlkPool* pool);
// 0 when the record was given back; -1 when p belongs to no block of the
// pool, lies in a block header, or names a free record (nothing changes).
int blk_release(BlkPool* pool, void* p);
// Frees every block (records in use included) and the header; null accepted.
int blk_destroy(BlkPool* pool);

// Number of blocks on the pool's list (for tests and statistics).
int blk_block_count(const BlkPool* pool);
