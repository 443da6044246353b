// The view's pan step the settings keep and the "Draw Modes" page edits
// (2 to 10, 4 at start).
#pragma once
#include <cstdint>

int32_t& view_pan_step();
