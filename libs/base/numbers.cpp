/*
 * Parses integers and decimal fractions by hand and leaves a status record behind for the caller.
 * Each parser resets the shared g_num, counts digits while reading, and closes with num_parse_end,
 * which settles both status bits. Overflow is marked only after that step. Because there is one
 * record for the whole program, a caller must query it before the next parse starts.
 */
#include "libs/base/numbers.h"

#include <cmath>

namespace {

struct NumState {
  int status = 0;              // NUM_NO_NUMBER | NUM_COMPLETE of the last parse
  int32_t digits = 0;          // digits read by the last parse
  const char* end = nullptr;   // where the last parse stopped
} g_num;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Value of c as a digit of radix, -1 when it is none.
int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (radix == 16 && c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (radix == 16 && c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // The radix test also turns away decimal digits that are too high, such as '8' in radix 8.
  return v < radix ? v : -1;
}

// An out-of-range value is a parse error whatever followed it.
void mark_overflow() {
  g_num.status |= NUM_NO_NUMBER;
  g_num.status &= ~NUM_COMPLETE;
}

}  // namespace

void num_parse_reset() {
  g_num.status = 0;
  g_num.digits = 0;
}

void num_parse_fail() { g_num.status |= NUM_NO_NUMBER; }

void num_parse_digit() { ++g_num.digits; }

void num_parse_end(const char* p) {
  if (g_num.digits == 0) g_num.status |= NUM_NO_NUMBER;
  g_num.end = p;
  // The remembered end stays in front of the trailing blanks; q only looks ahead past them.
  const char* q = p;
  while (is_blank(*q)) ++q;
  if (*q == '\0') g_num.status |= NUM_COMPLETE;
}

int num_parse_complete() { return (g_num.status & NUM_COMPLETE) ? 1 : 0; }

int32_t num_parse_digits() { return g_num.digits; }

int num_parse_status() { return g_num.status; }

int32_t num_parse(const char** cursor, int radix, int is_signed) {
  num_parse_reset();
  const char* p = *cursor;
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (radix == 16) {
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  } else if (is_signed && (*p == '-' || *p == '+')) {
    negative = *p++ == '-';
  }
  // A negative number may reach 2^31, one more than a positive one, so "-2147483648" is accepted
  // and "2147483648" is an overflow.
  uint64_t limit = !is_signed || radix == 16 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t value = 0;
  bool overflow = false;
  for (int d; (d = digit_value(*p, radix)) >= 0; ++p) {
    num_parse_digit();
    // Before each step value is at most 2^32 - 1, so the multiplication cannot overflow 64 bits.
    // After an overflow the loop only counts digits and moves on, which leaves the cursor behind
    // the whole number.
    if (!overflow) {
      value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
      overflow = value > limit;
    }
  }
  num_parse_end(p);
  *cursor = p;
  // Must follow num_parse_end, which may just have set the complete bit that mark_overflow takes
  // away.
  if (overflow) {
    mark_overflow();
    return 0;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  // Negated unsigned, since 2^31 has no positive int32_t; its bit pattern comes out as the lowest
  // value.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

int32_t string_to_int(const char* text) { return num_parse(&text, 10, 1); }

uint32_t string_to_uint(const char* text) { return static_cast<uint32_t>(num_parse(&text, 10, 0)); }

int32_t string_dec_to_int(const char* text) { return num_parse(&text, 10, 1); }

uint32_t string_hex_to_int(const char* text) { return static_cast<uint32_t>(num_parse(&text, 16, 0)); }

double string_to_double(const char* text) {
  num_parse_reset();
  const char* p = text;
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  double value = 0.0;
  int64_t scale = 0;
  bool point = false;
  // All digits gather in value as if there were no point, and scale counts the places after it:
  // "1.5e2" gives 15 with scale -1, the exponent makes that 1, and the result is 15 * 10 = 150.
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      num_parse_digit();
      value = value * 10.0 + (*p - '0');
      if (point) --scale;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (negative) value = -value;
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool exp_negative = false;
    if (*p == '-' || *p == '+') exp_negative = *p++ == '-';
    int64_t exp = 0;
    bool exp_digits = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
      exp_digits = true;
      if (exp < 100000) exp = exp * 10 + (*p - '0');  // far beyond any double
    }
    if (!exp_digits) num_parse_fail();
    scale += exp_negative ? -exp : exp;
  }
  num_parse_end(p);
  // Exponent digits are not counted, so "e5" ends here as no number.
  if (num_parse_digits() == 0) return 0.0;
  // Dividing by an exact power of ten rounds better than multiplying by an
  // inexact negative one.
  if (value == 0.0) return value;
  double result = scale < 0 ? value / std::pow(10.0, static_cast<double>(-scale))
                            : value * std::pow(10.0, static_cast<double>(scale));
  // NaN arises when a digit string too long for a double is infinite and is divided by an infinite
  // power.
  if (std::isinf(result) || std::isnan(result)) {
    mark_overflow();
    return 0.0;
  }
  return result;
}
