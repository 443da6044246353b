// Exact integer quotients and a small signed 128-bit arithmetic.
//
// Every integer quotient of the geometry is rounded to the nearest integer
// with halves upwards, floor(n / d + 1/2), computed exactly: -2.5 gives -2,
// 2.5 gives 3, -8 / 3 gives -3. Products of coordinate differences that may
// pass 2^63 go through BigNum.
#pragma once
#include <cstdint>

// n / d rounded, halves upwards; d must not be 0.
int64_t geo_round_div(int64_t n, int64_t d);
// floor(n / d) and ceil(n / d); d must not be 0.
int64_t geo_floor_div(int64_t n, int64_t d);
int64_t geo_ceil_div(int64_t n, int64_t d);
// a * b / d rounded, exact also when a * b passes 64 bits (then through
// BigNum); d must not be 0 and the quotient must fit in 64 bits.
int64_t geo_mul_div(int64_t a, int64_t b, int64_t d);
// v held to the 32-bit range.
inline int32_t geo_sat32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
// floor(sqrt(v)), exact; v below 2^63.
uint64_t geo_isqrt(uint64_t v);

// A signed 128-bit number: the magnitude in four 32-bit limbs (limb[0] the
// lowest) and a sign of 1 or -1 (zero is always +1).
struct BigNum {
  uint32_t limb[4];  // magnitude, least significant limb first
  int32_t sign;      // 1 or -1
};

BigNum big_from_int(int64_t v);
// The 128-bit product of two signed 64-bit values.
BigNum big_mul(int64_t a, int64_t b);
// Sum and difference: equal signs add the magnitudes, otherwise the smaller
// magnitude is taken from the larger and the result has the larger's sign.
// Magnitudes must stay below 2^128.
BigNum big_add(BigNum a, BigNum b);
BigNum big_sub(BigNum a, BigNum b);
// True when |a| < |b|.
bool big_mag_less(BigNum a, BigNum b);
// n / d rounded, halves upwards; d must not be 0.
BigNum big_div(BigNum n, int64_t d);
// Stores the value in *out and returns true when it fits in 64 bits.
bool big_to_int64(BigNum v, int64_t* out);
