// Router state and options that the rest of the core reads and sets: the
// option word with its single options, the router's activity flags, its
// pools' lifecycle hooks and the view keys of its modes.
#pragma once
#include <cstdint>

struct CompRec;

// Option word bits: 0x01 "Allow shift", 0x02 long connections first, 0x04
// "Reduce after initial", 0x08 "Hugging", 0x10 and 0x40 two further options,
// 0x20 "No vias". Each bit is also kept as a single value, which the router
// reads.
inline constexpr uint32_t RT_OPT_ALLOW_SHIFT = 0x01;
inline constexpr uint32_t RT_OPT_LONG_FIRST = 0x02;
inline constexpr uint32_t RT_OPT_REDUCE_AFTER = 0x04;
inline constexpr uint32_t RT_OPT_HUGGING = 0x08;
inline constexpr uint32_t RT_OPT_0X10 = 0x10;
inline constexpr uint32_t RT_OPT_NO_VIAS = 0x20;
inline constexpr uint32_t RT_OPT_0X40 = 0x40;

uint32_t route_option_flags();
// Stores the word as the design file gives it; every single option takes
// its masked bit.
void route_option_flags_set(uint32_t word);
// A single option of one of the seven bits above, and its setter (stores 1
// for a value above 0, else 0, and keeps the word's bit in step).
int32_t route_option_get(uint32_t bit);
void route_option_set(uint32_t bit, int32_t value);
int32_t route_get_no_vias();
void route_set_no_vias(int32_t v);
int32_t route_get_reduce_after();
void route_set_reduce_after(int32_t v);
int32_t route_get_allow_shift();
void route_set_allow_shift(int32_t v);
int32_t route_get_hugging();
void route_set_hugging(int32_t v);
int32_t route_get_long_first();
void route_set_long_first(int32_t v);
int32_t route_get_backup_time();
void route_set_backup_time(int32_t v);
int32_t route_get_search_margin();          // nm
void route_set_search_margin(int32_t nm);
// The design's via grid: the same stored value, at least 1.
int32_t route_get_via_grid();
// Routing direction of layer 0..31: bit codes 1 horizontal, 2 vertical,
// 4 north-east, 8 south-east, 0 not routed.
int32_t route_get_direction(int32_t layer);
void route_set_direction(int32_t layer, int32_t code);
// Every router value back to its default (tests, a new program state).
void route_state_reset();

int32_t rt_is_active();                      // the internal router is running
void rt_set_active(int32_t on);              // the route driver's switch
int32_t rt_flags_new_traces();               // running, no bus layer, the trace solve not dragging
// Net class byte bits of the router: selected for "Route nets", and done by
// the via reduction (kept between runs).
inline constexpr uint8_t RT_NET_SELECTED = 0x80;
inline constexpr uint8_t RT_NET_DONE = 0x40;
// While the router runs: the low four bits of its mode word, else 0.
int32_t rt_filter_mode();
// The router's pin filter of a ratsnest build of the pins it selects.
int32_t rt_pin_taken(int32_t x, int32_t y, const CompRec* comp, uint8_t net_class);
// The router's four pools (route_state.cpp).
void rt_init_modules();
void rt_line_pool_destroy();
void rt_tree_pool_destroy();
void rt_flood_pool_destroy();
void rt_flood_pool2_destroy();
// The routing mode: keys F7 to F10, the end handler, the method's text.
int32_t route_mode_begin();
int32_t route_mode_end();
void route_keys_bind();
int32_t rt_key_zoom_full();
int32_t rt_key_zoom_in();
int32_t rt_key_zoom_out();
int32_t rt_key_pan();
