// What is shown and how: the display flag word, the draw-mode word, layer
// colours and visibility, special colours, grids and the selective net view.
// Colours are indices 0..31 of the display palette.
#include <cstdio>
#include <cstring>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "libs/base/format.h"
#include "core/services.h"
#include "libs/records/memory.h"
#include "shell/ui_port.h"


namespace {
CoreDisplayState defaults() {
  CoreDisplayState d{};
  static const int32_t kFirst[7] = {15, 2, 4, 7, 8, 10, 13};
  for (int i = 0; i < 7; ++i) d.layer_color[i] = kFirst[i];
  for (int i = 1; i <= 32; ++i) d.layer_visible[i] = 1;
  d.default_color = 1;
  d.silk_top_color = 5;
  d.silk_bottom_color = 3;
  d.silk_top_shown = d.silk_bottom_shown = 1;
  d.highlight_color = 15;
  d.ghost_color = 15;
  d.force_vector_color = 7;
  d.pin_name_color = 15;
  d.ref_cross_color = 15;
  d.rubber_band_color = 15;
  d.filled_traces = 1;
  d.numeric_cursor = 1;
  d.snap_grid = 1270000;
  d.visual_grid = 2540000;
  d.pixel_size = 25400;
  d.current_layer = 1;
  d.view_scale = 80000;
  d.view_window[2] = -2000000001;
  d.view_px_w = 640;
  d.view_px_h = 350;
  d.outer_saved_top = d.outer_saved_bottom = 1;
  return d;
}

struct DisplayState {
  CoreDisplayState core = defaults();  // what the core reads
  uint32_t flags = 0;                  // display flag word, bytes 0..2
  uint32_t flags_drawn = 0;            // flags at the last complete redraw
  uint32_t draw_modes = 0;             // set bit = OR, clear = XOR
  int32_t redraw_needed = 0;           // a redraw was requested
  int32_t active_layer1 = 1;           // first active layer
  int32_t active_layer2 = 2;           // second active layer
  int32_t ratsnest_color = 14;         // "Rats nest color"
  int32_t mark_color = 14;             // "Mark color"
  int32_t via_color = 1;               // "Via color"
  int32_t pin_highlight = 1;           // "Pin highlight": pins of the highlighted net marked
  int32_t arc_method = 0;              // method of new traces: 1 arc, 0 straight
  bool modified = false;               // the core's design-changed flag
  bool ratsnest_stale = false;         // the ratsnest must be recomputed
  bool net_view = false;               // selective net view active
  NetViewNode* net_list = nullptr;     // shown nets, newest first
  uint32_t saved_flags = 0;            // flags saved by the net view
  bool saved = false;                  // saved_flags holds a value
} g_disp;

// Internal layer index of a stack position.
int32_t index_of_position(int32_t p) { return lay_num_to_index(lay_pos_to_num(p)); }

void free_net_list() {
  while (g_disp.net_list) {
    NetViewNode* n = g_disp.net_list;
    g_disp.net_list = n->next;
    mem_free(n);
  }
}

void ref_cross(int32_t mode) {
  int32_t x, y;
  brd_ref_point_get(&x, &y);
  int64_t arm64 = 10 * g_disp.core.pixel_size;
  int32_t arm = arm64 <= 10 ? 10 : static_cast<int32_t>(arm64 > 100000000 ? 100000000 : arm64);
  int32_t c = g_disp.core.ref_cross_color;
  draw_line(x, y - arm, x, y + arm, 0, c, 0, 1, mode);
  draw_line(x - arm, y, x + arm, y, 0, c, 0, 1, mode);
  draw_circle(x, y, 2 * arm / 3, c, 0, 0, mode);
}
}  // namespace

const CoreDisplayState& core_display_state() { return g_disp.core; }
CoreDisplayState& core_display_state_edit() { return g_disp.core; }

void disp_state_reset() {
  free_net_list();
  g_disp = DisplayState{};
}

uint32_t& disp_flags() { return g_disp.flags; }
uint32_t& disp_draw_modes() { return g_disp.draw_modes; }

// Character i of the option text gives bit i mod 8 of byte i div 8; bits 3
// to 7 of byte 2 keep their value.
void disp_flags_init() {
  const char* kOptions = "++++-++------+--+--";
  uint32_t f = g_disp.flags & 0xFFF80000u;
  for (int i = 0; i < 19; ++i)
    if (kOptions[i] == '+') f |= 1u << i;
  g_disp.flags = f;
  g_disp.flags_drawn = f;
}

void disp_mark_drawn() { g_disp.flags_drawn = g_disp.flags; }
uint32_t disp_flags_drawn() { return g_disp.flags_drawn; }

int32_t disp_get_layer_color(int32_t layer) {
  return layer >= 0 && layer <= 32 ? g_disp.core.layer_color[layer] : 0;
}

void disp_set_layer_color(int32_t layer, int32_t colour) {
  if (layer >= 0 && layer <= 32) g_disp.core.layer_color[layer] = colour;
}

int32_t disp_get_layer_visible(int32_t layer) {
  return layer >= 1 && layer <= 32 && g_disp.core.layer_visible[layer] ? 1 : 0;
}

void disp_set_layer_visible(int32_t layer, int32_t v) {
  if (layer >= 1 && layer <= 32) g_disp.core.layer_visible[layer] = v > 0 ? 1 : 0;
}

int32_t disp_toggle_layer_visible(int32_t layer) {
  if (layer >= 1 && layer <= 32) g_disp.core.layer_visible[layer] = !g_disp.core.layer_visible[layer];
  return layer;
}

int32_t disp_get_default_color() { return g_disp.core.default_color; }
int32_t disp_get_silk_top_color() { return g_disp.core.silk_top_color; }
int32_t disp_get_silk_bottom_color() { return g_disp.core.silk_bottom_color; }
int32_t disp_get_silk_top_shown() { return g_disp.core.silk_top_shown; }
int32_t disp_get_silk_bottom_shown() { return g_disp.core.silk_bottom_shown; }
void disp_set_silk_top_color(int32_t v) { g_disp.core.silk_top_color = v; }
void disp_set_silk_bottom_color(int32_t v) { g_disp.core.silk_bottom_color = v; }
void disp_set_silk_top_shown(int32_t v) { g_disp.core.silk_top_shown = v; }
void disp_set_silk_bottom_shown(int32_t v) { g_disp.core.silk_bottom_shown = v; }
int32_t disp_get_ghost_color() { return g_disp.core.ghost_color; }
int32_t disp_get_ratsnest_color() { return g_disp.ratsnest_color; }
int32_t disp_get_force_vector_color() { return g_disp.core.force_vector_color; }
int32_t disp_get_mark_color() { return g_disp.mark_color; }
int32_t disp_get_via_color() { return g_disp.via_color; }
int32_t disp_get_filled_traces() { return g_disp.core.filled_traces == 1 ? 1 : 0; }
void disp_set_filled_traces(int32_t v) { g_disp.core.filled_traces = v > 0 ? 1 : 0; }
int32_t disp_get_numeric_cursor() { return g_disp.core.numeric_cursor; }
void disp_set_numeric_cursor(int32_t v) { g_disp.core.numeric_cursor = v; }
int32_t disp_get_pin_highlight() { return g_disp.pin_highlight; }
void disp_set_pin_highlight(int32_t v) { g_disp.pin_highlight = v > 0 ? 1 : 0; }
int32_t disp_get_visual_grid() { return g_disp.core.visual_grid; }

void disp_set_visual_grid(int32_t nm) {
  if (nm <= 0 || nm == g_disp.core.visual_grid) return;
  g_disp.core.visual_grid = nm;
  if (g_disp.flags & 0x100) g_disp.redraw_needed = 1;
}

int32_t trc_get_arc_method() { return g_disp.arc_method == 1 ? 1 : 0; }
int32_t trc_set_arc_method(int32_t v) { return g_disp.arc_method = v > 0 ? 1 : 0; }
int32_t disp_get_active_layer1() { return g_disp.active_layer1; }
void disp_set_active_layer1(int32_t layer) { g_disp.active_layer1 = layer; }
int32_t disp_get_active_layer2() { return g_disp.active_layer2; }
int32_t disp_set_active_layer2(int32_t layer) { return g_disp.active_layer2 = layer; }

void disp_clear() {
  g_disp.redraw_needed = 0;
  scr_clear_view();
}

void disp_redraw() {
  disp_clear();
  ui_port().view_invalidate();
  g_disp.flags_drawn = g_disp.flags;
}

int32_t disp_redraw_cb(int32_t px0, int32_t py0, int32_t px1, int32_t py1) {
  const CoreDisplayState& d = g_disp.core;
  int64_t e = d.pixel_size;
  auto world = [](int64_t origin, int64_t px, int64_t size) {
    int64_t v = origin + px * size;
    if (v > 1000000000) v = 1000000000;
    if (v < -1000000000) v = -1000000000;
    return static_cast<int32_t>(v);
  };
  disp_draw_window(world(d.view_x, px0, e), world(d.view_y, py0, e), world(d.view_x, px1, e),
                   world(d.view_y, py1, e));
  return 0;
}

// The full redraw of a window; the board's own layers join as their stores
// arrive. Here: the canvas, the reference cross and the world border.
void disp_draw_window(int32_t, int32_t, int32_t, int32_t) {
  wait_cursor_begin();
  user_break_peek();
  disp_clear();
  disp_draw_ref_cross();
  const int32_t m = 1000000000;
  draw_line(-m, -m, -m, m, 0, 15, 0, 1, 0);
  draw_line(-m, m, m, m, 0, 15, 0, 1, 0);
  draw_line(m, m, m, -m, 0, 15, 0, 1, 0);
  draw_line(m, -m, -m, -m, 0, 15, 0, 1, 0);
  wait_cursor_end();
}

void disp_draw_ref_cross() { ref_cross(0); }
void disp_erase_ref_cross() { ref_cross(2); }

int32_t disp_net_in_list(const NetViewNode* list, int32_t net) {
  for (; list; list = list->next)
    if (list->net == net) return 1;
  return 0;
}

void disp_net_view_reset() {
  g_disp.net_view = false;
  if (!g_disp.saved) return;
  free_net_list();
  g_disp.flags = g_disp.saved_flags;
  g_disp.saved = false;
  g_disp.redraw_needed = 1;
  if (g_disp.flags != g_disp.flags_drawn || g_disp.redraw_needed) disp_redraw();
  g_disp.redraw_needed = 0;
}

int32_t disp_net_view_active() { return g_disp.net_view ? 1 : 0; }

void cur_layer_refresh() {
  int32_t c = disp_get_layer_color(g_disp.core.current_layer);
  rubber_band_set_color(c ? c : g_disp.core.default_color);
  scr_flush();
}

int32_t design_mark_modified(int32_t kinds) {
  g_disp.modified = true;
  if (kinds & 0x12C0) g_disp.ratsnest_stale = true;
  return 1;
}

int32_t design_modified() { return g_disp.modified ? 1 : 0; }
void design_modified_set(int32_t modified) { g_disp.modified = modified != 0; }
int32_t ratsnest_stale() { return g_disp.ratsnest_stale ? 1 : 0; }
void ratsnest_stale_clear() { g_disp.ratsnest_stale = false; }

void layer_mask_to_text(uint32_t mask, char* buffer) {
  int32_t count = lay_count();
  for (int32_t p = 0; p < count; ++p)
    buffer[p] = mask & lay_index_bit(index_of_position(p)) ? '+' : '-';
  buffer[count] = '\0';
}

// A '+' at a position that maps to no layer of the design sets every bit.
void layer_mask_from_text(const char* text, uint32_t* mask) {
  uint32_t m = 0;
  for (int32_t p = 0; p < 32 && text[p]; ++p) {
    if (text[p] != '+') continue;
    uint32_t bit = lay_index_bit(index_of_position(p));
    m |= bit ? bit : 0xFFFFFFFFu;
  }
  *mask = m;
}

void disp_toggle_layer(int32_t number, int32_t draw) {
  int32_t index = lay_num_to_index(number);
  char text[256];
  bool visible = disp_get_layer_visible(index) != 0;
  string_format(text, msg_get_text(visible ? 367 : 368), layer_name(number));
  stat_text(text);
  // Drawing one layer's traces comes with the trace store; the caller
  // redraws the board instead.
  (void)draw;
  disp_set_layer_visible(index, visible ? 0 : 1);
}
