/*
 * Checks integer geometry: angles with 23,040 units to the turn (64 to the degree), sines scaled
 * by 10,000, rotations, distances, and the wide arithmetic for products beyond 64 bits. Expected
 * values are exact integers, so they fix the rounding as well as the formula. Rotation has a
 * special rule that several tests share: a negative angle means mirror first, then turn.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"

namespace {

// Angle 32 is half a degree. Its true sine scales to about 87.3, but halfway between the entries 0
// and 175 is 87.5, so the expected 88 shows the interpolation.
TEST(Angles, SineAtTableAndInterpolatedAngles) {
  struct Row { int32_t angle, sine; } rows[] = {
      {0, 0}, {5760, 10000}, {11520, 0}, {17280, -10000}, {-5760, -10000}, {32, 88},
      {64, 175}, {2880, 7071}, {23040 + 5760, 10000}, {11520 + 32, -88}};
  for (const Row& r : rows) EXPECT_EQ(geo_sin(r.angle), r.sine) << r.angle;
  EXPECT_EQ(geo_cos(0), 10000);
  EXPECT_EQ(geo_cos(11520), -10000);
}

// The vertical difference comes first. A zero vector has no direction and gets 5760, the same as
// straight up. geo_atan takes the slope times 10,000, so 10,000 means 45 degrees.
TEST(Angles, DirectionOfVectors) {
  struct Row { int64_t dy, dx; int32_t angle; } rows[] = {
      {1, 1, 2880}, {0, 0, 5760}, {-1, 0, 17280}, {0, -5, 11520}, {1, 0, 5760},
      {0, 7, 0}, {-1, 1, 23040 - 2880}, {1, -1, 11520 - 2880}, {-1, -1, 11520 + 2880}};
  for (const Row& r : rows) EXPECT_EQ(geo_angle(r.dy, r.dx), r.angle) << r.dy << "," << r.dx;
  EXPECT_EQ(geo_atan(0), 0);
  EXPECT_EQ(geo_atan(10000), 2880);
  EXPECT_EQ(geo_atan(5000000), 5760);
}

// A negative angle negates x and then turns by the angle plus a full turn. For (1000, 500) and
// -5760 that gives (-1000, 500), turned by 17,280 to (500, 1000); the plain 17,280 row gives (500,
// -1000).
TEST(Angles, RotateExamples) {
  struct Row { int32_t x, y, angle, rx, ry; } rows[] = {
      {1000, 0, 2880, 707, 707},  {1000, 0, 64, 1000, 18},    {1000, 500, -5760, 500, 1000},
      {1000, 500, 11520, -1000, -500}, {1000, 500, 17280, 500, -1000}, {7, 3, 23040, 7, 3}};
  for (const Row& r : rows) {
    int32_t x = r.x, y = r.y;
    geo_rotate(x, y, r.angle);
    EXPECT_EQ(x, r.rx) << r.angle;
    EXPECT_EQ(y, r.ry) << r.angle;
  }
  int32_t x = 110, y = 200;
  geo_rotate_about(100, 200, x, y, 5760);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 210);
}

// Sines at quarter turns are 0 or 10,000 in size, so no rounding occurs and the points must come
// back unchanged.
TEST(Angles, UnrotateUndoesQuarterTurnsExactly) {
  const int32_t pts[][2] = {{1000, 500}, {-999999999, 3}, {0, -7}, {123457, -987653}};
  for (int32_t angle : {0, 5760, 11520, 17280, -5760, -11520, -17280, -23040}) {
    for (const auto& p : pts) {
      int32_t x = p[0], y = p[1];
      geo_rotate(x, y, angle);
      geo_unrotate(x, y, angle);
      EXPECT_EQ(x, p[0]) << angle;
      EXPECT_EQ(y, p[1]) << angle;
    }
  }
  // At odd multiples of 45 degrees the way back rounds, within two units.
  for (int32_t angle : {2880, -8640, 20160}) {
    int32_t x = 100000, y = 30000;
    geo_rotate(x, y, angle);
    geo_unrotate(x, y, angle);
    EXPECT_NEAR(x, 100000, 2) << angle;
    EXPECT_NEAR(y, 30000, 2) << angle;
  }
}

TEST(Angles, RotateHoldsTheLowestValue) {
  // Mirroring for a negative angle cannot negate INT32_MIN: it is held.
  for (int32_t angle : {-5760, -11520, -23040, -64, INT32_MIN}) {
    int32_t x = INT32_MIN, y = 0;
    geo_rotate(x, y, angle);
    int32_t u = INT32_MIN, v = 0;
    geo_unrotate(u, v, angle);
  }
  int32_t x = INT32_MIN, y = 0;
  // -23040 mirrors and then turns by 0, so the result shows the held value alone: INT32_MAX, one
  // less than the true negation.
  geo_rotate(x, y, -23040);
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(y, 0);
}

TEST(Angles, AngleRotateMirrorsForNegativeRotation) {
  int32_t a = 1000;
  angle_rotate(a, 5760);
  EXPECT_EQ(a, 6760);
  a = 1000;
  angle_rotate(a, -5760);  // mirrored to 10,520, then 17,280 on
  // The mirror is 11,520 - 1,000, and the sum 27,800 wraps past a full turn to 4,760.
  EXPECT_EQ(a, (10520 + 17280) % 23040);
}

TEST(Angles, DistancesAndSquareRoots) {
  EXPECT_EQ(geo_dist(0, 0, 3, 4), 5);
  EXPECT_EQ(geo_dist(0, 0, 0, 7), 7);
  EXPECT_EQ(geo_dist(0, 0, 1, 1), 1);
  // The true length is about 2,828,427,124.7, so the fraction is dropped here, not rounded.
  EXPECT_EQ(geo_dist(-1000000000, -1000000000, 1000000000, 1000000000), 2828427124);  // the coarsest root scale
  EXPECT_EQ(geo_dist2(-1000000000, 0, 1000000000, 0), 4000000000000000000LL);
  // Roots come back in hundredths: 2 gives 141. Negative input gives 0, and for very large values
  // the last digits are zeros because of the coarser scale.
  struct Row { int64_t v, root100; } rows[] = {
      {25, 500}, {2, 141}, {0, 0}, {-4, 0}, {1, 100},
      {1000000000000000000LL, 100000000000LL},  // the two coarser scales
      {INT64_MAX, 303700049900LL}};
  for (const Row& r : rows) EXPECT_EQ(geo_sqrt100(r.v), r.root100) << r.v;
  int64_t dist;
  int32_t angle;
  geo_dist_angle(10, 10, 10, 0, &dist, &angle);
  EXPECT_EQ(dist, 10);
  EXPECT_EQ(angle, 17280);
}

// geo_polar_pnt does not mirror for a negative angle: -5760 points straight down. A quarter turn
// maps (x, y) to (-y, x), so box_rotate has to put the limits back in rising order, giving -20 to
// 0.
TEST(Angles, PolarPointAndBoxRotate) {
  int32_t x, y;
  geo_polar_pnt(0, 0, 100, -5760, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -100);
  geo_polar_pnt(10, 10, 100, 11520, &x, &y);
  EXPECT_EQ(x, -90);
  EXPECT_EQ(y, 10);
  geo_polar_pnt(0, 0, 100, 2880, &x, &y);
  EXPECT_EQ(x, 71);
  EXPECT_EQ(y, 71);
  int32_t x1 = 0, x2 = 10, y1 = 0, y2 = 20;
  box_rotate(x1, x2, y1, y2, 5760);
  EXPECT_EQ(x1, -20);
  EXPECT_EQ(x2, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, 10);
}

// Halves go towards plus infinity, so 2.5 becomes 3 but -2.5 becomes -2. The same rows run through
// big_div, so both paths must round alike.
TEST(WideMath, QuotientsRoundHalvesUpwards) {
  struct Row { int64_t n, d, q; } rows[] = {
      {5, 2, 3},  {-5, 2, -2}, {7, 3, 2},   {-7, 3, -2}, {8, 3, 3},  {-8, 3, -3},
      {5, -2, -2}, {-5, -2, 3}, {1, 3, 0},  {-1, 3, 0},  {-2, 3, -1}, {0, 7, 0},
      {INT64_MIN, 2, INT64_MIN / 2}, {INT64_MAX, INT64_MAX, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(geo_round_div(r.n, r.d), r.q) << r.n << "/" << r.d;
    int64_t q = 0;
    ASSERT_TRUE(big_to_int64(big_div(big_from_int(r.n), r.d), &q));
    EXPECT_EQ(q, r.q) << "big " << r.n << "/" << r.d;
  }
  EXPECT_EQ(geo_floor_div(-7, 2), -4);
  EXPECT_EQ(geo_ceil_div(-7, 2), -3);
  EXPECT_EQ(geo_ceil_div(7, 2), 4);
  // A product beyond 64 bits still divides exactly.
  EXPECT_EQ(geo_mul_div(4000000000000LL, 3000000000LL, 6000000000LL), 2000000000000LL);
}

// Both products need far more than 64 bits, yet they differ by exactly INT64_MAX. The subtraction
// must therefore be done at full width before narrowing; narrowing a alone has to fail.
TEST(WideMath, SignedSumsOfWideProducts) {
  BigNum a = big_mul(INT64_MAX, INT64_MAX);
  BigNum b = big_mul(INT64_MAX, INT64_MAX - 1);
  int64_t v = 0;
  EXPECT_FALSE(big_to_int64(a, &v));
  ASSERT_TRUE(big_to_int64(big_sub(a, b), &v));
  EXPECT_EQ(v, INT64_MAX);
  ASSERT_TRUE(big_to_int64(big_sub(b, a), &v));
  EXPECT_EQ(v, -INT64_MAX);
  EXPECT_TRUE(big_mag_less(b, a));
  ASSERT_TRUE(big_to_int64(big_add(big_mul(-3, 4), big_from_int(12)), &v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(big_to_int64(big_div(big_mul(-3000000000000LL, 3000000000LL), 1000000000000LL), &v));
  EXPECT_EQ(v, -9000000000LL);
}

}  // namespace
