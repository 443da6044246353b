/*
 * Defines the maze router's shared variables and the services around them: record pools, strategy
 * sets, via-level count, break question and grid. A strategy letter picks an entry of a changeable
 * table, and route_strategy_set copies it into route_params, so a later edit of the table counts
 * only after another load. Records of all four pools pass through rt_get and rt_put, which keep
 * one common count. route_state_clear resets the variables and the table but leaves the pools and
 * that count alone.
 */
#include "core/route/route_state.h"

#include <cstring>

#include "core/board/layers.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/records/record_pool.h"

int32_t route_mode = 0;
int32_t route_window[4] = {};
CompRec* route_component = nullptr;
char route_letter = 'O';
char route_strategy = 'O';
char route_strategy_shown = 0;
RouterParamSet route_params = {4, 5, 47244, 1890, 1000, 0};
int32_t route_reducing = 0;
int32_t route_more_nets = 0;
int32_t route_via_levels_k = 2;
int32_t route_vias_made = 0;

uint32_t route_net = 0;
uint8_t route_trace_code = 0;
int32_t route_half_width = 0;
int32_t route_clearance = 0;
int32_t route_conn_box[4] = {};
int32_t route_bus_layer = 0;
int32_t route_conn_window[4] = {};

int32_t route_in_window(int32_t x, int32_t y) {
  return x >= route_conn_window[0] && x <= route_conn_window[2] && y >= route_conn_window[1] &&
                 y <= route_conn_window[3]
             ? 1
             : 0;
}

namespace {
BlkPool* g_flood = nullptr;
BlkPool* g_line = nullptr;
BlkPool* g_tree = nullptr;
BlkPool* g_flood2 = nullptr;
int32_t g_in_use = 0;
int32_t g_grid_override = 0;

// The null left behind lets rt_init_modules create the pool again.
void destroy(BlkPool** pool) {
  blk_destroy(*pool);
  *pool = nullptr;
}
}  // namespace

BlkPool* rt_flood_pool() { return g_flood; }
BlkPool* rt_line_pool() { return g_line; }
BlkPool* rt_tree_pool() { return g_tree; }
BlkPool* rt_flood_pool2() { return g_flood2; }

// Records are sized by their structures (pointers are 8 bytes here); the
// per-block counts are the router's own.
void rt_init_modules() {
  if (!g_flood) g_flood = blk_create(sizeof(RtTarget), 42);
  if (!g_line) g_line = blk_create(sizeof(RtLine), 21);
  if (!g_tree) g_tree = blk_create(sizeof(RtNode), 32);
  if (!g_flood2) g_flood2 = blk_create(sizeof(RtPnt), 85);
  // Zeroed even when the pools already existed, so records still out at this moment would take the
  // count below 0 on their return.
  g_in_use = 0;
}

void rt_flood_pool_destroy() { destroy(&g_flood); }
void rt_line_pool_destroy() { destroy(&g_line); }
void rt_tree_pool_destroy() { destroy(&g_tree); }
void rt_flood_pool2_destroy() { destroy(&g_flood2); }

void* rt_get(BlkPool* pool) {
  ++g_in_use;
  return blkget(pool);
}

void rt_put(BlkPool* pool, void* rec) {
  // Null is ignored, and any result of blk_release other than 0 leaves the record counted as in
  // use.
  if (rec && blk_release(pool, rec) == 0) --g_in_use;
}

int32_t rt_records_in_use() { return g_in_use; }

namespace {
// 'A', 'B', 'N' and every other letter.
constexpr RouterParamSet kSets[4] = {{4, 5, 47244, 1890, 188976, 1},
                                     {4, 4, 472441, 1890, 100, 0},
                                     {4, 5, 70866, 945, 4000, 1},
                                     {4, 5, 47244, 1890, 1000, 0}};
// Working copy that route_strategy_entry lets callers change; kSets stays intact for
// route_state_clear.
RouterParamSet g_sets[4] = {kSets[0], kSets[1], kSets[2], kSets[3]};

int set_index(char letter) { return letter == 'A' ? 0 : letter == 'B' ? 1 : letter == 'N' ? 2 : 3; }
}  // namespace

RouterParamSet route_strategy_params(char letter) { return g_sets[set_index(letter ? letter : route_strategy)]; }

RouterParamSet* route_strategy_entry(char letter) { return &g_sets[set_index(letter ? letter : route_strategy)]; }

void route_strategy_set(char letter) {
  if (letter == 0) letter = route_strategy;
  route_params = route_strategy_params(letter);
  // With 'A' in force, loading 'B' and then calling with 0 brings back the weights of 'A' and,
  // since 'B' was shown last, its text too.
  if (letter != 'B') route_strategy = letter;
  if (letter != route_strategy_shown) {
    route_strategy_shown = letter;
    route_strategy_show(letter);
  }
}

void route_strategy_show(char letter) {
  if (letter == 0) letter = route_strategy;
  int32_t msg = 665;
  switch (letter) {
    case 'O': msg = 660; break;
    case 'A': msg = 661; break;
    case 'N': msg = 662; break;
    case 'B': msg = 663; break;
    case 'C': msg = 664; break;
    default: break;
  }
  const char* text = msg_get_text(msg);
  stat_print(stat_line_len() - static_cast<int32_t>(std::strlen(text)) - 1, text);
  scr_flush();
}

namespace {
// Layer-set bit of a layer number; empty outside the stack.
uint32_t num_mask(int32_t n) { return lay_num_to_pos(n) < 0 ? 0 : lay_index_bit(lay_num_to_index(n)); }

// Mask of the narrowest span joining both layers; 0 when none does.
uint32_t span_mask(int32_t lo, int32_t hi) {
  int span = via_span_for_mask(num_mask(lo) | num_mask(hi));
  return span < 0 ? 0 : static_cast<uint32_t>(via_span_layer_mask(span));
}
}  // namespace

// Walks the stack from -1 towards -2, pairing lo with further layers hi until a via span joins
// them without leaving the layers gathered in acc; each such span is one level. On four layers
// with spans -1 to 1 and 2 to -2, both fit and the result is 4. With only a through span, -1 and 1
// fail because it also covers 2 and -2; then -1 and -2 fit, nothing after them does, and the
// result is 2.
int32_t route_via_levels() {
  const int32_t n = lay_count();
  if (n <= 2) return 2;
  int32_t count = 0, lo = -1, hi = 1;
  uint32_t acc = num_mask(-1);
  while (lo <= n - 1) {
    acc |= num_mask(hi);
    uint32_t m = span_mask(lo, hi);
    if (m && (m & ~acc) == 0) {
      ++count;
      if (hi == -2) {
        lo = lo == -1 ? 2 : lo + 2;
        acc = num_mask(lo);
      } else {
        lo = hi + 1;
        acc |= num_mask(lo);
      }
      hi = lo + 1;
    } else if (hi == -2) {
      lo += 2;
      acc = num_mask(lo);
      hi = lo + 1;
    } else {
      acc |= num_mask(hi + 1);
      hi += 2;
    }
    // Inner layer numbers end at n - 2; anything beyond turns into the last layer, -2.
    if (hi >= n - 1) hi = -2;
  }
  return 2 * count;
}

int32_t route_break_check(int32_t* stop_asked, int32_t* result) {
  if (!user_break_peek()) return 1;
  // Preset so that an answer left unchanged means going on.
  char answer = 'Y';
  ask_yn_msg(route_reducing ? 257 : 256, &answer);
  if (answer == 'N' || answer == 'n') {
    *result = 2;
    return 0;
  }
  stat_route_progress();
  // Uses the letter last shown, since 'B' can be on display while route_strategy holds another.
  route_strategy_show(route_strategy_shown);
  if (route_reducing)
    route_more_nets = 0;
  else
    *stop_asked = 1;
  return 1;
}

int32_t route_grid() {
  int32_t g = g_grid_override ? g_grid_override : grid_get();
  // route_node_insert divides by this value, so it must not be 0.
  return g < 1 ? 1 : g;
}

void route_grid_override(int32_t grid) { g_grid_override = grid; }

// Layers count from 1 here but from 0 in route_get_direction: layer 3 reads entry 2.
int32_t route_layer_dir(int32_t layer) {
  return layer >= 1 && layer <= lay_count() ? route_get_direction(layer - 1) : 0;
}

void route_state_clear() {
  route_mode = 0;
  std::memset(route_window, 0, sizeof route_window);
  route_component = nullptr;
  route_letter = 'O';
  route_strategy = 'O';
  route_strategy_shown = 0;
  // Restored before route_params is loaded, because route_strategy_params reads g_sets.
  for (int i = 0; i < 4; ++i) g_sets[i] = kSets[i];
  route_params = route_strategy_params('O');
  route_reducing = route_more_nets = route_vias_made = 0;
  route_via_levels_k = 2;
  route_net = 0;
  route_trace_code = 0;
  route_half_width = route_clearance = route_bus_layer = 0;
  std::memset(route_conn_box, 0, sizeof route_conn_box);
  std::memset(route_conn_window, 0, sizeof route_conn_window);
  g_grid_override = 0;
}
