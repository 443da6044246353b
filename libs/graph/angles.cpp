/*
 * Does plane geometry in integers, with angles in 1/64 degree, so 45 degrees is 2,880. Sine and
 * arc tangent interpolate in tables of whole degrees, while the 30-bit pair evaluates a series
 * instead. Polar points and rotations treat multiples of 90 or 45 degrees apart from the tables,
 * to avoid their rounding error. A negative rotation angle means a turn by its magnitude followed
 * by a mirroring of x, and the rotate, unrotate and angle routines all share this convention.
 */
#include "libs/graph/angles.h"

#include "libs/graph/wide_math.h"

namespace {

// sin(i degrees) x 10,000, rounded, i = 0 .. 90.
constexpr int32_t kSine[91] = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564, 1736, 1908, 2079, 2250, 2419, 2588,
    2756, 2924, 3090, 3256, 3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848, 5000, 5150,
    5299, 5446, 5592, 5736, 5878, 6018, 6157, 6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314,
    7431, 7547, 7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572, 8660, 8746, 8829, 8910,
    8988, 9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744, 9781, 9816,
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000};

// tan(i degrees) x 10,000, rounded, i = 0 .. 89; entry 90 stands for the
// vertical.
constexpr int64_t kTangent[91] = {
    0,      175,    349,    524,    699,    875,    1051,   1228,   1405,   1584,   1763,    1944,
    2126,   2309,   2493,   2679,   2867,   3057,   3249,   3443,   3640,   3839,   4040,    4245,
    4452,   4663,   4877,   5095,   5317,   5543,   5774,   6009,   6249,   6494,   6745,    7002,
    7265,   7536,   7813,   8098,   8391,   8693,   9004,   9325,   9657,   10000,  10355,   10724,
    11106,  11504,  11918,  12349,  12799,  13270,  13764,  14281,  14826,  15399,  16003,   16643,
    17321,  18040,  18807,  19626,  20503,  21445,  22460,  23559,  24751,  26051,  27475,   29042,
    30777,  32709,  34874,  37321,  40108,  43315,  47046,  51446,  56713,  63138,  71154,   81443,
    95144,  114301, 143007, 190811, 286363, 572900, 2000000};

constexpr int64_t kDiag = 70711;  // cos 45 degrees x 100,000

// Turning by an odd multiple of 45 degrees needs only a sum or difference of x and y times this
// one factor, so each coordinate is rounded once.
int32_t diag(int64_t v) { return static_cast<int32_t>(geo_round_div(v * kDiag, 100000)); }

int32_t scaled(int64_t v) { return static_cast<int32_t>(geo_round_div(v, 10000)); }

// -v held to 32 bits: the lowest value has no negative.
int32_t neg(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

int32_t geo_sin(int32_t angle) {
  int32_t a = angle % ANGLE_FULL;
  if (a < 0) a += ANGLE_FULL;
  // Folds the angle into 0 to 90 degrees; the half turn taken off here returns as the sign at the
  // end.
  int32_t b = a > ANGLE_180 ? a - ANGLE_180 : a;
  if (b > ANGLE_90) b = ANGLE_180 - b;
  int32_t i = b / 64, f = b % 64;
  int32_t s = kSine[i];
  // Interpolates between whole degrees, 32 being the rounding half. For 30.5 degrees, i is 30 and
  // f is 32: 5000 + (150 * 32 + 32) / 64 = 5075. At 90 degrees f is 0, so the entry past the table
  // is not read.
  if (f) s += ((kSine[i + 1] - kSine[i]) * f + 32) >> 6;
  return a >= ANGLE_180 ? -s : s;
}

// The angle is reduced before the quarter turn is added, so the sum cannot overflow for large
// angles.
int32_t geo_cos(int32_t angle) { return geo_sin(angle % ANGLE_FULL + ANGLE_90); }

namespace {

constexpr int64_t kOne30 = int64_t{1} << 30;
constexpr int64_t kPi40 = 3454217652358;  // pi x 2^40

// sin (want_sin) or cos of a in 0 .. 2,880 (45 degrees) x 2^30: Horner
// forms of the series to the x^13 and x^12 terms, whose rest is below 1e-12.
int64_t octant_trig(int32_t a, bool want_sin) {
  // 180 degrees is 11,520 units, hence the divisor. The shift drops ten of the 40 fraction bits,
  // and 512 rounds it.
  int64_t x = (a * kPi40 / 11520 + 512) >> 10;  // radians x 2^30
  int64_t x2 = (x * x + kOne30 / 2) >> 30;
  static constexpr int64_t kSinDiv[] = {156, 110, 72, 42, 20, 6};
  static constexpr int64_t kCosDiv[] = {132, 90, 56, 30, 12, 2};
  const int64_t* div = want_sin ? kSinDiv : kCosDiv;
  int64_t t = kOne30;
  // Works from the innermost term outwards, each step forming 1 - x2 * t / div. The divisors are
  // products of neighbouring factorial factors, such as 12 * 13 = 156 down to 2 * 3 = 6 for the
  // sine.
  for (int k = 0; k < 6; ++k) t = kOne30 - geo_round_div(((x2 * t) >> 30), div[k]);
  return want_sin ? (x * t + kOne30 / 2) >> 30 : t;
}

}  // namespace

int64_t geo_sin30(int32_t angle) {
  int32_t a = angle % ANGLE_FULL;
  if (a < 0) a += ANGLE_FULL;
  bool negative = a >= ANGLE_180;
  if (negative) a -= ANGLE_180;
  if (a > ANGLE_90) a = ANGLE_180 - a;
  // Above 45 degrees the cosine of the complement is used, which keeps the series inside the range
  // where its remainder is small.
  int64_t s = a <= 2880 ? octant_trig(a, true) : octant_trig(ANGLE_90 - a, false);
  return negative ? -s : s;
}

int64_t geo_cos30(int32_t angle) { return geo_sin30(angle % ANGLE_FULL + ANGLE_90); }

// Inverts the tangent table: ratio is the tangent x 10,000 and must not be negative. The bisection
// ends with neighbouring entries around ratio, and the rest is interpolated in 64ths. For 10,000
// it stops at 44 and 45 degrees, span 343, and gives 44 * 64 + 64 = 2,880.
int32_t geo_atan(int64_t ratio) {
  if (ratio >= kTangent[90]) return ANGLE_90;
  int lo = 0, hi = 90;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (ratio <= kTangent[mid])
      hi = mid;
    else
      lo = mid;
  }
  int64_t span = kTangent[hi] - kTangent[lo];
  return static_cast<int32_t>(lo * 64 + ((ratio - kTangent[lo]) * 64 + span / 2) / span);
}

// Finds the angle to the x axis from the absolute slope, then places it in its quadrant by the
// signs. For dy -100 and dx -100 the slope gives 45 degrees and the result is 225. Two zeros count
// as vertical and give 90 degrees.
int32_t geo_angle(int64_t dy, int64_t dx) {
  int32_t c;
  if (dx == 0)
    c = ANGLE_90;
  else if (dy == 0)
    c = 0;
  else
    c = geo_atan(geo_round_div(abs64(dy) * 10000, abs64(dx)));
  if (dx < 0) return dy >= 0 ? ANGLE_180 - c : ANGLE_180 + c;
  return dy >= 0 ? c : ANGLE_FULL - c;
}

void geo_polar_pnt(int32_t cx, int32_t cy, int32_t r, int32_t angle, int32_t* x_out, int32_t* y_out) {
  if (angle % ANGLE_90 == 0) {
    // The remainder keeps the sign of the angle, so -3 quarter turns is the same direction as 1,
    // and -2 the same as 2.
    int32_t q = (angle / ANGLE_90) % 4;
    *x_out = cx;
    *y_out = cy;
    // Held to 32 bits: an arc of a damaged file may reach past the range.
    if (q == 0)
      *x_out = geo_sat32(int64_t{cx} + r);
    else if (q == 2 || q == -2)
      *x_out = geo_sat32(int64_t{cx} - r);
    else if (q == 1 || q == -3)
      *y_out = geo_sat32(int64_t{cy} + r);
    else
      *y_out = geo_sat32(int64_t{cy} - r);
    return;
  }
  *x_out = geo_sat32(cx + int64_t{scaled(static_cast<int64_t>(geo_cos(angle)) * r)});
  *y_out = geo_sat32(cy + int64_t{scaled(static_cast<int64_t>(geo_sin(angle)) * r)});
}

int64_t geo_dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
  // With both differences below 2^31 in magnitude each square stays under 2^62, so the sum fits.
  return dx * dx + dy * dy;
}

int64_t geo_dist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = abs64(static_cast<int64_t>(x2) - x1), dy = abs64(static_cast<int64_t>(y2) - y1);
  if (dx == 0) return dy;
  if (dy == 0) return dx;
  // The root comes in hundredths, and 50 rounds it to the nearest unit: for offsets 3 and 4 it is
  // 500, giving 5. Axis-parallel distances are exact and skip the root.
  return (geo_sqrt100(dx * dx + dy * dy) + 50) / 100;
}

void geo_dist_angle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t* dist_out, int32_t* angle_out) {
  *dist_out = geo_dist(x1, y1, x2, y2);
  *angle_out = geo_angle(static_cast<int64_t>(y2) - y1, static_cast<int64_t>(x2) - x1);
}

// Returns 100 times the square root by Newton's method. The factor b goes under the root as b * b,
// as large as 64 bits allow, and 100 / b makes up the rest, so large inputs give results in steps
// of 10 or 100. For v 2, d is 20,000 and x runs 200, 150, 141, 141.
int64_t geo_sqrt100(int64_t v) {
  if (v <= 0) return 0;
  int64_t b = 100;
  if (v > 922337203685500) b = 10;
  if (v > 92233720368550000) b = 1;
  // b * b * v stays within 64 bits; the sum below is taken unsigned because
  // x + d / x may pass 2^63 on the first step.
  uint64_t d = static_cast<uint64_t>(b * b * v);
  uint64_t x = static_cast<uint64_t>(b * v);
  for (;;) {
    uint64_t next = (x + d / x) / 2;
    uint64_t diff = next > x ? next - x : x - next;
    x = next;
    // A difference of 1 also ends the loop, because integer steps may swing between two neighbours
    // for ever. The zero test prevents a division by zero.
    if (diff < 2 || x == 0) break;
  }
  return static_cast<int64_t>(x) * (100 / b);
}

// Turns the point about the origin, then mirrors x when angle is negative: (10, 3) becomes (-3,
// 10) at 90 degrees and (3, 10) at -90. Angles must stay within one full turn either way. A full
// turn reaches the default case, so -360 degrees is a mirroring alone, which -0 could not express.
void geo_rotate(int32_t& x, int32_t& y, int32_t angle) {
  if (angle == 0) return;  // most pads are not turned
  int32_t m = angle < 0 ? neg(angle) : angle;
  int64_t X = x, Y = y;
  int32_t nx = x, ny = y;
  if (m % 2880 == 0) {
    switch (m / 2880) {
      case 1: nx = diag(X - Y); ny = diag(X + Y); break;
      case 2: nx = static_cast<int32_t>(-Y); ny = x; break;
      case 3: nx = diag(-X - Y); ny = diag(X - Y); break;
      case 4: nx = static_cast<int32_t>(-X); ny = static_cast<int32_t>(-Y); break;
      case 5: nx = diag(Y - X); ny = diag(-X - Y); break;
      case 6: nx = y; ny = static_cast<int32_t>(-X); break;
      case 7: nx = diag(X + Y); ny = diag(Y - X); break;
      default: break;
    }
  } else {
    int64_t c = geo_cos(m), s = geo_sin(m);
    nx = scaled(c * X - s * Y);
    ny = scaled(s * X + c * Y);
  }
  if (angle < 0) nx = neg(nx);
  x = nx;
  y = ny;
}

void geo_rotate_about(int32_t cx, int32_t cy, int32_t& x, int32_t& y, int32_t angle) {
  // The offsets are taken in 32 bits, so the point must lie within that range of the centre.
  int32_t rx = x - cx, ry = y - cy;
  geo_rotate(rx, ry, angle);
  x = rx + cx;
  y = ry + cy;
}

// Undoes geo_rotate for the same angle by reversing its steps: the mirroring comes off first, then
// the turn runs backwards. (3, 10) at -90 degrees becomes (-3, 10) and then (10, 3) again.
// Rounding can leave small differences at angles that are not multiples of 90 degrees.
void geo_unrotate(int32_t& x, int32_t& y, int32_t angle) {
  int32_t m = angle;
  if (angle < 0) {
    x = neg(x);
    m = neg(angle);
  }
  int64_t X = x, Y = y;
  int32_t nx = x, ny = y;
  if (m % 2880 == 0) {
    switch (m / 2880) {
      case 1: nx = diag(X + Y); ny = diag(Y - X); break;
      case 2: nx = y; ny = static_cast<int32_t>(-X); break;
      case 3: nx = diag(Y - X); ny = diag(-X - Y); break;
      case 4: nx = static_cast<int32_t>(-X); ny = static_cast<int32_t>(-Y); break;
      case 5: nx = diag(-X - Y); ny = diag(X - Y); break;
      case 6: nx = static_cast<int32_t>(-Y); ny = x; break;
      case 7: nx = diag(X - Y); ny = diag(X + Y); break;
      default: break;
    }
  } else {
    int64_t c = geo_cos(m), s = geo_sin(m);
    nx = scaled(c * X + s * Y);
    ny = scaled(c * Y - s * X);
  }
  x = nx;
  y = ny;
}

void angle_rotate(int32_t& angle, int32_t rotation) {
  if (rotation < 0) {
    // Mirroring x turns a direction into 180 degrees minus itself. Direction 30 with rotation -90
    // becomes 150, plus 270 is 420, so 60, the same as 180 - (30 + 90).
    angle = (ANGLE_180 - angle) % ANGLE_FULL;
    rotation += ANGLE_FULL;
  }
  angle = (rotation + angle) % ANGLE_FULL;
}

// Turns two opposite corners and sorts the coordinates again, since a turn can swap low and high:
// (0, 0) to (10, 4) at 90 degrees gives x -4..0 and y 0..10. The result encloses the turned box at
// multiples of 90 degrees; at other angles it spans just these two corners.
void box_rotate(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2, int32_t angle) {
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  geo_rotate(ax, ay, angle);
  geo_rotate(bx, by, angle);
  x1 = ax < bx ? ax : bx;
  x2 = ax < bx ? bx : ax;
  y1 = ay < by ? ay : by;
  y2 = ay < by ? by : ay;
}
