// State of the built-in maze router shared by its modules: what to route,
// the parameter set in force, the context of the connection being routed,
// the four record pools, the via-level count of the via cost and the user
// break check of the generation loop.
//
// Invariants:
//  (1) one instance; route_state_clear puts every value back to its start;
//  (2) the pools exist between rt_init_modules and their destroyers; every
//      record taken for one connection is back in its pool when
//      route_connection returns;
//  (3) route_params always holds the set of some letter; 'B' loads its
//      weights but never becomes route_strategy.
#pragma once
#include <cstdint>

struct BlkPool;
struct CompRec;

// Weights of one strategy letter.
struct RouterParamSet {
  int32_t length_weight;    // per unit of length of a line piece
  int32_t distance_weight;  // per unit of distance still to the other tree
  int32_t via_penalty;      // scale of via costs and of leaving the target layers
  int32_t bend_penalty;     // scale of a change of direction
  int32_t max_generations;  // generation limit of one connection
  int32_t free_direction;   // 1: all directions on every layer, whole-board window
};

// Cost of a path that may not be taken.
inline constexpr int64_t RT_COST_CEILING = 2135663957;
// A coordinate that is not set.
inline constexpr int32_t RT_UNSET = -2000000001;

// ---- what to route (route drivers) ----
extern int32_t route_mode;          // 1 all, 2 marked nets, 4 window, 8 component; 0x20 bus filter
extern int32_t route_window[4];     // x1, y1, x2, y2, normalised
extern CompRec* route_component;
extern char route_letter;           // method the user chose: 'O', 'A' or 'N'
extern char route_strategy;         // letter of the set in force
extern char route_strategy_shown;   // letter whose text the status line shows
extern RouterParamSet route_params;
extern int32_t route_reducing;      // the via-reduction driver runs
extern int32_t route_more_nets;     // the rip-up net loop goes on
extern int32_t route_via_levels_k;  // route_via_levels of this run
extern int32_t route_vias_made;     // vias placed for the connection being routed

// ---- the connection being routed ----
extern uint32_t route_net;
extern uint8_t route_trace_code;
extern int32_t route_half_width;     // (class width + 1) / 2
extern int32_t route_clearance;      // class clearance
extern int32_t route_conn_box[4];    // the two end points x1, y1, x2, y2
extern int32_t route_bus_layer;      // 0: ordinary routing
extern int32_t route_conn_window[4]; // route window xmin, ymin, xmax, ymax
// 1 when the point lies in the route window (edges included).
int32_t route_in_window(int32_t x, int32_t y);

// ---- records of the four pools ----
struct CNODE;

// Target point of a tree: a pin or via point (kind 0) or a trace piece of
// direction class 1, 2, 4 or 8 from (x, y) to its running coordinate third.
struct RtTarget {
  RtTarget* next;
  int32_t x, y;
  int32_t third;
  uint8_t kind;
  uint32_t layers;
};

// A point of a via candidate list.
struct RtPnt {
  RtPnt* next;
  int32_t x, y;
};

// A line of a tree; its handle is the inner node of its table's point tree
// (data = this record, key = the start of the extent).
struct RtLine {
  CNODE* parent;      // handle of the parent line, null for a start line
  int32_t key;        // fixed coordinate
  int32_t end;        // upper end of the extent (running coordinate)
  int32_t origin;     // running coordinate where the line was entered
  int64_t cost;       // accumulated cost up to the origin
  uint8_t dir;        // kind in bits 6-7, from-layer of a start line in bits 0-5
  uint8_t layer;      // 1..32
  int32_t end_type[2];     // 0 nothing, 64 a trace element, other a pin or via
  void* end_handle[2];     // owned copy of that obstacle's handle
};

// A wave node: where a new line of kind (flags & 0x3F) with key position
// may start on line.
struct RtNode {
  RtNode* next;
  CNODE* line;
  int32_t position;
  int32_t lower, upper;
  uint8_t layer;
  uint8_t flags;      // kind, RT_NODE_QUIET, RT_NODE_MEET
  int64_t cost;
};
inline constexpr uint8_t RT_NODE_QUIET = 0x40;  // no via follow-up, dropped without room
inline constexpr uint8_t RT_NODE_MEET = 0x80;   // lies where the other tree is met

// ---- pools (null while they do not exist) ----
BlkPool* rt_flood_pool();   // target points
BlkPool* rt_line_pool();    // line records
BlkPool* rt_tree_pool();    // wave nodes
BlkPool* rt_flood_pool2();  // point nodes (via candidates)
// A record of a router pool and its return; counted, so that tests can see
// that nothing is left behind.
void* rt_get(BlkPool* pool);
void rt_put(BlkPool* pool, void* rec);
int32_t rt_records_in_use();

// The set of a letter (0 = route_strategy), without loading it.
RouterParamSet route_strategy_params(char letter);
// The stored set of a letter, for tests and measurements that change a
// weight (route_state_clear restores the table).
RouterParamSet* route_strategy_entry(char letter);
// Loads the set; shows its text when the letter differs from the one shown.
void route_strategy_set(char letter);
// The letter's text right-aligned on the status line.
void route_strategy_show(char letter);
// Twice the number of via levels of the layer stack (2 on two layers).
int32_t route_via_levels();
// 1 go on, 0 stop now (result set to 2). Asks the stop question after an
// Escape or Ctrl+Break; any answer but N sets *stop_asked (or, while
// reducing, ends the net loop) and goes on.
int32_t route_break_check(int32_t* stop_asked, int32_t* result);
// Routing grid (the mouse grid, or the via search's replacement for the
// length of one call), at least 1.
int32_t route_grid();
// Replaces the routing grid until called with 0.
void route_grid_override(int32_t grid);
// Preferred direction of layer 1..32 (0 not routed); 0 outside.
int32_t route_layer_dir(int32_t layer);
// Every value above back to its start (tests, a new program state).
void route_state_clear();
