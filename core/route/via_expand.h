// Via expansion: free places for a via between two layers near a point of
// a route line, found by walking along the line from the point.
#pragma once
#include <cstdint>

#include "core/route/route_state.h"

// Candidates (newest first; the caller frees them with route_pnt_free_list)
// for route kinds 1 and 2 in board coordinates, 4 and 8 in (x - y, x + y);
// null when none was found or the kind is not 1, 2, 4 or 8.
RtPnt* via_expand(int32_t x, int32_t y, int32_t lo, int32_t hi, int32_t layer_a, int32_t layer_b, int32_t kind,
                  uint32_t net, int32_t via_grid);
