// Point entry, arc entry and typed values on the edit bar: loops over core
// key codes until the user clicks, presses Enter, types a value or cancels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/components.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "shell/ui_port.h"

namespace {
struct PointEntry {
  int32_t angle_mode = 0;          // 0 orthogonal bend, 1 45-degree bend, 2 straight
  bool allow_all = false;          // all-angle permission of the current anchor
  bool layer_keys = false;         // layer keys allowed during point entry
  int32_t anchor_x = 0, anchor_y = 0;  // start of the rubber-band line
  int32_t last_x = 0, last_y = 0;  // last point taken
  bool from_cursor = false;        // the last point came from the cursor
  int32_t list_kind = 0;           // what the edit bar's list offers
} g_pt;

int32_t give_star(int32_t) { return '*'; }
int32_t swallow(int32_t) { return 0; }

int32_t typed_point(int32_t* x, int32_t* y) {
  int32_t tx = 0, ty = 0;
  if (!dlg_coordinate(&tx, &ty)) return 1;
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  // Typed coordinates are relative to the board reference point outside the
  // shape editor.
  if (core_interaction_state() != 5) {
    tx += rx;
    ty += ry;
  }
  *x = tx;
  *y = ty;
  return 2;
}

// With "Always show SMD" the layer is redrawn alone; otherwise the board.
void toggle(int32_t number) {
  bool smd = (disp_flags() >> 18) & 1;
  disp_toggle_layer(number, smd ? 1 : 0);
  if (!smd) view_redraw();
}

// 'T' and 'B' toggle the outer layers and a digit an inner one, each after
// a question on the edit bar; a cancelled question toggles nothing.
void layer_key(int32_t key) {
  if (key == 'T' || key == 'B') {
    char text[2] = {static_cast<char>(key), 0};
    if (editbar_prompt(msg_get_text(365), text, 3, 1, 1) != 1) toggle(key == 'B' ? -2 : -1);
  } else if (key >= '0' && key <= '9') {
    int32_t n = key - '0';
    if (editbar_prompt(msg_get_text(366), &n, 1, 10, 0) != 1 && n >= 1 && n <= lay_count() - 2)
      toggle(n);
  } else {
    return;
  }
  key_bind(772, nullptr);
}

// An angled point is where the rubber-band line bends. The line follows the
// cursor only as moves arrive, so it is drawn to the position taken first.
void taken_on_line(int32_t* x, int32_t* y) {
  if (!crsh_installed(crsh_line_func)) return;
  crsh_move(*x, *y);
  crsh_line_corner(x, y);
}

int32_t point_loop(int32_t prompt, int32_t* x, int32_t* y, bool angled) {
  if (prompt & 0xFFFF) {
    stat_blank_prompt(stat_line_len());
    stat_print(0, msg_get_text(prompt));
  }
  input_hook_enable();
  if (angled) crsh_set_line_mode(g_pt.angle_mode);
  key_bind(772, nullptr);
  int32_t key;
  for (;;) {
    key = input_get_key();
    if (key == -1) break;
    if (key == 32 && angled) {
      g_pt.angle_mode = g_pt.angle_mode == 0 ? 1 : g_pt.angle_mode == 1 && g_pt.allow_all ? 2 : 0;
      crsh_set_line_mode(g_pt.angle_mode);
      continue;
    }
    if (key == 13 || key == 513 || key == 27 || key == 772) break;
    if (g_pt.layer_keys && key < 256) layer_key(key >= 'a' && key <= 'z' ? key - 32 : key);
  }
  key_bind(772, give_star);
  g_pt.from_cursor = true;
  int32_t result = 1;
  if (key == 13 || key == 513) {
    cursor_get_pos(x, y);
    if (angled) taken_on_line(x, y);
    result = 3;
  } else if (key == 772) {
    g_pt.from_cursor = false;
    result = typed_point(x, y);
  }
  if (prompt & 0xFFFF) stat_reset();
  if (result != 1) input_set_last_point(*x, *y);
  return result;
}

std::string value_text(const void* value, int32_t type, int32_t max_len) {
  char buf[600];
  switch (type) {
    case 0: case 2: std::snprintf(buf, sizeof buf, "%d", *static_cast<const int32_t*>(value)); break;
    case 1: std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint32_t*>(value)); break;
    case 4: coord_format(*static_cast<const int32_t*>(value), buf, 0); break;
    case 5: case 14: coord_format(*static_cast<const int32_t*>(value), buf, 1); break;
    case 7: buf[0] = 0; break;
    case 12: std::snprintf(buf, sizeof buf, "%d", *static_cast<const int16_t*>(value)); break;
    case 13: std::snprintf(buf, sizeof buf, "%.3f", *static_cast<const double*>(value)); break;
    case 15: std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint16_t*>(value)); break;
    case 6: std::snprintf(buf, sizeof buf, "%.*s", max_len, static_cast<const char*>(value)); break;
    default: std::snprintf(buf, sizeof buf, "%.512s", static_cast<const char*>(value)); break;
  }
  return buf;
}

void store_value(const std::string& text, void* value, int32_t type, int32_t max_len) {
  const char* t = text.c_str();
  switch (type) {
    case 0: case 1: case 2:
      *static_cast<int32_t*>(value) = static_cast<int32_t>(std::strtoll(t, nullptr, 10));
      break;
    case 4: case 5: case 14: {
      std::string copy = text;
      *static_cast<int32_t*>(value) = static_cast<int32_t>(coord_parse(copy.data()));
      break;
    }
    case 12: *static_cast<int16_t*>(value) = static_cast<int16_t>(std::strtol(t, nullptr, 10)); break;
    case 13: *static_cast<double*>(value) = std::strtod(t, nullptr); break;
    case 15: *static_cast<uint16_t*>(value) = static_cast<uint16_t>(std::strtoul(t, nullptr, 10)); break;
    default: {
      size_t n = text.size() < static_cast<size_t>(max_len) ? text.size() : static_cast<size_t>(max_len);
      std::memcpy(value, t, n);
      static_cast<char*>(value)[n] = '\0';
    }
  }
}
}  // namespace

int32_t input_point(int32_t prompt, int32_t* x, int32_t* y) {
  input_set_abort(0);
  return point_loop(prompt, x, y, false);
}

int32_t input_point_noreset(int32_t prompt, int32_t* x, int32_t* y) {
  return point_loop(prompt, x, y, false);
}

int32_t input_point_angled(int32_t prompt, int32_t* x, int32_t* y) {
  return point_loop(prompt, x, y, true);
}

int32_t input_point_mode(int32_t prompt, int32_t* x, int32_t* y, int32_t mode, int32_t angled) {
  int32_t old = g_pt.angle_mode;
  input_set_angle_mode(mode);
  int32_t r = point_loop(prompt, x, y, angled != 0);
  g_pt.angle_mode = old;
  return r;
}

void input_set_anchor(int32_t x, int32_t y, int32_t allow_all) {
  g_pt.allow_all = allow_all != 0;
  if (!g_pt.allow_all && g_pt.angle_mode == 2) g_pt.angle_mode = 0;
  g_pt.anchor_x = x;
  g_pt.anchor_y = y;
  // A new anchor restarts the line rather than installing it twice.
  crsh_remove_opt(crsh_line_func, 0);
  crsh_line_start(x, y, g_pt.angle_mode);
  crsh_on();
}

int32_t input_set_angle_mode(int32_t index) {
  if (index >= 0 && index <= 2) {
    g_pt.angle_mode = index;
    crsh_set_line_mode(index);
  }
  return g_pt.angle_mode;
}

int32_t input_get_angle_mode() { return g_pt.angle_mode; }
void input_allow_layer_keys(int32_t on) { g_pt.layer_keys = on != 0; }
int32_t input_layer_keys_allowed() { return g_pt.layer_keys ? 1 : 0; }

void input_get_last_point(int32_t* x, int32_t* y) {
  *x = g_pt.last_x;
  *y = g_pt.last_y;
}

void input_set_last_point(int32_t x, int32_t y) {
  g_pt.last_x = x;
  g_pt.last_y = y;
}

namespace {
// Arc entry: kept from one call to the next.
struct ArcEntry {
  GeoSeg seg{};                  // the element of a line entry
  GeoArc arc{};                  // the element of an arc entry (its box below, no pool)
  GeoBox arc_box{};              // the arc's bounding box
  int32_t x = 0, y = 0;          // start point: the end of the element entered last
  int32_t cx = 0, cy = 0;        // centre of the arc being entered
  int32_t r = 0;                 // its radius
  int32_t start = 0;             // its start angle
  bool have_centre = false;      // an arc was entered, its centre can be resumed
  int32_t mode = 0;              // entry mode: 0 line, 1 arc
  bool reversed = false;         // direction: clockwise, negative sweep
  bool snap = false;             // arc ends are moved onto the grid
  int32_t allow_all = 0;         // all-angle permission of line mode
  int32_t colour = 15;           // rubber-band colour index
  bool circle_on = false;        // the centre preview is installed
  bool arc_on = false;           // the end preview is installed
} g_arc;

// The sweep from the start angle to a direction: counter-clockwise and
// positive, or clockwise and negative when reversed; equal directions make
// a full turn.
int32_t sweep_to(int32_t angle) {
  int32_t sweep = (angle - g_arc.start) % ANGLE_FULL;
  if (g_arc.reversed) {
    if (sweep >= 0) sweep -= ANGLE_FULL;
  } else if (sweep <= 0) {
    sweep += ANGLE_FULL;
  }
  return sweep;
}

int32_t direction(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  return geo_angle(static_cast<int64_t>(y) - cy, static_cast<int64_t>(x) - cx);
}

// Previews drawn in XOR; modes 0 and 1 draw and erase.
int16_t centre_preview(int32_t x, int32_t y, int32_t mode) {
  if (mode != 0 && mode != 1) return 0;
  const int32_t r = static_cast<int32_t>(geo_dist(x, y, g_arc.x, g_arc.y));
  if (r > 0) draw_circle(x, y, r, g_arc.colour, 0, 0, 1);
  return 0;
}

int16_t end_preview(int32_t x, int32_t y, int32_t mode) {
  if ((mode != 0 && mode != 1) || (x == g_arc.cx && y == g_arc.cy)) return 0;
  draw_arc(g_arc.cx, g_arc.cy, g_arc.r, g_arc.start, sweep_to(direction(g_arc.cx, g_arc.cy, x, y)), 0,
           g_arc.colour, 0, 0, 1);
  return 0;
}

void previews_remove() {
  if (g_arc.circle_on) crsh_remove(centre_preview);
  if (g_arc.arc_on) crsh_remove(end_preview);
  g_arc.circle_on = g_arc.arc_on = false;
}

// The entry leaves no rubber-band line of its own behind.
void entry_end() {
  previews_remove();
  crsh_remove_opt(crsh_line_func, 0);
}

// The rubber band of the mode, with the circle through the start in arc mode.
void mode_setup() {
  previews_remove();
  input_set_anchor(g_arc.x, g_arc.y, g_arc.mode == 1 ? 1 : g_arc.allow_all);
  if (g_arc.mode == 1) {
    crsh_install(centre_preview, g_arc.x, g_arc.y);
    g_arc.circle_on = true;
  }
}

int32_t key_mode_switch(int32_t) {
  crsh_off();
  g_arc.mode = g_arc.mode == 1 ? 0 : 1;
  trc_set_arc_method(g_arc.mode);
  mode_setup();
  crsh_on();
  return 0;
}

int32_t key_direction(int32_t) {
  crsh_off();
  g_arc.reversed = !g_arc.reversed;
  crsh_on();
  return 0;
}

bool on_grid(int32_t v, int32_t grid) { return grid <= 0 || v % grid == 0; }

int32_t midpoint(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b + 1;
  return static_cast<int32_t>(s >= 0 ? s / 2 : -((-s + 1) / 2));
}

// Moves an arc whose far end lies off the grid onto it: the far end goes
// to the nearest grid point and the centre to where circles of the old
// radius about the two ends cross, nearest the old centre. The start stays
// where the element before it ends, also off the grid; a full turn ends
// there too and is left as it is.
void snap_arc(int32_t* far_x, int32_t* far_y, int32_t* sweep) {
  const int32_t grid = grid_get();
  const int32_t x1 = g_arc.x, y1 = g_arc.y;
  if (*sweep == ANGLE_FULL || *sweep == -ANGLE_FULL) return;
  if (on_grid(x1, grid) && on_grid(y1, grid) && on_grid(*far_x, grid) && on_grid(*far_y, grid)) return;
  const int32_t sx2 = grid_snap(*far_x), sy2 = grid_snap(*far_y);
  if (sx2 == x1 && sy2 == y1) return;  // no arc left between the ends
  GeoCircle c1{GEO_TAG_CIRCLE, x1, y1, g_arc.r, nullptr};
  GeoCircle c2{GEO_TAG_CIRCLE, sx2, sy2, g_arc.r, nullptr};
  int32_t ax, ay, bx, by;
  const int n = circle_circle_intersect(&c1, &c2, &ax, &ay, &bx, &by);
  int32_t cx = midpoint(x1, sx2), cy = midpoint(y1, sy2);
  if (n >= 1) cx = ax, cy = ay;
  if (n == 2 && geo_dist2(bx, by, g_arc.cx, g_arc.cy) < geo_dist2(ax, ay, g_arc.cx, g_arc.cy)) cx = bx, cy = by;
  const bool negative = *sweep < 0;
  int64_t r = 0;
  int32_t start = 0;
  geo_dist_angle(cx, cy, x1, y1, &r, &start);
  g_arc.cx = cx, g_arc.cy = cy;
  g_arc.r = static_cast<int32_t>(r);
  g_arc.start = start;
  const bool saved = g_arc.reversed;
  g_arc.reversed = negative;
  *sweep = sweep_to(direction(cx, cy, sx2, sy2));
  g_arc.reversed = saved;
  *far_x = sx2, *far_y = sy2;
}

// A point; 1 when cancelled.
int32_t ask(int32_t prompt, int32_t* x, int32_t* y) { return input_point_angled(prompt, x, y); }
}  // namespace

void arc_keys_bind(int32_t key1, int32_t key2, KeyHandler handler) {
  if (key1) key_bind(key1, handler);
  if (key2) key_bind(key2, handler);
}

void arc_keys_unbind(int32_t key1, int32_t key2) { arc_keys_bind(key1, key2, nullptr); }

int32_t arc_input(int32_t x, int32_t y, int32_t colour, int32_t snap, int32_t allow_all, void** element,
                  int32_t* mode, int32_t resume, int32_t key1, int32_t key2) {
  g_arc.x = x, g_arc.y = y;
  g_arc.snap = snap != 0;
  g_arc.allow_all = allow_all;
  g_arc.mode = *mode == 1 ? 1 : 0;
  const int32_t old_colour = rubber_band_set_color(colour);
  *element = nullptr;
  // The previous centre is taken again only where it makes an arc.
  bool resuming = g_arc.mode == 1 && resume && g_arc.have_centre && !(g_arc.cx == x && g_arc.cy == y);
  int32_t result = 1;
  for (;;) {
    if (!resuming) {
      arc_keys_bind(key1, key2, key_mode_switch);
      mode_setup();
      int32_t px = x, py = y;
      const int32_t got = ask(g_arc.mode == 1 ? 530 : 0, &px, &py);
      previews_remove();
      if (got == 1) break;
      if (px == x && py == y) continue;
      if (g_arc.mode != 1) {
        seg_set(&g_arc.seg, x, y, px, py);
        g_arc.x = px, g_arc.y = py;
        *element = &g_arc.seg;
        result = 2;
        break;
      }
      g_arc.cx = px, g_arc.cy = py;
    }
    resuming = false;
    int64_t r = 0;
    geo_dist_angle(g_arc.cx, g_arc.cy, x, y, &r, &g_arc.start);
    g_arc.r = static_cast<int32_t>(r);
    arc_keys_bind(key1, key2, key_direction);
    input_set_anchor(g_arc.cx, g_arc.cy, 1);
    crsh_install(end_preview, g_arc.cx, g_arc.cy);
    g_arc.arc_on = true;
    int32_t ex, ey, got;
    // The centre gives no direction to end in.
    do {
      ex = g_arc.cx, ey = g_arc.cy;
      got = ask(341, &ex, &ey);
    } while (got != 1 && ex == g_arc.cx && ey == g_arc.cy);
    previews_remove();
    if (got == 1) continue;
    int32_t sweep = sweep_to(direction(g_arc.cx, g_arc.cy, ex, ey));
    int32_t fx, fy;
    geo_polar_pnt(g_arc.cx, g_arc.cy, g_arc.r, g_arc.start + sweep, &fx, &fy);
    if (g_arc.snap) snap_arc(&fx, &fy, &sweep);
    g_arc.arc.tag = GEO_TAG_ARC;
    g_arc.arc_box.tag = GEO_TAG_BOX;
    g_arc.arc.box = &g_arc.arc_box;
    arc_set(&g_arc.arc, g_arc.cx, g_arc.cy, g_arc.r, g_arc.start, sweep);
    g_arc.have_centre = true;
    g_arc.x = fx, g_arc.y = fy;
    *element = &g_arc.arc;
    result = 2;
    break;
  }
  arc_keys_unbind(key1, key2);
  rubber_band_set_color(old_colour);
  entry_end();
  *mode = g_arc.mode;
  return result;
}

void arc_input_last_point(int32_t* x, int32_t* y) {
  *x = g_arc.x;
  *y = g_arc.y;
}

void arc_input_reset() {
  previews_remove();
  g_arc = ArcEntry{};
}

int32_t rubber_band_set_color(int32_t colour) {
  CoreDisplayState& d = core_display_state_edit();
  const int32_t old = d.rubber_band_color;
  d.rubber_band_color = colour;
  g_arc.colour = colour;
  crsh_set_line_color(colour);
  return old;
}

int32_t editbar_prompt(const char* prompt, void* value, int32_t type, int32_t max_len,
                       int32_t keep_hooks) {
  coord_unit_letter_set(type == 14 ? 'M' : 0);
  input_set_abort(0);
  key_bind(772, give_star);
  if (!keep_hooks) {
    input_hook_disable();
    key_bind(258, swallow);
    key_bind(264, swallow);
  }
  std::string text = value_text(value, type, max_len);
  if (text.size() > static_cast<size_t>(max_len)) text.resize(static_cast<size_t>(max_len));
  int32_t r = ui_port().prompt_value(prompt ? prompt : "", text, max_len);
  if (r != 1 && r != 2 && r != 513) r = 1;
  if (r != 1) {
    if (text.size() > static_cast<size_t>(max_len)) text.resize(static_cast<size_t>(max_len));
    store_value(text, value, type, max_len);
  }
  if (!keep_hooks) {
    key_bind(258, nullptr);
    key_bind(264, nullptr);
  }
  g_pt.list_kind = 0;
  return r;
}

void prompt_set_list(int32_t kind) { g_pt.list_kind = kind; }

namespace {
std::vector<std::string>* g_entries = nullptr;  // the list being filled

int add_refdes(CompRec* c) {
  g_entries->emplace_back(c->refdes);
  return 1;
}
int add_net(NetRec* n, uint16_t, void*) {
  if (n->name[0]) g_entries->emplace_back(n->name);
  return 1;
}
void add_shape(ShapeRec* s) {
  if (std::strcmp(s->name, "BOARD") != 0) g_entries->emplace_back(s->name);
}
void add_unused_shape(ShapeRec* s) {
  if (!shp_is_used(s)) add_shape(s);
}
}  // namespace

std::vector<std::string> editbar_list_entries() {
  std::vector<std::string> out;
  g_entries = &out;
  switch (g_pt.list_kind) {
    case 1: cmp_walk(add_refdes); break;
    case 2: net_walk(add_net); break;
    case 3: shp_walk(add_shape); break;
    case 4: shp_walk(add_unused_shape); break;
    default: break;
  }
  g_entries = nullptr;
  return out;
}
int32_t prompt_get_list() { return g_pt.list_kind; }
