// Groups: board objects picked by an outline (a rectangle or a polygon),
// then moved with quarter turns, copied, deleted, continued and undone.
// While a group exists its objects are held outside the database (moved and
// deleted groups) or as detached copies (copy groups); they are put back
// when the group ends. Copies get fresh "$COPY$n" nets and fresh
// reference designators.
//
// Actions: 0 none, 1 move, 2 copy, 3 delete. A selection sets 1, 2 or 3;
// undo of a delete or a declined delete sets 0; grp_free sets 0. A deleted
// group survives the end of the mode until the next selection or grp_free.
#pragma once
#include <cstdint>

struct GeoPoly;
struct GroupEntry;
struct TrcHandle;

struct GroupRec {
  GroupEntry* objects;      // traces, copper areas, vias and texts
  GroupEntry* components;   // component entries
  GeoPoly* outline;         // selection outline, null when none
  int32_t ref_x, ref_y;     // first point of the outline; moves with the group
};

// Kind-mask bits of a selection.
inline constexpr int32_t GRP_TAKE_COMPONENTS = 0x01;
inline constexpr int32_t GRP_TAKE_TRACES = 0x02;      // and vias
inline constexpr int32_t GRP_TAKE_TEXTS = 0x04;
inline constexpr int32_t GRP_TAKE_AREAS = 0x08;
inline constexpr int32_t GRP_TAKE_LOCKED = 0x10;

// ---- mode and record ----
int32_t grp_begin();
void grp_reset_state();
int32_t grp_end();
void grp_free();
int32_t grp_check();
GroupRec* grp_current();
int32_t grp_action();
void grp_outline_erase();
void grp_outline_show();
void grp_draw();
void grp_highlight_components();
int32_t grp_get_kind_mask();
void grp_set_kind_mask(int32_t mask);
// Walk callbacks of group lock and unlock: a component entry is erased, its
// locked bit set or cleared, and drawn again; other entries stay. 1.
int grp_entry_lock(GroupEntry* entry);
int grp_entry_unlock(GroupEntry* entry);

// ---- selection ----
// The outline's points (a list of at least three), or 0 when none.
int32_t grp_ask_outline();
GroupRec* grp_select(int32_t kind_mask, int32_t action, const char* prompt);
int32_t group_select_window(GeoPoly* outline, GroupEntry** objects, GroupEntry** components, int32_t kind_mask,
                            int32_t action);
void group_restore(GroupEntry** list);
void grp_list_free(GroupEntry** list);

// ---- commands ----
int32_t grp_cmd_move();
int32_t grp_cmd_copy();
int32_t grp_cmd_delete();
int32_t grp_cmd_continue();
int32_t grp_cmd_undo();
int32_t grp_cmd_move_components();

// ---- drag, placement and moves ----
// 1 when placed, 0 cancelled.
int32_t grp_drag(int32_t copy);
int32_t grp_place_check(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t rotation);
void grp_move_to(int32_t x, int32_t y, int32_t rotation);
// Every entry moved by (dx, dy) and turned by rotation about (cx, cy).
void grp_list_move(GroupEntry* list, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t rotation);
void _obj_move(GroupEntry* entry);
// A trace element moved by (dx, dy), then turned by a multiple of 90
// degrees about (cx, cy); a quarter turn changes the direction class.
void trc_move_rotate(TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
void grp_conflict_add(int32_t x, int32_t y);
void grp_conflict_draw(int32_t mode);
void grp_conflict_marker(int32_t x, int32_t y);
int32_t grp_conflict_count();

// ---- copies ----
// 1 committed; 0 when the nets could not be made (the copy is dropped).
int32_t group_copy_commit();
// 1 renamed; 0 when the net table refused a new net: the nets made so far
// are given back and the objects keep their nets.
int32_t group_copy_rename_nets();
void group_rename_refs(GroupEntry* components);

// Entries a selection may still add before it counts as out of memory; -1
// (the default) for no limit. For tests of the out-of-memory path.
void grp_entry_budget_set(int32_t entries);
// Back to the start state (tests).
void grp_module_reset();
