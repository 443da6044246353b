// Trace solve after a routed connection.
#pragma once
#include <cstdint>

// 1 done, 0 broken off by the user between passes.
int32_t trc_merge_pass();
// 1 while the solve drags a segment (its new pieces are not the router's).
int32_t trc_solv_is_dragging();
