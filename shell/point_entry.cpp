// Point entry, arc entry and typed values on the edit bar: loops over core
// key codes until the user clicks, presses Enter, types a value or cancels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/geo_objects.h"
#include "shell/ui_port.h"

namespace {
struct PointEntry {
  int32_t angle_mode = 0;          // 0 orthogonal bend, 1 45-degree bend, 2 straight
  bool allow_all = false;          // all-angle permission of the current anchor
  bool layer_keys = false;         // layer keys allowed during point entry
  int32_t anchor_x = 0, anchor_y = 0;  // start of the rubber-band line
  int32_t last_x = 0, last_y = 0;  // last point taken
  bool from_cursor = false;        // the last point came from the cursor
  int32_t arc_x = 0, arc_y = 0;    // start point of the next arc-entry element
  int32_t list_kind = 0;           // what the edit bar's list offers
  int32_t* arc_mode = nullptr;     // mode of the running arc entry
  bool arc_asking_end = false;     // the end of an arc is being asked
  bool arc_reversed = false;       // that arc runs clockwise
  GeoSeg seg{};                    // the element of a line entry
  GeoArc arc{};                    // the element of an arc entry (its box below, no pool)
  GeoBox arc_box{};                // the arc's bounding box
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

int32_t point_loop(int32_t prompt, int32_t* x, int32_t* y, bool angled) {
  if (prompt & 0xFFFF) {
    stat_blank_prompt(stat_line_len());
    stat_print(0, msg_get_text(prompt));
  }
  input_hook_enable();
  key_bind(772, nullptr);
  int32_t key;
  for (;;) {
    key = input_get_key();
    if (key == -1) break;
    if (key == 32 && angled) {
      g_pt.angle_mode = g_pt.angle_mode == 0 ? 1 : g_pt.angle_mode == 1 && g_pt.allow_all ? 2 : 0;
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
}

int32_t input_set_angle_mode(int32_t index) {
  if (index >= 0 && index <= 2) g_pt.angle_mode = index;
  return g_pt.angle_mode;
}

int32_t input_get_angle_mode() { return g_pt.angle_mode; }
void input_allow_layer_keys(int32_t on) { g_pt.layer_keys = on != 0; }

void input_get_last_point(int32_t* x, int32_t* y) {
  *x = g_pt.last_x;
  *y = g_pt.last_y;
}

void input_set_last_point(int32_t x, int32_t y) {
  g_pt.last_x = x;
  g_pt.last_y = y;
}

namespace {
// The two keys of the arc entry: while the first point is asked they switch
// between line and arc mode, while the end of an arc is asked they reverse
// its direction.
int32_t arc_entry_key(int32_t) {
  if (g_pt.arc_asking_end) g_pt.arc_reversed = !g_pt.arc_reversed;
  else if (g_pt.arc_mode) *g_pt.arc_mode = *g_pt.arc_mode == 1 ? 0 : 1;
  return 0;
}

// A point other than (x, y), or 1 when cancelled.
int32_t other_point(int32_t prompt, int32_t x, int32_t y, int32_t* px, int32_t* py, bool angled) {
  int32_t r;
  do {
    *px = x;
    *py = y;
    r = angled ? input_point_angled(prompt, px, py) : input_point_noreset(prompt, px, py);
  } while (r != 1 && *px == x && *py == y);
  return r;
}

// The arc about the centre from the start point to the direction of the
// end point: anticlockwise, or clockwise (a negative sweep) when reversed;
// equal directions make a full turn.
void arc_from_points(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t ex, int32_t ey) {
  int32_t r = static_cast<int32_t>(geo_dist(cx, cy, x, y));
  int32_t start = geo_angle(static_cast<int64_t>(y) - cy, static_cast<int64_t>(x) - cx);
  int32_t end = geo_angle(static_cast<int64_t>(ey) - cy, static_cast<int64_t>(ex) - cx);
  int32_t sweep = ((end - start) % ANGLE_FULL + ANGLE_FULL) % ANGLE_FULL;
  if (sweep == 0) sweep = ANGLE_FULL;
  if (g_pt.arc_reversed) sweep -= ANGLE_FULL;
  if (sweep == 0) sweep = -ANGLE_FULL;
  g_pt.arc.tag = GEO_TAG_ARC;
  g_pt.arc_box.tag = GEO_TAG_BOX;
  g_pt.arc.box = &g_pt.arc_box;
  arc_set(&g_pt.arc, cx, cy, r, start, sweep);
  geo_polar_pnt(cx, cy, r, start + sweep, &g_pt.arc_x, &g_pt.arc_y);
}
}  // namespace

int32_t arc_input(int32_t x, int32_t y, int32_t colour, int32_t, int32_t allow_all, void** element,
                  int32_t* mode, int32_t, int32_t key1, int32_t key2) {
  int32_t old = rubber_band_set_color(colour);
  *element = nullptr;
  g_pt.arc_x = x;
  g_pt.arc_y = y;
  g_pt.arc_mode = mode;
  KeyHandler old1 = key1 ? key_bind(key1, arc_entry_key) : nullptr;
  KeyHandler old2 = key2 ? key_bind(key2, arc_entry_key) : nullptr;
  int32_t result = 1;
  for (;;) {
    input_set_anchor(x, y, allow_all);
    int32_t px, py;
    if (other_point(*mode == 1 ? 530 : 0, x, y, &px, &py, *mode != 1) == 1) break;
    if (*mode != 1) {
      seg_set(&g_pt.seg, x, y, px, py);
      *element = &g_pt.seg;
      g_pt.arc_x = px;
      g_pt.arc_y = py;
      result = 2;
      break;
    }
    // Cancelling the end asks the centre again.
    g_pt.arc_asking_end = true;
    g_pt.arc_reversed = false;
    int32_t ex, ey;
    int32_t r = other_point(341, x, y, &ex, &ey, false);
    g_pt.arc_asking_end = false;
    if (r == 1) continue;
    arc_from_points(x, y, px, py, ex, ey);
    *element = &g_pt.arc;
    result = 2;
    break;
  }
  if (key1) key_bind(key1, old1);
  if (key2) key_bind(key2, old2);
  g_pt.arc_mode = nullptr;
  rubber_band_set_color(old);
  return result;
}

void arc_input_last_point(int32_t* x, int32_t* y) {
  *x = g_pt.arc_x;
  *y = g_pt.arc_y;
}

int32_t rubber_band_set_color(int32_t colour) {
  CoreDisplayState& d = core_display_state_edit();
  int32_t old = d.rubber_band_color;
  d.rubber_band_color = colour;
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
  int32_t r = ui_port().prompt_value(prompt ? prompt : "", text);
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
int32_t prompt_get_list() { return g_pt.list_kind; }
