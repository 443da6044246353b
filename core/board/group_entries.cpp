/*
 * Keeps the three record pools of the group code and the singly linked entry lists built from one
 * of them. Adding an entry creates missing pools on demand, and removal hands the record back, so
 * a list must be emptied before the pools are destroyed. The object pointer is stored and passed
 * on but never followed here; its owner must deal with it before the entry goes.
 */
#include "core/board/group_entries.h"

#include "libs/records/lists.h"
#include "libs/records/record_pool.h"

namespace {

struct GroupPools {
  BlkPool* entries = nullptr;     // GroupEntry records
  BlkPool* components = nullptr;  // GroupCompEntry records
  BlkPool* prefixes = nullptr;    // GroupPrefix records
} g_grp;

void destroy(BlkPool*& pool) {
  blk_destroy(pool);
  // Null lets grp_pools_create make the pool again.
  pool = nullptr;
}

}  // namespace

void grp_pools_create() {
  if (!g_grp.entries) g_grp.entries = blk_create(sizeof(GroupEntry), 85);
  if (!g_grp.components) g_grp.components = blk_create(sizeof(GroupCompEntry), 128);
  if (!g_grp.prefixes) g_grp.prefixes = blk_create(sizeof(GroupPrefix), 19);
}

void grp_pools_destroy() {
  destroy(g_grp.entries);
  destroy(g_grp.components);
  destroy(g_grp.prefixes);
}

BlkPool* grp_entry_pool() { return g_grp.entries; }
BlkPool* grp_comp_pool() { return g_grp.components; }
BlkPool* grp_prefix_pool() { return g_grp.prefixes; }

GroupEntry* grp_entry_add(GroupEntry** head, void* object, int16_t kind) {
  grp_pools_create();
  auto* e = static_cast<GroupEntry*>(blkget(g_grp.entries));
  e->object = object;
  e->kind = kind;
  e->next = *head;
  *head = e;
  return e;
}

void grp_entry_remove(GroupEntry** head, GroupEntry* entry) {
  if (!entry) return;
  void** link = list_find_link(reinterpret_cast<void**>(head), entry);
  if (link) *link = entry->next;
  // The record is released even when the list did not contain it.
  if (g_grp.entries) blk_release(g_grp.entries, entry);
}

void grp_entry_list_clear(GroupEntry** head) {
  while (*head) grp_entry_remove(head, *head);
}

GroupEntry* grp_list_walk_kind(GroupEntry* head, int32_t kind_mask, int (*fn)(GroupEntry* entry)) {
  for (GroupEntry* e = head; e;) {
    GroupEntry* next = e->next;
    // An entry of kind 0 shares no bit with a mask, so even grp_list_walk passes it over.
    if ((e->kind & kind_mask) && fn(e) == 0) return e;
    e = next;
  }
  return nullptr;
}

GroupEntry* grp_list_walk(GroupEntry* head, int (*fn)(GroupEntry* entry)) {
  return grp_list_walk_kind(head, -1, fn);
}
