// The core's drawing routines: coordinates in nm, then width, colour index,
// line kind, fill flag and draw-mode flags, drawn through the bridge.
#include <cstdlib>

#include "core/services.h"
#include "libs/graph/stroke_font.h"

namespace {
int32_t set(int32_t colour, int32_t kind, int32_t fill, int32_t mode) {
  scr_set_draw_mode(kind, fill, -1, -1, colour, mode);
  return 0;
}
}  // namespace

int32_t draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t colour,
                  int32_t kind, int32_t fill, int32_t mode) {
  set(colour, kind, fill, mode);
  return scr_line(x1, y1, x2, y2, width);
}

int32_t draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t width,
                 int32_t fill, int32_t mode) {
  set(colour, 0, fill, mode);
  if (fill == 1) return scr_rect(x1, y1, x2, y2);
  scr_line(x1, y1, x2, y1, width);
  scr_line(x2, y1, x2, y2, width);
  scr_line(x2, y2, x1, y2, width);
  return scr_line(x1, y2, x1, y1, width);
}

int32_t draw_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width,
                 int32_t colour, int32_t kind, int32_t fill, int32_t mode) {
  set(colour, kind, fill, mode);
  return scr_arc(cx, cy, r, start, sweep, width);
}

int32_t draw_circle(int32_t cx, int32_t cy, int32_t r, int32_t colour, int32_t kind, int32_t fill,
                    int32_t mode) {
  set(colour, kind, fill, mode);
  return fill == 1 ? scr_circle(cx, cy, 0, 0, r) : scr_arc(cx, cy, r, 0, 23040, 1);
}

void draw_cross(int32_t x, int32_t y, int32_t s, int32_t colour, int32_t mode) {
  draw_line(x - s, y - s, x + s, y + s, 0, colour, 0, 1, mode);
  draw_line(x - s, y + s, x + s, y - s, 0, colour, 0, 1, mode);
}

// Nearly vertical or horizontal connections are drawn as dog-legs so that
// they stay visible beside traces: offset a quarter of the length, at most
// 952,500 nm and none below 190,500 nm.
void draw_connection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t mode) {
  auto leg = [](int64_t len) -> int32_t {
    int64_t h = len / 4;
    if (h > 952500) h = 952500;
    return h < 190500 ? 0 : static_cast<int32_t>(h);
  };
  if (std::llabs(static_cast<int64_t>(x2) - x1) < 50) {
    int32_t b = y1 > y2 ? y1 : y2, d = y1 > y2 ? y2 : y1;
    if (b == d) return;
    int32_t h = leg(static_cast<int64_t>(b) - d);
    draw_line(x1, d, x1 + h, d + h, 0, colour, 0, 1, mode);
    draw_line(x1 + h, d + h, x1 + h, b - h, 0, colour, 0, 1, mode);
    draw_line(x1 + h, b - h, x1, b, 0, colour, 0, 1, mode);
  } else if (std::llabs(static_cast<int64_t>(y2) - y1) < 50) {
    int32_t r = x1 > x2 ? x1 : x2, l = x1 > x2 ? x2 : x1;
    int32_t h = leg(static_cast<int64_t>(r) - l);
    draw_line(l, y1, l + h, y1 + h, 0, colour, 0, 1, mode);
    draw_line(l + h, y1 + h, r - h, y1 + h, 0, colour, 0, 1, mode);
    draw_line(r - h, y1 + h, r, y1, 0, colour, 0, 1, mode);
  } else {
    draw_line(x1, y1, x2, y2, 0, colour, 0, 1, mode);
  }
}

void draw_ratsnest_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
  draw_connection(x1, y1, x2, y2, disp_get_ratsnest_color(), mode);
}

void draw_grid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
  int64_t g = disp_get_visual_grid();
  if (4 * core_display_state().pixel_size >= g) {
    stat_notice(msg_get_text(265));
    return;
  }
  scr_set_draw_mode(-1, -1, -1, -1, 7, mode);
  for (int64_t x = g * (x1 / g); x <= x2; x += g) {
    if (user_break()) return;
    for (int64_t y = g * (y1 / g); y <= y2; y += g)
      scr_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
}

// A text too small to read (under 4 pixels high) is drawn as its box.
int32_t draw_text(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t pen, int32_t colour, int32_t just, int32_t angle, int32_t mode) {
  if (input_escape_pending()) return 1;
  if (static_cast<int64_t>(height) >= 4 * core_display_state().pixel_size || width < 0 ||
      colour < 0) {
    font_draw_text_color(text, x, y, width, height, pen, colour, mode, just, angle);
    return 0;
  }
  int32_t x1, y1, x2, y2;
  font_text_box_calc2(text, x, y, width, height, angle, just, &x1, &y1, &x2, &y2);
  draw_box(x1, y1, x2, y2, colour, 0, 0, mode);
  return 0;
}

// Pads and shapes are drawn from the pin and via store and the shape
// records; each draws nothing until its module exists.
int32_t draw_pad(PadHandle*) { return 0; }
int32_t draw_pad_erase(PadHandle*) { return 0; }
void draw_pad_mark(PadHandle*, int32_t, int32_t) {}
int32_t draw_pad_stack(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t) {
  return 0;
}
void draw_cmp_outline(ShapeRec*, int32_t, int32_t, int32_t, int32_t) {}
void draw_shape_outline(ShapeRec*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void net_highlight_traces() {}

// Pads and vias come with the board view's pad drawing.
void draw_pads_window(const NetViewNode*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
