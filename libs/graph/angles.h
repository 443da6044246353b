// Integer trigonometry and rotation.
//
// Angles are signed 32-bit integers in 1/64 degree, counter-clockwise from
// the positive x axis (5,760 = 90 degrees, 23,040 = a full turn); directions
// are kept in 0 .. 23,039. Sines and cosines are scaled by 10,000, from a
// one-degree table with linear interpolation. Coordinates are board
// nanometres (usable range -1e9 .. 1e9); differences and products are taken
// in 64 bits. Rotations by multiples of 90 degrees are exact, odd multiples
// of 45 degrees use one multiplication by 70,711 / 100,000.
#pragma once
#include <cstdint>

inline constexpr int32_t ANGLE_90 = 5760;
inline constexpr int32_t ANGLE_180 = 11520;
inline constexpr int32_t ANGLE_270 = 17280;
inline constexpr int32_t ANGLE_FULL = 23040;

// Sine and cosine x 10,000 of any angle. A point placed or turned with
// them lies within 1 / GEO_TABLE_SLACK of its radius of the exact one
// (1.32e-4 at worst), and a turn scales lengths by no less than that.
inline constexpr int32_t GEO_TABLE_SLACK = 7000;
int32_t geo_sin(int32_t angle);
int32_t geo_cos(int32_t angle);
// Sine and cosine x 2^30 of any angle, within 4 of the exact value (a
// Taylor series in fixed point, not the table): for outlines that must keep
// a distance to the last unit at any radius.
int64_t geo_sin30(int32_t angle);
int64_t geo_cos30(int32_t angle);
// The angle 0 .. 5,760 whose tangent x 10,000 is ratio (ratio >= 0).
int32_t geo_atan(int64_t ratio);
// Direction 0 .. 23,039 of the vector (dx, dy); the zero vector gives 5,760.
int32_t geo_angle(int64_t dy, int64_t dx);
// The point at distance r and angle from (cx, cy).
void geo_polar_pnt(int32_t cx, int32_t cy, int32_t r, int32_t angle, int32_t* x_out, int32_t* y_out);
// Squared distance (64-bit) and distance rounded to the unit.
int64_t geo_dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int64_t geo_dist(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// geo_dist and geo_angle of the step from (x1, y1) to (x2, y2).
void geo_dist_angle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t* dist_out, int32_t* angle_out);
// 100 x the square root of v (0 for v <= 0), by an integer Newton iteration.
int64_t geo_sqrt100(int64_t v);

// Rotates (x, y) about the origin; a negative angle rotates by its magnitude
// and then mirrors x.
void geo_rotate(int32_t& x, int32_t& y, int32_t angle);
void geo_rotate_about(int32_t cx, int32_t cy, int32_t& x, int32_t& y, int32_t angle);
// The inverse of geo_rotate (exact at multiples of 90 degrees).
void geo_unrotate(int32_t& x, int32_t& y, int32_t angle);
// Applies a placement rotation (negative: mirrored) to a direction angle.
void angle_rotate(int32_t& angle, int32_t rotation);
// Rotates the corners (x1, y1) and (x2, y2) and normalises them so that
// x1 <= x2 and y1 <= y2.
void box_rotate(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2, int32_t angle);
