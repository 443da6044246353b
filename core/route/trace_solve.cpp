#include "core/route/trace_solve.h"

#include "core/services.h"

namespace {
int32_t g_dragging = 0;
}  // namespace

// The passes themselves (merge, drag, jog slide, hugging) are not built:
// only the break between passes is polled.
int32_t trc_merge_pass() { return user_break_peek() ? 0 : 1; }

int32_t trc_solv_is_dragging() { return g_dragging; }
