// The built-in router's entry: the core route commands (all connections, a
// window, a component, the bus connections), route_run with its strategy
// drivers (orthogonal pass, all-direction pass, via reduction with its
// net-by-net rip-up) and the pass around the connection loop.
//
// Invariants:
//  (1) the router is active (rt_is_active) only inside route_run;
//  (2) the done bit of a net (RT_NET_DONE) survives between runs until a
//      via reduction has gone through every net.
#pragma once
#include <cstdint>

// Each returns 1.
int32_t route_cmd_all();
int32_t route_cmd_window();
int32_t route_cmd_component();
int32_t route_cmd_bus();

void route_run();
int32_t route_orthogonal();
int32_t route_all_direction();
int32_t route_via_reduction();
// -1 every net done, 2 stopped, 3 a pass was broken off.
int32_t route_rip_up_nets();
// route_all's result: non-zero go on, 0 stopped.
int32_t route_pass();
