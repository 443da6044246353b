/*
 * Quotients stay in 64-bit arithmetic where they can and go through BigNum only when an operand is
 * INT64_MIN or a product overflows. BigNum work rebuilds the magnitude as one 128-bit integer,
 * computes on it and splits it again in one place, which also gives zero its positive sign. Both
 * routes round halves upwards, so a result does not depend on the route taken.
 */
#include "libs/graph/wide_math.h"

namespace {

using u128 = unsigned __int128;

u128 mag_of(const BigNum& v) {
  return (static_cast<u128>(v.limb[3]) << 96) | (static_cast<u128>(v.limb[2]) << 64) |
         (static_cast<u128>(v.limb[1]) << 32) | v.limb[0];
}

BigNum make(u128 mag, int32_t sign) {
  BigNum r;
  for (int i = 0; i < 4; ++i) r.limb[i] = static_cast<uint32_t>(mag >> (32 * i));
  r.sign = mag == 0 ? 1 : sign;
  return r;
}

uint64_t abs64(int64_t v) {
  // Negating after the cast gives 2^63 for INT64_MIN, where -v would overflow.
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Rounded quotient of a signed magnitude by a positive divisor:
// floor(q + 1/2) is floor((m + floor(d/2)) / d) for q >= 0 and
// -floor((m + ceil(d/2) - 1) / d) for q < 0, so halves go upwards for odd
// divisors as well as even ones.
u128 round_mag(u128 m, bool negative, uint64_t d) {
  // For -5 / 2 the bias is 0 and 5 / 2 gives 2, so -2; for 5 / 2 it is 1 and 6 / 2 gives 3.
  const u128 bias = negative ? (d + 1) / 2 - 1 : d / 2;
  if ((m >> 64) == 0 && static_cast<uint64_t>(m) <= UINT64_MAX - bias)
    return (static_cast<uint64_t>(m) + static_cast<uint64_t>(bias)) / d;  // the common, narrow case
  return (m + bias) / d;
}

}  // namespace

int64_t geo_round_div(int64_t n, int64_t d) {
  if (n == INT64_MIN || d == INT64_MIN) {
    BigNum q = big_div(big_from_int(n), d);
    int64_t out = 0;
    big_to_int64(q, &out);
    return out;
  }
  if (d < 0) {
    n = -n;
    d = -d;
  }
  int64_t q = n / d, r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  // Tests 2r >= d without overflow. For -5 / 2 the floor step leaves q = -3, r = 1, and 1 >= 1
  // lifts q to -2.
  if (r >= d - r) q += 1;
  return q;
}

int64_t geo_floor_div(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) q -= 1;
  return q;
}

int64_t geo_ceil_div(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && ((n < 0) == (d < 0))) q += 1;
  return q;
}

int64_t geo_mul_div(int64_t a, int64_t b, int64_t d) {
  int64_t p;
  if (!__builtin_mul_overflow(a, b, &p)) return geo_round_div(p, d);
  int64_t out = 0;
  big_to_int64(big_div(big_mul(a, b), d), &out);
  return out;
}

BigNum big_from_int(int64_t v) { return make(abs64(v), v < 0 ? -1 : 1); }

BigNum big_mul(int64_t a, int64_t b) {
  u128 m = static_cast<u128>(abs64(a)) * abs64(b);
  return make(m, (a < 0) != (b < 0) ? -1 : 1);
}

bool big_mag_less(BigNum a, BigNum b) { return mag_of(a) < mag_of(b); }

BigNum big_add(BigNum a, BigNum b) {
  if (a.sign == b.sign) return make(mag_of(a) + mag_of(b), a.sign);
  if (big_mag_less(a, b)) return make(mag_of(b) - mag_of(a), b.sign);
  return make(mag_of(a) - mag_of(b), a.sign);
}

BigNum big_sub(BigNum a, BigNum b) {
  b.sign = -b.sign;
  return big_add(a, b);
}

BigNum big_div(BigNum n, int64_t d) {
  bool negative = (n.sign < 0) != (d < 0) && mag_of(n) != 0;
  return make(round_mag(mag_of(n), negative, abs64(d)), negative ? -1 : 1);
}

bool big_to_int64(BigNum v, int64_t* out) {
  u128 m = mag_of(v);
  if (v.sign > 0) {
    if (m > static_cast<u128>(INT64_MAX)) return false;
    *out = static_cast<int64_t>(m);
    return true;
  }
  // The negative range reaches one further: magnitude 2^63 is INT64_MIN.
  if (m > static_cast<u128>(INT64_MAX) + 1) return false;
  *out = static_cast<int64_t>(0 - static_cast<uint64_t>(m));
  return true;
}

uint64_t geo_isqrt(uint64_t v) {
  if (v < 2) return v;
  // Newton's steps fall from above until they no longer shrink: 10 goes to 5, then 3, and returns
  // 3.
  uint64_t x = v, y = (x + 1) / 2;
  while (y < x) {
    x = y;
    y = (x + v / x) / 2;
  }
  return x;
}
