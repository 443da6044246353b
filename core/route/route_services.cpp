/*
 * Holds the router's options, activity flag and layer directions in one record, and ties the
 * routing mode to keys, status line and view. route_option_flags_set and route_option_set write
 * the option word and the single values together, while the named getters read the singles. The
 * pin filter joins the activity flag with the mode, window and component kept in route_state.
 * route_mode_begin binds the keys and registers route_mode_end as the end handler.
 */
#include "core/route/route_services.h"

#include "core/board/edit_mode.h"
#include "core/copper/net_highlight.h"
#include "core/route/trace_solve.h"
#include "core/route/route_state.h"
#include "core/services.h"

namespace {
// A bit's position here is its index in RouteState::single, so the order must match that array's
// initial values.
constexpr uint32_t kSingles[7] = {RT_OPT_ALLOW_SHIFT, RT_OPT_LONG_FIRST, RT_OPT_REDUCE_AFTER,
                                  RT_OPT_HUGGING,     RT_OPT_0X10,       RT_OPT_NO_VIAS,
                                  RT_OPT_0X40};

struct RouteState {
  uint32_t word = 0x15;                      // option word
  int32_t single[7] = {1, 0, 1, 0, 1, 0, 1}; // single options in kSingles order
  int32_t backup_time = 30;                  // "Auto router backup time"
  int32_t search_margin = 0;                 // nm
  int32_t direction[32] = {};                // routing direction per layer
  bool active = false;                       // the internal router runs
} g_rt;

// Matches one exact bit: 0x04 gives 2, while a combination such as 0x05 gives -1, for which the
// callers read 0 or store nothing.
int slot_of(uint32_t bit) {
  for (int i = 0; i < 7; ++i)
    if (kSingles[i] == bit) return i;
  return -1;
}
}  // namespace

uint32_t route_option_flags() { return g_rt.word; }

// Singles take the masked bit itself, not 1: word 0x24 leaves 4 for RT_OPT_REDUCE_AFTER and 32 for
// RT_OPT_NO_VIAS. This is why the named getters compare with 0.
void route_option_flags_set(uint32_t word) {
  g_rt.word = word;
  for (int i = 0; i < 7; ++i) g_rt.single[i] = static_cast<int32_t>(word & kSingles[i]);
}

int32_t route_option_get(uint32_t bit) {
  int i = slot_of(bit);
  return i < 0 ? 0 : g_rt.single[i];
}

void route_option_set(uint32_t bit, int32_t value) {
  int i = slot_of(bit);
  if (i < 0) return;
  g_rt.single[i] = value > 0 ? 1 : 0;
  g_rt.word = g_rt.single[i] ? g_rt.word | bit : g_rt.word & ~bit;
}

int32_t route_get_no_vias() { return route_option_get(RT_OPT_NO_VIAS) != 0; }
void route_set_no_vias(int32_t v) { route_option_set(RT_OPT_NO_VIAS, v); }
int32_t route_get_reduce_after() { return route_option_get(RT_OPT_REDUCE_AFTER) != 0; }
void route_set_reduce_after(int32_t v) { route_option_set(RT_OPT_REDUCE_AFTER, v); }
int32_t route_get_allow_shift() { return route_option_get(RT_OPT_ALLOW_SHIFT) != 0; }
void route_set_allow_shift(int32_t v) { route_option_set(RT_OPT_ALLOW_SHIFT, v); }
int32_t route_get_hugging() { return route_option_get(RT_OPT_HUGGING) != 0; }
void route_set_hugging(int32_t v) { route_option_set(RT_OPT_HUGGING, v); }
int32_t route_get_long_first() { return route_option_get(RT_OPT_LONG_FIRST) != 0; }
void route_set_long_first(int32_t v) { route_option_set(RT_OPT_LONG_FIRST, v); }
int32_t route_get_backup_time() { return g_rt.backup_time; }
void route_set_backup_time(int32_t v) { g_rt.backup_time = v; }
int32_t route_get_search_margin() { return g_rt.search_margin; }
void route_set_search_margin(int32_t nm) { g_rt.search_margin = nm; }
int32_t route_get_via_grid() { return g_rt.search_margin < 1 ? 1 : g_rt.search_margin; }

int32_t route_get_direction(int32_t layer) {
  return layer >= 0 && layer < 32 ? g_rt.direction[layer] : 0;
}

void route_set_direction(int32_t layer, int32_t code) {
  if (layer >= 0 && layer < 32) g_rt.direction[layer] = code;
}

// Also switches the activity flag off; the variables of route_state.cpp are reset separately by
// route_state_clear.
void route_state_reset() { g_rt = RouteState{}; }

int32_t rt_is_active() { return g_rt.active ? 1 : 0; }
void rt_set_active(int32_t on) { g_rt.active = on != 0; }
int32_t rt_flags_new_traces() { return g_rt.active && route_bus_layer == 0 && !trc_solv_is_dragging() ? 1 : 0; }

// Masks off the bus filter, so mode 0x21 gives 1. An inactive router gives 0, for which
// rt_pin_taken refuses every pin.
int32_t rt_filter_mode() { return g_rt.active ? route_mode & 0xF : 0; }

int32_t rt_pin_taken(int32_t x, int32_t y, const CompRec* comp, uint8_t net_class) {
  // The modes are compared as whole values, so a mix such as 3 takes no pin.
  switch (rt_filter_mode()) {
    case 1: return 1;  // every pin; the bus pass chooses among the connections
    case 2: return net_class & RT_NET_SELECTED ? 1 : 0;
    case 4:
      return x >= route_window[0] && x <= route_window[2] && y >= route_window[1] && y <= route_window[3] ? 1 : 0;
    // The null test keeps a pin without a component from matching an unset route_component.
    case 8: return comp && comp == route_component ? 1 : 0;
    default: return 0;
  }
}

int32_t route_mode_end() {
  key_reset_defaults();
  stat_print(0, "");
  scr_flush();
  return 0;
}

void route_keys_bind() {
  key_bind(519, [](int32_t) { return rt_key_zoom_full(); });
  key_bind(520, [](int32_t) { return rt_key_zoom_in(); });
  key_bind(521, [](int32_t) { return rt_key_zoom_out(); });
  key_bind(522, [](int32_t) { return rt_key_pan(); });
}

int32_t route_mode_begin() {
  highl_show_net(0xFFFF);
  route_keys_bind();
  edit_mode_set_end(route_mode_end);
  // Shows the method the user chose, which can differ from the letter whose weights are loaded.
  route_strategy_show(route_letter);
  return 1;
}

int32_t rt_key_zoom_full() { return view_key_zoom_full(); }

int32_t rt_key_zoom_in() { return view_zoom_in_cursor(); }
int32_t rt_key_zoom_out() { return view_zoom_out_cursor(); }
int32_t rt_key_pan() { return view_pan_cursor(); }
