// The view's styles the settings keep and the "Draw Modes" page edits: the
// pan step (2 to 10, 4 at start) and the automatic display after an import
// (0 none, 1 ratsnest, 2 force vectors, 3 both; 3 at start).
#pragma once
#include <cstdint>

int32_t& view_pan_step();
int32_t& view_auto_display();
