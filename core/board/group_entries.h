// Group entry lists: the object lists of a group are singly linked lists
// of GroupEntry records; a new entry goes in at the head, so a list runs
// from the newest entry to the oldest. Beside the entries, the pools of the
// group's component entries and of the prefix records of a copy rename.
#pragma once
#include <cstdint>

struct BlkPool;
struct CompRec;
struct PadHandle;

// Entry kinds.
inline constexpr int16_t GRP_KIND_EMPTY = 0;
inline constexpr int16_t GRP_KIND_TRACE = 64;       // TrcHandle
inline constexpr int16_t GRP_KIND_VIA = 128;        // PadHandle
inline constexpr int16_t GRP_KIND_COMPONENT = 512;  // GroupCompEntry
inline constexpr int16_t GRP_KIND_TEXT = 1024;      // TextRec

struct GroupEntry {
  GroupEntry* next;  // next (older) entry
  void* object;      // the object of the kind
  int16_t kind;      // GRP_KIND_*
};

// A component held by a group, with one pin handle per pad of its shape
// (null when the shape has no pads).
struct GroupCompEntry {
  CompRec* comp;
  PadHandle** pins;
};

// A prefix of the reference designators of a group copy and the highest
// number in use after it.
struct GroupPrefix {
  GroupPrefix* next;
  char text[45];       // at most 44 characters
  int32_t highest;
};

// Creates each of the three pools that does not exist yet (85, 128 and 19
// records per block); destroys all three.
void grp_pools_create();
void grp_pools_destroy();
BlkPool* grp_entry_pool();
BlkPool* grp_comp_pool();
BlkPool* grp_prefix_pool();

// A new entry pushed at the head of the list.
GroupEntry* grp_entry_add(GroupEntry** head, void* object, int16_t kind);
// Unlinks the entry when it is in the list and gives it back to the pool.
void grp_entry_remove(GroupEntry** head, GroupEntry* entry);
// Removes every entry; the objects are not touched.
void grp_entry_list_clear(GroupEntry** head);
// fn(entry) in list order for the entries whose kind shares a bit with the
// mask; the first entry for which fn returns 0 is the result at once, null
// when none does. fn may remove the entry it is given.
GroupEntry* grp_list_walk_kind(GroupEntry* head, int32_t kind_mask, int (*fn)(GroupEntry* entry));
GroupEntry* grp_list_walk(GroupEntry* head, int (*fn)(GroupEntry* entry));
