// The net table: one NetRec per net, numbered 0, 1, 2, ... in creation order.
//
// Invariants:
//  (1) every record in use is reachable by its number exactly once;
//  (2) numbers are never reused while the table lives: a net whose name was
//      emptied keeps its number and is the record net_create reuses next;
//  (3) numbers stay below NET_ALL (0xFFFE); NET_NONE (0xFFFF) is no net;
//  (4) a name lookup gives the highest-numbered net whose name equals the
//      looked-up text in its first NET_NAME_LEN characters.
// Names change only through net_create and net_set_name (or before net_add):
// the table keeps a name index beside the records, and a write to
// NetRec::name behind its back is not seen by the lookups.
#pragma once
#include <cstddef>
#include <cstdint>

struct BlkPool;
struct RatConn;

inline constexpr int NET_NAME_LEN = 40;           // characters of a net name
inline constexpr uint16_t NET_NONE = 0xFFFF;      // no net
inline constexpr uint16_t NET_ALL = 0xFFFE;       // all nets, where a filter is taken
inline constexpr uint8_t NET_CLASS_CODE = 0x3F;   // class byte: trace code of the net
inline constexpr uint8_t NET_CLASS_IMPORTED = 0x80;  // defined by an imported net list
inline constexpr int32_t NET_UNSET = -2000000001;    // unset box coordinate
inline constexpr int NET_RECS_PER_BLOCK = 11;

struct NetRec {
  char name[NET_NAME_LEN + 1];  // empty: free for reuse
  uint8_t net_class;            // bits 0-5 trace code, bit 7 imported
  RatConn* connections;         // ratsnest connections of the net
  int32_t min_x, max_x;         // box of the net's pins, NET_UNSET when none
  int32_t min_y, max_y;
  int64_t sum_x, sum_y;         // sums of the pin coordinates
  uint16_t pin_count;           // pins counted in the sums
};

// Creates the net pool (11 records per block) and returns it; an existing
// pool is returned as it is.
BlkPool* net_pool_create();
// Destroys the pool with every record and empties the table.
void net_pool_destroy();
// The pool (null before net_pool_create); the design-file reader takes
// records from it and enters them with net_add.
BlkPool* net_pool();

// Gives rec the next number and enters it. NET_NONE when the number is
// already taken (box " ** Error: Double net# **") or would reach NET_ALL
// (error 19 in a box); rec then goes back to the pool and the next number
// stays as it was.
uint16_t net_add(NetRec* rec);
// Creates a net named name (cut to 40 characters, stored as given) with the
// class byte: reuses the highest-numbered net with an empty name, else takes
// a new record with an empty connection list. The net's number, or NET_NONE
// when net_add refused.
uint16_t net_create(const char* name, uint8_t net_class);
// Renames a net (cut to 40 characters, stored as given); an empty name frees
// the record for reuse.
void net_set_name(NetRec* rec, const char* name);

// Calls fn(record, number, ctx) for every net in ascending number order,
// including nets created by fn; fn's result is ignored.
using NetWalkFn = int (*)(NetRec* net, uint16_t number, void* ctx);
void net_walk(NetWalkFn fn, void* ctx = nullptr);
// The net of that number, null when there is none.
NetRec* Fndnnet(int32_t number);
// The records by number (null where there is none), *count of them, for a
// pass over many numbers: valid until a net is added or the table cleared.
NetRec* const* net_records(size_t* count);
// Upper-cases name in place, then finds the highest-numbered net whose name
// equals it in the first 40 characters (byte exact): the record or null,
// the number or NET_NONE.
NetRec* net_find_by_name(char* name);
uint16_t net_number_by_name(char* name);

// The number the next new net gets.
uint32_t net_next_number();
// Gives every record back to the pool and sets the next number to 0.
void net_table_clear();
