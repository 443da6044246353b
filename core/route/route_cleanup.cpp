#include "core/route/route_cleanup.h"

#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"

// The moves of elements off pin centre lines are not made yet: only the
// flags are kept right, so the next connection starts with none set.
void route_cleanup(int32_t whole_board) {
  if (!whole_board) return;
  trc_walk(0, TRC_STRAIGHT, [](TrcHandle* h) {
    h->rec->flags &= static_cast<uint8_t>(~TRC_FLAG_ROUTED);
    return 0;
  });
}
