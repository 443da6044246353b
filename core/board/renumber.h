// Component renumbering: the placed components whose designator matches a
// pattern get new numbers in geometric order, row by row (or column by
// column) from one of the four board corners, each designator prefix
// numbered from 1 on its own. Rows are found from a histogram of the
// components' extents, so components of one visual row get consecutive
// numbers even when they are not exactly aligned.
//
// Every new designator is worked out before anything changes: when one of
// them would equal the designator of a component that keeps its own (or
// another new one, once cut to 20 characters), nothing changes and the
// collision is reported.
#pragma once
#include <cstdint>

inline constexpr int32_t RENUM_MAX_STEP = 1270000;  // band step: the snap grid, at most this
inline constexpr int32_t RENUM_MIN_STEP = 25400;    // and at least this, so the histogram stays small
inline constexpr int32_t RENUM_ROWS = 1;
inline constexpr int32_t RENUM_COLUMNS = 2;

// Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
// Returns the number of components renumbered, or -1 when a collision was
// reported and nothing changed. Marks components modified (0x200) unless
// refused, also when no component matched.
int32_t cmp_renumber(const char* pattern, int32_t columns, int32_t corner);
// The band step used with the current snap grid.
int32_t renumber_band_step();
