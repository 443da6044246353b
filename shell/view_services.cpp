// The view services the core calls: zoom, pan, redraw, the view origin and
// window. The zoom engine itself belongs to the view; the port carries the
// request to it.
#include "core/services.h"
#include "shell/ui_port.h"

namespace {
struct ViewState {
  int32_t mouse_mode = 0;    // 2 rubber-band zoom window, 3 object pick
  bool marker_saved = false; // a view marker is saved
} g_view;
constexpr int32_t kLimit = 1000000000;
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
  if (core_display_state().view_window[0] == -2000000001) view_zoom(0);
  else disp_redraw();
  return 1;
}

int32_t view_set_mouse_mode(int32_t mode) {
  int32_t old = g_view.mouse_mode;
  g_view.mouse_mode = mode;
  return old;
}

void view_set_origin(int32_t x, int32_t y) {
  CoreDisplayState& d = core_display_state_edit();
  d.view_x = x < -999999999 ? -kLimit : x;
  d.view_y = y < -999999999 ? -kLimit : y;
}

// The window follows from the origin, the scale and the drawing area; the
// origin moves so that the window stays inside +-1,000,000,000.
void view_update_window() {
  CoreDisplayState& d = core_display_state_edit();
  int64_t scale = d.view_scale > 0 ? d.view_scale : 1;
  if (scale > 2000000000LL / (d.view_px_w > 0 ? d.view_px_w : 1))
    scale = 2000000000LL / (d.view_px_w > 0 ? d.view_px_w : 1);
  int64_t w = scale * d.view_px_w, h = scale * d.view_px_h;
  int64_t x = d.view_x, y = d.view_y;
  if (x + w > kLimit) x = kLimit - w;
  if (y + h > kLimit) y = kLimit - h;
  if (x < -kLimit) x = -kLimit;
  if (y < -kLimit) y = -kLimit;
  d.view_x = static_cast<int32_t>(x);
  d.view_y = static_cast<int32_t>(y);
  d.view_window[0] = d.view_x;
  d.view_window[1] = d.view_y;
  d.view_window[2] = static_cast<int32_t>(x + w > kLimit ? kLimit : x + w);
  d.view_window[3] = static_cast<int32_t>(y + h > kLimit ? kLimit : y + h);
  d.pixel_size = scale;
  if (d.snap_grid == 0) d.snap_grid = 1270000;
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
