// Placed components.
#pragma once
#include <cstdint>

// Old rotation codes of files before version 4: 1 270, 2 180, 3 90
// degrees, 4 bottom side at 0, 5 -90, 6 -180, 7 -270 degrees (negative:
// mirrored to the bottom side); anything else 0.
int32_t rot_code_to_angle(int32_t code);
// Old text rotation codes: 1 270, 2 180, 3 90 degrees, anything else 0.
int32_t text_rot_code_to_angle(int32_t code);
