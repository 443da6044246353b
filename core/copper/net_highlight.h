// Net highlight, net pick, net extents, and the drag state the checks read.
#pragma once
#include <cstdint>

// 1 while an interactive trace drag or a via move runs.
int32_t drag_in_progress();
// Set by the drag driver and the via move around their interaction.
void drag_set_in_progress(int32_t on);
