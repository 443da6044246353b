/*
 * Runs the interactive editing of pads and labels in the shape editor: it places rows of pads,
 * moves, turns, changes, deletes and finds pads, and moves or changes the name and alias labels. A
 * move keeps its target and anchor in g_pe, installs a cross-hair ghost with a rubber band, and
 * loops on point input until that returns 1. Each accepted point erases the old drawing, writes
 * the record, draws it again and moves the anchor. Pads take code, rotation and layers from the
 * editor's new-pad settings, so a pad move first loads those from the pad.
 */
#include "core/board/shape_pad_edit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/board/shape_editor.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/angles.h"
#include "libs/graph/crosshair.h"

namespace {

// State shared by the running move, its ghost and its key handlers, which get no context of their
// own. Changes to work reach the label only through label_apply, so a turn that no accepted point
// follows is dropped. label_text is borrowed, not copied.
struct PadEdit {
  ShpPad* moving = nullptr;        // pad of the running pad move
  ShapeLabel* label = nullptr;     // label of the running label move or change
  const char* label_text = "";     // the text it shows
  ShapeLabel work{};               // the working copy of that label
  int32_t anchor_x = 0, anchor_y = 0;  // anchor of the move's rubber band
  int32_t pads_placed = 0;             // a placement put a pad since the shape was opened
} g_pe;

constexpr int32_t kNoNet = 0xFFFF;
constexpr int32_t kDrawPads = 4;      // draw-mode class of component pins
constexpr int32_t kDrawTexts = 16;    // draw-mode class of texts (pin names)

ShapeEditBuffers& buf() { return shp_edit_buffers(); }
int32_t index_of(const ShpPad* p) { return static_cast<int32_t>(p - buf().pads); }

// Without a radius table, or with a code outside 0..TEC_PAD_CODES-1, the pad counts as a surface
// pad.
bool drilled(int32_t code) {
  const int32_t* radius = tec_drill_radius_table();
  return radius && code >= 0 && code < TEC_PAD_CODES && radius[code] != 0;
}

int32_t pixels(int32_t n) {
  return static_cast<int32_t>(std::max<int64_t>(n * core_display_state().pixel_size, n));
}

// The layer word a pad of the new-pad code gets at the working rotation.
uint32_t new_pad_layers(int32_t code, uint32_t own) {
  if (drilled(code)) return own;
  return shp_edit_pad_rotation_get() < 0 ? 2u : 1u;
}

int32_t stored_rotation(int32_t r) { return r < 0 ? rot_from_bottom(r) : r; }

void show_rotation() {
  char* text;
  int32_t col;
  stat_end_col(&text, &col);
  std::string s;
  // Angles are in 1/64 degree; adding 32 before the shift rounds to whole degrees, so 5760 shows
  // as 90.
  string_format(s, msg_get_text(79), (shp_edit_pad_rotation_get() + 32) >> 6);
  stat_print(col, s.c_str());
}

// ---- pad move ----

int16_t pad_ghost(int32_t x, int32_t y, int32_t) {
  if (!g_pe.moving) return 0;
  int32_t code = shp_edit_pad_code_get();
  int32_t r = shp_edit_pad_rotation_get();
  // -23040 % ANGLE_FULL would be 0 and lose the sign that means bottom side, so a surface pad
  // keeps that value as it is.
  int32_t rot = r == -ANGLE_FULL && !drilled(code) ? r : r % ANGLE_FULL;
  uint32_t layers = new_pad_layers(code, g_pe.moving->layers);
  draw_pad_stack(x, y, kNoNet, code, 1, rot, static_cast<int32_t>(layers), 1, 1, 0);
  return 0;
}

// Also called by the view keys after they have removed the cross-hair drawings, so it relies on
// the move loop keeping the anchor in g_pe up to date.
void pad_reinstall() {
  crsh_line_start_straight(g_pe.anchor_x, g_pe.anchor_y);
  crsh_install(pad_ghost, g_pe.anchor_x, g_pe.anchor_y);
}

// Another pad than slot n at exactly (x, y).
bool taken(int32_t x, int32_t y, int32_t n) {
  // Slot n itself is left out, so a pad can be set down where it already stands, for example just
  // to turn it.
  const ShapeEditBuffers& b = buf();
  for (int32_t i = 0; i < b.pad_count; ++i)
    if (i != n && b.pads[i].code != SHP_PAD_EMPTY && b.pads[i].x == x && b.pads[i].y == y) return true;
  return false;
}

// ---- labels ----

void label_box(const ShapeLabel& l, int32_t x, int32_t y, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  ShapeLabel at = l;
  at.x = x;
  at.y = y;
  shp_label_box(at, g_pe.label_text, x1, y1, x2, y2);
}

// Steady: the box of the text at the cursor; after a rest: the text.
int16_t label_ghost(int32_t x, int32_t y, int32_t mode) {
  const ShapeLabel& w = g_pe.work;
  int32_t ghost = core_display_state().ghost_color;
  if (mode >= 2) {
    // Thickness is in tenths of a percent of the height: height 600 with thickness 150 gives a pen
    // of 90. The product is formed in 64 bits so that it cannot overflow.
    int32_t pen = static_cast<int32_t>(static_cast<int64_t>(w.height) * w.thickness / 1000);
    draw_text(g_pe.label_text, x, y, w.width, w.height, pen, ghost, 4, w.rotation, 1);
    return 0;
  }
  int32_t x1, y1, x2, y2;
  label_box(w, x, y, &x1, &y1, &x2, &y2);
  draw_box(x1, y1, x2, y2, ghost, 0, 0, 1);
  return 0;
}

void label_reinstall() {
  crsh_line_start_straight(g_pe.anchor_x, g_pe.anchor_y);
  crsh_install(label_ghost, g_pe.anchor_x, g_pe.anchor_y);
}

// Turns only the working copy, with the cross-hair off so that the ghost is erased at the old
// angle and drawn at the new one. Adding a full circle keeps the result non-negative: 0 - 5760
// becomes 17280.
int32_t label_key_turn(int32_t) {
  crsh_off();
  g_pe.work.rotation = static_cast<int16_t>(((g_pe.work.rotation - ANGLE_90) % ANGLE_FULL + ANGLE_FULL) % ANGLE_FULL);
  crsh_on();
  return 0;
}

// Erased as drawn, given the working values, drawn on its new side.
void label_apply() {
  // The erase has to come before the assignment, since it needs the old position, size and angle.
  shp_label_draw(*g_pe.label, g_pe.label_text, 2);
  *g_pe.label = g_pe.work;
  shp_label_draw(*g_pe.label, g_pe.label_text, 0);
  shp_edit_set_changed();
}

// The label can be set down several times in one move; each accepted point is applied at once and
// becomes the anchor for the next.
void label_move(ShapeLabel* label, const char* text, int32_t prompt) {
  g_pe.label = label;
  g_pe.label_text = text;
  g_pe.work = *label;
  key_bind(514, label_key_turn);
  g_pe.anchor_x = label->x;
  g_pe.anchor_y = label->y;
  label_reinstall();
  shp_view_keys_bind(label_reinstall);
  int32_t x = label->x, y = label->y;
  while (input_point(prompt, &x, &y) != 1) {
    crsh_off();
    g_pe.work.x = x;
    g_pe.work.y = y;
    label_apply();
    frame_redraw();
    g_pe.anchor_x = x;
    g_pe.anchor_y = y;
    crsh_set_anchor(x, y);
    crsh_on();
  }
  shp_edit_keys_default();
  key_bind(514, nullptr);
  crsh_remove(label_ghost);
  crsh_line_end();
  g_pe.label = nullptr;
}

void label_change(ShapeLabel* label, const char* text, const char* shown) {
  g_pe.label = label;
  g_pe.label_text = text;
  g_pe.work = *label;
  // The dialog works in whole percent, so the stored thickness is divided by 10 here and
  // multiplied back below: 150 is shown as 15, and an entry of 30 is limited to 250.
  int32_t h = label->height, w = label->width, th = label->thickness / 10, rot = label->rotation;
  if (dlg_shape_text(shown, &h, &w, &th, &rot)) {
    g_pe.work.height = h;
    g_pe.work.width = w;
    // The stored thickness is one byte of tenths of a percent.
    g_pe.work.thickness = static_cast<uint8_t>(std::clamp(th * 10, 0, 250));
    g_pe.work.rotation = static_cast<int16_t>(rot);
    label_apply();
  }
  g_pe.label = nullptr;
}

void label_mark(const ShapeLabel& l, const char* text) {
  int32_t x1, y1, x2, y2;
  shp_label_box(l, text, &x1, &y1, &x2, &y2);
  draw_box(x1, y1, x2, y2, core_display_state().highlight_color, 0, 0, 1);
}

}  // namespace

// The result is negative for each stored rotation, which is what marks the bottom side. 5760 -
// 11520 is -5760 already; 11520 would give 0, so the second branch turns it into 0 - 23040 =
// -23040.
int32_t rot_to_bottom(int32_t r) {
  return r - 11520 < 0 ? r - 11520 : ((r + 11520) % ANGLE_FULL) - ANGLE_FULL;
}

// Inverse of rot_to_bottom. -5760 + 11520 gives 5760 directly; -23040 would stay negative, so it
// becomes 23039 - (34559 % 23040) = 23039 - 11519 = 11520.
int32_t rot_from_bottom(int32_t r) { return r + 11520 >= 0 ? r + 11520 : 23039 - ((11519 - r) % ANGLE_FULL); }

// ---- pads ----

void shp_pad_draw(int32_t n, int32_t mode) {
  const ShapeEditBuffers& b = buf();
  if (n < 0 || n >= SHP_MAX_PADS) return;
  const ShpPad& p = b.pads[n];
  draw_pad_stack(p.x, p.y, kNoNet, p.code, n == b.pin1 ? 0 : 1, p.rotation, static_cast<int32_t>(p.layers), 0,
                 mode | shp_draw_xor(kDrawPads), 0);
  shp_pad_number_draw(n, mode | shp_draw_xor(kDrawTexts));
}

int32_t shp_pads_placed() { return g_pe.pads_placed; }
void shp_pads_placed_set(int32_t placed) { g_pe.pads_placed = placed != 0; }

int32_t shp_pad_put(int32_t x, int32_t y, int32_t n, const char* pin, const char* number_text) {
  // Both refusals come before any change, so a refused pad leaves the buffers and the screen as
  // they were.
  if (n >= SHP_MAX_PADS) {
    err_box(26, 0, 0);
    return 0;
  }
  if (taken(x, y, n)) {
    err_status(13, 0, 0);
    return 0;
  }
  ShapeEditBuffers& b = buf();
  int on = crsh_off();
  // An existing slot is being moved: it is erased while its record still holds the old place and
  // shape.
  if (n < b.pad_count) shp_pad_draw(n, 2);
  ShpPad& p = b.pads[n];
  p.x = x;
  p.y = y;
  p.code = static_cast<uint8_t>(shp_edit_pad_code_get());
  p.rotation = static_cast<int16_t>(stored_rotation(shp_edit_pad_rotation_get()));
  p.layers = new_pad_layers(p.code, shp_edit_pad_layers_get());
  if (n == b.pad_count) {
    strpool_set(b.pin_names, pin, n, n);
    // The first new pad whose number text is exactly "1" becomes pin 1; one that is already set is
    // kept.
    if (number_text && number_text[0] && b.pin1 < 0 && std::strcmp(number_text, "1") == 0) b.pin1 = n;
  }
  // The count is raised by the caller; draw as the pad it will be.
  int32_t count = b.pad_count;
  if (n == count) b.pad_count = n + 1;
  shp_pad_draw(n, 0);
  b.pad_count = count;
  if (on) crsh_on();
  shp_edit_set_changed();
  return 1;
}

int32_t shp_place_pads(int32_t given, int32_t x, int32_t y, int32_t step, char* name, int32_t first, int32_t last,
                       int32_t x_pitch, char, int32_t y_pitch, char, const char* number_text) {
  if (!given) {
    stat_reset();
    std::string s;
    string_format(s, msg_get_text(52), name, shp_edit_pad_code_get());
    stat_text(s.c_str());
    cursor_get_pos(&x, &y);
    if (input_point_noreset(0, &x, &y) == 1) {
      view_zoom(5);
      frame_redraw();
      return 1;
    }
  }
  ShapeEditBuffers& b = buf();
  // A step of 0 or less would never reach last, so nothing is placed then. With first 1, last 5,
  // step 2 and an x pitch of 100, pads go to x, x + 100 and x + 200.
  if (first <= last && step > 0) {
    for (int64_t k = 0; first <= last; ++k) {
      // Looked up again on each pass because both the name and the pad count change. A name not
      // found selects the slot just past the last pad.
      int32_t slot = strpool_find(b.pin_names, name, b.pad_count);
      if (slot < 0) slot = b.pad_count;
      int32_t px = static_cast<int32_t>(x + k * x_pitch), py = static_cast<int32_t>(y + k * y_pitch);
      if (!shp_pad_put(px, py, slot, name, number_text)) return 0;
      g_pe.pads_placed = 1;
      if (slot == b.pad_count) ++b.pad_count;
      if (number_text && number_text[0]) shp_name_add(name, step);
      // Stops before first + step would overflow when last is close to INT32_MAX.
      if (first > INT32_MAX - step) break;
      first += step;
    }
  }
  view_zoom(5);
  frame_redraw();
  return 1;
}

// Loads the pad's values into the new-pad settings, because the ghost and the rotate key work on
// those and not on the record. The record changes only when a free position is accepted; a taken
// one reports error 13 and the move goes on.
void shp_pad_move(ShpPad* pad) {
  key_bind(514, shp_pad_key_rotate);
  shp_edit_pad_code_set(pad->code);
  shp_edit_pad_layers_set(pad->layers);
  int32_t r = pad->rotation;
  // A surface pad on the bottom is stored with a non-negative rotation and layer word 2; the
  // editor needs the negative form, so a stored 0 becomes -11520.
  if (!drilled(pad->code) && (pad->layers & 2)) r = rot_to_bottom(r);
  shp_edit_pad_rotation_set(r);
  g_pe.moving = pad;
  g_pe.anchor_x = pad->x;
  g_pe.anchor_y = pad->y;
  shp_view_keys_bind(pad_reinstall);
  pad_reinstall();
  std::string s;
  int32_t n = index_of(pad);
  string_format(s, msg_get_text(73), strpool_nth(static_cast<const char*>(buf().pin_names), n));
  stat_text(s.c_str());
  show_rotation();
  int32_t x = pad->x, y = pad->y;
  while (input_point_noreset(0, &x, &y) != 1) {
    if (taken(x, y, n)) {
      err_status(13, 0, 0);
      continue;
    }
    crsh_off();
    shp_pad_draw(n, 2);
    pad->x = x;
    pad->y = y;
    int32_t w = shp_edit_pad_rotation_get();
    pad->rotation = static_cast<int16_t>(stored_rotation(w));
    // The sign of the working rotation is lost in the stored one, so the side must be written to
    // the layer word as well: -17280 is stored as 17280 with layer 2.
    if (!drilled(pad->code)) pad->layers = w < 0 ? 2u : 1u;
    shp_pad_draw(n, 0);
    shp_edit_set_changed();
    frame_redraw();
    crsh_on();
    g_pe.anchor_x = x;
    g_pe.anchor_y = y;
    crsh_set_anchor(x, y);
  }
  crsh_remove(pad_ghost);
  crsh_line_end();
  shp_edit_keys_default();
  key_bind(514, nullptr);
  g_pe.moving = nullptr;
}

// A drilled pad cycles through the four quarter turns. A surface pad goes from 5760 on to -23040,
// through the four bottom rotations up to -5760, and back to 0 on top, so eight presses return it
// to its start. Rotations that are not quarter turns stay unchanged.
int32_t shp_pad_key_rotate(int32_t) {
  int32_t r = shp_edit_pad_rotation_get();
  bool smd = g_pe.moving && !drilled(g_pe.moving->code);
  int32_t next = r;
  switch (r) {
    case 0: next = 17280; break;
    case 17280: next = 11520; break;
    case 11520: next = 5760; break;
    case 5760: next = smd ? -23040 : 0; break;
    case -23040: next = smd ? -17280 : r; break;
    case -17280: next = smd ? -11520 : r; break;
    case -11520: next = smd ? -5760 : r; break;
    case -5760: next = smd ? 0 : r; break;
    default: break;
  }
  int on = crsh_off();
  shp_edit_pad_rotation_set(next);
  show_rotation();
  if (on) crsh_on();
  return 0;
}

// The flag is not read: marking and unmarking draw the same cross, so callers pair the two calls
// around an unchanged pad position.
void shp_pad_mark(ShpPad* pad, int32_t) {
  draw_cross(pad->x, pad->y, pixels(20), core_display_state().highlight_color, 1);
  scr_flush();
}

// Reverse order of shp_pad_draw_marked: the cross was drawn last, so it is taken off before the
// pad.
void shp_pad_erase_marked(ShpPad* pad) {
  shp_pad_mark(pad, 0);
  shp_pad_draw(index_of(pad), 2);
}

void shp_pad_draw_marked(ShpPad* pad) {
  shp_pad_draw(index_of(pad), 0);
  shp_pad_mark(pad, 1);
}

void shp_pad_change(ShpPad* pad) {
  crsh_off();
  shp_pad_mark(pad, 1);
  int32_t ok = dlg_change_pad(pad);
  shp_pad_mark(pad, 0);
  if (ok) shp_edit_set_changed();
}

void shp_pad_delete_ask(ShpPad* pad) {
  shp_pad_mark(pad, 1);
  // Preset to N, so that only an explicit Y deletes.
  char answer = 'N';
  ask_yn_msg(1, &answer);
  shp_pad_mark(pad, 0);
  if (answer != 'Y') return;
  int32_t n = index_of(pad);
  // Erased before the removal, because afterwards slot n holds the following pad, or a cleared
  // record if this was the last.
  shp_pad_draw(n, 2);
  shp_pad_remove(n);
  shp_edit_set_changed();
}

// Closes the gap in the pad array and the name pool together, since both share one index. It
// neither redraws nor sets the changed flag; that is left to the caller.
void shp_pad_remove(int32_t n) {
  ShapeEditBuffers& b = buf();
  if (n < 0 || n >= b.pad_count) return;
  for (int32_t i = n; i + 1 < b.pad_count; ++i) b.pads[i] = b.pads[i + 1];
  b.pad_count = strpool_delete(b.pin_names, n, b.pad_count);
  ShpPad& freed = b.pads[b.pad_count];
  freed.code = SHP_PAD_EMPTY;
  freed.layers = 0xFFFFFFFFu;
  freed.rotation = 0;
  freed.x = freed.y = 0;
  // Removing pin 1 itself leaves the shape without one; removing a lower slot shifts the index, so
  // pin 1 at 4 becomes 3 when pad 2 goes.
  if (b.pin1 == n) b.pin1 = -1;
  else if (b.pin1 > n) --b.pin1;
}

ShpPad* shp_pad_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit) {
  ShapeEditBuffers& b = buf();
  ShpPad* best = nullptr;
  for (int32_t i = 0; i < b.pad_count; ++i) {
    if (b.pads[i].code == SHP_PAD_EMPTY) continue;
    int64_t d = geo_dist2(x, y, b.pads[i].x, b.pads[i].y);
    // The strict comparison lets the lower slot win a tie. dist2 is read only once a best pad
    // exists and stays unwritten when there is none.
    if (!best || d < *dist2) {
      best = &b.pads[i];
      *dist2 = d;
    }
  }
  *hit = best && *dist2 == 0;
  return best;
}

// ---- labels ----

void shp_name_label_move() { label_move(&buf().name_label, shp_name_label_text(), 63); }
void shp_alias_label_move() { label_move(&buf().alias_label, shp_alias_label_text(), 348); }
void shp_name_label_change() { label_change(&buf().name_label, shp_name_label_text(), shp_name_label_text()); }
void shp_alias_label_change() { label_change(&buf().alias_label, shp_alias_label_text(), "Alias"); }
void shp_name_label_mark(int32_t) { label_mark(buf().name_label, shp_name_label_text()); }
void shp_alias_label_mark(int32_t) { label_mark(buf().alias_label, shp_alias_label_text()); }

// Resets only the state kept here; key bindings, cross-hair drawings and the shape buffers are not
// touched.
void shp_pad_edit_reset() { g_pe = PadEdit{}; }
