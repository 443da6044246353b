// The drawing bridge: routes the core's drawing calls to the current target
// (the view's canvas in world units, or an adapter in 1/1200 inch) with the
// attributes last set, and keeps the view's redraw callback.
#include "core/services.h"
#include "shell/ui_port.h"

namespace {
struct Bridge {
  DrawTarget* target = nullptr;       // current drawing target, none at start
  bool explicit_target = false;       // set by scr_set_target, not by the view
  int32_t style = 0;                  // line style
  int32_t fill = 0, ends = 0, attr3 = 0;  // fill flag, end style, third attribute
  int32_t colour = 0;                 // colour index
  int32_t raster = 15;                // 7 XOR, 13 copy, 12 clear, 15 OR
  int32_t applied_colour = -1;        // colour index last given to the target
  DrawTarget* view = nullptr;         // the board view's canvas, once it exists
  RedrawCallback redraw = nullptr;    // the view's redraw callback
  int64_t last_timed_flush = 0;       // clock of the last timed flush, ms
} g_br;

DrawTarget* view() { return g_br.view ? g_br.view : ui_port().draw_view(); }

DrawTarget* target() {
  if (!g_br.explicit_target) g_br.target = view();
  return g_br.target;
}

// nm to 1/1200 inch, rounded; halves up for positive values, toward zero for
// negative ones.
int32_t dots(int32_t nm) {
  int64_t p = static_cast<int64_t>(nm) * 1200;
  int64_t q = p / 25400000, r = p % 25400000;
  if (r > 0 && 2 * r >= 25400000) ++q;
  if (r < 0 && -2 * r > 25400000) --q;
  return static_cast<int32_t>(q);
}

int32_t conv(DrawTarget* t, int32_t v) { return t->world_units() ? v : dots(v); }

void apply(DrawTarget* t) {
  t->set_attrs(g_br.style, g_br.fill, g_br.ends, g_br.attr3, g_br.colour, g_br.raster);
  g_br.applied_colour = g_br.colour;
}
}  // namespace

void scr_set_target(DrawTarget* t) {
  g_br.target = t;
  g_br.explicit_target = t != nullptr;
  if (t) apply(t);
}

void scr_select_view() {
  g_br.explicit_target = false;
  g_br.target = view();
}

void scr_set_view_canvas(DrawTarget* canvas) {
  if (g_br.target == g_br.view) g_br.target = nullptr, g_br.explicit_target = false;
  g_br.view = canvas;
}

void scr_set_draw_mode(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                       int32_t mode) {
  if (style != -1) g_br.style = style;
  if (fill != -1) g_br.fill = fill;
  if (ends != -1) g_br.ends = ends;
  if (attr3 != -1) g_br.attr3 = attr3;
  if (mode != -1) g_br.raster = mode & 1 ? 7 : mode & 8 ? 13 : mode & 2 ? 12 : 15;
  if (colour != -1) g_br.colour = colour;
  if (DrawTarget* t = target()) apply(t);
}

int32_t scr_pixel(int32_t x, int32_t y) {
  DrawTarget* t = target();
  return t ? t->pixel(conv(t, x), conv(t, y)) : -1;
}

int32_t scr_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  DrawTarget* t = target();
  return t ? t->line(conv(t, x1), conv(t, y1), conv(t, x2), conv(t, y2), conv(t, width)) : -1;
}

int32_t scr_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawTarget* t = target();
  return t ? t->rect(conv(t, x1), conv(t, y1), conv(t, x2), conv(t, y2)) : -1;
}

int32_t scr_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width) {
  DrawTarget* t = target();
  return t ? t->arc(conv(t, cx), conv(t, cy), conv(t, r), start, sweep, conv(t, width)) : -1;
}

int32_t scr_circle(int32_t cx, int32_t cy, int32_t, int32_t, int32_t r) {
  DrawTarget* t = target();
  return t ? t->circle(conv(t, cx), conv(t, cy), conv(t, r)) : -1;
}

void scr_clear() {
  if (DrawTarget* v = view()) v->clear();
}

void scr_clear_view() { scr_clear(); }

void scr_flush() {
  DrawTarget* v = view();
  if (v && v->dirty()) v->flush();
}

void scr_flush_timed() {
  int64_t now = svc_clock_ms();
  if (now - g_br.last_timed_flush < 500) return;
  g_br.last_timed_flush = now;
  scr_flush();
}

int32_t scr_update() {
  scr_flush();
  return 0;
}

RedrawCallback scr_set_redraw_callback(RedrawCallback fn) {
  RedrawCallback old = g_br.redraw;
  g_br.redraw = fn;
  return old;
}

int32_t scr_call_redraw_callback(int32_t px0, int32_t py0, int32_t px1, int32_t py1) {
  return g_br.redraw ? g_br.redraw(px0, py0, px1, py1) : 0;
}

int32_t nop_return_arg(int32_t value) { return value; }
