// What is shown and how: the display flag word, the draw-mode word, layer
// colours and visibility, special colours, grids and the selective net view.
// Colours are indices 0..31 of the display palette.
#include <cstdio>
#include <cstring>

#include "core/board/board_outline.h"
#include "core/board/component_draw.h"
#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/groups.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/copper_areas.h"
#include "core/copper/drc.h"
#include "core/copper/net_highlight.h"
#include "core/copper/reports.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_draw.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"
#include "shell/status_panes.h"
#include "shell/ui_port.h"


namespace {
CoreDisplayState defaults() {
  // The braces zero the whole structure first, so a field not set below starts at 0.
  CoreDisplayState d{};
  static const int32_t kFirst[7] = {15, 2, 4, 7, 8, 10, 13};
  // Entries 0 to 6 get a colour. Layers 7 to 32 stay at 0, and draw_layers skips a layer with
  // colour 0.
  for (int i = 0; i < 7; ++i) d.layer_color[i] = kFirst[i];
  // Layers count from 1, so entry 0 stays 0 and the visibility functions do not reach it.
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
  // Lengths are in nanometres: 1270000 is 1.27 mm, and the visual grid below is twice that, 2.54
  // mm.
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

// The module's state sits in one object, so disp_state_reset can restore the starting values with
// a single assignment. The object owns the nodes of net_list, and these must be freed before the
// pointer is overwritten.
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
  int32_t service_lines = 1;           // "Service lines"
  int32_t pad_connected_color = 1;     // "Pad connected color"
  int32_t pad_unconnected_color = 9;   // "Pad unconnected color"
  int32_t pad_unconn_top_color = 7;    // "Pad unconnected top color"
  int32_t pad_unconn_bottom_color = 8; // "Pad unconnected bottom color"
  int32_t drill_color = 7;             // "Drill color"
  int32_t drc_rule_level = 0;          // 0 full check, 1 ask, 2 disabled
  uint32_t default_pad_layers = 0xFFFFFFFFu;  // bit i-1 for internal layer i
  int32_t via_list[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t default_via = 0;             // default via code
  bool default_via_set = false;        // off: "Calculated"
  int32_t pads_filled = 1;             // pads drawn filled, before the layers
  int32_t fill_style = 1;              // "Polygon fill style"
  int32_t drill_marks = 2;             // "Drill marks": 0 none, 1 cross, 2 punched
  int32_t pin_marks = 1;               // "Pin marks": 1 cross, else a square
  int32_t histograms_drawn = 0;        // "Histograms" at the last redraw request
  int32_t net_selected = 0xFFFF;       // net chosen for the net view
  int32_t net_current = 0xFFFF;        // newest net of the net view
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
    // The head is moved on before the node is freed, because its next pointer cannot be read
    // afterwards.
    NetViewNode* n = g_disp.net_list;
    g_disp.net_list = n->next;
    mem_free(n);
  }
}

void ref_cross(int32_t mode) {
  int32_t x, y;
  brd_ref_point_get(&x, &y);
  // The arm is ten pixels long in world units, so the cross keeps its size on screen at different
  // zooms, within the limits 10 and 100000000. With a pixel size of 25400 the arm is 254000 and
  // the circle's radius 169333.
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
  // The list goes first, since the assignment below sets net_list to null and would lose the
  // nodes.
  free_net_list();
  g_disp = DisplayState{};
}

// Callers get a reference and can change bits directly. No redraw follows by itself:
// disp_refresh_if_changed later finds the difference from flags_drawn.
uint32_t& disp_flags() { return g_disp.flags; }
uint32_t& disp_draw_modes() { return g_disp.draw_modes; }

// Character i of the option text gives bit i mod 8 of byte i div 8; bits 3
// to 7 of byte 2 keep their value.
void disp_flags_init() {
  const char* kOptions = "++++-++------+--+--";
  // Clears bits 0 to 18, which the 19 option characters then set. The text has '+' at 0 to 3, 5,
  // 6, 13 and 16, which gives 0x1206F when the upper bits are clear.
  uint32_t f = g_disp.flags & 0xFFF80000u;
  for (int i = 0; i < 19; ++i)
    if (kOptions[i] == '+') f |= 1u << i;
  g_disp.flags = f;
  // Counting the starting flags as drawn keeps disp_refresh_if_changed from redrawing just because
  // of them.
  g_disp.flags_drawn = f;
}

void disp_mark_drawn() { g_disp.flags_drawn = g_disp.flags; }
uint32_t disp_flags_drawn() { return g_disp.flags_drawn; }

int32_t disp_get_layer_color(int32_t layer) {
  // An index outside the table reads as colour 0, the same value that makes draw_layers skip a
  // layer.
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
  // A layer outside 1 to 32 changes nothing. The return value is the layer passed in, not its new
  // visibility.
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
void disp_set_ghost_color(int32_t v) { g_disp.core.ghost_color = v; }
void disp_set_ratsnest_color(int32_t v) { g_disp.ratsnest_color = v; }
void disp_set_force_vector_color(int32_t v) { g_disp.core.force_vector_color = v; }
void disp_set_mark_color(int32_t v) { g_disp.mark_color = v; }
void disp_set_via_color(int32_t v) { g_disp.via_color = v; }
int32_t disp_get_pad_connected_color() { return g_disp.pad_connected_color; }
void disp_set_pad_connected_color(int32_t v) { g_disp.pad_connected_color = v; }
int32_t disp_get_pad_unconnected_color() { return g_disp.pad_unconnected_color; }
void disp_set_pad_unconnected_color(int32_t v) { g_disp.pad_unconnected_color = v; }
int32_t disp_get_pad_unconn_top_color() { return g_disp.pad_unconn_top_color; }
void disp_set_pad_unconn_top_color(int32_t v) { g_disp.pad_unconn_top_color = v; }
int32_t disp_get_pad_unconn_bottom_color() { return g_disp.pad_unconn_bottom_color; }
void disp_set_pad_unconn_bottom_color(int32_t v) { g_disp.pad_unconn_bottom_color = v; }
int32_t disp_get_drill_color() { return g_disp.drill_color; }
void disp_set_drill_color(int32_t v) { g_disp.drill_color = v; }
int32_t disp_get_service_lines() { return g_disp.service_lines; }
void disp_set_service_lines(int32_t v) { g_disp.service_lines = v; }
int32_t drc_get_rule_level() { return g_disp.drc_rule_level; }
void drc_set_rule_level(int32_t v) { g_disp.drc_rule_level = v; }
int32_t& pads_filled() { return g_disp.pads_filled; }
int32_t& disp_fill_style() { return g_disp.fill_style; }
int32_t& disp_drill_marks() { return g_disp.drill_marks; }
int32_t& disp_pin_marks() { return g_disp.pin_marks; }
// Only the exact value 1 counts as filled, so another number written through
// core_display_state_edit reads as 0.
int32_t disp_get_filled_traces() { return g_disp.core.filled_traces == 1 ? 1 : 0; }
void disp_set_filled_traces(int32_t v) { g_disp.core.filled_traces = v > 0 ? 1 : 0; }
int32_t disp_get_numeric_cursor() { return g_disp.core.numeric_cursor; }
void disp_set_numeric_cursor(int32_t v) { g_disp.core.numeric_cursor = v; }
int32_t disp_get_pin_highlight() { return g_disp.pin_highlight; }
void disp_set_pin_highlight(int32_t v) { g_disp.pin_highlight = v > 0 ? 1 : 0; }
int32_t disp_get_visual_grid() { return g_disp.core.visual_grid; }

void disp_set_visual_grid(int32_t nm) {
  // A zero or negative grid is dropped and the old one stays in force.
  if (nm <= 0 || nm == g_disp.core.visual_grid) return;
  g_disp.core.visual_grid = nm;
  // A new spacing matters on screen only while the grid is shown. The redraw is just noted here,
  // and disp_refresh_if_changed carries it out.
  if (g_disp.flags & 0x100) g_disp.redraw_needed = 1;
}

int32_t trc_get_arc_method() { return g_disp.arc_method == 1 ? 1 : 0; }
int32_t trc_set_arc_method(int32_t v) { return g_disp.arc_method = v > 0 ? 1 : 0; }
int32_t disp_get_active_layer1() { return g_disp.active_layer1; }
void disp_set_active_layer1(int32_t layer) { g_disp.active_layer1 = layer; }
int32_t disp_get_active_layer2() { return g_disp.active_layer2; }
int32_t disp_set_active_layer2(int32_t layer) { return g_disp.active_layer2 = layer; }

void disp_clear() { scr_clear_view(); }


// Turns the pixel rectangle into world coordinates and draws that part. A coordinate is the view
// origin plus pixels times pixel size: origin 0, pixel 640 and size 25400 give 16256000. The view
// box is set before the drawing starts.
int32_t disp_redraw_cb(int32_t px0, int32_t py0, int32_t px1, int32_t py1) {
  const CoreDisplayState& d = g_disp.core;
  int64_t e = d.pixel_size;
  auto world = [](int64_t origin, int64_t px, int64_t size) {
    int64_t v = origin + px * size;
    // The sum is made in 64 bits and limited to the world's edge, so the cast back to 32 bits
    // cannot overflow.
    if (v > 1000000000) v = 1000000000;
    if (v < -1000000000) v = -1000000000;
    return static_cast<int32_t>(v);
  };
  const int32_t x0 = world(d.view_x, px0, e), y0 = world(d.view_y, py0, e);
  const int32_t x1 = world(d.view_x, px1, e), y1 = world(d.view_y, py1, e);
  geo_set_view_box(x0, y0, x1, y1);
  disp_draw_window(x0, y0, x1, y1);
  return 0;
}


void disp_draw_ref_cross() { ref_cross(0); }
void disp_erase_ref_cross() { ref_cross(2); }

int32_t disp_net_in_list(const NetViewNode* list, int32_t net) {
  for (; list; list = list->next)
    if (list->net == net) return 1;
  return 0;
}


int32_t disp_net_view_active() { return g_disp.net_view ? 1 : 0; }

void cur_layer_refresh() {
  int32_t c = disp_get_layer_color(g_disp.core.current_layer);
  // A layer with colour 0 would give the rubber band no colour of its own, so the default colour
  // stands in.
  rubber_band_set_color(c ? c : g_disp.core.default_color);
  scr_flush();
  status_panes_update(0);
}


int32_t design_modified() { return g_disp.modified ? 1 : 0; }
void design_modified_set(int32_t modified) { g_disp.modified = modified != 0; }
int32_t ratsnest_stale() { return g_disp.ratsnest_stale ? 1 : 0; }
void ratsnest_stale_clear() { g_disp.ratsnest_stale = false; }

void layer_mask_to_text(uint32_t mask, char* buffer) {
  // The buffer needs one byte per layer plus one for the closing zero.
  int32_t count = lay_count();
  for (int32_t p = 0; p < count; ++p)
    buffer[p] = mask & lay_index_bit(index_of_position(p)) ? '+' : '-';
  buffer[count] = '\0';
}

// A '+' at a position that maps to no layer of the design sets every bit.
void layer_mask_from_text(const char* text, uint32_t* mask) {
  uint32_t m = 0;
  // Reading ends at the closing zero or after 32 characters, so a text shorter than the layer
  // stack leaves the remaining layers clear.
  for (int32_t p = 0; p < 32 && text[p]; ++p) {
    if (text[p] != '+') continue;
    uint32_t bit = lay_index_bit(index_of_position(p));
    m |= bit ? bit : 0xFFFFFFFFu;
  }
  *mask = m;
}


int32_t design_mark_modified(int32_t kinds) {
  g_disp.modified = true;
  int32_t result = ui_port().doc_set_modified();
  // Kinds with bit 6, 7, 9 or 12 also make the ratsnest out of date. Passing 0 marks the design as
  // changed and nothing more.
  if (kinds & 0x12C0) g_disp.ratsnest_stale = true;
  return result;
}

// ---- redraw ----

namespace {
// Bit n here is character n of the option text in disp_flags_init, so kNetStep, 0x2000, is
// character 13.
constexpr uint32_t kOutline = 0x01, kPins = 0x02, kComponents = 0x04, kRefdes = 0x08,
                   kValue = 0x10, kText = 0x20, kVias = 0x40, kRatsnest = 0x80, kGrid = 0x100,
                   kForce = 0x200, kHistograms = 0x400, kPin1 = 0x800, kNetStep = 0x2000,
                   kConnErrors = 0x4000, kDrcErrors = 0x8000, kClearance = 0x20000;

bool on(uint32_t bit) { return (g_disp.flags & bit) != 0; }

// The overlays a redraw paints over: taken away before, put back after.
void overlays_hide() { edit_overlays_hide(); }
void overlays_show() { edit_overlays_show(); }

void draw_pads(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The net view clears the pin and via flags, so with a net list both kinds are requested
  // regardless of the flags, and the list limits what is drawn.
  if (g_disp.net_list)
    draw_pads_window(g_disp.net_list, 1, 1, x0, y0, x1, y1);
  else
    draw_pads_window(nullptr, on(kVias) ? 1 : 0, on(kPins) ? 1 : 0, x0, y0, x1, y1);
}

// The layers 1 up to the layer count; a colour-0 layer (with its flush) is
// skipped. flush_before: the flush comes before each layer instead of after.
// false when a break key ended them.
bool draw_layers(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool flush_before) {
  for (int32_t layer = 1; layer <= lay_count(); ++layer) {
    if (user_break()) return false;
    if (disp_get_layer_color(layer) == 0) continue;
    if (flush_before) scr_flush_timed();
    disp_draw_layer_traces(layer, g_disp.net_list, x0, y0, x1, y1);
    if (!flush_before) scr_flush_timed();
  }
  return true;
}

// The stages after the border; false when a break key stopped them.
bool draw_stages(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The grid comes first so that the later stages paint over it.
  if (on(kGrid)) draw_grid(x0, y0, x1, y1, 0);
  if (on(kOutline)) disp_draw_board_outline();
  scr_flush_timed();
  if (user_break_peek()) return false;
  // The counts are reset before pads and layers are drawn. hist_update runs only after those
  // stages have finished without a break.
  if (on(kHistograms)) hist_clear_counts();
  // The order decides what lies on top: filled pads go under the components and layers, and other
  // pads go over them.
  if (g_disp.pads_filled == 1) {
    draw_pads(x0, y0, x1, y1);
    scr_flush_timed();
    if (on(kComponents)) cmp_draw_all(x0, y0, x1, y1);
    if (!draw_layers(x0, y0, x1, y1, false)) return false;
  } else {
    if (on(kComponents)) cmp_draw_all(x0, y0, x1, y1);
    const bool whole = draw_layers(x0, y0, x1, y1, true);
    // These pads are drawn even when a break has ended the layers, and the result is tested only
    // afterwards.
    draw_pads(x0, y0, x1, y1);
    if (!whole) return false;
  }
  if (user_break_peek()) return false;
  if (on(kText)) txt_draw_window(x0, y0, x1, y1);
  if (user_break_peek()) return false;
  if (on(kRatsnest)) {
    // In the net view only the listed nets get their ratsnest lines.
    if (g_disp.net_list) net_rats_draw_list(g_disp.net_list, 0);
    else net_rats_draw_all(0);
  }
  if (user_break_peek()) return false;
  if (on(kHistograms)) hist_update();
  crsh_on();
  if (on(kDrcErrors)) {
    drc_markers_draw();
    grp_conflict_draw(0);
  }
  if (user_break_peek()) return false;
  if (on(kConnErrors)) conn_markers_draw(0xFFFF);
  return true;
}
}  // namespace

// Redraws one world rectangle from an empty view. The overlays are taken away before clearing, the
// reference cross and world border come next, and draw_stages paints what the flags ask for. A
// break skips the groups that follow, but the wait cursor is ended in both cases.
void disp_draw_window(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  wait_cursor_begin();
  user_break_peek();
  crsh_off();
  cmp_highlight_clear();
  overlays_hide();
  disp_clear();
  disp_draw_ref_cross();
  disp_draw_world_border();
  if (draw_stages(x0, y0, x1, y1)) {
    grp_draw();
    overlays_show();
  }
  wait_cursor_end();
}

void disp_draw_world_border() {
  // This is the same limit that disp_redraw_cb applies to coordinates, so the border marks the
  // edge of the drawable world.
  const int32_t m = 1000000000;
  draw_line(-m, -m, -m, m, 0, 15, 0, 1, 0);
  draw_line(-m, m, m, m, 0, 15, 0, 1, 0);
  draw_line(m, m, m, -m, 0, 15, 0, 1, 0);
  draw_line(m, -m, -m, -m, 0, 15, 0, 1, 0);
}

void disp_draw_board_outline() {
  const ShapeRec* shape = brd_outline_get();
  // A board without its own outline gets one from its extents, and when that fails too nothing is
  // drawn.
  if (!shape) shape = brd_outline_from_extents();
  if (!shape) return;
  // A line of this width lies centred on the outline, so it is doubled to reach the full clearance
  // on each side: a clearance of 200000 gives a width of 400000. Without a trace table the width
  // is 0.
  const int32_t clearance = tec_trace_table() ? 2 * tec_trace_table()->outline_clearance : 0;
  for (int pass = 0; pass < (on(kClearance) ? 2 : 1); ++pass) {
    const int32_t width = pass ? clearance : 0, colour = pass ? 8 : 1;
    // Each pass starts the walk again, because the previous one has stepped through all lines and
    // arcs.
    shp_outline_begin(shape, 0);
    while (shp_outline_next_line()) {
      const ShapeLine& l = shp_outline_line();
      draw_line(l.x1, l.y1, l.x2, l.y2, width, colour, 0, 1, 0);
    }
    while (shp_outline_next_arc()) {
      const ShapeArc& a = shp_outline_arc();
      draw_arc(a.cx, a.cy, a.r, a.start, a.sweep, width, colour, 0, 1, 0);
    }
  }
}

void disp_post_redraw() { ui_port().view_invalidate(); }

void disp_redraw_request() {
  disp_post_redraw();
  const int32_t shown = on(kHistograms) ? 1 : 0;
  // The histogram data is released once, at the first request after the flag went off. The state
  // remembered below prevents a second release.
  if (!shown && g_disp.histograms_drawn) hist_free();
  g_disp.histograms_drawn = shown;
}

// Clears the view and asks for a repaint; the drawing itself is left to the view. The flags are
// recorded as drawn at once, so a refresh that follows directly does not ask again.
void disp_redraw() {
  overlays_hide();
  disp_clear();
  disp_redraw_request();
  g_disp.flags_drawn = g_disp.flags;
  overlays_show();
}

void disp_refresh_if_changed() {
  if (g_disp.flags != g_disp.flags_drawn || g_disp.redraw_needed) disp_redraw();
  // Cleared on both paths, so a request is served once.
  g_disp.redraw_needed = 0;
}

int32_t disp_redraw_needed() { return g_disp.redraw_needed; }

// Draws a reduced picture of outline, components, texts and the component highlights. The drawing
// functions work from shared settings, so the flags, drill marks and fill style are changed for
// the duration and put back at the end.
void disp_draw_birdseye(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint32_t keep = kForce | kPin1 | kRefdes | kValue | kComponents;
  const uint32_t flags = g_disp.flags;
  const int32_t drill = g_disp.drill_marks, fill = g_disp.fill_style;
  wait_cursor_begin();
  // Of the five bits in keep only kComponents stays on; bits outside keep retain their values.
  g_disp.flags = (flags & ~keep) | kComponents;
  g_disp.drill_marks = g_disp.fill_style = 0;
  disp_draw_board_outline();
  cmp_draw_all(x0, y0, x1, y1);
  txt_draw_window(x0, y0, x1, y1);
  grp_highlight_components();
  wait_cursor_end();
  g_disp.pads_filled = 1;
  // Only the five bits come from the saved word. The others are taken from the current word, so a
  // change made to them during the drawing survives.
  g_disp.flags = (g_disp.flags & ~keep) | (flags & keep);
  g_disp.drill_marks = drill;
  g_disp.fill_style = fill;
}

void disp_toggle_layer(int32_t number, int32_t draw) {
  // Callers pass a layer number, while colours and visibility are stored by internal index.
  const int32_t index = lay_num_to_index(number);
  char text[256];
  const bool visible = disp_get_layer_visible(index) != 0;
  string_format(text, msg_get_text(visible ? 367 : 368), layer_name(number));
  stat_text(text);
  if (visible) {
    // When hiding, the traces are redrawn before the flag is cleared; when showing, the flag is
    // set first. The drawing thus runs with the layer marked visible in both cases.
    if (draw) disp_redraw_layer_traces(index);
    disp_set_layer_visible(index, 0);
  } else {
    disp_set_layer_visible(index, 1);
    if (draw) trc_draw_layer_window(index);
  }
}

// ---- selective net view ----

namespace {
// Puts the net at the head without looking for a duplicate, so a net pushed twice is listed twice.
// If no memory is available, the list stays as it was.
void net_list_push(int32_t net) {
  auto* n = static_cast<NetViewNode*>(mem_alloc_at("Pcxdisp", 728, sizeof(NetViewNode)));
  if (!n) return;
  n->net = net;
  n->next = g_disp.net_list;
  g_disp.net_list = n;
}

void show_net_name(int32_t net) {
  const NetRec* rec = Fndnnet(net);
  char text[256];
  // A net that is not found is shown with an empty name.
  string_format(text, msg_get_text(183), rec ? rec->name : "");
  stat_print(0, text);
}
}  // namespace

const NetViewNode* disp_net_view_list() { return g_disp.net_list; }
int32_t disp_net_view_current() { return g_disp.net_current; }

int32_t disp_net_view_select(int32_t net) {
  // Only records the choice; the list and the screen change when disp_net_view_show is called.
  g_disp.net_selected = g_disp.net_current = net;
  return 1;
}

// Switches to the net view and shows the selected net, beside the listed ones when add is set and
// alone otherwise. Call disp_net_view_save first, because the flags are reduced here and only a
// saved word can bring them back.
int32_t disp_net_view_show(int32_t add) {
  g_disp.net_view = true;
  // In the low byte only outline, refdes and value survive, and stepping is switched on. The
  // starting word 0x1206F becomes 0x12009.
  g_disp.flags = (g_disp.flags & ~0xFFu) | (g_disp.flags & (kOutline | kRefdes | kValue)) | kNetStep;
  // 0xFFFF stands for no net: the view is active with reduced flags, but the list is left alone.
  if (g_disp.net_selected == 0xFFFF) return 1;
  g_disp.redraw_needed = 1;
  if (!add) free_net_list();
  net_list_push(g_disp.net_selected);
  disp_refresh_if_changed();
  show_net_name(g_disp.net_selected);
  return 1;
}

int32_t disp_net_view_only() { return disp_net_view_show(0); }
int32_t disp_net_view_add() { return disp_net_view_show(1); }

int32_t disp_net_view_set_last(int32_t net) {
  // Overwrites the newest entry, so the list grows only if it was empty.
  if (g_disp.net_list) g_disp.net_list->net = net;
  else net_list_push(net);
  return 1;
}

int32_t disp_net_view_push(int32_t net) {
  net_list_push(net);
  return 1;
}

int32_t disp_net_view_clear() {
  free_net_list();
  return 1;
}

// Replaces the newest listed net by its neighbour in name order, 0 for the previous and 1 for the
// next. Other listed nets stay shown.
int32_t disp_net_view_step(int32_t direction) {
  g_disp.net_view = true;
  if (!g_disp.net_list || !on(kNetStep)) return 1;
  const uint32_t next = net_neighbour_by_name(static_cast<uint32_t>(g_disp.net_list->net), direction);
  // At the end of the names, or if the neighbour is not found, the current net remains.
  if (next == 0xFFFF || !Fndnnet(static_cast<int32_t>(next))) return 1;
  g_disp.net_current = static_cast<int32_t>(next);
  g_disp.redraw_needed = 1;
  disp_net_view_set_last(g_disp.net_current);
  disp_refresh_if_changed();
  show_net_name(g_disp.net_current);
  return 1;
}

int32_t disp_net_view_prev() { return disp_net_view_step(0); }
int32_t disp_net_view_next() { return disp_net_view_step(1); }

int32_t disp_net_view_save() {
  // Only the first save counts until a restore. A second one made inside the view would store the
  // reduced flags and lose the user's.
  if (!g_disp.saved) {
    g_disp.saved_flags = g_disp.flags;
    g_disp.saved = true;
  }
  return 1;
}

namespace {
void net_view_restore(bool redraw) {
  g_disp.net_view = false;
  // Without saved flags only the active mark is cleared; the net list and the flags stay.
  if (!g_disp.saved) return;
  free_net_list();
  g_disp.flags = g_disp.saved_flags;
  g_disp.saved = false;
  if (!redraw) return;
  // Forces the redraw even when the restored flags equal the drawn ones, since the net list has
  // changed as well.
  g_disp.redraw_needed = 1;
  disp_refresh_if_changed();
}
}  // namespace

void disp_net_view_reset() { net_view_restore(true); }
int32_t disp_net_view_end() {
  net_view_restore(false);
  return 1;
}

// ---- layers, pads and vias ----

int32_t layer_to_position(int32_t layer) {
  // Converts an internal layer index to a stack position. With four layers, number -1 gives
  // position 0, number -2 gives 3, and the special layer -3 gives 4, one past the stack. Layer 0
  // gives -1.
  if (layer == -3) return lay_count();
  if (layer == 0) return -1;
  const int32_t number = lay_index_to_num(layer);
  if (number == -1) return 0;
  if (number == -2) return lay_count() - 1;
  return number;
}

int32_t layer_from_position(int32_t position) {
  // Undoes layer_to_position, testing the special positions first because the two outer layers are
  // looked up by -1 and -2, not by their position.
  if (position == -1) return 0;
  const int32_t count = lay_count();
  if (position == count) return -3;
  if (position == 0) return lay_num_to_index(-1);
  if (position == count - 1) return lay_num_to_index(-2);
  return lay_num_to_index(position);
}

// Translates the stored mask, ordered by internal index, into one ordered by stack position. If
// internal layer 1 lies at position 3, stored bit 0 becomes bit 3.
uint32_t pad_get_default_layers() {
  uint32_t mask = 0;
  for (int32_t layer = 1; layer <= lay_count(); ++layer)
    if (g_disp.default_pad_layers & (1u << (layer - 1))) mask |= 1u << layer_to_position(layer);
  return mask;
}

void pad_set_default_layers(uint32_t mask) {
  const int32_t count = lay_count();
  uint32_t set = 0;
  // Bits at positions beyond the layer count are dropped, so reading the mask back can give fewer
  // bits than were passed in.
  for (int32_t p = 0; p < count && p < 32; ++p) {
    if (!(mask & (1u << p))) continue;
    const int32_t number = p == 0 ? -1 : p == count - 1 ? -2 : p;
    const int32_t layer = lay_num_to_index(number);
    if (layer >= 1 && layer <= 32) set |= 1u << (layer - 1);
  }
  g_disp.default_pad_layers = set;
}

// Rebuilds the list of via codes that have a nonzero drill radius. They are packed at the front in
// code order and the rest is filled with -1, which readers take as the end. Without a radius table
// all 16 entries are -1.
int32_t via_list_defined() {
  const int32_t* radius = tec_drill_radius_table();
  int32_t n = 0;
  for (int32_t code = TEC_VIA_FIRST; code < TEC_VIA_FIRST + 16; ++code)
    if (radius && radius[code] != 0) g_disp.via_list[n++] = code;
  for (; n < 16; ++n) g_disp.via_list[n] = -1;
  return 0;
}

const int32_t* via_list() { return g_disp.via_list; }

int32_t via_get_default_index() {
  // The list is rebuilt first because drill sizes may have changed. A default code that is no
  // longer defined then gives 0, the same as "Calculated".
  via_list_defined();
  if (!g_disp.default_via_set) return 0;
  // The result counts from 1: a default found in the second entry gives 2.
  for (int32_t i = 0; i < 16 && g_disp.via_list[i] >= 0; ++i)
    if (g_disp.via_list[i] == g_disp.default_via) return i + 1;
  return 0;
}

// i is the 0-based position in the via list; negative means "Calculated".
void via_set_default_index(int32_t i) {
  if (i < 0) {
    g_disp.default_via_set = false;
    return;
  }
  if (i >= 16) return;
  // The code is stored, not the position, so the choice survives when the list is packed
  // differently. An entry past the defined codes stores -1, which via_default_code returns like no
  // choice.
  g_disp.default_via = g_disp.via_list[i];
  g_disp.default_via_set = true;
}

int32_t via_default_code() { return g_disp.default_via_set ? g_disp.default_via : -1; }

int32_t via_code_size_text(int32_t position, char* buffer, int32_t max) {
  // Uses the list as last built by via_list_defined. When 0 is returned the buffer has not been
  // written.
  if (position < 0 || position > 15 || g_disp.via_list[position] < 0 || max <= 0) return 0;
  tec_pad_describe(-1, buffer, static_cast<size_t>(max), g_disp.via_list[position]);
  return 1;
}

int32_t pad_code_size_text(int32_t code, char* buffer, int32_t max) {
  if (code < 0 || code > 239 || max <= 0) return 0;
  tec_pad_describe(-1, buffer, static_cast<size_t>(max), code);
  return 1;
}

namespace {
// The value slot of item 0..8 of pad code code of row row; null otherwise.
PadStackEntry* pad_entry_of(int32_t code, int32_t row) {
  // A row outside 0 to 2 falls back to row 1.
  PadStackEntry* r = tec_pad_row(row >= 0 && row <= 2 ? row : 1);
  return r && code >= 0 && code < TEC_PAD_CODES ? &r[code] : nullptr;
}
}  // namespace

int32_t pad_table_get(int32_t code, int32_t row, int32_t item) {
  // The drill is kept once per code, so the row plays no part for item 9. A missing table or a
  // code out of range gives -1.
  if (item == 9) {
    const int32_t* d = tec_drill_table();
    return d && code >= 0 && code < TEC_PAD_CODES ? d[code] : -1;
  }
  const PadStackEntry* e = pad_entry_of(code, row);
  if (!e) return -1;
  switch (item) {
    case 0: return e->x1;
    case 1: return e->x2;
    case 2: return e->y;
    case 3: return e->radius;
    case 4: return e->clearance;
    case 5: case 6: case 7: case 8: return e->aperture[item - 5];
    default: return -1;
  }
}

void pad_table_set(int32_t code, int32_t row, int32_t item, int32_t value) {
  if (item == 9) {
    int32_t* d = tec_drill_table();
    int32_t* r = tec_drill_radius_table();
    if (!d || !r || code < 0 || code >= TEC_PAD_CODES) return;
    d[code] = value;
    // The radius is half the drill rounded up, so 5 gives 3. A drill of -1 gives 0, which makes
    // via_list_defined leave that code out.
    r[code] = value >= 0 ? (value + 1) / 2 : value / 2;
    return;
  }
  PadStackEntry* e = pad_entry_of(code, row);
  if (!e) return;
  switch (item) {
    case 0: e->x1 = value; break;
    case 1: e->x2 = value; break;
    case 2: e->y = value; break;
    case 3: e->radius = value; break;
    case 4: e->clearance = value; break;
    // An aperture is one byte, so a larger value loses its upper bits: 256 is stored as 0.
    case 5: case 6: case 7: case 8: e->aperture[item - 5] = static_cast<uint8_t>(value); break;
    default: break;
  }
}

const char* design_get_customer() {
  // The buffer is shared between calls, so a returned pointer shows the newer name after the next
  // call. A caller that wants to keep the text must copy it.
  static char name[32];
  if (!dsg_get_name(name, static_cast<int32_t>(sizeof name) - 1)) name[0] = 0;
  return name;
}

// The customer is the design's name, saved with it.
void design_set_customer(const char* name) {
  // A name longer than 20 characters is ignored as a whole, not shortened; 20 characters and the
  // closing zero just fill text.
  if (std::strlen(name) > 20) return;
  char text[21];
  std::snprintf(text, sizeof text, "%s", name);
  string_normalize_name(text);
  // The comparison uses the normalised text, so a name that differs only by what normalising
  // removes does not mark the design as changed.
  if (std::strcmp(text, design_get_customer()) == 0) return;
  dsg_set_name(text);
  design_mark_modified(0);
}
