// Clean-up after a routed connection: the made-while-routing flag (0x10 of
// a trace element's flag byte) marks what the router has just laid.
#pragma once
#include <cstdint>

// 0: the connection's route window; 1: the whole board, then the
// made-while-routing flag is cleared on every straight element.
void route_cleanup(int32_t whole_board);
