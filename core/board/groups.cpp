/*
 * Runs the group commands of the board editor: an outline is entered, the objects that meet it are
 * collected into two entry lists, and the lists are then dragged, copied, deleted or put back. For
 * a move or delete the objects leave the board's stores and the group holds them; for a copy it
 * holds clones. A placed group stays held, so it can be undone or continued, until grp_end or the
 * next selection puts it back. All of this works on one shared state, g_grp, whose action field
 * decides how the lists are treated. Much of the drawing is XOR, so shapes must be drawn and taken
 * off in pairs with unchanged coordinates.
 */
#include "core/board/groups.h"

#include <cstring>

#include "core/board/attributes.h"
#include "core/board/board_texts.h"
#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/edit_mode.h"
#include "core/board/force_vectors.h"
#include "core/board/group_entries.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "libs/graph/angles.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/poly_draw.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

namespace {

constexpr int32_t kWork = 1000000000;   // the work area is +-kWork
constexpr int32_t kMaxPoints = 1000;    // points of a polygon outline

// current is either null or the address of rec, so no group record is allocated. The entries in
// its two lists own their objects until these are restored or freed.
struct Groups {
  GroupRec rec{};                  // the one group record
  GroupRec* current = nullptr;     // the current group, null when none
  int32_t action = 0;              // 0 none, 1 move, 2 copy, 3 delete
  int32_t kind_mask = 0xEF;        // object kinds a selection takes
  int32_t outline_shown = 0;       // the outline is drawn (XOR)
  int32_t polygon = 0;             // the outline is asked as a polygon
  int32_t toggled = 0;             // the mode key ended the point asked
  int32_t saved_x = 0, saved_y = 0;  // reference point before the last drag
  int32_t rotation = 0;            // rotation of the last drag
  int32_t suppress = 0;            // a move command runs: grp_draw draws nothing
  int32_t* conflicts = nullptr;    // conflict points, x and y pairs
  int32_t conflict_count = 0;      // points in conflicts
  int32_t conflict_cap = 0;        // room in conflicts
  int32_t mv_cx = 0, mv_cy = 0;    // rotation centre of _obj_move
  int32_t mv_dx = 0, mv_dy = 0;    // offset of _obj_move
  int32_t mv_angle = 0;            // rotation of _obj_move
  PntNode* entry_pts = nullptr;    // outline points while they are entered
  int32_t entry_budget = -1;       // entries a selection may add, -1 no limit
  GeoPoly* sel_outline = nullptr;  // outline of the running selection
  TrcHandle** found_trc = nullptr; // elements found by the running sweep
  int32_t found_trc_n = 0, found_trc_cap = 0;
  PadHandle** found_pad = nullptr; // vias found by the running window search
  int32_t found_pad_n = 0, found_pad_cap = 0;
  int32_t ghost_drawn = 0;         // objects the last rested ghost drew
} g_grp;

constexpr uint32_t kShowTexts = 0x20;   // display flag: board texts
constexpr uint32_t kShowVias = 0x40;    // display flag: vias

int32_t outline_colour() { return core_display_state().rubber_band_color; }

// ---- small helpers ----

int32_t advance(int32_t angle, int32_t by) {
  // Mirrored angles stay in -23040 .. -1, others in 0 .. 23039.
  int32_t b = angle + by;
  // The sign carries the mirroring, so a turn must not cross zero: -100 + 5760 gives 5660, which
  // is brought down to -17380.
  if (angle < 0) {
    while (b >= 0) b -= 23040;
    while (b < -23040) b += 23040;
  } else {
    // 20000 + 5760 gives 25760 and wraps to 2720. The remainder of a negative sum is negative in
    // C++, hence the correction below.
    b %= 23040;
    if (b < 0) b += 23040;
  }
  return b;
}

// The offset comes first and the turn second, so the centre must be given at its new position, not
// at the old one.
void place_point(int32_t& x, int32_t& y) {
  x += g_grp.mv_dx;
  y += g_grp.mv_dy;
  if (g_grp.mv_angle) geo_rotate_about(g_grp.mv_cx, g_grp.mv_cy, x, y, g_grp.mv_angle);
}

// Spends one unit of the budget per granted entry: a budget of 2 grants two calls and refuses the
// third. What is left carries over to the next selection.
bool can_add() {
  if (g_grp.entry_budget < 0) return true;
  if (g_grp.entry_budget == 0) return false;
  --g_grp.entry_budget;
  return true;
}

template <class T>
void push(T**& arr, int32_t& n, int32_t& cap, T* v) {
  // Capacity runs 32, 64, 128 and so on. On the first growth arr is null, so both the copy and the
  // free are skipped.
  if (n == cap) {
    int32_t nc = cap ? cap * 2 : 32;
    T** na = static_cast<T**>(MEM_ALLOC(static_cast<size_t>(nc) * sizeof(T*)));
    if (n) std::memcpy(na, arr, static_cast<size_t>(n) * sizeof(T*));
    if (arr) mem_free(arr);
    arr = na;
    cap = nc;
  }
  arr[n++] = v;
}

template <class T>
void drop(T**& arr, int32_t& n, int32_t& cap) {
  // Frees the pointer array and not what it points to; the handles in it must have been passed on
  // or freed before.
  if (arr) mem_free(arr);
  arr = nullptr;
  n = cap = 0;
}

void polyline_xor(const PntNode* pts, bool closed) {
  if (!pts) return;
  const PntNode* p = pts;
  for (; p->next; p = p->next) draw_line(p->x, p->y, p->next->x, p->next->y, 0, outline_colour(), 0, 1, 1);
  // A single point has no closing line. With two points the closing line retraces the first one
  // and, being XOR, takes it off again.
  if (closed && p != pts) draw_line(p->x, p->y, pts->x, pts->y, 0, outline_colour(), 0, 1, 1);
}

int32_t pin_count(const CompRec* c) { return c->shape ? c->shape->pad_count : 0; }

// A copy of a component with its own attributes (the record copy has none).
CompRec* comp_copy(const CompRec* c) {
  CompRec* copy = cmp_copy(c);
  if (!copy) return nullptr;
  char name[ATT_TEXT_LEN + 1], value[ATT_TEXT_LEN + 1];
  for (const AttrNode* a = c->attributes; a; a = a->next) {
    att_get(a, name, value);
    att_set(&copy->attributes, name, value);
  }
  return copy;
}

GroupCompEntry* comp_entry(GroupEntry* e) { return static_cast<GroupCompEntry*>(e->object); }

// ---- drawing the lists ----

void draw_entry(GroupEntry* e, bool erase) {
  switch (e->kind) {
    case GRP_KIND_TRACE: {
      auto* h = static_cast<TrcHandle*>(e->object);
      if (erase) trc_erase(h, 0);
      else trc_draw(h, 0);
      break;
    }
    case GRP_KIND_VIA: {
      auto* h = static_cast<PadHandle*>(e->object);
      if (erase) draw_pad_erase(h);
      else draw_pad(h);
      break;
    }
    case GRP_KIND_COMPONENT: {
      GroupCompEntry* ce = comp_entry(e);
      // Held pins are out of the store: the entry draws them itself.
      cmp_draw_parts(ce->comp, 0, erase ? 2 : 0);
      // The erase obeys the same display flag as the draw, so the flag must not change while the
      // pins are on the screen.
      if (disp_flags() & DISP_CMP_PINS)
        for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i)
          if (ce->pins[i]) {
            if (erase) draw_pad_erase(ce->pins[i]);
            else draw_pad(ce->pins[i]);
          }
      break;
    }
    case GRP_KIND_TEXT:
      if (erase) txt_erase(static_cast<TextRec*>(e->object));
      else txt_draw(static_cast<TextRec*>(e->object));
      break;
    default:
      break;
  }
}

void draw_lists(bool erase) {
  GroupRec* r = g_grp.current;
  if (!r) return;
  for (GroupEntry* e = r->components; e; e = e->next) draw_entry(e, erase);
  for (GroupEntry* e = r->objects; e; e = e->next) draw_entry(e, erase);
}

void conflicts_clear() {
  // The marks are taken off with mode 3 while their coordinates still exist; after the free there
  // would be nothing to erase them by.
  grp_conflict_draw(3);
  if (g_grp.conflicts) mem_free(g_grp.conflicts);
  g_grp.conflicts = nullptr;
  g_grp.conflict_count = g_grp.conflict_cap = 0;
}

// ---- outline entry ----

int32_t key_mode_toggle(int32_t) {
  g_grp.polygon = !g_grp.polygon;
  g_grp.toggled = 1;
  // The list is never empty here: grp_ask_outline stores the first point before it binds this key.
  const PntNode* first = g_grp.entry_pts;
  if (g_grp.polygon) {
    crsh_box_end();
    const PntNode* last = pnt_list_last(g_grp.entry_pts);
    // The rubber line hangs on the last point entered, whereas the box below hangs on the first.
    crsh_line_start_straight(last->x, last->y);
    stat_text(msg_get_text(604));
  } else {
    crsh_line_end();
    crsh_box_start2(first->x, first->y);
    stat_text(msg_get_text(603));
  }
  return 27;   // the point asked is given up and asked again in the new mode
}

using ViewCall = int32_t (*)();
void zoom_then_redraw(ViewCall call) {
  // The entered lines are XOR, so this relies on the view call leaving the screen without them;
  // over lines still present the redraw would remove them.
  call();
  polyline_xor(g_grp.entry_pts, false);
}
int32_t key_entry_full(int32_t) { zoom_then_redraw(rt_key_zoom_full); return 0; }
int32_t key_entry_in(int32_t) { zoom_then_redraw(rt_key_zoom_in); return 0; }
int32_t key_entry_out(int32_t) { zoom_then_redraw(rt_key_zoom_out); return 0; }
int32_t key_entry_pan(int32_t) { zoom_then_redraw(rt_key_pan); return 0; }

int32_t key_rt_full(int32_t) { return rt_key_zoom_full(); }
int32_t key_rt_in(int32_t) { return rt_key_zoom_in(); }
int32_t key_rt_out(int32_t) { return rt_key_zoom_out(); }
int32_t key_rt_pan(int32_t) { return rt_key_pan(); }

// Gives the four view keys back to the router's functions. grp_ask_outline binds them to its own
// redrawing versions and calls this before it returns a finished or cancelled outline.
void router_zoom_keys() {
  key_bind(519, key_rt_full);
  key_bind(520, key_rt_in);
  key_bind(521, key_rt_out);
  key_bind(522, key_rt_pan);
}

// ---- selection visitors ----

int take_trace(TrcHandle* h) {
  // The visitor gets only the handle, so the outline reaches it through g_grp; group_select_window
  // sets it for the duration of the search.
  const GeoPoly* outline = g_grp.sel_outline;
  // The top bit is a state flag and not part of the kind; left in, the equality tests below would
  // fail.
  uint8_t kind = h->kind & 0x7F;
  bool meets = false;
  if (kind & (TRC_STRAIGHT | TRC_VECTOR)) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    GeoSeg* s = seg_new(x1, y1, x2, y2);
    meets = seg_poly_overlap(s, outline) != 0;
    seg_free(s);
  } else if (kind == TRC_ARC) {
    meets = arc_poly_dist2(static_cast<TrcArcRec*>(h->rec)->arc, outline) == 0;
  } else if (kind == TRC_AREA) {
    meets = poly_poly_overlap(static_cast<TrcPolyRec*>(h->rec)->outline, outline) != 0;
  }
  // Only a copy of the handle is noted. take_found_traces unlinks afterwards, so the store does
  // not change while the sweep runs over it.
  if (meets) push(g_grp.found_trc, g_grp.found_trc_n, g_grp.found_trc_cap, trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

int take_via(PadHandle* h) {
  // A pad without a component is a via. Pins are left out here because take_components brings them
  // in with their component.
  if (!h->rec->comp && pnt_in_poly(h->x, h->y, g_grp.sel_outline))
    push(g_grp.found_pad, g_grp.found_pad_n, g_grp.found_pad_cap, pad_handle_copy(pad_handle_alloc(), h));
  return 0;
}

bool text_meets(const TextRec* t, const GeoPoly* outline) {
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), txt_draw_angle(t), 4, &x1, &y1,
                     &x2, &y2);
  // The test uses the text's bounding box, so a text is taken as soon as its box meets the
  // outline, even if no stroke does.
  GeoBox* b = box_new(x1, y1, x2, y2);
  bool meets = box_poly_overlap(b, outline) != 0;
  box_free(b);
  return meets;
}

// Takes the traces (kinds 1..32) or copper areas found by a sweep.
bool take_found_traces(GroupEntry** objects, int32_t action) {
  bool ok = true;
  for (int32_t i = 0; i < g_grp.found_trc_n; ++i) {
    TrcHandle* h = g_grp.found_trc[i];
    // After the first refusal the loop runs on to free the remaining handle copies. Their elements
    // have not been unlinked and stay on the board.
    if (!ok || !can_add()) {
      ok = false;
      trc_handle_free(h);
      continue;
    }
    // A copy keeps a clone and leaves the board's element alone; a move or delete takes the
    // element itself out of the store.
    if (action == 2) {
      TrcHandle* c = trc_clone(h);
      trc_handle_free(h);
      h = c;
    } else {
      trc_unlink(h);
    }
    if (h) grp_entry_add(objects, h, GRP_KIND_TRACE);
  }
  drop(g_grp.found_trc, g_grp.found_trc_n, g_grp.found_trc_cap);
  return ok;
}

void sweep_kinds(const GeoPoly* outline, uint8_t kinds) {
  GeoBox* b = outline->box;
  // The sweep filters by the outline's bounding box only, which therefore has to be up to date;
  // take_trace makes the exact test.
  trc_sweep(b->x1, b->y1, b->x2, b->y2, SWEEP_WINDOW, 0, 0, kinds, take_trace);
}

bool take_components(GeoPoly* outline, GroupEntry** components, int32_t kind_mask, int32_t action) {
  CompRec** list = nullptr;
  int32_t n = 0, cap = 0;
  // Candidates are gathered first and unlinked in the second loop, because cmp_unlink would
  // disturb the list being walked.
  for (CompRec* c = cmp_first(); c; c = c->next) {
    // Locked components are passed over unless the caller sets GRP_TAKE_LOCKED in the mask.
    if ((c->flags & CMP_LOCKED) && !(kind_mask & GRP_TAKE_LOCKED)) continue;
    int32_t x1, y1, x2, y2;
    cmp_bbox(c, &x1, &y1, &x2, &y2);
    GeoBox* b = box_new(x1, y1, x2, y2);
    bool meets = box_poly_overlap(b, outline) != 0;
    box_free(b);
    if (meets) push(list, n, cap, c);
  }
  bool ok = true;
  for (int32_t k = 0; k < n && ok; ++k) {
    if (!can_add()) {
      ok = false;
      break;
    }
    CompRec* c = list[k];
    auto* ce = static_cast<GroupCompEntry*>(blkget(grp_comp_pool()));
    int32_t pins = pin_count(c);
    // One slot per pad of the shape, indexed by pin number; a shape without pads, or no shape,
    // gives a null array that every loop over pins checks for.
    ce->pins = pins ? static_cast<PadHandle**>(MEM_ALLOC(static_cast<size_t>(pins) * sizeof(PadHandle*))) : nullptr;
    ce->comp = action == 2 ? comp_copy(c) : c;
    for (int32_t i = 0; i < pins; ++i) {
      PadHandle* h = pad_of_pin(c, i);
      if (!h) {
        if (action == 2) stat_printf("\r\npad_h == NULL, pin = %d", i);
        continue;
      }
      if (action == 2) {
        ce->pins[i] = pad_clone(h, ce->comp);
        pad_handle_free(h);
      } else {
        // The net's extent gives up the pin while its net and position are at hand;
        // enter_component adds it back when the pin returns to the store. The extents are brought
        // up to date once, after the loop.
        net_extent_remove(h->rec->net, h->x, h->y);
        pad_unlink(h);
        ce->pins[i] = h;
      }
    }
    // The component leaves its list last, after its pins have been looked up and unlinked.
    if (action != 2) cmp_unlink(c);
    grp_entry_add(components, ce, GRP_KIND_COMPONENT);
  }
  if (list) mem_free(list);
  net_extent_update();
  // The clones still carry the designators of their originals, so they are numbered anew, but only
  // for a selection that went through; a refused one is thrown away by the caller.
  if (action == 2 && ok) group_rename_refs(*components);
  return ok;
}

bool take_vias(GeoPoly* outline, GroupEntry** objects, int32_t action) {
  GeoBox* b = outline->box;
  // As with traces, the window search covers the bounding box and take_via keeps the vias inside
  // the polygon itself.
  pad_search_window(b->x1, b->y1, b->x2, b->y2, 1, 0, 0, take_via);
  bool ok = true;
  for (int32_t i = 0; i < g_grp.found_pad_n; ++i) {
    PadHandle* h = g_grp.found_pad[i];
    // Same rule as in take_found_traces: once refused, the rest of the handles are only freed.
    if (!ok || !can_add()) {
      ok = false;
      pad_handle_free(h);
      continue;
    }
    if (action == 2) {
      PadHandle* c = pad_clone(h, nullptr);
      pad_handle_free(h);
      h = c;
    } else {
      pad_unlink(h);
    }
    grp_entry_add(objects, h, GRP_KIND_VIA);
  }
  drop(g_grp.found_pad, g_grp.found_pad_n, g_grp.found_pad_cap);
  return ok;
}

bool take_texts(GeoPoly* outline, GroupEntry** objects, int32_t action) {
  TextRec** list = nullptr;
  int32_t n = 0, cap = 0;
  // The texts are listed first, since txt_delete below changes the chain this loop follows.
  for (TextRec* t = txt_first(); t; t = t->next)
    if (text_meets(t, outline)) push(list, n, cap, t);
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    if (!can_add()) {
      ok = false;
      break;
    }
    // The list keeps no unlink of its own: a held text is a copy of the
    // one taken out.
    TextRec* c = txt_clone(list[i]);
    // Must follow the clone, which reads the text that is deleted here.
    if (action != 2) txt_delete(list[i]);
    grp_entry_add(objects, c, GRP_KIND_TEXT);
  }
  if (list) mem_free(list);
  return ok;
}

// ---- entries back into the database ----

void enter_component(CompRec* c, PadHandle** pins, bool copies) {
  // In designator order; the store's fresh pins make room for the held ones.
  cmp_list_insert(c, c->x, c->y);
  cmp_pads_delete(c);
  for (int32_t i = 0; pins && i < pin_count(c); ++i) {
    PadHandle* h = pins[i];
    if (!h) continue;
    // For a copy the pin is cloned for the new component, so the group's entry keeps its own
    // handle and can be committed again.
    if (copies) h = pad_clone(h, c);
    // The net's extent grows only when the pin really went into the store; if its place is taken,
    // pad_relink fails and the extent stays as it is.
    if (pad_relink(h)) net_extent_add(h->rec->net, h->x, h->y);
    pad_handle_free(h);
    // The handle has just been freed, so the slot is cleared to keep a later release from using it
    // again.
    if (!copies) pins[i] = nullptr;
  }
}

void release_trace(TrcHandle* h) {
  // Marks the element as being outside the store, so that it is the handle that gives up the
  // record.
  h->kind |= TRC_UNLINKED;
  trc_handle_free(h);
}

void release_pad(PadHandle* h) {
  // The same for pads: the flag says that the store does not hold this record.
  h->flags |= PAD_DETACHED;
  pad_handle_free(h);
}

void release_comp_entry(GroupCompEntry* ce, bool log) {
  // The number of pins comes from the component's shape and the log needs its designator, so the
  // component is freed after both.
  for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i)
    if (ce->pins[i]) release_pad(ce->pins[i]);
  if (ce->pins) mem_free(ce->pins);
  if (log) backanno_log_add(1, ce->comp->refdes, static_cast<const char*>(nullptr));
  cmp_attrs_free(ce->comp);
  cmp_record_free(ce->comp);
  blk_release(grp_comp_pool(), ce);
}

void release_text(TextRec* t) {
  // A held text is in no list, and txt_delete is used on listed texts, so the text is entered just
  // to be deleted.
  txt_insert(t);
  txt_delete(t);
}

// ---- copy renaming ----

struct NetMap {
  uint16_t* map = nullptr;   // new net per old net number
  uint32_t size = 0;         // entries in map
  int32_t highest = 0;       // highest "$COPY$" number in use
  bool refused = false;      // the net table refused a net
};

int note_copy_name(NetRec* net, uint16_t, void* ctx) {
  char text[NET_NAME_LEN + 2], number[NET_NAME_LEN + 2];
  string_split_trailing_number(text, number, net->name);
  // Only names of the form "$COPY$" plus a number count: "$COPY$12" raises highest to at least 12,
  // while "$COPY$" alone changes nothing.
  if (number[0] && std::strcmp(text, "$COPY$") == 0) {
    auto* m = static_cast<NetMap*>(ctx);
    int32_t v = 0;
    // The bound is tested before each multiplication, so v ends at 999999999 at most and cannot
    // overflow; further digits are ignored.
    for (const char* p = number; *p >= '0' && *p <= '9' && v < 100000000; ++p) v = v * 10 + (*p - '0');
    if (v > m->highest) m->highest = v;
  }
  return 0;
}

// The new net of an old one, made on first use; NET_NONE after a refusal.
uint32_t map_net(NetMap& m, uint32_t old, uint8_t net_class) {
  // No net stays no net, and a number beyond the map is returned unchanged.
  if (old == NET_NONE || old >= m.size) return old;
  // Objects that shared a net before the copy find the same new net here and so stay connected to
  // each other.
  if (m.map[old] != NET_NONE) return m.map[old];
  if (m.refused) return NET_NONE;
  char name[24];
  // With 4 as the highest number the new net is called "$COPY$5". The counter moves on only after
  // net_create has succeeded.
  string_format(name, "$COPY$%d", m.highest + 1);
  uint16_t n = net_create(name, net_class);
  if (n == NET_NONE) {
    m.refused = true;
    return NET_NONE;
  }
  ++m.highest;
  m.map[old] = n;
  return n;
}

void map_list(NetMap& m, GroupEntry* list) {
  for (GroupEntry* e = list; e; e = e->next) {
    if (e->kind == GRP_KIND_TRACE) {
      TrcRec* r = static_cast<TrcHandle*>(e->object)->rec;
      // Only creates the nets and fills the map; the result is ignored and the objects keep their
      // numbers until apply_map, so a refusal halfway leaves them untouched.
      map_net(m, r->net, r->code & NET_CLASS_CODE);
    } else if (e->kind == GRP_KIND_VIA) {
      PadRec* r = static_cast<PadHandle*>(e->object)->rec;
      NetRec* old = Fndnnet(static_cast<int32_t>(r->net));
      // The new net takes the class of the old one, or 1 when the old net has no record.
      map_net(m, r->net, old ? old->net_class : 1);
    } else if (e->kind == GRP_KIND_COMPONENT) {
      GroupCompEntry* ce = comp_entry(e);
      for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i) {
        if (!ce->pins[i]) continue;
        PadRec* r = ce->pins[i]->rec;
        NetRec* old = Fndnnet(static_cast<int32_t>(r->net));
        map_net(m, r->net, old ? old->net_class : 1);
      }
    }
  }
}

void apply_map(const NetMap& m, GroupEntry* list) {
  // Relies on map_list having run over the same lists; otherwise a net in use would still read
  // NET_NONE here.
  auto mapped = [&](uint32_t net) { return net == NET_NONE || net >= m.size ? net : m.map[net]; };
  for (GroupEntry* e = list; e; e = e->next) {
    if (e->kind == GRP_KIND_TRACE) {
      TrcRec* r = static_cast<TrcHandle*>(e->object)->rec;
      r->net = mapped(r->net);
    } else if (e->kind == GRP_KIND_VIA) {
      PadRec* r = static_cast<PadHandle*>(e->object)->rec;
      r->net = mapped(r->net);
    } else if (e->kind == GRP_KIND_COMPONENT) {
      GroupCompEntry* ce = comp_entry(e);
      for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i) {
        if (!ce->pins[i] || ce->pins[i]->rec->net == NET_NONE) continue;
        PadRec* r = ce->pins[i]->rec;
        r->net = mapped(r->net);
        // Looked up after the change, so the connection is logged under the name of the new net.
        const NetRec* n = Fndnnet(static_cast<int32_t>(r->net));
        const char* pin = shp_pin_name(ce->comp->shape, i);
        backanno_log_add(8, n ? n->name : "", ce->comp->refdes, pin ? pin : "", static_cast<const char*>(nullptr));
      }
    }
  }
}

// A copy whose nets cannot be made is dropped: the database keeps what it
// had before the copy.
void drop_copy() {
  GroupRec* r = g_grp.current;
  if (!r) return;
  // Erased before the lists are freed, because drawing needs the objects.
  draw_lists(true);
  grp_list_free(&r->objects);
  grp_list_free(&r->components);
}

// Puts a group that is not a delete back: a copy gets its nets first.
void put_back() {
  GroupRec* r = g_grp.current;
  stat_text(msg_get_text(598));
  // The nets must be renamed before the restore: group_restore empties the lists, and afterwards
  // the copies could no longer be told from the originals.
  if (g_grp.action == 2 && !group_copy_rename_nets()) {
    drop_copy();
    return;
  }
  group_restore(&r->components);
  group_restore(&r->objects);
  cmp_force_vectors_update();
  hist_update();
}

bool has_objects(const GroupRec* r) { return r && (r->objects || r->components); }

int32_t key_drag_rotate(int32_t) {
  // The ghost is drawn from g_grp.rotation, so it is hidden under the old angle and shown under
  // the new one. Each key press adds a quarter turn: 17280 + 5760 wraps to 0.
  crsh_hide();
  g_grp.rotation = (g_grp.rotation + 5760) % 23040;
  crsh_show();
  return 0;
}

// One held object as the rested ghost draws it, moved by (dx, dy) and turned
// about (x, y); false when its item class is not shown.
bool ghost_object(GroupEntry* e, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t dm) {
  int32_t a = g_grp.rotation, colour = disp_get_ghost_color();
  uint32_t flags = disp_flags();
  // Offset first, then the turn about the cursor, the same order as in place_point, so the ghost
  // shows where grp_move_to will put the object.
  auto at = [&](int32_t& px, int32_t& py) {
    px += dx;
    py += dy;
    if (a) geo_rotate_about(x, y, px, py, a);
  };
  auto pad = [&](const PadHandle* h) {
    int32_t px = h->x, py = h->y;
    at(px, py);
    draw_pad_stack(px, py, static_cast<int32_t>(h->rec->net), h->rec->code, 1, advance(h->rec->rotation, a),
                   static_cast<int32_t>(h->rec->layers), 1, dm, 0);
  };
  switch (e->kind) {
    case GRP_KIND_TRACE:
      trc_draw_placed(static_cast<TrcHandle*>(e->object), x, y, dx, dy, a, colour, 0, 1, dm);
      return true;
    case GRP_KIND_VIA:
      if (!(flags & kShowVias)) return false;
      pad(static_cast<PadHandle*>(e->object));
      return true;
    case GRP_KIND_COMPONENT: {
      GroupCompEntry* ce = comp_entry(e);
      // Reports a component as drawn if its outline or its pins are shown. ghost_objects counts by
      // this result, so it must come out the same for the draw and its erase.
      bool any = false;
      if (flags & DISP_CMP_OUTLINE) {
        int32_t px = ce->comp->x, py = ce->comp->y;
        at(px, py);
        draw_shape_outline(ce->comp->shape, px, py, advance(ce->comp->rotation, a), colour, dm);
        any = true;
      }
      if (flags & DISP_CMP_PINS) {
        for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i)
          if (ce->pins[i]) pad(ce->pins[i]);
        any = true;
      }
      return any;
    }
    case GRP_KIND_TEXT: {
      if (!(flags & kShowTexts)) return false;
      auto* t = static_cast<const TextRec*>(e->object);
      int32_t px = t->x, py = t->y;
      at(px, py);
      txt_draw_general(t->text, px, py, txt_pen_width(t), t->height, t->width, txt_layer(t),
                       advance(t->rotation, a), dm);
      return true;
    }
    default:
      return false;
  }
}

// Every shown object of both lists; a draw stops once input is pending and
// its erase takes back exactly as many objects as were drawn.
void ghost_objects(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t dm, bool erase) {
  GroupRec* r = g_grp.current;
  // A draw has the limit -1, which n never equals. If input stops a draw after 7 shown objects,
  // ghost_drawn is 7 and the erase repeats exactly the first 7; XOR on an eighth would leave it on
  // the screen.
  int32_t limit = erase ? g_grp.ghost_drawn : -1, n = 0;
  for (GroupEntry** list : {&r->components, &r->objects}) {
    for (GroupEntry* e = *list; e; e = e->next) {
      if (n == limit || (!erase && crsh_input_pending())) {
        if (!erase) g_grp.ghost_drawn = n;
        return;
      }
      if (ghost_object(e, x, y, dx, dy, dm)) ++n;
    }
  }
  if (!erase) g_grp.ghost_drawn = n;
}

// The cross-hair drawing of the dragged group, moved by the cursor offset
// and turned about the cursor: while the cursor moves the outline and the
// components' boxes, once it rests the outline and every shown object.
int16_t drag_ghost(int32_t x, int32_t y, int32_t mode) {
  GroupRec* r = g_grp.current;
  if (!r || !r->outline) return 1;
  // Modes 0 and 1 draw and erase the ghost of a moving cursor, 2 and 3 that of a resting one.
  int32_t dm = (mode == 0 || mode == 2) ? 1 : 3;
  int32_t width = mode < 2 ? 3 : 1;
  int32_t dx = x - r->ref_x, dy = y - r->ref_y;
  // The rotation is set on every call, since poly_draw_outline takes only the offset and
  // grp_outline_show uses the same function.
  poly_draw_set_rotation(x, y, g_grp.rotation);
  poly_draw_outline(r->outline, dx, dy, width, disp_get_ghost_color(), 0, 0, dm);
  if (mode >= 2) {
    ghost_objects(x, y, dx, dy, dm, mode == 3);
    return 1;
  }
  for (GroupEntry* e = r->components; e; e = e->next) {
    CompRec* c = comp_entry(e)->comp;
    if (!c->shape) continue;
    int32_t x1, y1, x2, y2;
    // The extent is taken at the turned angle relative to the component's centre; the centre
    // itself is shifted and turned separately below.
    shp_extent_rotated(c->shape, advance(c->rotation, g_grp.rotation), &x1, &y1, &x2, &y2);
    int32_t cx = c->x + dx, cy = c->y + dy;
    geo_rotate_about(x, y, cx, cy, g_grp.rotation);
    draw_box(cx + x1, cy + y1, cx + x2, cy + y2, disp_get_ghost_color(), 0, 0, dm);
  }
  return 1;
}

}  // namespace

// ---- mode and record ----

int32_t grp_begin() {
  // State 3 means that the group mode is already running, which is accepted without resetting it.
  // Another mode in progress refuses the call; only state 0 starts the mode.
  int32_t state = core_interaction_state();
  if (state == 3) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(3);
  grp_reset_state();
  // Lets the next command that needs another mode put the held objects back through grp_end first.
  edit_mode_set_end(grp_end);
  return 1;
}

void grp_reset_state() {
  g_grp.outline_shown = 0;
  g_grp.polygon = 0;
  g_grp.saved_x = g_grp.saved_y = 0;
  g_grp.rotation = 0;
  if (!g_grp.current) {
    g_grp.rec = GroupRec{};
    g_grp.current = &g_grp.rec;
    g_grp.action = 0;
  } else {
    // grp_end keeps a group only after a delete, so an outline that outlived it means a delete
    // that can still be undone, and the action is set accordingly.
    g_grp.action = g_grp.current->outline ? 3 : 0;
  }
  router_zoom_keys();
}

int32_t grp_end() {
  wait_cursor_begin();
  GroupRec* r = g_grp.current;
  // A deleted group is left in place with its objects, so that grp_cmd_undo can still bring them
  // back after the mode has ended. Anything else is returned to the board.
  if (r && g_grp.action != 3) {
    if (has_objects(r)) put_back();
    grp_free();
    g_grp.current = nullptr;
  }
  grp_outline_erase();
  conflicts_clear();
  stat_reset();
  core_interaction_state_set(0);
  key_reset_defaults();
  wait_cursor_end();
  return 0;
}

// Destroys whatever the group still holds, so objects that belong on the board must have been
// restored before. The outline is erased first because its polygon is needed for that.
void grp_free() {
  wait_cursor_begin();
  GroupRec* r = g_grp.current;
  if (r) {
    grp_outline_erase();
    if (r->outline) poly_free(r->outline);
    r->outline = nullptr;
    grp_list_free(&r->objects);
    grp_list_free(&r->components);
  }
  g_grp.action = 0;
  wait_cursor_end();
}

int32_t grp_check() {
  stat_clear_line();
  GroupRec* r = g_grp.current;
  if (r && r->outline) {
    // Returns 1 only with both an outline and at least one object; an empty group gets message 596
    // and loses its outline on the screen, no outline at all gets message 595.
    if (has_objects(r)) return 1;
    stat_text(msg_get_text(596));
    grp_outline_erase();
    return 0;
  }
  stat_text(msg_get_text(595));
  return 0;
}

GroupRec* grp_current() { return g_grp.current; }
int32_t grp_action() { return g_grp.action; }

void grp_outline_erase() {
  GroupRec* r = g_grp.current;
  if (!g_grp.outline_shown || !r || !r->outline) return;
  // The same XOR call as in grp_outline_show takes the outline off, so the polygon must not be
  // moved in between. The flag keeps either function from drawing twice in a row.
  poly_draw_outline(r->outline, 0, 0, 0, outline_colour(), 0, 0, 1);
  g_grp.outline_shown = 0;
  scr_flush();
}

void grp_outline_show() {
  GroupRec* r = g_grp.current;
  if (g_grp.outline_shown || !r || !r->outline) return;
  poly_draw_outline(r->outline, 0, 0, 0, outline_colour(), 0, 0, 1);
  g_grp.outline_shown = 1;
  scr_flush();
}

void grp_draw() {
  // The objects of a deleted group are held for undo but must not appear on a redraw.
  if (!g_grp.current || g_grp.action == 3 || g_grp.suppress) return;
  draw_lists(false);
  scr_flush();
}

void grp_highlight_components() {
  if (!g_grp.current || g_grp.action == 3) return;
  for (GroupEntry* e = g_grp.current->components; e; e = e->next) cmp_draw_state(comp_entry(e)->comp, 1, 1);
}

int32_t grp_get_kind_mask() { return g_grp.kind_mask; }
void grp_set_kind_mask(int32_t mask) { g_grp.kind_mask = mask; }

// Has the form of a callback for grp_list_walk; the constant result 1 keeps such a walk going, as
// 0 would stop it.
int grp_entry_lock(GroupEntry* entry) {
  if (!entry || entry->kind != GRP_KIND_COMPONENT) return 1;
  CompRec* c = comp_entry(entry)->comp;
  // Erased under the old flag and drawn under the new one, so the two pictures do not mix.
  cmp_erase(c);
  c->flags |= CMP_LOCKED;
  cmp_draw(c);
  return 1;
}

int grp_entry_unlock(GroupEntry* entry) {
  if (!entry || entry->kind != GRP_KIND_COMPONENT) return 1;
  CompRec* c = comp_entry(entry)->comp;
  cmp_erase(c);
  c->flags &= static_cast<uint8_t>(~CMP_LOCKED);
  cmp_draw(c);
  return 1;
}

// ---- selection ----

int32_t grp_ask_outline() {
  pnt_list_free(&g_grp.entry_pts);
  int32_t x0, y0;
  // A result of 1 means that the point was given up; nothing has been drawn or bound yet, so no
  // clean-up is needed.
  if (input_point(602, &x0, &y0) == 1) return 0;
  pnt_list_append(&g_grp.entry_pts, x0, y0);
  g_grp.polygon = 0;
  crsh_box_start2(x0, y0);
  keypre_set(514, key_mode_toggle);
  key_bind(519, key_entry_full);
  key_bind(520, key_entry_in);
  key_bind(521, key_entry_out);
  key_bind(522, key_entry_pan);
  int32_t count = 1;
  bool done = false, cancelled = false;
  while (!done) {
    g_grp.toggled = 0;
    int32_t x, y;
    if (!g_grp.polygon) {
      int32_t r = input_point_mode(603, &x, &y, 2, 0);
      // The mode key ends the point request too, so this test must come before r is read as a
      // cancel.
      if (g_grp.toggled) continue;
      if (r == 1) {
        cancelled = true;
        break;
      }
      pnt_list_free(&g_grp.entry_pts);
      // The box becomes an ordinary four-point outline: corners (0,0) and (10,20) give (0,0),
      // (0,20), (10,20), (10,0).
      pnt_list_append(&g_grp.entry_pts, x0, y0);
      pnt_list_append(&g_grp.entry_pts, x0, y);
      pnt_list_append(&g_grp.entry_pts, x, y);
      pnt_list_append(&g_grp.entry_pts, x, y0);
      count = 4;
      done = true;
    } else {
      int32_t r = input_point(count == 1 ? 604 : 556, &x, &y);
      if (g_grp.toggled) continue;
      // In polygon mode giving up a point finishes the outline; whether it is usable is decided by
      // the point count after the loop.
      if (r == 1) break;
      // With 1000 points entered, further ones are ignored and the prompt returns until the entry
      // is ended.
      if (count >= kMaxPoints) continue;
      const PntNode* last = pnt_list_last(g_grp.entry_pts);
      draw_line(last->x, last->y, x, y, 0, outline_colour(), 0, 1, 1);
      pnt_list_append(&g_grp.entry_pts, x, y);
      crsh_set_anchor(x, y);
      ++count;
    }
  }
  keypre_set(514, nullptr);
  if (g_grp.polygon) crsh_line_end();
  else crsh_box_end();
  cursor_set_pos(x0, y0);
  // Fewer than three points enclose nothing, so a polygon ended too early counts as cancelled and
  // the result is 0.
  if (cancelled || count < 3) {
    if (count == 2) polyline_xor(g_grp.entry_pts, false);   // the one line drawn
    pnt_list_free(&g_grp.entry_pts);
    count = 0;
  } else if (g_grp.polygon) {
    // Either branch leaves the closed outline drawn exactly once, which grp_select needs to take
    // it off by XOR.
    const PntNode* last = pnt_list_last(g_grp.entry_pts);
    draw_line(last->x, last->y, x0, y0, 0, outline_colour(), 0, 1, 1);
  } else {
    polyline_xor(g_grp.entry_pts, true);
  }
  router_zoom_keys();
  stat_clear_line();
  return count;
}

GroupRec* grp_select(int32_t kind_mask, int32_t action, const char* prompt) {
  if (!g_grp.current) {
    g_grp.rec = GroupRec{};
    g_grp.current = &g_grp.rec;
  }
  GroupRec* r = g_grp.current;
  // A moved or copied group goes back to the board before a new one starts. A deleted one is
  // skipped here and destroyed by grp_free, which makes the delete final.
  if (g_grp.action != 3 && has_objects(r)) {
    grp_outline_erase();
    put_back();
  }
  grp_free();
  if (!grp_ask_outline()) return nullptr;
  r->outline = poly_new_from_list(g_grp.entry_pts);
  // The store searches in group_select_window start from this box.
  poly_update_box(r->outline);
  // The first outline point is the handle of the group: every later offset is measured from it.
  r->ref_x = r->outline->pts->x;
  r->ref_y = r->outline->pts->y;
  g_grp.saved_x = r->ref_x;
  g_grp.saved_y = r->ref_y;
  polyline_xor(g_grp.entry_pts, true);   // the lines drawn while it was entered
  pnt_list_free(&g_grp.entry_pts);
  grp_outline_show();
  wait_cursor_begin();
  int on = crsh_off();
  stat_text(prompt);
  // Set after grp_free, which resets the action to 0.
  g_grp.action = action;
  int32_t taken = group_select_window(r->outline, &r->objects, &r->components, kind_mask, action);
  if (on) crsh_on();
  wait_cursor_end();
  // Covers a refused selection as well as one that found nothing; both end with no outline and no
  // group objects.
  if (!taken) {
    grp_free();
    keypre_set(514, nullptr);
    stat_clear_line();
    return nullptr;
  }
  return grp_check() ? r : nullptr;
}

// Collects components first, then vias and traces, copper areas and texts, each stage only if the
// one before was not refused. The result is 1 when at least one object was taken, 0 when none was
// or the selection was undone.
int32_t group_select_window(GeoPoly* outline, GroupEntry** objects, GroupEntry** components, int32_t kind_mask,
                            int32_t action) {
  g_grp.sel_outline = outline;
  bool ok = true;
  if (kind_mask & GRP_TAKE_COMPONENTS) ok = take_components(outline, components, kind_mask, action);
  if (ok && (kind_mask & GRP_TAKE_TRACES)) {
    // Vias have no mask bit of their own here; they come along with the traces.
    ok = take_vias(outline, objects, action);
    if (ok) {
      sweep_kinds(outline, TRC_TRACES);
      ok = take_found_traces(objects, action);
    }
  }
  if (ok && (kind_mask & GRP_TAKE_AREAS)) {
    sweep_kinds(outline, TRC_AREA);
    ok = take_found_traces(objects, action);
  }
  if (ok && (kind_mask & GRP_TAKE_TEXTS)) ok = take_texts(outline, objects, action);
  g_grp.sel_outline = nullptr;
  if (!ok) {
    mbox_message("Out of memory", nullptr);
    // A copy has taken nothing from the board, so its clones are simply freed. A move or delete
    // has unlinked objects, and these must go back.
    if (action == 2) {
      stat_text("clearing block definition");
      grp_list_free(objects);
      grp_list_free(components);
    } else {
      stat_text("restoring database");
      group_restore(components);
      group_restore(objects);
    }
    return 0;
  }
  return *objects || *components ? 1 : 0;
}

void group_restore(GroupEntry** list) {
  // Always works on the head, and each pass removes one entry, so the list is empty at the end and
  // *list is null.
  while (GroupEntry* e = *list) {
    switch (e->kind) {
      case GRP_KIND_TRACE: {
        auto* h = static_cast<TrcHandle*>(e->object);
        trc_relink(h);   // a place taken meanwhile: the handle still owns the record
        trc_handle_free(h);
        break;
      }
      case GRP_KIND_VIA: {
        auto* h = static_cast<PadHandle*>(e->object);
        pad_relink(h);   // a place taken meanwhile: the handle still owns the record
        pad_handle_free(h);
        break;
      }
      case GRP_KIND_COMPONENT: {
        GroupCompEntry* ce = comp_entry(e);
        // The pins are handed over and their slots cleared, so only the array and the entry are
        // left to free.
        enter_component(ce->comp, ce->pins, false);
        if (ce->pins) mem_free(ce->pins);
        blk_release(grp_comp_pool(), ce);
        break;
      }
      case GRP_KIND_TEXT:
        // The board's list takes over the text itself, so it is not freed here.
        txt_insert(static_cast<TextRec*>(e->object));
        break;
      default:
        break;
    }
    grp_entry_remove(list, e);
  }
}

void grp_list_free(GroupEntry** list) {
  for (GroupEntry* e = *list; e; e = e->next) {
    switch (e->kind) {
      case GRP_KIND_TRACE: release_trace(static_cast<TrcHandle*>(e->object)); break;
      case GRP_KIND_VIA: release_pad(static_cast<PadHandle*>(e->object)); break;
      case GRP_KIND_COMPONENT: release_comp_entry(comp_entry(e), true); break;
      case GRP_KIND_TEXT: release_text(static_cast<TextRec*>(e->object)); break;
      default: break;
    }
    // The object is gone but the entry stays linked until the loop is over, so it is turned into
    // an empty one that no walk follows.
    e->object = nullptr;
    e->kind = GRP_KIND_EMPTY;
  }
  grp_entry_list_clear(list);
}

// ---- commands ----

int32_t grp_cmd_move() {
  if (!grp_select(g_grp.kind_mask, 1, msg_get_text(599))) return 0;
  grp_outline_erase();
  // The objects are off the screen during the drag and the cursor carries their ghost; a redraw
  // through grp_draw, for example after a zoom, must not paint them at the old place.
  g_grp.suppress = 1;
  draw_lists(true);
  grp_drag(0);
  g_grp.suppress = 0;
  grp_outline_erase();
  return 1;
}

int32_t grp_cmd_copy() {
  if (!grp_select(g_grp.kind_mask, 2, msg_get_text(599))) return 0;
  // The originals stay drawn, since the group holds clones; giving up the drag frees these.
  grp_drag(1);
  grp_outline_erase();
  return 1;
}

int32_t grp_cmd_delete() {
  // The selection already takes the objects out of the stores; the question that follows decides
  // only whether they stay out.
  if (!grp_select(g_grp.kind_mask, 3, msg_get_text(600))) return 0;
  grp_outline_erase();
  GroupRec* r = g_grp.current;
  for (GroupEntry* e = r->components; e; e = e->next) cmp_draw_state(comp_entry(e)->comp, 1, 1);
  char answer = 'N';
  ask_yn_msg(1, &answer);
  for (GroupEntry* e = r->components; e; e = e->next) cmp_draw_state(comp_entry(e)->comp, 1, 0);
  if (answer != 'Y') {
    // With action 0 grp_end treats the group as an ordinary one and puts the objects back; left at
    // 3, it would keep them as deleted.
    g_grp.action = 0;
    draw_lists(false);
    grp_end();
    grp_reset_state();
    return 0;
  }
  // The objects leave the screen but remain in the lists, which is what grp_cmd_undo works from.
  draw_lists(true);
  design_mark_modified(0xFFFF);
  return 1;
}

int32_t grp_cmd_continue() {
  if (!grp_check()) return 1;
  switch (g_grp.action) {
    case 1:
      draw_lists(true);
      grp_drag(0);
      break;
    case 2:
      stat_text(msg_get_text(598));
      // The current copy is committed where it lies and the group's own objects are dragged on as
      // the next copy, so repeating this command sets down one copy after another.
      draw_lists(true);
      if (group_copy_commit()) {
        cmp_force_vectors_update();
        hist_update();
        grp_drag(1);
      }
      break;
    case 3:
      stat_text(msg_get_text(597));
      break;
    default:
      stat_text(msg_get_text(595));
      break;
  }
  scr_flush();
  return 1;
}

int32_t grp_cmd_undo() {
  if (!grp_check()) return 1;
  switch (g_grp.action) {
    case 1:
      draw_lists(true);
      // Turns by the rest of a full circle: after a turn of 5760 that is 17280, after none it is
      // 0. Moving to the saved reference point with this angle reverses the last drag exactly.
      grp_move_to(g_grp.saved_x, g_grp.saved_y, (23040 - g_grp.rotation) % 23040);
      break;
    case 2:
      draw_lists(true);
      // The clones have not entered the board yet, so freeing them undoes the copy.
      grp_free();
      break;
    case 3:
      // The objects are shown again but stay held by the group; they return to the stores when
      // grp_end or the next selection puts them back.
      g_grp.action = 0;
      draw_lists(false);
      break;
    default:
      stat_text(msg_get_text(595));
      break;
  }
  design_mark_modified(0xFFFF);
  return 1;
}

// A one-shot command: it selects, drags and leaves the mode, and grp_end does the actual return to
// the board. The result says that components were selected, not that they were moved.
int32_t grp_cmd_move_components() {
  grp_reset_state();
  GroupRec* r = grp_select(GRP_TAKE_COMPONENTS, 1, msg_get_text(599));
  if (r) {
    grp_outline_erase();
    for (GroupEntry* e = r->components; e; e = e->next) draw_entry(e, true);
    grp_drag(0);
  }
  grp_end();
  scr_flush();
  return r ? 1 : 0;
}

// ---- drag, placement and moves ----

int32_t grp_drag(int32_t copy) {
  GroupRec* r = g_grp.current;
  if (!r) return 0;
  // Kept for grp_cmd_undo, together with the rotation the drag ends with.
  g_grp.saved_x = r->ref_x;
  g_grp.saved_y = r->ref_y;
  g_grp.rotation = 0;
  keypre_set(514, key_drag_rotate);
  grp_outline_erase();
  crsh_line_start_straight(g_grp.saved_x, g_grp.saved_y);
  crsh_install(drag_ghost, r->ref_x, r->ref_y);
  int32_t x = 0, y = 0;
  bool placed = false;
  // A refused place leaves its conflict marks visible and asks again; the loop ends with a valid
  // place or when the point is given up.
  for (;;) {
    if (input_point_mode(601, &x, &y, 2, 0) == 1) break;
    if (grp_place_check(x, y, x - r->ref_x, y - r->ref_y, g_grp.rotation)) {
      placed = true;
      break;
    }
  }
  // The ghost must be off the screen before the objects are drawn or freed.
  crsh_remove_all();
  if (!placed) {
    if (copy) {
      grp_free();
    } else {
      // A move given up draws the objects at their old place; they stay in the group, unmoved.
      draw_lists(false);
      grp_outline_show();
    }
    g_grp.rotation = 0;
    conflicts_clear();
  } else {
    conflicts_clear();
    grp_move_to(x, y, g_grp.rotation);
  }
  keypre_set(514, nullptr);
  return placed ? 1 : 0;
}

// Tests the new place without changing an object. Objects being moved are out of the stores and
// cannot collide with themselves, whereas a copy set down on its originals finds their pads and is
// refused.
int32_t grp_place_check(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t rotation) {
  conflicts_clear();
  GroupRec* r = g_grp.current;
  if (!r) return 0;
  bool comps_ok = true;
  for (GroupEntry* e = r->components; e; e = e->next) {
    CompRec* c = comp_entry(e)->comp;
    if (!c->shape) continue;
    int32_t nx = c->x + dx, ny = c->y + dy;
    geo_rotate_about(x, y, nx, ny, rotation);
    int32_t angle = advance(c->rotation, rotation);
    for (int32_t i = 0; i < c->shape->pad_count; ++i) {
      int32_t px, py;
      if (!shp_pad_pos(c->shape, i, angle, &px, &py)) continue;
      // All pins are tested even after a hit, so that every conflict gets its mark.
      if (pad_exists_at(nx + px, ny + py)) {
        grp_conflict_add(nx + px, ny + py);
        comps_ok = false;
      }
    }
    int32_t x1, y1, x2, y2;
    shp_extent_rotated(c->shape, angle, &x1, &y1, &x2, &y2);
    // Summed in 64 bits, so the test itself cannot overflow: a centre at 999999990 with an extent
    // of 20 gives 1000000010 and is out.
    if (int64_t(nx) + x1 < -kWork || int64_t(nx) + x2 > kWork || int64_t(ny) + y1 < -kWork ||
        int64_t(ny) + y2 > kWork)
      comps_ok = false;
  }
  // Pad conflicts are reported before a place outside the work area, since they can be shown on
  // the board.
  if (g_grp.conflict_count) {
    err_status(13, 0, 0);
    sys_beep();
    grp_conflict_draw(1);
    return 0;
  }
  bool ok = comps_ok;
  for (GroupEntry* e = r->objects; e && ok; e = e->next) {
    if (e->kind == GRP_KIND_TRACE) {
      ok = !trc_out_of_area(static_cast<TrcHandle*>(e->object), x, y, dx, dy, rotation);
    } else if (e->kind == GRP_KIND_VIA) {
      auto* h = static_cast<PadHandle*>(e->object);
      int32_t nx = h->x + dx, ny = h->y + dy;
      geo_rotate_about(x, y, nx, ny, rotation);
      // A taken place does not clear ok, so the loop goes on and collects further conflicts; an
      // object outside the area ends it.
      if (pad_exists_at(nx, ny)) grp_conflict_add(nx, ny);
      else ok = !pad_out_of_area(h, x, y, dx, dy, rotation);
    } else if (e->kind == GRP_KIND_TEXT) {
      ok = !txt_out_of_area(static_cast<TextRec*>(e->object), x, y, dx, dy, rotation);
    }
  }
  if (g_grp.conflict_count) {
    err_status(13, 0, 0);
    sys_beep();
    grp_conflict_draw(1);
    return 0;
  }
  if (!ok) {
    err_box(115, 0, 0);
    return 0;
  }
  return 1;
}

// Expects the objects and the outline to be off the screen, and draws both at the new place. An
// unchanged position skips the move and the modified mark, but not the drawing.
void grp_move_to(int32_t x, int32_t y, int32_t rotation) {
  GroupRec* r = g_grp.current;
  if (!r) return;
  if (x != r->ref_x || y != r->ref_y || rotation != 0) {
    design_mark_modified(0xFFFF);
    int32_t dx = x - r->ref_x, dy = y - r->ref_y;
    grp_list_move(r->components, x, y, dx, dy, rotation);
    grp_list_move(r->objects, x, y, dx, dy, rotation);
    poly_move_rotate(r->outline, x, y, dx, dy, rotation);
    poly_update_box(r->outline);
    // The reference follows the outline, so the next offset is measured from the new place.
    r->ref_x = x;
    r->ref_y = y;
  }
  draw_lists(false);
  grp_outline_show();
}

void grp_list_move(GroupEntry* list, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t rotation) {
  // _obj_move takes only the entry, so the move's parameters travel through g_grp.
  g_grp.mv_cx = cx;
  g_grp.mv_cy = cy;
  g_grp.mv_dx = dx;
  g_grp.mv_dy = dy;
  g_grp.mv_angle = rotation;
  for (GroupEntry* e = list; e; e = e->next) _obj_move(e);
}

void _obj_move(GroupEntry* entry) {
  int32_t a = g_grp.mv_angle;
  switch (entry->kind) {
    case GRP_KIND_VIA: {
      auto* h = static_cast<PadHandle*>(entry->object);
      place_point(h->x, h->y);
      // A negative pad rotation is treated as 0 before the turn; advance would otherwise take it
      // for a mirrored angle. The result lies within -23040 to 23039 and fits int16_t.
      h->rec->rotation = static_cast<int16_t>(advance(h->rec->rotation < 0 ? 0 : h->rec->rotation, a));
      break;
    }
    case GRP_KIND_COMPONENT: {
      GroupCompEntry* ce = comp_entry(entry);
      place_point(ce->comp->x, ce->comp->y);
      ce->comp->rotation = static_cast<int16_t>(advance(ce->comp->rotation, a));
      // Held pins are outside the store and have positions of their own, so they must be moved
      // along with the component.
      for (int32_t i = 0; ce->pins && i < pin_count(ce->comp); ++i) {
        PadHandle* h = ce->pins[i];
        if (!h) continue;
        place_point(h->x, h->y);
        h->rec->rotation = static_cast<int16_t>(advance(h->rec->rotation < 0 ? 0 : h->rec->rotation, a));
      }
      break;
    }
    case GRP_KIND_TEXT: {
      auto* t = static_cast<TextRec*>(entry->object);
      place_point(t->x, t->y);
      t->rotation = static_cast<int16_t>(advance(t->rotation, a));
      break;
    }
    case GRP_KIND_TRACE:
      trc_move_rotate(static_cast<TrcHandle*>(entry->object), g_grp.mv_cx, g_grp.mv_cy, g_grp.mv_dx, g_grp.mv_dy,
                      a);
      break;
    case GRP_KIND_EMPTY:
      stat_printf("\r\n_obj_move : type = NO_OBJ");
      break;
    default:
      stat_printf("\r\n_obj_move : Bad type %d", entry->kind);
      break;
  }
}

// Moves an element that is out of the store by rewriting its geometry in place. The store's layout
// rules, such as ordered ends, are restored here because relinking and drawing rely on them.
void trc_move_rotate(TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  auto move = [&](int32_t& x, int32_t& y) {
    x += dx;
    y += dy;
    if (angle) geo_rotate_about(cx, cy, x, y, angle);
  };
  uint8_t kind = h->kind & 0x7F;
  if (kind & TRC_STRAIGHT) {
    auto* rec = static_cast<TrcLineRec*>(h->rec);
    int32_t x1, y1, x2, y2;
    // Both ends are turned into points first, because kind, key and start are overwritten further
    // down.
    trc_line_point(kind, h->key, h->start, &x1, &y1);
    trc_line_point(kind, h->key, rec->end, &x2, &y2);
    move(x1, y1);
    move(x2, y2);
    // A turn can change the kind: a horizontal element becomes vertical after a quarter turn, and
    // with it the meaning of key and start.
    TrcKind nk = trc_kind_of(x1, y1, x2, y2);
    int32_t key = 0, s1 = 0, s2 = 0;
    switch (nk) {
      case TRC_HORZ: key = y1; s1 = x1; s2 = x2; break;
      case TRC_VERT: key = x1; s1 = y1; s2 = y2; break;
      // The key is what stays constant along the line. From (10,4) to (16,10), x - y is 6 at both
      // ends and x + y runs from 14 to 26.
      case TRC_DIAG_UP: key = x1 - y1; s1 = x1 + y1; s2 = x2 + y2; break;
      case TRC_DIAG_DOWN: key = x1 + y1; s1 = x1 - y1; s2 = x2 - y2; break;
      default: return;   // turns are quarter turns: a straight element stays straight
    }
    h->kind = static_cast<uint8_t>(nk | (h->kind & TRC_UNLINKED));
    h->key = key;
    // The smaller value becomes the start, whichever end the turn has put first.
    h->start = s1 < s2 ? s1 : s2;
    rec->end = s1 < s2 ? s2 : s1;
  } else if (kind == TRC_VECTOR) {
    auto* rec = static_cast<TrcVectorRec*>(h->rec);
    move(rec->x1, rec->y1);
    move(rec->x2, rec->y2);
    // Keeps the ends ordered by x and, for equal x, by y.
    if (rec->x1 > rec->x2 || (rec->x1 == rec->x2 && rec->y1 > rec->y2)) {
      int32_t tx = rec->x1, ty = rec->y1;
      rec->x1 = rec->x2;
      rec->y1 = rec->y2;
      rec->x2 = tx;
      rec->y2 = ty;
    }
  } else if (kind == TRC_ARC) {
    GeoArc* arc = static_cast<TrcArcRec*>(h->rec)->arc;
    int32_t x = arc->cx, y = arc->cy;
    move(x, y);
    // The sweep is taken from the old angles, so the arc keeps its length when the start wraps:
    // 20000 + 5760 becomes 2720.
    int32_t start = arc->start + angle, sweep = arc->end - arc->start;
    while (start >= 23040) start -= 23040;
    arc_set(arc, x, y, arc->r, start, sweep);
    arc_update_box(arc);
  } else if (kind == TRC_AREA) {
    auto* rec = static_cast<TrcPolyRec*>(h->rec);
    poly_move_rotate(rec->outline, cx, cy, dx, dy, angle);
    poly_update_box(rec->outline);
    // The fill is stored as separate polygons and must follow the outline.
    poly_list_move_rotate(rec->fill, cx, cy, dx, dy, angle);
  }
}

void grp_conflict_add(int32_t x, int32_t y) {
  // A point already listed is ignored, so grp_conflict_draw does not draw the same mark twice.
  for (int32_t i = 0; i < g_grp.conflict_count; ++i)
    if (g_grp.conflicts[2 * i] == x && g_grp.conflicts[2 * i + 1] == y) return;
  if (g_grp.conflict_count == g_grp.conflict_cap) {
    // Capacity counts points, starting at 16 and doubling; each takes two integers, hence the
    // factor 2 in the sizes.
    int32_t nc = g_grp.conflict_cap ? g_grp.conflict_cap * 2 : 16;
    auto* na = static_cast<int32_t*>(MEM_ALLOC(static_cast<size_t>(nc) * 2 * sizeof(int32_t)));
    if (g_grp.conflict_count)
      std::memcpy(na, g_grp.conflicts, static_cast<size_t>(g_grp.conflict_count) * 2 * sizeof(int32_t));
    if (g_grp.conflicts) mem_free(g_grp.conflicts);
    g_grp.conflicts = na;
    g_grp.conflict_cap = nc;
  }
  g_grp.conflicts[2 * g_grp.conflict_count] = x;
  g_grp.conflicts[2 * g_grp.conflict_count + 1] = y;
  ++g_grp.conflict_count;
}

namespace {
int32_t g_marker_mode = 1;   // draw mode of grp_conflict_marker
}

void grp_conflict_draw(int32_t mode) {
  // grp_conflict_marker takes only a position, so the mode is passed through this variable and set
  // back to 1 for calls made directly.
  g_marker_mode = mode;
  for (int32_t i = 0; i < g_grp.conflict_count; ++i)
    grp_conflict_marker(g_grp.conflicts[2 * i], g_grp.conflicts[2 * i + 1]);
  g_marker_mode = 1;
}

void grp_conflict_marker(int32_t x, int32_t y) {
  draw_circle(x, y, 7, disp_get_mark_color(), 0, 0, g_marker_mode);
  draw_circle(x, y, 4, 0, 0, 0, g_marker_mode);
}

int32_t grp_conflict_count() { return g_grp.conflict_count; }

// ---- copies ----

int32_t group_copy_commit() {
  GroupRec* r = g_grp.current;
  if (!r) return 0;
  // Gives the group's own objects fresh nets before they are cloned, so each committed copy is
  // separate from the originals and from the copies before it.
  if (!group_copy_rename_nets()) {
    drop_copy();
    grp_free();
    return 0;
  }
  for (GroupEntry* e = r->objects; e; e = e->next) {
    if (e->kind == GRP_KIND_TRACE) {
      // The store gets a clone and the group keeps its element for the next copy.
      TrcHandle* c = trc_clone(static_cast<TrcHandle*>(e->object));
      if (c) {
        trc_relink(c);
        trc_handle_free(c);
      }
    } else if (e->kind == GRP_KIND_VIA) {
      PadHandle* c = pad_clone(static_cast<PadHandle*>(e->object), nullptr);
      pad_relink(c);
      pad_handle_free(c);
    } else if (e->kind == GRP_KIND_TEXT) {
      txt_insert(txt_clone(static_cast<TextRec*>(e->object)));
    }
  }
  for (GroupEntry* e = r->components; e; e = e->next) {
    GroupCompEntry* ce = comp_entry(e);
    CompRec* c = comp_copy(ce->comp);
    if (c) enter_component(c, ce->pins, true);
  }
  // Renamed after the clones have gone in with the present designators: if R7 has just been set
  // down, the group's component becomes R8 or higher.
  group_rename_refs(r->components);
  design_mark_modified(0xFFFF);
  return 1;
}

int32_t group_copy_rename_nets() {
  GroupRec* r = g_grp.current;
  if (!r || net_next_number() == 0) return 1;
  NetMap m;
  // Finds the highest copy number among all nets first, so that the new names do not repeat an
  // existing one.
  net_walk(note_copy_name, &m);
  m.size = net_next_number();
  m.map = static_cast<uint16_t*>(MEM_ALLOC(m.size * sizeof(uint16_t)));
  // NET_NONE marks a net with no counterpart yet; map_net fills the entry on first use.
  for (uint32_t i = 0; i < m.size; ++i) m.map[i] = NET_NONE;
  // Both lists are mapped before either is changed, so a refusal in the second still leaves the
  // first untouched.
  map_list(m, r->objects);
  map_list(m, r->components);
  if (m.refused) {
    // Nets made for this copy are given back; the objects keep theirs.
    for (uint32_t i = 0; i < m.size; ++i)
      if (m.map[i] != NET_NONE) net_set_name(Fndnnet(m.map[i]), "");
  } else {
    apply_map(m, r->objects);
    apply_map(m, r->components);
  }
  mem_free(m.map);
  return m.refused ? 0 : 1;
}

void group_rename_refs(GroupEntry* components) {
  GroupPrefix* prefixes = nullptr;
  auto find = [&](const char* text) {
    // Looks the prefix up and adds it with highest 0 when it is new, so later callers always get a
    // record.
    for (GroupPrefix* p = prefixes; p; p = p->next)
      if (std::strcmp(p->text, text) == 0) return p;
    auto* p = static_cast<GroupPrefix*>(blkget(grp_prefix_pool()));
    string_copy(p->text, text, sizeof p->text);
    p->highest = 0;
    p->next = prefixes;
    prefixes = p;
    return p;
  };
  auto number_of = [](const char* digits) {
    int32_t v = 0;
    // Stops before the next digit could overflow v, as in note_copy_name.
    for (const char* d = digits; *d >= '0' && *d <= '9' && v < 100000000; ++d) v = v * 10 + (*d - '0');
    return v;
  };
  char text[CMP_NAME_LEN + 2], number[CMP_NAME_LEN + 2];
  // First pass: the highest number per prefix over the components on the board. With R1, R7 and C3
  // these are R 7 and C 3.
  for (CompRec* c = cmp_first(); c; c = c->next) {
    string_split_trailing_number(text, number, c->refdes);
    GroupPrefix* p = find(text);
    int32_t v = number_of(number);
    if (v > p->highest) p->highest = v;
  }
  for (GroupEntry* e = components; e; e = e->next) {
    if (e->kind != GRP_KIND_COMPONENT) continue;
    CompRec* c = comp_entry(e)->comp;
    string_split_trailing_number(text, number, c->refdes);
    GroupPrefix* p = find(text);
    // Second pass: held R1 and C3 become R8 and C4, and another R becomes R9. A designator without
    // a number starts at 1, if its prefix has no higher one.
    ++p->highest;
    char ref[48];
    string_format(ref, "%s%d", text, p->highest);
    string_copy(c->refdes, ref, sizeof c->refdes);
    backanno_log_add(2, c->refdes, c->value, c->shape ? c->shape->name : "", static_cast<const char*>(nullptr));
  }
  // The prefix records serve this one call and go back to their pool.
  while (prefixes) {
    GroupPrefix* next = prefixes->next;
    blk_release(grp_prefix_pool(), prefixes);
    prefixes = next;
  }
}

void grp_entry_budget_set(int32_t entries) { g_grp.entry_budget = entries; }

// Drops the group without touching the screen, unlike grp_free, and returns every field to its
// default, including the kind mask and the unlimited budget. Held objects are destroyed, not
// restored.
void grp_module_reset() {
  if (g_grp.current) {
    GroupRec* r = g_grp.current;
    if (r->outline) poly_free(r->outline);
    r->outline = nullptr;
    grp_list_free(&r->objects);
    grp_list_free(&r->components);
  }
  pnt_list_free(&g_grp.entry_pts);
  if (g_grp.conflicts) mem_free(g_grp.conflicts);
  g_grp = Groups{};
}
