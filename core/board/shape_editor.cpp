/*
 * Runs the interactive editing of one shape in the shared edit buffers. shp_edit_begin claims the
 * interaction state, shp_edit_open fills the buffers from a record or with a fresh shape and swaps
 * the board's view for the editor's own, the commands change the buffers, shp_edit_commit stores
 * them as a record, and shp_edit_close frees them and brings the board's view back. A shape that
 * components use is edited as a copy with '!' and a number in its name, and the answers given at
 * commit decide what becomes of a changed copy.
 */
#include "core/board/shape_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/board/attributes.h"
#include "core/board/component_cmds.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/shape_build.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/stroke_font.h"

namespace {

// The board's view while the editor shows its own.
struct SavedView {
  bool saved = false;             // entered and not yet left
  int64_t x = 0, y = 0;           // view origin
  int64_t scale = 0;              // world units per pixel
  int32_t snap = 0, visual = 0;   // snap and visual grid
  int32_t unit = 0;               // board unit
  uint32_t flags = 0;             // display flags
  int32_t rubber = 0;             // rubber-band colour
  RedrawCallback redraw = nullptr;  // the board's redraw callback
};

// One edit runs at a time, so a single instance is enough. Opening a shape resets the pad code and
// layers, while the working rotation and the unit carry over from one edit to the next.
struct ShapeEditor {
  int32_t temporary = 0;          // the shape is in use and edited as a copy
  int32_t all_components = 0;     // started by name: every component takes the result
  int32_t changed = 0;            // an element changed since the shape was opened
  int32_t opened = 0;             // a shape was opened since shp_edit_begin
  int32_t active = 0;             // 1 from shp_edit_begin to shp_edit_close
  char picked[CMP_NAME_LEN + 1] = "";  // component the edit started from by pointing
  int32_t pad_code = 1;           // new-pad code
  uint32_t pad_layers = 0xFFFFFFFFu;   // new-pad layer word of drilled pads
  int32_t pad_rotation = 0;       // working rotation; negative: bottom side
  int32_t unit = 1;               // the editor's own unit
  SavedView view;                 // the board's view
} g_ed;

// Label size and heights above the origin for a shape that starts from nothing; the alias label
// stands twice as far up as the name label.
constexpr int32_t kLabelHeight = 1270000;
constexpr int32_t kLabelWidth = 1058333;
constexpr int32_t kNameLabelY = 2540000;
constexpr int32_t kAliasLabelY = 5080000;
constexpr int32_t kJustCentre = 4;

// These wrappers give the view functions the signature key_bind expects; the argument is not used.
int32_t key_zoom_in_cursor(int32_t) { return view_zoom_in_cursor(); }
int32_t key_zoom_out_cursor(int32_t) { return view_zoom_out_cursor(); }
int32_t key_pan_cursor(int32_t) { return view_pan_cursor(); }
// Takes the place of the crosshair's move callback while a shape is open, so that moving the
// crosshair triggers nothing.
void no_move(int32_t, int32_t) {}

ShapeEditBuffers& buf() { return shp_edit_buffers(); }

// Empty lists, and every pad slot empty with all layers.
void clear_slots() {
  ShapeEditBuffers& b = buf();
  shp_edit_buffers_clear();
  // The full capacity is wiped, not just the part in use, so a slot taken later starts without
  // values of an earlier shape.
  std::memset(b.points, 0, SHP_MAX_POINTS * sizeof(ShapePoint));
  std::memset(b.arcs, 0, SHP_MAX_ARCS * sizeof(ShapeArc));
  std::memset(b.attrs, 0, SHP_MAX_ATTRS * sizeof(ShapeAttr));
  for (int32_t i = 0; i < SHP_MAX_PADS; ++i) {
    ShpPad& p = b.pads[i];
    p.code = SHP_PAD_EMPTY;
    p.layers = 0xFFFFFFFFu;
    p.rotation = 0;
    p.x = p.y = 0;
  }
}

void new_shape(const char* name) {
  clear_slots();
  ShapeEditBuffers& b = buf();
  b.name_label = {kLabelHeight, kLabelWidth, 100, 0, kNameLabelY, 0};
  b.alias_label = {kLabelHeight, kLabelWidth, 100, 0, kAliasLabelY, 0};
  string_copy(b.name, name, sizeof b.name);
}

// Odd values go away from zero: 3 becomes 4, -3 becomes -4.
int32_t even_away(int32_t v) { return v & 1 ? v + (v > 0 ? 1 : -1) : v; }

// A name that is not in the list is ignored, so callers can clean up without checking first.
void delete_named(const char* name) {
  if (ShapeRec* s = shp_find(name)) shp_delete(s);
}

// Moves every component of the shape `from` to the shape `to`, shifted by
// the editor's origin shift.
void replace_components(const char* from, const char* to) {
  // cmp_walk passes no names to its callback, so they travel in the buffers. This overwrites the
  // buffers' own names, which is why callers pass texts stored elsewhere.
  ShapeEditBuffers& b = buf();
  string_copy(b.source_name, from, sizeof b.source_name);
  string_copy(b.name, to, sizeof b.name);
  cmp_walk(cmp_shape_replace_cb);
}

// The copy goes to every component of the source shape and then takes the
// source's name, so the components end up on a record of the old name.
void commit_to_all(const char* source, const char* copy) {
  ShapeEditBuffers& b = buf();
  // The first pass moves the components off the source record and applies the origin shift. The
  // shift is then cleared, or the second pass would move them by it again. Each record is deleted
  // only after its components have been moved to the other one.
  replace_components(source, copy);
  b.shift_x = b.shift_y = 0;
  delete_named(source);
  if (ShapeRec* c = shp_find(copy)) shp_edit_load(c);
  shp_edit_store(source);
  replace_components(copy, source);
  delete_named(copy);
}

// Candidate searches of the labels: the box as drawn; a hit inside it.
const char* label_candidate(const ShapeLabel& l, const char* text, int32_t x, int32_t y, int64_t* d, int32_t* hit) {
  // The returned text only tells the search that there is a candidate. It is the same pointer for
  // both labels, so the kind has to tell them apart.
  int32_t x1, y1, x2, y2;
  shp_label_box(l, text, &x1, &y1, &x2, &y2);
  GeoBox box{GEO_TAG_BOX, x1, y1, x2, y2, nullptr, nullptr, nullptr, nullptr};
  *d = box_edge_dist2(x, y, &box);
  *hit = x >= x1 && x <= x2 && y >= y1 && y <= y2;
  return buf().name;
}

}  // namespace

// ---- life of an edit ----

int32_t shp_edit_begin() {
  int32_t state = core_interaction_state();
  // An edit that is already running counts as success and keeps its buffers; another interaction
  // in progress refuses the start with 0.
  if (state == 5) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(5);
  shape_edit_buffers_alloc();
  clear_slots();
  buf().name_label.rotation = buf().alias_label.rotation = 0;
  g_ed.opened = 0;
  g_ed.active = 1;
  // Until a shape is opened there is nothing to store, so ending the mode just closes;
  // shp_edit_open replaces this with the commit.
  edit_mode_set_end(shp_edit_close);
  return 1;
}

// Overwrites the buffers with the record but leaves source_name and the origin shift alone, which
// commit_to_all and shp_edit_cmd rely on when they load a record in the middle of their work.
void shp_edit_load(const ShapeRec* s) {
  shape_edit_buffers_alloc();
  ShapeEditBuffers& b = buf();
  b.point_count = s->point_count;
  b.pad_count = s->pad_count;
  b.arc_count = s->arc_count;
  b.attr_count = s->attr_count;
  b.name_label = s->name_label;
  b.alias_label = s->alias_label;
  string_copy(b.name, s->name, sizeof b.name);
  if (b.point_count) std::memcpy(b.points, shp_points(s), b.point_count * sizeof(ShapePoint));
  // Assigning through the base type leaves the fields that ShpPad adds to ShapePad as they were.
  for (int32_t i = 0; i < b.pad_count; ++i) static_cast<ShapePad&>(b.pads[i]) = shp_pads(s)[i];
  if (b.arc_count) std::memcpy(b.arcs, shp_arcs(s), b.arc_count * sizeof(ShapeArc));
  if (b.attr_count) std::memcpy(b.attrs, shp_attrs(s), b.attr_count * sizeof(ShapeAttr));
  // Leaves an empty pool behind for a shape without pads, where nothing is moved in.
  b.pin_names[0] = '\0';
  if (b.pad_count) strpool_move(b.pin_names, s->pin_names, b.pad_count);
  // Records are built with the pin-1 pad first, so index 0 restores the mark; -1 means that no pad
  // has it.
  b.pin1 = b.pad_count ? 0 : -1;
}

void shp_edit_open(const char* name) {
  ShapeRec* s = shp_find(name);
  shape_edit_buffers_alloc();
  ShapeEditBuffers& b = buf();
  // The shift counts from the opening of the shape, so what an earlier edit left over must not
  // reach the components.
  b.shift_x = b.shift_y = 0;
  if (s) shp_edit_load(s);
  else new_shape(name);
  if (g_ed.temporary) string_copy(b.name, name, sizeof b.name);
  // Loading is not a change: a shape that is opened and left untouched is not stored again.
  g_ed.changed = 0;
  g_ed.pad_code = 1;
  g_ed.pad_layers = 0xFFFFFFFFu;
  shp_pads_placed_set(0);
  // The pin-1 pad of a loaded shape stays: storing the edit without it
  // would order the pads anew and hand the components' pins to other pads.
  if (!s) b.pin1 = -1;
  if (!disp_get_numeric_cursor()) crsh_set_move_callback(no_move);
  g_ed.opened = 1;
  // Comes before the colour and the zoom below, as it saves the board's values and installs the
  // redraw callback of the editor.
  shp_edit_view(1);
  rubber_band_set_color(core_display_state().highlight_color);
  view_zoom_full_redraw();
  edit_mode_set_end(shp_edit_commit);
}

int32_t shp_edit_commit() {
  ShapeEditBuffers& b = buf();
  // Without buffers no edit is open, so just the flags are cleared.
  if (!b.points) {
    g_ed.temporary = g_ed.all_components = 0;
    return 0;
  }
  if (!disp_get_numeric_cursor()) {
    crsh_set_move_callback(nullptr);
    stat_clear_right();
  }
  // Local copies, because replace_components overwrites both names in the buffers during the
  // commit.
  char edit[SHP_NAME_LEN + 1], source[SHP_NAME_LEN + 1];
  string_copy(edit, b.name, sizeof edit);
  string_copy(source, b.source_name, sizeof source);
  // With no change the source record was never touched, so dropping the temporary copy is enough.
  if (!g_ed.changed) {
    if (g_ed.temporary) delete_named(edit);
  } else {
    shp_edit_store(edit);
    snd_signal(5);   // one beep when sounds are on
    if (g_ed.temporary) {
      char keep = 'N';
      ask_yn_msg(419, &keep);
      char every = 'N';
      // The first answer decides whether the edit survives, and anything but Y drops the copy. The
      // second question, whether all components take the result, is skipped for an edit started by
      // name, which already settles it.
      if (keep != 'Y') {
        delete_named(edit);
      } else if (g_ed.all_components || (ask_yn_msg(655, &every), every == 'Y')) {
        commit_to_all(source, edit);
      } else {
        // For a single component the copy stays in the list under its '!' name as that component's
        // shape. When the component or the copy is not found, or the placement is refused, the
        // copy is deleted and the component keeps its old shape.
        CompRec* comp = cmp_find_by_ref(g_ed.picked);
        ShapeRec* copy = shp_find(edit);
        if (!comp || !copy || cmp_update_placement(comp, copy, b.shift_x, b.shift_y) != 0) delete_named(edit);
      }
    }
  }
  g_ed.temporary = g_ed.all_components = 0;
  return 0;
}

int32_t shp_edit_close() {
  if (core_interaction_state() == 5) {
    // An edit that was begun but never opened a shape leaves the design's modified marks alone.
    if (g_ed.opened) design_mark_modified(0x209E);
    g_ed.active = 0;
    shape_edit_buffers_free();
    core_interaction_state_set(0);
    // A commit or close still pending would run on freed buffers.
    EditModeEnd pending = edit_mode_get_end();
    if (pending == shp_edit_commit || pending == shp_edit_close) edit_mode_set_end(nullptr);
  }
  // Runs in other interaction states too; it does nothing when no view was saved.
  shp_edit_view(2);
  return 1;
}

// Mode 1 enters the editor's view and mode 2 leaves it; v.saved ties the two together.
void shp_edit_view(int32_t mode) {
  CoreDisplayState& d = core_display_state_edit();
  SavedView& v = g_ed.view;
  if (mode == 1) {
    // Opening another shape before leaving must not save again, or the editor's own settings would
    // replace the board's.
    if (!v.saved) {
      v = {true, d.view_x, d.view_y, d.view_scale, grid_get(), disp_get_visual_grid(), board_unit_get(),
           disp_flags(), d.rubber_band_color, nullptr};
      d.outer_saved_top = disp_get_layer_visible(1);
      d.outer_saved_bottom = disp_get_layer_visible(2);
    }
    disp_set_layer_visible(1, 1);
    disp_set_layer_visible(2, 1);
    board_unit_set(g_ed.unit);
    cursor_set_step(grid_get(), 0, 0);
    shp_edit_keys_default();
    RedrawCallback old = scr_set_redraw_callback(shp_edit_redraw_cb);
    // On a second entry the callback found here is the editor's own, and keeping it would leave
    // the board without its redraw after the edit.
    if (old != shp_edit_redraw_cb) v.redraw = old;
    return;
  }
  if (mode != 2 || !v.saved) return;
  crsh_remove_all();
  crsh_off();
  scr_set_redraw_callback(v.redraw ? v.redraw : disp_redraw_cb);
  // Has to be read before the board's unit is set again below; the next edit then starts in the
  // unit last used here.
  g_ed.unit = board_unit_get();
  d.view_scale = v.scale;
  // Setting the grid again may switch the via shift off: only a changed one.
  if (grid_get() != v.snap) grid_set(v.snap);
  disp_set_visual_grid(v.visual);
  board_unit_set(v.unit);
  disp_flags() = v.flags;
  d.rubber_band_color = v.rubber;
  disp_set_layer_visible(1, d.outer_saved_top);
  disp_set_layer_visible(2, d.outer_saved_bottom);
  cursor_set_step(v.snap, 0, 0);
  view_mark_reset();
  view_set_origin(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
  // view_set_origin takes 32-bit values, so the saved 64-bit origin is written once more before
  // the window is worked out from it.
  d.view_x = v.x;
  d.view_y = v.y;
  view_update_window();
  key_reset_defaults();
  // Clears the saved flag, which turns a second leave into a no-op and lets the next entry save
  // afresh.
  v = SavedView{};
}

int32_t shp_edit_key_zoom_full(int32_t) {
  crsh_off();
  view_zoom_full_redraw();
  crsh_on();
  return 0;
}

// The bindings last until shp_edit_view leaves the editor and resets the keys.
void shp_edit_keys_default() {
  key_bind(519, shp_edit_key_zoom_full);
  key_bind(520, key_zoom_in_cursor);
  key_bind(521, key_zoom_out_cursor);
  key_bind(522, key_pan_cursor);
}

// ---- state ----

void shp_edit_flags_set(int32_t temporary, int32_t all_components) {
  g_ed.temporary = temporary;
  g_ed.all_components = all_components;
}

int32_t shp_edit_temporary() { return g_ed.temporary; }
int32_t shp_edit_all_components() { return g_ed.all_components; }
int32_t shp_edit_active() { return g_ed.active; }
// The commit stores nothing unless this was called, so code that alters the buffers has to call
// it.
void shp_edit_set_changed() { g_ed.changed = 1; }
int32_t shp_edit_changed() { return g_ed.changed; }
const char* shp_edit_picked() { return g_ed.picked; }
int32_t shp_edit_pad_code_get() { return g_ed.pad_code; }
void shp_edit_pad_code_set(int32_t code) { g_ed.pad_code = code; }
uint32_t shp_edit_pad_layers_get() { return g_ed.pad_layers; }
void shp_edit_pad_layers_set(uint32_t layers) { g_ed.pad_layers = layers; }
int32_t shp_edit_pad_rotation_get() { return g_ed.pad_rotation; }
void shp_edit_pad_rotation_set(int32_t rotation) { g_ed.pad_rotation = rotation; }

// ---- commands ----

int32_t shp_edit_cmd() {
  prompt_set_list(3);
  g_ed.temporary = g_ed.all_components = 0;
  g_ed.picked[0] = '\0';
  char text[SHP_NAME_LEN + 1] = "";
  // The answer 1 cancels, 2 means a name was typed, and other values take the component nearest
  // the cursor.
  int32_t r = core_ask_value(53, text, 3, SHP_NAME_LEN, 1);
  if (r == 1) {
    stat_reset();
    return 0;
  }
  string_normalize_name(text);
  char name[SHP_NAME_LEN + 1];
  if (r == 2) {
    if (!text[0]) return 0;
    // A name missing from the list goes to shp_get first; if it is still unknown, shp_edit_open
    // starts a new shape under it. A listed shape that a component uses is edited as a copy for
    // all its components.
    if (!shp_find(text)) shp_get(text);
    else if (cmp_find_by_shape(text)) g_ed.temporary = g_ed.all_components = 1;
    string_copy(name, text, sizeof name);
  } else {
    // A shape picked through a component is in use by definition, so it is edited as a copy.
    g_ed.temporary = 1;
    int32_t x, y;
    cursor_get_pos(&x, &y);
    CompRec* comp = cmp_find_nearest(x, y);
    if (!comp) {
      stat_reset();
      return 0;
    }
    string_copy(g_ed.picked, comp->refdes, sizeof g_ed.picked);
    string_copy(name, comp->shape->name, sizeof name);
  }
  ShapeEditBuffers& b = buf();
  string_copy(b.source_name, name, sizeof b.source_name);
  if (g_ed.temporary) {
    char source[SHP_NAME_LEN + 1];
    string_copy(source, name, sizeof source);
    // Adding "!0" takes two characters, so a name without '!' may be at most two short of the
    // limit. DIP14 becomes DIP14!0. A name that already has a '!' is itself taken, so the loop
    // below counts it up.
    bool fits = std::strchr(name, '!') || std::strlen(name) <= SHP_NAME_LEN - 2;
    if (fits && !std::strchr(name, '!')) std::strcat(name, "!0");
    // The number after '!' is raised while that name is taken; a number
    // that no longer fits 20 characters refuses the edit like a long name.
    while (fits && shp_find(name)) fits = shp_name_add(name, 1) == 0;
    if (!fits) {
      std::string t;
      string_format(t, "Temporary shape name, needed for editing, will exeed the maximum of %d characters.",
                    SHP_NAME_LEN);
      err_report_text(t.c_str(), 0, 0, 1);
      g_ed.temporary = g_ed.all_components = 0;
      return 0;
    }
    // The copy is made by passing the source through the buffers and storing it under the
    // temporary name, which leaves the source record as it is.
    shp_edit_load(shp_get(source));
    shp_edit_store(name);
    string_copy(b.source_name, source, sizeof b.source_name);
  }
  shp_edit_open(name);
  if (char* bang = std::strchr(text, '!')) *bang = '\0';
  stat_reset();
  return 1;
}

int32_t shp_delete_cmd() {
  prompt_set_list(4);
  char text[SHP_NAME_LEN + 1] = "";
  if (core_ask_value(56, text, 3, SHP_NAME_LEN, 0) == 1) {
    design_mark_modified(0x2000);
    return 0;
  }
  string_normalize_name(text);
  // An empty answer takes the shape chosen in the browser instead.
  ShapeRec* s = text[0] ? shp_find(text) : shp_browse_find(0);
  if (s) {
    // A shape in use is refused, since its components would be left pointing at a deleted record.
    if (shp_is_used(s) || std::strcmp(text, SHP_BOARD) == 0) err_box(69, 0, 0);
    else shp_delete(s);
  } else if (text[0]) {
    err_box(3, 0, 0);
  }
  design_mark_modified(0x2000);
  return 1;
}

int32_t shp_edit_set_origin() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  if (input_point_noreset(707, &x, &y) == 1) return 1;
  // Rounding to even moves the origin by at most one unit: a pick at 201 becomes 202, and a pad at
  // 500 then stands at 298.
  x = even_away(x);
  y = even_away(y);
  ShapeEditBuffers& b = buf();
  // Shifts add up over several origin changes, 202 and then 100 giving 302, so that the commit can
  // move the components by the total and their pads stay in place on the board.
  b.shift_x += x;
  b.shift_y += y;
  for (int32_t i = 0; i < b.pad_count; ++i) {
    b.pads[i].x -= x;
    b.pads[i].y -= y;
  }
  // x is even, so the polyline-start bit of each point survives.
  for (int32_t i = 0; i < b.point_count; ++i) {
    b.points[i].x -= x;
    b.points[i].y -= y;
  }
  for (int32_t i = 0; i < b.arc_count; ++i) {
    b.arcs[i].cx -= x;
    b.arcs[i].cy -= y;
  }
  for (ShapeLabel* l : {&b.name_label, &b.alias_label}) {
    l->x -= x;
    l->y -= y;
  }
  g_ed.changed = 1;
  stat_reset();
  view_zoom_full_redraw();
  return 1;
}

int32_t shp_edit_move_cmd() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  while (input_point(373, &x, &y) != 1) {
    int32_t kind;
    // Mask 31 admits all five kinds of element, labels included.
    void* e = shp_edit_find_element(x, y, 31, &kind);
    stat_reset();
    switch (kind) {
      case SHP_EL_ARC: shp_arc_move(static_cast<ShapeArc*>(e), x, y); break;
      case SHP_EL_POINT: shp_point_move(static_cast<ShapePoint*>(e)); break;
      case SHP_EL_PAD: shp_pad_move(static_cast<ShpPad*>(e)); break;
      case SHP_EL_NAME: shp_name_label_move(); break;
      case SHP_EL_ALIAS: shp_alias_label_move(); break;
      default: break;
    }
    view_zoom(5);
    frame_redraw();
  }
  return 1;
}

int32_t shp_edit_change_cmd() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  while (input_point(372, &x, &y) != 1) {
    int32_t kind;
    // Mask 28 leaves out arcs and outline points, so the last branch below can only be the alias
    // label.
    void* e = shp_edit_find_element(x, y, 28, &kind);
    if (!kind) {
      err_box(92, 0, 0);
      break;
    }
    if (kind == SHP_EL_PAD) shp_pad_change(static_cast<ShpPad*>(e));
    else if (kind == SHP_EL_NAME) shp_name_label_change();
    else shp_alias_label_change();
    view_zoom(5);
    frame_redraw();
  }
  return 1;
}

int32_t shp_edit_delete_cmd() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  while (input_point(374, &x, &y) != 1) {
    int32_t kind;
    // Mask 7 leaves out the two labels, which a shape keeps; the last branch below is therefore a
    // pad.
    void* e = shp_edit_find_element(x, y, 7, &kind);
    crsh_off();
    stat_reset();
    if (!kind) {
      err_box(92, 0, 0);
      break;
    }
    if (kind == SHP_EL_ARC) {
      shp_arc_delete_ask(static_cast<ShapeArc*>(e));
    } else if (kind == SHP_EL_POINT) {
      shp_point_delete_ask(static_cast<ShapePoint*>(e));
    } else {
      if (g_ed.temporary) stat_text(msg_get_text(656));
      shp_pad_delete_ask(static_cast<ShpPad*>(e));
    }
    view_zoom(5);
    frame_redraw();
  }
  return 1;
}

// Asks each kind allowed by the mask for its best candidate and keeps the best of those. The
// result must be read together with kind: for a label it is the name text and not a ShapeLabel.
// With no candidate the result is null and kind is 0.
void* shp_edit_find_element(int32_t x, int32_t y, int32_t mask, int32_t* kind) {
  ShapeEditBuffers& b = buf();
  void* best = nullptr;
  int32_t best_kind = 0, best_hit = 0;
  int64_t best_d = 0;
  auto offer = [&](void* e, int32_t k, int64_t d, int32_t hit) {
    if (!e) return;
    // A hit beats a miss whatever the distances: a label hit at 900 wins over a pad missed at 100.
    // Between two hits or two misses the smaller distance wins, and a tie keeps the kind offered
    // first, with pads ahead of points, arcs and labels.
    bool better = !best || (hit && !best_hit) || (hit == best_hit && d < best_d);
    if (!better) return;
    best = e;
    best_kind = k;
    best_d = d;
    best_hit = hit;
  };
  int64_t d;
  int32_t hit;
  if (mask & SHP_EL_PAD) {
    void* e = shp_pad_candidate(x, y, &d, &hit);
    offer(e, SHP_EL_PAD, d, hit);
  }
  if (mask & SHP_EL_POINT) {
    void* e = shp_point_candidate(x, y, &d, &hit);
    offer(e, SHP_EL_POINT, d, hit);
  }
  if (mask & SHP_EL_ARC) {
    void* e = shp_arc_candidate(x, y, &d, &hit);
    offer(e, SHP_EL_ARC, d, hit);
  }
  if (mask & SHP_EL_NAME) {
    const char* e = label_candidate(b.name_label, shp_name_label_text(), x, y, &d, &hit);
    offer(const_cast<char*>(e), SHP_EL_NAME, d, hit);
  }
  if (mask & SHP_EL_ALIAS) {
    const char* e = label_candidate(b.alias_label, shp_alias_label_text(), x, y, &d, &hit);
    offer(const_cast<char*>(e), SHP_EL_ALIAS, d, hit);
  }
  *kind = best_kind;
  return best;
}

// ---- drawing ----

int32_t shp_draw_xor(uint32_t class_bit) { return disp_draw_modes() & class_bit ? 0 : 1; }

const char* shp_name_label_text() { return buf().name; }
const char* shp_alias_label_text() { return "ALIAS"; }

void shp_label_box(const ShapeLabel& l, const char* text, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  font_text_box_both(text, l.x, l.y, l.width, l.height, 0, l.rotation, kJustCentre, x1, y1, x2, y2);
}

void shp_label_draw(const ShapeLabel& l, const char* text, int32_t mode) {
  const CoreDisplayState& d = core_display_state();
  // A negative rotation stands for the bottom side.
  int32_t colour = l.rotation < 0 ? d.silk_bottom_color : d.silk_top_color;
  // The thickness is in thousandths of the text height: 1,270,000 with 100 gives a pen of 127,000.
  // The product is taken in 64 bits because it can pass the 32-bit range before the division.
  int32_t pen = static_cast<int32_t>(static_cast<int64_t>(l.height) * l.thickness / 1000);
  draw_text(text, l.x, l.y, l.width, l.height, pen, colour, kJustCentre, l.rotation, mode | shp_draw_xor(2));
}

void shp_outline_draw(int32_t mode) {
  const ShapeEditBuffers& b = buf();
  int32_t colour = core_display_state().silk_top_color;
  int32_t m = mode | shp_draw_xor(1);
  if (b.point_count) {
    for (int32_t i = 0; i + 1 < b.point_count; ++i) {
      const ShapePoint& p = b.points[i];
      const ShapePoint& q = b.points[i + 1];
      // The flag in x marks the first point of a polyline, so no line leads to it. For A, B, C
      // with the flag, D, the lines drawn are A-B and C-D.
      if (q.x & SHP_NEW_LINE) continue;
      // p can be the start of a polyline and needs the flag removed; q was just found to be
      // without it.
      draw_line(p.x & ~SHP_NEW_LINE, p.y, q.x, q.y, 0, colour, 0, 0, m);
    }
  }
  for (int32_t i = 0; i < b.arc_count; ++i) {
    const ShapeArc& a = b.arcs[i];
    draw_arc(a.cx, a.cy, a.r, a.start, a.sweep, 0, colour, 0, 0, m);
  }
  stat_show_held();
}

void shp_pad_number_draw(int32_t n, int32_t mode) {
  const ShapeEditBuffers& b = buf();
  // An index outside the pad list draws nothing.
  if (n < 0 || n >= b.pad_count) return;
  const ShpPad& p = b.pads[n];
  // Distance in y from the pad centre to the number, taken from the pad's size on the side its
  // rotation turns that way. In the first case a y of 800 with radius 0 gives 400. With a rotation
  // not listed, or without the pad row, the number sits on the centre.
  int32_t off = 0;
  if (const PadStackEntry* row = tec_pad_row(1)) {
    const PadStackEntry& e = row[p.code];
    switch (p.rotation) {
      case 0: case 11520: case -23040: case -11520: off = (e.y + 1) / 2 + e.radius; break;
      case 5760: case -17280: off = e.radius + e.x1; break;
      case 17280: case -5760: off = e.radius + e.x2; break;
      default: break;
    }
  }
  const char* pin = strpool_nth(static_cast<const char*>(b.pin_names), n);
  draw_text(pin, p.x, p.y + off, 423333, 423333, 1, core_display_state().pin_name_color, kJustCentre, 0, mode);
}

void shp_edit_draw_shape(const char* name) {
  const ShapeEditBuffers& b = buf();
  for (int32_t i = 0; i < b.pad_count; ++i) {
    shp_pad_draw(i, 0);
  }
  shp_outline_draw(0);
  shp_label_draw(b.name_label, name, 0);
  shp_label_draw(b.alias_label, shp_alias_label_text(), 0);
}

// Switches the crosshair off and leaves it off; a caller that wants it back has to restore it, as
// shp_edit_redraw_cb does.
void shp_edit_draw_window(const char* name, int32_t clear) {
  crsh_off();
  if (clear) disp_clear();
  user_break_peek();
  const CoreDisplayState& d = core_display_state();
  if (disp_get_visual_grid() > 0)
    draw_grid(d.view_window[0], d.view_window[1], d.view_window[2], d.view_window[3], 1);
  // The cross reaches seven pixels to each side, but at least 7 units, so it keeps a size when the
  // pixel size is close to 0.
  int32_t half = static_cast<int32_t>(std::max<int64_t>(7 * d.pixel_size, 7));
  draw_cross(0, 0, half, d.ref_cross_color, 1);
  shp_edit_draw_shape(name);
  user_break_peek();
}

void shp_edit_draw_all(const char* name) { shp_edit_draw_window(name, 0); }

// The area passed in is ignored and the whole window is drawn. The crosshair comes back only if it
// was on before.
int32_t shp_edit_redraw_cb(int32_t, int32_t, int32_t, int32_t) {
  int on = crsh_off();
  shp_edit_draw_window(buf().name, 1);
  if (on) crsh_on();
  return 0;
}

// Drops the saved board view without restoring it and leaves the buffers allocated, so a running
// edit has to be closed first.
void shp_editor_reset() { g_ed = ShapeEditor{}; }
