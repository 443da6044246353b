#include "core/board/layer_renumber.h"

#include "core/board/layers.h"

// The board holds no traces, pins or texts yet that would follow the layers;
// what remains is making the new spans active.
void layers_renumber(int32_t /*old_count*/, int32_t /*new_count*/) { via_span_commit(); }
