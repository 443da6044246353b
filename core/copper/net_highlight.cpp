// Net highlight, net pick, net extents, and the drag state.
#include "core/copper/net_highlight.h"

namespace {
struct HighlightState {
  int32_t dragging;  // an interactive trace drag or via move runs
};
HighlightState g_hl = {0};
}  // namespace

int32_t drag_in_progress() { return g_hl.dragging; }
void drag_set_in_progress(int32_t on) { g_hl.dragging = on ? 1 : 0; }
