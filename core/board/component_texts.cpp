/*
 * Lets the user pick the reference or value text nearest a clicked point and set it down with
 * further clicks. cmp_text_move_interactive runs two nested input loops: the outer one searches
 * through cmp_text_nearest, the inner one writes each click into the component's record. The ghost
 * drawing and the rotate key are callbacks that are not told the component, so the search result,
 * working rotation and anchor are shared through g_ctxt.
 */
#include "core/board/component_texts.h"

#include <cstring>

#include "core/board/component_draw.h"
#include "core/board/components.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/angles.h"
#include "libs/graph/stroke_font.h"

namespace {

constexpr int64_t kFar = 9000000000000000000LL;

struct ComponentTexts {
  CompRec* given = nullptr;          // component named by the caller, or null
  CompRec* comp = nullptr;           // component whose text moves
  int32_t value = 0;                 // 1: the value text, 0: the reference text
  int64_t best = kFar;               // best squared distance of the search
  int32_t px = 0, py = 0;            // point of the search
  int16_t rotation = 0;              // working text rotation, relative to the component
  int32_t ax = 0, ay = 0;            // anchor of the rubber band and the text box
  int32_t box[4] = {0, 0, 0, 0};     // text box drawn last
  int32_t col = 0;                   // status column after prompt 42
  bool moving = false;               // the moving-text drawing is registered
} g_ctxt;

CompText& chosen_text(CompRec* c) { return g_ctxt.value ? c->value_text : c->ref_text; }
const char* chosen_string(CompRec* c) { return g_ctxt.value ? c->value : c->refdes; }

void draw_chosen(CompRec* c, int32_t mode) {
  if (g_ctxt.value) cmp_draw_value_text(c, mode);
  else cmp_draw_ref_text(c, mode);
}

// The stored offset is in the component's own frame, so it is turned by the component's rotation
// before the distance is measured. The strict comparison leaves a tie with the text tried first.
void try_text(CompRec* c, const CompText& t, int32_t value) {
  int32_t x = t.dx, y = t.dy;
  geo_rotate(x, y, c->rotation);
  int64_t d = geo_dist2(c->x + x, c->y + y, g_ctxt.px, g_ctxt.py);
  if (d < g_ctxt.best) {
    g_ctxt.best = d;
    g_ctxt.comp = c;
    g_ctxt.value = value;
  }
}

}  // namespace

int32_t cmp_text_move_cmd() { return cmp_text_move_interactive(0); }

// Highlighting is switched here around the whole dialogue, which is why the interactive loop
// leaves it alone when given is set.
int32_t cmp_text_move_component(CompRec* comp) {
  g_ctxt.given = comp;
  cmp_highlight_off(comp, 1);
  cmp_highlight_on(comp, 0);
  int32_t r = cmp_text_move_interactive(1);
  cmp_highlight_off(comp, 0);
  cmp_highlight_on(comp, 1);
  g_ctxt.given = nullptr;
  return r;
}

int32_t cmp_text_move_interactive(int32_t given) {
  keypre_set(514, cmp_text_key_rotate);
  g_ctxt.col = static_cast<int32_t>(std::strlen(msg_get_text(42)));
  for (;;) {
    if (input_point(42, &g_ctxt.px, &g_ctxt.py) == 1) break;
    g_ctxt.best = kFar;
    g_ctxt.comp = nullptr;
    if (given) {
      // The display flags still count here, since cmp_text_nearest tests them: a text that is not
      // shown cannot be picked, even for a named component.
      if (g_ctxt.given) cmp_text_nearest(g_ctxt.given);
    } else if (disp_flags() & (DISP_CMP_REFDES | DISP_CMP_VALUE)) {
      cmp_walk(cmp_text_nearest);
    }
    CompRec* c = g_ctxt.comp;
    if (!c) {
      err_box(20, 0, 0);
      keypre_set(514, nullptr);
      return 0;
    }
    CompText& t = chosen_text(c);
    g_ctxt.rotation = t.rotation;
    int32_t dx = t.dx, dy = t.dy;
    geo_rotate(dx, dy, c->rotation);
    if (!given) cmp_highlight_on(c, 0);
    g_ctxt.ax = c->x + dx;
    g_ctxt.ay = c->y + dy;
    crsh_line_start_straight(g_ctxt.ax, g_ctxt.ay);
    crsh_install(cmp_text_ghost, g_ctxt.ax, g_ctxt.ay);
    g_ctxt.moving = true;
    stat_reset();
    char text[120];
    string_format(text, msg_get_text(114));
    stat_print(0, text);
    cmp_text_orient_status();
    int32_t x, y;
    while (input_point(0, &x, &y) != 1) {
      // The old text is drawn in mode 2 before the record changes, because the drawing takes the
      // placement from the record; mode 0 then draws it at the new one.
      crsh_off();
      draw_chosen(c, 2);
      int32_t fx = x - c->x, fy = y - c->y;
      geo_unrotate(fx, fy, c->rotation);
      if (g_ctxt.rotation != t.rotation) t.rotation = g_ctxt.rotation;
      t.dx = fx;
      t.dy = fy;
      draw_chosen(c, 0);
      design_mark_modified(0x200);
      crsh_on();
      crsh_set_anchor(x, y);
      g_ctxt.ax = x;
      g_ctxt.ay = y;
    }
    if (!given) cmp_highlight_off(c, 0);
    g_ctxt.moving = false;
    crsh_remove_all();
  }
  keypre_set(514, nullptr);
  return 1;
}

int cmp_text_nearest(CompRec* comp) {
  if (disp_flags() & DISP_CMP_REFDES) try_text(comp, comp->ref_text, 0);
  if (disp_flags() & DISP_CMP_VALUE) try_text(comp, comp->value_text, 1);
  return 1;
}

int32_t cmp_text_key_rotate(int32_t) {
  crsh_off();
  // Adds a quarter turn and wraps at the full turn: 17280 + 5760 = 23040 becomes 0. Only the
  // working rotation changes; the record gets it with the next click, so a turn with no click
  // after it is lost.
  g_ctxt.rotation = static_cast<int16_t>((g_ctxt.rotation + 5760) % 23040);
  cmp_text_orient_status();
  crsh_on();
  return 0;
}

int16_t cmp_text_ghost(int32_t x, int32_t y, int32_t mode) {
  CompRec* c = g_ctxt.comp;
  if (!c) return 1;
  const CompText& t = chosen_text(c);
  const char* s = chosen_string(c);
  int32_t angle = cmp_text_angle(c->rotation, g_ctxt.rotation);
  int32_t ghost = disp_get_ghost_color();
  int32_t* b = g_ctxt.box;
  // Mode 1 draws the box that mode 0 left in g_ctxt.box and ignores x and y, so mode 0 has to come
  // first.
  switch (mode) {
    case 0:
      font_text_box_both(s, x, y, t.width, t.height, 0, angle, 4, &b[0], &b[1], &b[2], &b[3]);
      draw_box(b[0], b[1], b[2], b[3], ghost, 0, 0, 1);
      break;
    case 1:
      draw_box(b[0], b[1], b[2], b[3], ghost, 0, 0, 3);
      break;
    case 2:
    case 3: {
      // The product is taken in 64 bits so that it cannot overflow. A height of 2000 with
      // thickness 100 gives a pen of 200.
      int32_t pen = static_cast<int32_t>(static_cast<int64_t>(t.height) * t.thickness / 1000);
      draw_text(s, x, y, t.width, t.height, pen, ghost, 4, angle, mode == 2 ? 1 : 3);
      break;
    }
    default:
      break;
  }
  return 1;
}

void cmp_text_orient_status() {
  char text[40];
  string_format(text, g_ctxt.value ? "alias orient %4d" : "name orient %4d", cmp_angle_degrees(g_ctxt.rotation));
  stat_print(g_ctxt.col + 1, text);
}

crshfunc cmp_text_moving(int32_t* x, int32_t* y) {
  if (!g_ctxt.moving) return nullptr;
  *x = g_ctxt.ax;
  *y = g_ctxt.ay;
  return cmp_text_ghost;
}

void cmp_texts_reset() { g_ctxt = ComponentTexts{}; }
