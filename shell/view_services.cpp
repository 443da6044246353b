// The view services the core calls: zoom, pan, redraw, the view origin and
// window. The zoom engine itself belongs to the view; the port carries the
// request to it.
#include <cstdint>

#include "core/services.h"
#include "shell/ui_port.h"

namespace {
struct ViewState {
  int32_t mouse_mode = 0;    // 2 rubber-band zoom window, 3 object pick
  bool marker_saved = false; // a view marker is saved
} g_view;
constexpr int64_t kLimit = 1000000000;
}  // namespace

void view_invalidate_full(int32_t, int32_t) { ui_port().view_invalidate(); }

int32_t view_key_zoom_full() {
  input_hook_disable();
  view_zoom(0);
  input_hook_enable();
  return 0;
}

int32_t view_mark_reset() {
  if (input_hook_enabled()) g_view.marker_saved = false;
  return 0;
}

int32_t view_pan_cursor() {
  view_zoom(4);
  return 0;
}

int32_t view_redraw() {
  if (core_display_state().view_window[2] == -2000000001) view_zoom_full();
  else disp_redraw();
  return 1;
}

int32_t view_set_mouse_mode(int32_t mode) {
  int32_t old = g_view.mouse_mode;
  g_view.mouse_mode = mode;
  ui_port().view_mouse_mode(mode);
  return old;
}

void autosave_set_time(int32_t seconds) { ui_port().autosave_set(true, seconds); }
int32_t autosave_get_time() { return ui_port().autosave_get(true); }
void autosave_set_on(int32_t on) { ui_port().autosave_set(false, on); }
int32_t autosave_get_on() { return ui_port().autosave_get(false); }

void view_set_origin(int32_t x, int32_t y) {
  CoreDisplayState& d = core_display_state_edit();
  d.view_x = x < -999999999 ? -kLimit : x;
  d.view_y = y < -999999999 ? -kLimit : y;
}

// The window follows from the origin, the scale and the drawing area. A
// window that comes within 4 pixels of a board edge is moved so that the
// edge lies 2 pixels inside it; one larger than the board range is centred
// on it. Extents are 64-bit: a 32-bit product wraps at coarse scales.
void view_update_window() {
  CoreDisplayState& d = core_display_state_edit();
  if (d.snap_grid == 0) grid_set(1270000);
  auto axis = [&](int64_t& origin, int32_t pixels) {
    int64_t n = pixels - 2, s = d.view_scale, v = n * s;
    int64_t m = v - 2 * kLimit > 4 * s ? v - 2 * kLimit : 4 * s;
    if (origin + v > kLimit - m) origin = kLimit + m / 2 - v;
    if (origin < m - kLimit) origin = -kLimit - m / 2;
    return v;
  };
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  int64_t vx = axis(d.view_x, d.view_px_w), vy = axis(d.view_y, d.view_px_h);
  d.view_window[0] = clamp(d.view_x);
  d.view_window[1] = clamp(d.view_y);
  d.view_window[2] = clamp(d.view_x + vx);
  d.view_window[3] = clamp(d.view_y + vy);
}

void view_zoom(int32_t type) { ui_port().view_zoom(type); }

int32_t view_zoom_full() {
  view_zoom(0);
  return 1;
}

void view_zoom_full_redraw() {
  view_zoom(0);
  frame_redraw();
}

int32_t view_zoom_in_cursor() {
  view_zoom(2);
  return 0;
}

int32_t view_zoom_out_cursor() {
  view_zoom(3);
  return 0;
}

int32_t key_pan() { return view_pan_cursor(); }
int32_t key_zoom_in() { return view_zoom_in_cursor(); }
int32_t key_zoom_out() { return view_zoom_out_cursor(); }
