/*
 * Draws and erases components on the board and keeps the highlight of one of them. cmp_draw and
 * cmp_erase go through cmp_draw_parts, which asks the display flags what is shown and passes the
 * mode on to the outline, texts, pins and force vector. Erasing repeats the drawing in a clearing
 * mode, so a component must be erased before its position, rotation or texts change. The highlight
 * is remembered in g_cdraw so that it can be drawn again after a view change and dropped before
 * its component is freed.
 */
#include "core/board/component_draw.h"

#include "core/board/components.h"
#include "core/board/component_pads.h"
#include "core/board/force_vectors.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"

namespace {

struct ComponentDraw {
  CompRec* highlighted = nullptr;  // component drawn highlighted, or null
  int32_t highlight_texts = 0;     // its texts are highlighted too
} g_cdraw;

bool shown(uint32_t bit) { return (disp_flags() & bit) != 0; }
// Added to a mode, this turns draw 0 into 1 and clear 2 into 3 when the class draws in XOR.
int32_t xor_add(uint32_t bit) { return (disp_draw_modes() & bit) ? 0 : 1; }

void outline(CompRec* c, int32_t mode) {
  if (c->flags & CMP_LOCKED)
    draw_shape_outline(c->shape, c->x, c->y, c->rotation, CMP_LOCKED_COLOR, mode);
  else
    draw_cmp_outline(c->shape, c->x, c->y, c->rotation, mode);
}

void text_draw(CompRec* c, const char* text, const CompText& t, int32_t colour, int32_t mode) {
  int32_t x = t.dx, y = t.dy;
  geo_rotate(x, y, c->rotation);
  // Held: a text far off a component at the edge of a damaged file's range.
  x = geo_sat32(int64_t{x} + c->x);
  y = geo_sat32(int64_t{y} + c->y);
  int32_t angle = cmp_text_angle(c->rotation, t.rotation);
  // Without true angles a text is either level or upright, by its quarter turn: 17280 / 5760 = 3
  // is odd and gives 5760, 11520 / 5760 = 2 gives 0.
  if (!shown(DISP_TRUE_ANGLE_TEXT)) angle = (angle / 5760) % 2 != 0 ? 5760 : 0;
  // The thickness is in thousandths of the height: 1,000,000 high at 150 gives a pen of 150,000.
  // The product is taken in 64 bits so that it cannot overflow.
  int32_t pen = static_cast<int32_t>(static_cast<int64_t>(t.height) * t.thickness / 1000);
  draw_text(text, x, y, t.width, t.height, pen, colour, 4, angle, mode + xor_add(DM_CMP_TEXT));
}

// Both texts that are shown: cleared in one colour, drawn in the other.
void texts_swap(CompRec* c, int32_t from, int32_t to) {
  if (shown(DISP_CMP_REFDES)) {
    cmp_ref_text_draw(c, from, 2);
    cmp_ref_text_draw(c, to, 0);
  }
  if (shown(DISP_CMP_VALUE)) {
    cmp_value_text_draw(c, from, 2);
    cmp_value_text_draw(c, to, 0);
  }
}

int draw_no_pins_cb(CompRec* c) {
  cmp_draw_no_pins(c);
  return 1;
}

}  // namespace

// Below zero the modulus is 23041, so that the mirrored zero -23040 stays itself instead of
// becoming 0. The wrap is then one off, which clearing the lowest bit corrects: -23040 - 5760 =
// -28800 leaves -5759 and ends as -5760. On the top side 17280 + 11520 simply wraps to 5760.
int32_t cmp_text_angle(int32_t rotation, int32_t text_rotation) {
  if (rotation < 0) return ((rotation - text_rotation) % 23041) & ~1;
  return (rotation + text_rotation) % 23040;
}

// Adding half a degree before rounding down gives the nearest degree, with halves going up: 31
// gives 0, 32 gives 1, -32 gives 0 and -33 gives -1.
int32_t cmp_angle_degrees(int32_t angle) {
  int32_t v = angle + 32;
  return v >= 0 ? v / 64 : -((-v + 63) / 64);
}

int32_t cmp_silk_color(const CompRec* comp) {
  if (comp->rotation < 0) return disp_get_silk_bottom_shown() ? disp_get_silk_bottom_color() : -1;
  return disp_get_silk_top_shown() ? disp_get_silk_top_color() : -1;
}

void cmp_draw(CompRec* comp) { cmp_draw_parts(comp, 1, 0); }
void cmp_erase(CompRec* comp) { cmp_draw_parts(comp, 1, 2); }
void cmp_draw_no_pins(CompRec* comp) { cmp_draw_parts(comp, 0, 0); }

// Texts depend on the outline flag as well as their own, so hiding outlines hides them too. Pins
// and force vectors have separate flags. A null component is ignored.
void cmp_draw_parts(CompRec* comp, int32_t with_pins, int32_t mode) {
  if (!comp) return;
  if (shown(DISP_CMP_OUTLINE)) {
    outline(comp, mode + xor_add(DM_CMP_OUTLINE));
    if (shown(DISP_CMP_REFDES)) cmp_draw_ref_text(comp, mode);
    if (shown(DISP_CMP_VALUE)) cmp_draw_value_text(comp, mode);
  }
  if (with_pins && shown(DISP_CMP_PINS)) cmp_draw_pins(comp, mode != 0);
  if (shown(DISP_FORCE_VECTORS)) cmp_draw_component_force(comp, mode);
}

void cmp_draw_all(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A force vector can reach into the window from a component that lies outside it, so the box
  // walk would miss some.
  if (shown(DISP_FORCE_VECTORS)) {
    cmp_walk(draw_no_pins_cb);
  } else {
    cmp_walk_box(draw_no_pins_cb, x1, y1, x2, y2);
  }
  cmp_force_vectors_update();
}

void cmp_draw_ref_text(CompRec* comp, int32_t mode) {
  int32_t colour = cmp_silk_color(comp);
  if (colour >= 0) cmp_ref_text_draw(comp, colour, mode);
}

void cmp_draw_value_text(CompRec* comp, int32_t mode) {
  int32_t colour = cmp_silk_color(comp);
  if (colour >= 0) cmp_value_text_draw(comp, colour, mode);
}

void cmp_ref_text_draw(CompRec* comp, int32_t colour, int32_t mode) {
  text_draw(comp, comp->refdes, comp->ref_text, colour, mode);
}

void cmp_value_text_draw(CompRec* comp, int32_t colour, int32_t mode) {
  text_draw(comp, comp->value, comp->value_text, colour, mode);
}

// Pins are looked up in the pad store at their computed places, so they must be linked when this
// runs; a pin not found is skipped. Each handle is freed after use.
void cmp_draw_pins(CompRec* comp, int32_t erase) {
  int32_t n = comp->shape ? comp->shape->pad_count : 0;
  for (int32_t i = 0; i < n; ++i) {
    PadHandle* h = pad_of_pin(comp, i);
    if (!h) continue;
    if (erase) draw_pad_erase(h);
    else draw_pad(h);
    pad_handle_free(h);
  }
}

void cmp_draw_component_force(CompRec* comp, int32_t mode) {
  if (!comp->shape) return;
  int32_t cx, cy;
  // The vector starts at the centre of the pads, which need not be the component's origin.
  shp_pad_centroid(comp->shape, comp->rotation, &cx, &cy);
  cmp_draw_force_vector(comp->x + cx, comp->y + cy, comp->target_x, comp->target_y, comp->rotation, mode);
}

// Draws a line from the start to the midpoint and a circle there; nothing is drawn while the
// target is unset.
void cmp_draw_force_vector(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t, int32_t mode) {
  if (tx == CMP_UNSET || ty == CMP_UNSET) return;
  int64_t d = (tx > x ? int64_t(tx) - x : int64_t(x) - tx) + (ty > y ? int64_t(ty) - y : int64_t(y) - ty);
  int32_t mx = static_cast<int32_t>((int64_t(x) + tx) >> 1);
  int32_t my = static_cast<int32_t>((int64_t(y) + ty) >> 1);
  int32_t colour = disp_get_force_vector_color();
  int32_t m = mode + xor_add(DM_FORCE_VECTORS);
  // d is the horizontal plus the vertical distance. For short vectors the line is left out and the
  // circle stands alone.
  if (d >= 3386667) draw_line(x, y, mx, my, 0, colour, 0, 1, m);
  const int32_t* w = core_display_state().view_window;
  int64_t s = ((int64_t(w[2]) - w[0]) + (int64_t(w[3]) - w[1])) >> 1;
  // Before the first paint the window is unset: the circle keeps its least size.
  int64_t r = 529167 + (s > 0 ? d * 1058333 / s : 0);
  if (r > 1000000000) r = 1000000000;
  draw_circle(mx, my, static_cast<int32_t>(r), colour, 0, 0, m);
}

// Only one highlight is remembered, so an earlier one has to be switched off first or it stays on
// the screen.
void cmp_highlight_on(CompRec* comp, int32_t with_texts) {
  g_cdraw.highlighted = comp;
  g_cdraw.highlight_texts = with_texts;
  cmp_draw_state(comp, with_texts, 1);
}

// with_texts must be the value given to cmp_highlight_on, otherwise the texts keep the wrong
// colour.
void cmp_highlight_off(CompRec* comp, int32_t with_texts) {
  cmp_draw_state(comp, with_texts, 0);
  g_cdraw.highlighted = nullptr;
}

void cmp_highlight_clear() {
  if (!g_cdraw.highlighted) return;
  cmp_draw_state(g_cdraw.highlighted, g_cdraw.highlight_texts, 0);
  g_cdraw.highlighted = nullptr;
  scr_flush();
}

// Draws the highlight again without erasing it first, for use after the view has been repainted,
// as zoom_with does.
void cmp_highlight_redraw() {
  if (!g_cdraw.highlighted) return;
  cmp_draw_state(g_cdraw.highlighted, g_cdraw.highlight_texts, 1);
  scr_flush();
}

CompRec* cmp_highlighted() { return g_cdraw.highlighted; }

void cmp_highlight_forget(const CompRec* comp) {
  if (g_cdraw.highlighted == comp) g_cdraw.highlighted = nullptr;
}

// Switching on clears the normal outline before drawing the highlighted one; switching off does
// the reverse. The highlighted outline is drawn even when normal outlines are hidden, but the
// texts change colour only if outlines and the silk of that side are shown.
void cmp_draw_state(CompRec* comp, int32_t with_texts, int32_t on) {
  if (!comp) return;
  int32_t hl = core_display_state().highlight_color;
  int32_t silk = cmp_silk_color(comp);
  bool outlines = shown(DISP_CMP_OUTLINE);
  bool marker_or = (disp_draw_modes() & DM_MARKERS) != 0;
  if (on) {
    if (outlines) {
      outline(comp, 2);
      if (with_texts && silk >= 0) texts_swap(comp, silk, hl);
    }
    draw_shape_outline(comp->shape, comp->x, comp->y, comp->rotation, hl, marker_or ? 0 : 1);
  } else {
    draw_shape_outline(comp->shape, comp->x, comp->y, comp->rotation, hl, marker_or ? 2 : 3);
    if (outlines) {
      outline(comp, 0);
      if (with_texts && silk >= 0) texts_swap(comp, hl, silk);
    }
  }
  scr_flush();
}
