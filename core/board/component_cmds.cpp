/*
 * Runs the interactive delete, move and drag of components, with the shape's outline hanging on
 * the cross-hair while a part moves. cmp_move_loop picks a component through cmp_select, loads its
 * rotation, starts the ghost and hands each entered point to cmp_move_to, which lifts the pins,
 * checks the place and puts them back. The key handlers work between those points on the shared
 * g_ccmd: rotate and flip change the rotation that both the ghost and the next move read. The
 * status line is part of the same state, since the rotation field is printed after the column the
 * component's text ended at.
 */
#include "core/board/component_cmds.h"

#include <cstring>

#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/component_texts.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/force_vectors.h"
#include "core/board/edit_mode.h"
#include "core/board/net_extents.h"
#include "core/board/shapes.h"
#include "core/copper/via_ops.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/graph/crosshair.h"
#include "libs/records/memory.h"

namespace {

struct ComponentCmds {
  // In 1/64 degree. 0 to 23039 is the top side, -1 to -23040 the mirrored bottom side, where
  // -23040 is the mirrored zero because 0 has no sign to carry the side.
  int16_t rotation = 0;              // rotation of the next move or placement
  CompRec* moving = nullptr;         // component being moved, or null
  ShapeRec* ghost = nullptr;         // shape drawn on the cross-hair, or null
  int32_t moving_rats = 0;           // ratsnest lines of the moving component shown
  int32_t place_rats = 0;            // "Ratsnest" option of the placement view
  int64_t extent_at_begin = 0;       // total net extent when the state began
  int32_t text_col = 0;              // column after the component's text
  int32_t rot_shown = 0;             // the rotation field is on the status line
} g_ccmd;

using ViewCall = int32_t (*)();

// Runs a view change with the cross-hair and the ratsnest lines taken off first and put back
// afterwards. Whichever drawing was active returns: the moving component, else a moving text, else
// a bare ghost.
void zoom_with(ViewCall call) {
  crsh_remove_all();
  CompRec* c = g_ccmd.moving;
  bool lines = c && cmp_rats_shown();
  // cmp_rats_show works in pairs: this call takes the lines off in the old view, the one after
  // call() shows them again in the new one.
  if (lines) cmp_rats_show(c);
  call();
  if (c) {
    if (lines) cmp_rats_show(c);
    crsh_line_start_straight(c->x, c->y);
    crsh_install(cmp_ghost_draw, c->x, c->y);
  } else {
    int32_t ax, ay;
    if (crshfunc fn = cmp_text_moving(&ax, &ay)) {
      crsh_line_start_straight(ax, ay);
      crsh_install(fn, ax, ay);
    } else if (g_ccmd.ghost) {
      cmp_ghost_begin(g_ccmd.ghost, 0, 0);
    }
  }
  cmp_highlight_redraw();
}

// The trace ends at the old pin places follow the pins; pins missing before
// or after the move are left out of the pairs.
void drag_trace_ends(CompRec* comp, PadHandle** old) {
  PadHandle** now = cmp_pads_copy(comp);
  PadHandle** from = static_cast<PadHandle**>(MEM_ALLOC(CMP_PIN_SLOTS * sizeof(PadHandle*)));
  PadHandle** to = static_cast<PadHandle**>(MEM_ALLOC(CMP_PIN_SLOTS * sizeof(PadHandle*)));
  int32_t n = 0;
  for (int32_t i = 0; i < CMP_PIN_SLOTS - 1; ++i) {
    if (!old[i] || !now[i]) continue;
    // Both arrays fill without gaps, so n counts pairs and not pins: with pin 0 missing, pin 1
    // goes to index 0 of each.
    from[n] = old[i];
    to[n] = now[i];
    ++n;
  }
  cmp_move_trace_ends(to, from, n);
  mem_free(from);
  mem_free(to);
  // Only the handles copied here are freed; old still belongs to cmp_move_to.
  cmp_pads_free(now);
}

}  // namespace

int32_t cmp_rotation_get() { return g_ccmd.rotation; }
void cmp_rotation_set(int32_t rotation) { g_ccmd.rotation = static_cast<int16_t>(rotation); }
CompRec* cmp_moving() { return g_ccmd.moving; }

int32_t cmp_cmd_begin() {
  int32_t state = core_interaction_state();
  // Entering again is accepted without binding the keys a second time.
  if (state == 2) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(2);
  crsh_set_line_color(core_display_state().highlight_color);
  g_ccmd.extent_at_begin = net_extent_total();
  key_bind(519, cmp_key_zoom_full);
  key_bind(520, cmp_key_zoom_in);
  key_bind(521, cmp_key_zoom_out);
  key_bind(522, cmp_key_pan);
  edit_mode_set_end(cmp_cmd_end);
  return 1;
}

int32_t core_ask_value(int32_t msg, void* value, int32_t type, int32_t max_len, int32_t flag) {
  return editbar_prompt(msg ? msg_get_text(msg) : "", value, type, max_len, flag);
}

// Escape gives null silently, while a search that finds nothing shows an error first. A typed
// reference counts only when ended with Enter; a click, or Enter on an empty field, takes the
// component nearest the cursor.
CompRec* cmp_select() {
  stat_reset();
  prompt_set_list(1);
  stat_text(msg_get_text(722));
  char text[CMP_NAME_LEN + 1] = "";
  int32_t r = core_ask_value(100, text, 3, CMP_NAME_LEN, 1);
  if (r == 1) return nullptr;
  string_normalize_name(text);
  CompRec* found = nullptr;
  if (text[0] && r == 2) {
    found = cmp_find_by_ref(text);
  } else {
    int32_t x, y;
    cursor_get_pos(&x, &y);
    found = cmp_find_nearest(x, y);
  }
  if (found) return found;
  err_box(17, 0, 0);
  stat_reset();
  return nullptr;
}

int32_t cmp_delete_cmd() {
  CompRec* c = cmp_select();
  if (!c) {
    scr_flush();
    return 0;
  }
  cmp_highlight_on(c, 1);
  cmp_status_show(c);
  char answer = 'N';
  ask_yn_msg(1, &answer);
  cmp_highlight_off(c, 1);
  if (answer != 'Y') {
    scr_flush();
    return 0;
  }
  cmp_erase(c);
  // The reference is copied out because the log entry is written after cmp_delete has removed the
  // component.
  char ref[CMP_NAME_LEN + 1];
  string_copy(ref, c->refdes, sizeof ref);
  cmp_delete(c);
  design_mark_modified(0x280);
  backanno_log_add(1, ref, static_cast<const char*>(nullptr));
  scr_flush();
  return 1;
}

int32_t cmp_move_cmd() {
  cmp_move_loop(0);
  return 1;
}

int32_t cmp_drag_cmd() {
  cmp_move_loop(1);
  return 1;
}

void cmp_move_loop(int32_t drag) {
  // Asks for the next component after each one is done. A locked part only leads to a new
  // question, but a null from cmp_select, also after an unknown reference, ends the command.
  while (CompRec* c = cmp_select()) {
    if (c->flags & CMP_LOCKED) {
      err_box(126, 0, 0);
      continue;
    }
    wait_cursor_begin();
    // Must come before the ghost starts, as it also makes the component's rotation the current
    // one.
    cmp_status_show(c);
    if (g_ccmd.place_rats) g_ccmd.moving_rats = 1;
    g_ccmd.moving = c;
    keypre_set(515, cmp_key_rats);
    crsh_line_start_straight(c->x, c->y);
    cmp_ghost_begin(c->shape, c->x, c->y);
    if (g_ccmd.moving_rats) cmp_rats_show(c);
    // The part stays on the cross-hair after a move, so it can be placed repeatedly until
    // input_point returns 1. A refused move leaves the anchor at the last accepted place.
    for (;;) {
      wait_cursor_end();
      int32_t x, y;
      if (input_point(0, &x, &y) == 1) break;
      wait_cursor_begin();
      crsh_off();
      if (cmp_move_to(c, x, y, drag)) crsh_set_anchor(x, y);
      crsh_on();
    }
    cmp_ghost_end();
    keypre_set(515, nullptr);
    if (cmp_rats_shown()) cmp_rats_show(c);
    g_ccmd.moving = nullptr;
    // A ratsnest switched on by key lasts for this component only, unless the placement option
    // keeps it on.
    if (!g_ccmd.place_rats) g_ccmd.moving_rats = 0;
    frame_redraw();
    stat_reset();
  }
}

// Both outcomes leave the pins linked, the component drawn and the old handles freed.
int32_t cmp_move_to(CompRec* comp, int32_t x, int32_t y, int32_t drag) {
  bool lines = g_ccmd.moving_rats && cmp_rats_shown();
  if (lines) cmp_rats_show(comp);
  // Erase before taking the pins: cmp_draw_pins finds them through the pad store and would have
  // none to erase afterwards. For the same reason the pins go back in before each cmp_draw.
  cmp_erase(comp);
  PadHandle** old = cmp_pads_take(comp);
  // The check runs while the component's own pins are out of the store.
  if (!cmp_place_ok(comp->shape, x, y, g_ccmd.rotation)) {
    char answer = 'Y';
    ask_yn_msg(648, &answer);
    bool ok = false;
    if (answer == 'Y') {
      stat_reset();
      // On yes, one second try is made a single unit to the right; if that fails too, the move is
      // refused.
      ++x;
      ok = cmp_place_ok(comp->shape, x, y, g_ccmd.rotation) != 0;
    }
    if (!ok) {
      // Flag 0 relinks the handles exactly as they were taken, which fits because the component's
      // position and rotation have not been changed yet.
      cmp_pads_insert(comp, old, 0);
      cmp_draw(comp);
      if (lines) cmp_rats_show(comp);
      cmp_pads_free(old);
      return 0;
    }
  }
  comp->x = x;
  comp->y = y;
  comp->rotation = g_ccmd.rotation;
  design_mark_modified(0x280);
  // Flag 1 computes the pin places from the component, so x, y and rotation must be set by now.
  // The old handles keep their former coordinates, which drag_trace_ends needs.
  cmp_pads_insert(comp, old, 1);
  cmp_draw(comp);
  if (drag) drag_trace_ends(comp, old);
  if (lines) cmp_rats_show(comp);
  cmp_force_vectors_update();
  hist_update();
  if (g_ccmd.rot_shown) {
    // Blanks out the rotation field. With a line of 80 columns and text_col 20, n is 80 - 20 - 24
    // = 36 blanks; the cap of 255 keeps a place free in the buffer for the end of the string.
    int32_t n = stat_line_len() - g_ccmd.text_col - 24;
    if (n > 0) {
      char blanks[256];
      string_fill(blanks, n > 255 ? 255 : n, ' ');
      stat_print(g_ccmd.text_col + 1, blanks);
    }
    g_ccmd.rot_shown = 0;
  }
  net_extent_show_change();
  cmp_pads_free(old);
  return 1;
}

void cmp_ghost_begin(ShapeRec* shape, int32_t x, int32_t y) {
  g_ccmd.ghost = shape;
  keypre_set(514, cmp_key_rotate);
  keypre_set(517, cmp_key_flip);
  crsh_install(cmp_ghost_draw, x, y);
}

void cmp_ghost_end() {
  // The cross-hair goes while the ghost is still set, since cmp_ghost_draw does nothing once it is
  // null.
  crsh_remove_all();
  keypre_set(514, nullptr);
  keypre_set(517, nullptr);
  g_ccmd.ghost = nullptr;
}

int16_t cmp_ghost_draw(int32_t x, int32_t y, int32_t mode) {
  if (!g_ccmd.ghost || (mode != 0 && mode != 1)) return 0;
  // Mode 0 draws in XOR (1) and mode 1 erases that drawing (3), so the rotation must not change
  // while the ghost is visible; the keys hide the cross-hair first.
  draw_shape_outline(g_ccmd.ghost, x, y, g_ccmd.rotation, disp_get_ghost_color(), mode == 0 ? 1 : 3);
  return 0;
}

void cmp_status_show(CompRec* comp) {
  g_ccmd.rotation = comp->rotation;
  cmp_status_fields(comp->refdes, comp->value);
}

void cmp_status_fields(const char* reference, const char* value) {
  char text[80];
  string_format(text, "%s = %s", reference, value);
  stat_text(text);
  char* unused;
  stat_end_col(&unused, &g_ccmd.text_col);
  cmp_rot_status();
}

// Needs text_col from the status text shown before it.
void cmp_rot_status() {
  g_ccmd.rot_shown = 1;
  char text[80];
  string_format(text, msg_get_text(202), cmp_angle_degrees(g_ccmd.rotation));
  stat_print(g_ccmd.text_col + 1, text);
}

void cmp_place_status_show(const char* name) {
  char format[80], text[120];
  // Message 203 is itself a format: the first pass appends a blank to it, the second fills in the
  // name.
  string_format(format, "%s ", msg_get_text(203));
  string_format(text, format, name);
  stat_text(text);
  g_ccmd.text_col = static_cast<int32_t>(std::strlen(text)) + 1;
}

int32_t disp_get_place_ratsnest() { return g_ccmd.place_rats; }

void disp_set_place_ratsnest(int32_t value) {
  g_ccmd.place_rats = value;
  g_ccmd.moving_rats = value;
}

// Turns by -90 degrees (5760) and wraps within the side: 0 gives -5760, which becomes 17280; the
// mirrored zero -23040 gives -28800, which becomes -5760. The sign, and so the side, never
// changes.
int32_t cmp_key_rotate(int32_t) {
  crsh_hide();
  int32_t a = g_ccmd.rotation, b = a - 5760;
  if (a < 0) {
    if (b < -23040) b = -1 - ((-b - 1) % 23040);
  } else if (b < 0) {
    b = 23039 - ((23039 - b) % 23040);
  }
  g_ccmd.rotation = static_cast<int16_t>(b);
  crsh_show();
  cmp_rot_status();
  scr_flush();
  return 0;
}

int32_t cmp_key_flip(int32_t) {
  crsh_hide();
  int32_t a = g_ccmd.rotation;
  // Flipping negates the angle, 5760 to -5760 and back. Zero and -23040 are exchanged by hand, as
  // negating 0 would leave the part on top.
  int32_t b = a == 0 ? -23040 : a == -23040 ? 0 : -a;
  g_ccmd.rotation = static_cast<int16_t>(b);
  core_display_state_edit().current_layer = b < 0 ? 2 : 1;
  cur_layer_refresh();
  crsh_show();
  cmp_rot_status();
  scr_flush();
  return 0;
}

// Flag and drawing change together, so cmp_move_to knows whether there are lines to take off.
int32_t cmp_key_rats(int32_t) {
  if (g_ccmd.moving) cmp_rats_show(g_ccmd.moving);
  g_ccmd.moving_rats = !g_ccmd.moving_rats;
  return 0;
}

int32_t cmp_key_zoom_full(int32_t) {
  zoom_with(view_key_zoom_full);
  return 0;
}

int32_t cmp_key_zoom_in(int32_t) {
  zoom_with(view_zoom_in_cursor);
  return 0;
}

int32_t cmp_key_zoom_out(int32_t) {
  zoom_with(view_zoom_out_cursor);
  return 0;
}

int32_t cmp_key_pan(int32_t) {
  zoom_with(view_pan_cursor);
  return 0;
}

void cmp_cmds_reset() { g_ccmd = ComponentCmds{}; }
