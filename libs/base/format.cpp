/*
 * Expands percent formats into bounded buffers and turns numbers into text. The engine copies
 * literal text, has each field parsed, hands its letter to a conversion routine and pads or cuts
 * the result to the field width. A date call installs its own routine, which the engine takes and
 * clears at once, so it serves a single call. Doubles take a separate path: they are scaled to a
 * mantissa and decimal exponent, then written digit by digit in fixed point. The pad character
 * outlasts a call, and the std::string forms share one buffer.
 */
#include "libs/base/format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "libs/base/calendar.h"
#include "libs/base/numbers.h"

namespace {

struct FormatState {
  char pad = '0';               // pad character of the "0" flag; the P conversion changes it
  FmtConvFn conv = nullptr;     // conversion installed for the next engine call; null: default
};
FormatState g;

// Output buffer of the std::string forms (the formatter is not re-entrant).
char g_wide[STRING_FORMAT_LIMIT + 1];

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// One parsed field: "%" [align] [sign] ["0"] [width] ["." precision] ["L"] letter.
struct Field {
  char align = 0;          // '-' left, '|' centred, 0 right
  char sign = 0;           // ' ' or '+' before a numeric text, 0 none
  bool zero = false;       // pad with the sticky pad character
  int32_t width = 0;       // 0: no fixed width
  int32_t precision = -1;  // -1: none given
  char letter = 0;         // 0: the format ended before the letter
};

// f points after the "%"; on return it points after the letter (or at the
// end of the format when the letter is missing).
Field parse_field(const char*& f) {
  Field fd;
  if (*f == '-' || *f == '|') fd.align = *f++;
  if (*f == ' ' || *f == '+') fd.sign = *f++;
  // The zero flag is taken before the width, so "05" means the pad character and a width of 5.
  if (*f == '0') {
    fd.zero = true;
    ++f;
  }
  fd.width = std::max<int32_t>(num_parse(&f, 10, 0), 0);
  if (*f == '.') {
    ++f;
    fd.precision = num_parse(&f, 10, 1);
  }
  // One L is skipped without effect, as the argument's kind carries its size; a second L would be
  // read as the conversion letter.
  if (*f == 'L' || *f == 'l') ++f;
  if (*f) fd.letter = *f++;
  return fd;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Copies text into out, at most capacity - 1 characters, and terminates.
void put_bounded(char* out, int32_t capacity, const char* text) {
  if (capacity < 1) return;
  size_t n = strnlen(text, static_cast<size_t>(capacity - 1));
  std::memcpy(out, text, n);
  out[n] = 0;
}

char* u64_to_text(char* dst, uint64_t v, int32_t radix) {
  char digits[72];
  int n = 0;
  // Runs at least once, so 0 gives "0"; digits come out lowest first and are reversed below.
  do {
    int d = static_cast<int>(v % static_cast<uint64_t>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v /= static_cast<uint64_t>(radix);
  } while (v);
  for (int i = 0; i < n; ++i) dst[i] = digits[n - 1 - i];
  dst[n] = 0;
  return dst;
}

char* i64_to_text(char* dst, int64_t v, int32_t radix) {
  if (v >= 0) return u64_to_text(dst, static_cast<uint64_t>(v), radix);
  dst[0] = '-';
  // Unsigned negation gives the right magnitude even for the lowest int64_t, whose positive value
  // does not fit the signed type.
  u64_to_text(dst + 1, 0 - static_cast<uint64_t>(v), radix);
  return dst;
}

bool is_integer(const FmtArg* a) {
  // Works by exclusion: a new Kind counts as an integer until it is listed here.
  return a && a->kind != FmtArg::Kind::Double && a->kind != FmtArg::Kind::String &&
         a->kind != FmtArg::Kind::Date;
}

// Text of an integer argument for D, U, O or X. 32-bit arguments keep the
// 32-bit meaning ("%U" of -1 is 4294967295); 64-bit ones print in full.
void integer_text(char* tmp, const FmtArg* a, char up) {
  int32_t radix = up == 'O' ? 8 : up == 'X' ? 16 : 10;
  bool wide = a->kind == FmtArg::Kind::Int64 || a->kind == FmtArg::Kind::UInt64;
  // D reads 32-bit arguments as signed whatever their kind, so an unsigned 4294967295 prints as
  // -1.
  if (up == 'D') {
    if (wide)
      i64_to_text(tmp, a->i, radix);
    else
      i64_to_text(tmp, static_cast<int32_t>(static_cast<uint32_t>(a->u)), radix);
  } else {
    u64_to_text(tmp, wide ? a->u : static_cast<uint32_t>(a->u), radix);
  }
}

// Puts the sign character before a numeric text not beginning with "-".
void put_signed(char* out, int32_t capacity, const char* text, char sign) {
  if (sign && text[0] != '-' && capacity >= 2) {
    out[0] = sign;
    put_bounded(out + 1, capacity - 1, text);
  } else {
    put_bounded(out, capacity, text);
  }
}

void default_conv(char* out, int32_t capacity, char letter, const char*& format,
                  FmtArgs& args, int32_t precision, char sign) {
  out[0] = 0;
  char up = upper(letter);
  char tmp[80];
  switch (up) {
    case 'C': {
      // next() runs before the kind is checked, so an unfitting argument is still used up and
      // later fields keep their own.
      const FmtArg* a = args.next();
      if (!is_integer(a) || capacity < 2) return;
      out[0] = static_cast<char>(a->u & 0xFF);
      out[1] = 0;
      return;
    }
    case 'D':
    case 'U':
    case 'O':
    case 'X': {
      const FmtArg* a = args.next();
      if (!is_integer(a)) return;
      integer_text(tmp, a, up);
      put_signed(out, capacity, tmp, sign);
      return;
    }
    case 'S': {
      const FmtArg* a = args.next();
      if (!a || a->kind != FmtArg::Kind::String || !a->s) return;
      int32_t limit = capacity - 1;
      // Precision caps the characters read, so a text may lack a terminator if it is at least that
      // long.
      if (precision >= 0 && precision < capacity) limit = std::min(limit, precision);
      size_t n = strnlen(a->s, static_cast<size_t>(limit));
      std::memcpy(out, a->s, n);
      out[n] = 0;
      return;
    }
    case 'E':
    case 'F':
    case 'G': {
      const FmtArg* a = args.next();
      if (!a || a->kind != FmtArg::Kind::Double) return;
      put_signed(out, capacity, "See StrFmtFlts()", sign);
      return;
    }
    // Prints nothing itself and uses no argument. After "%P*", "%05d" of 42 gives "***42", in
    // later calls too.
    case 'P':
      // The next format character becomes the pad character (never the end).
      if (*format) g.pad = *format++;
      return;
    case '%':
      put_bounded(out, capacity, "%");
      return;
    default:
      tmp[0] = '%';
      tmp[1] = letter;
      tmp[2] = 0;
      put_bounded(out, capacity, tmp);
      return;
  }
}

// Converts one field at out (room characters left, room > 0) and pads it.
// False when the format ended before the letter ("%" was put out).
bool format_field(char*& out, int32_t& room, const char*& f, FmtArgs& args, FmtConvFn conv) {
  Field fd = parse_field(f);
  if (!fd.letter) {
    *out++ = '%';
    --room;
    return false;
  }
  int32_t width = std::min(fd.width, room);
  // A fixed width limits the text as well: "%3d" of 12345 has capacity 4 and prints "123".
  int32_t capacity = (width > 0 ? width : room) + 1;
  out[0] = 0;
  conv(out, capacity, fd.letter, f, args, fd.precision, fd.sign);
  out[capacity - 1] = 0;
  int32_t len = static_cast<int32_t>(std::strlen(out));
  if (width == 0) {
    out += len;
    room -= len;
    return true;
  }
  if (len < width) {
    char pad = fd.zero ? g.pad : ' ';
    int32_t missing = width - len;
    // Centring puts the odd character on the right: 3 missing gives 1 before and 2 after.
    int32_t before = fd.align == '-' ? 0 : fd.align == '|' ? missing / 2 : missing;
    std::memmove(out + before, out, static_cast<size_t>(len));
    std::memset(out, pad, static_cast<size_t>(before));
    std::memset(out + before + len, pad, static_cast<size_t>(missing - before));
  }
  out += width;
  room -= width;
  return true;
}

void date_conv(char* out, int32_t capacity, char letter, const char*&, FmtArgs& args, int32_t,
               char) {
  out[0] = 0;
  // Looks without consuming, so all the fields of a date format read the same record.
  const FmtArg* a = args.peek();
  if (!a || a->kind != FmtArg::Kind::Date) return;
  const DateRec& d = *a->date;
  char tmp[24];
  const char* text = tmp;
  bool numeric = true;
  int64_t number = 0;
  switch (upper(letter)) {
    case 'C': number = d.year; break;
    case 'Y': number = d.year < 2000 ? d.year - 1900 : d.year - 2000; break;
    case 'O': number = d.month; break;
    case 'M': numeric = false; text = d.month >= 1 && d.month <= 12 ? kMonths[d.month - 1] : ""; break;
    case 'D': number = d.day; break;
    case 'W': numeric = false; text = kWeekdays[time_weekday(d.seconds)]; break;
    case 'T': number = d.hour; break;
    case 'H': number = d.hour > 12 ? d.hour - 12 : d.hour; break;
    case 'I': number = d.minute; break;
    case 'S': number = d.second; break;
    case 'P':
      numeric = false;
      text = d.minute == 0 && (d.hour == 0 || d.hour == 12) ? (d.hour == 0 ? "Midnight" : "Noon")
                                                          : (d.hour < 12 ? "AM" : "PM");
      break;
    case 'Z': numeric = false; text = "EST"; break;
    default:
      numeric = false;
      tmp[0] = '%';
      tmp[1] = letter;
      tmp[2] = 0;
      break;
  }
  if (numeric) i64_to_text(tmp, number, 10);
  put_bounded(out, capacity, text);
}

// ---- doubles ----

uint64_t double_bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

std::string digits_of(double m, int32_t n) {
  if (n < 0) n = 0;
  uint64_t bits = double_bits(m);
  int32_t biased = static_cast<int32_t>(bits >> 52 & 0x7FF);
  uint64_t v = 0;
  // A mantissa in [0.1, 1) as fixed point with 56 fraction bits; values
  // outside that range (zero among them) are clamped rather than shifted
  // out of the word.
  if (m > 0 && biased != 0) {
    uint64_t mant = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // 1019 is 1023 + 52 - 56, the shift that lines the mantissa up with 56 fraction bits: 0.5 has
    // shift 3 and becomes 1 << 55.
    int32_t shift = biased - 1019;
    if (shift >= 0)
      v = mant << std::min(shift, 3);
    else
      v = shift > -53 ? mant >> -shift : 0;
  }
  constexpr uint64_t kFrac = (uint64_t{1} << 56) - 1;
  std::string out;
  out.reserve(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i <= n; ++i) {
    out.push_back(static_cast<char>('0' + (v >> 56)));
    // The top bits were the digit just written; the fraction times 10 stays below 2^60, so it
    // cannot overflow.
    v = (v & kFrac) * 10;
  }
  // The next digit rounds half up, with the carry running left through nines: 0.996 with n = 2
  // turns "099" into "100".
  if ((v >> 56) >= 5) {
    for (size_t i = out.size(); i-- > 0;) {
      if (out[i] != '9') {
        ++out[i];
        break;
      }
      out[i] = '0';
    }
  }
  return out;
}

std::string exp_text(double m, int32_t e, int32_t precision) {
  if (precision < 0) precision = 0;
  std::string s = digits_of(m, precision);
  s.insert(1, 1, '.');
  s += 'E';
  s += e < 0 ? '-' : '+';
  int32_t mag = e < 0 ? -e : e;
  char tmp[16];
  u64_to_text(tmp, static_cast<uint64_t>(mag), 10);
  if (mag < 10) s += '0';
  s += tmp;
  return s;
}

std::string fixed_text(double m, int32_t e, int32_t precision) {
  if (precision < 0) precision = 0;
  // c is how many mantissa digits reach the last decimal. 12.5 has m = 0.125 and e = 2; one
  // decimal needs c = 3, "0125", which becomes "12.5".
  int32_t c = e + precision;
  // The first nonzero digit lies too far beyond the precision to round up: 0.002 (e = -2) with one
  // decimal gives "0.0".
  if (e < 0 && c < 0) return "0." + std::string(static_cast<size_t>(precision), '0');
  if (e < 0) return "0." + std::string(static_cast<size_t>(-e - 1), '0') + digits_of(m, c);
  std::string s = digits_of(m, c);
  s.insert(static_cast<size_t>(e) + 1, 1, '.');
  // The integer digit is a spare 0 unless rounding carried: 99.96 with one decimal gives "1000",
  // hence "100.0".
  if (e > 0 && s[0] == '0') s.erase(0, 1);
  return s;
}

std::string double_text(double value, char letter, int32_t precision) {
  if (precision < 0) precision = 0;
  std::string s;
  if (value < 0) {
    s = "-";
    value = -value;
  }
  int32_t e = 0;
  double m = 0;
  if (value != 0) {
    e = num_exp10(value);
    m = num_pow10(value, -e, 10.0);
    // num_exp10 can estimate one too high: 0.97 gives 1 and m = 0.097, put right here to 0.97 and
    // 0, the range digits_of expects.
    if (m < 0.1) {
      m *= 10;
      e -= 1;
    }
  }
  char up = upper(letter);
  // For values from 1 up, e is the number of integer digits, so G changes to the exponential form
  // from 100000 on; small values stay fixed.
  if (up == 'E' || (up == 'G' && e > 5))
    s += exp_text(m, e, precision);
  else
    s += fixed_text(m, e, precision);
  return s;
}

char* copy_out(char* dst, int32_t size, const std::string& s) {
  if (dst && size > 0) put_bounded(dst, size, s.c_str());
  return dst;
}

}  // namespace

// ---- engine ----

char* string_format_engine(char* dst, int32_t size, const char* format, FmtArgs& args) {
  // Taken and cleared before the size check, so even a call that writes nothing uses up the
  // installed routine.
  FmtConvFn conv = g.conv ? g.conv : default_conv;
  g.conv = nullptr;
  if (!dst || size < 1) return dst;
  const char* f = format ? format : "";
  char* out = dst;
  int32_t room = size - 1;
  while (room > 0) {
    const char* pct = std::strchr(f, '%');
    if (!pct) break;
    int32_t n = static_cast<int32_t>(std::min<ptrdiff_t>(pct - f, room));
    std::memcpy(out, f, static_cast<size_t>(n));
    out += n;
    room -= n;
    f = pct + 1;
    // A full buffer ends the loop before the field is converted, so its argument is not consumed.
    if (room == 0) break;
    if (!format_field(out, room, f, args, conv)) break;
  }
  // Copies the text after the last field; with room 0 it just writes the terminator, for which
  // size - 1 kept a place.
  size_t n = strnlen(f, static_cast<size_t>(room));
  std::memcpy(out, f, n);
  out[n] = 0;
  return dst;
}

void string_format_set_conv(FmtConvFn routine) {
  g.conv = routine;
}

std::string& string_format_v(std::string& dst, const char* format, FmtArgs& args) {
  // dst is assigned only after formatting, so its old text may itself be an argument.
  string_format_engine(g_wide, sizeof g_wide, format, args);
  dst.assign(g_wide);
  return dst;
}

char* date_format(char* dst, int32_t size, const char* format, int64_t seconds) {
  DateRec rec{};
  rec.seconds = seconds;
  time_split(seconds, &rec.year, &rec.month, &rec.day, &rec.hour, &rec.minute, &rec.second);
  // The argument stores only the address of rec, which therefore has to live until the engine
  // returns.
  const FmtArg arg = fmt_arg(rec);
  FmtArgs args(&arg, 1);
  string_format_set_conv(date_conv);
  return string_format_engine(dst, size, format, args);
}

std::string& date_format(std::string& dst, const char* format, int64_t seconds) {
  date_format(g_wide, sizeof g_wide, format, seconds);
  dst.assign(g_wide);
  return dst;
}

std::string string_format_conversions(const char* format) {
  std::string kinds;
  const char* f = format ? format : "";
  while ((f = std::strchr(f, '%'))) {
    ++f;
    Field fd = parse_field(f);
    char up = upper(fd.letter);
    // A letter of 0 must stop here, since strchr would match it with the terminator of the list.
    if (!fd.letter) break;
    if (up == 'P') {
      // Skips the pad character, which may itself be a percent sign.
      if (*f) ++f;
    } else if (std::strchr("CDUOXSEFG", up)) {
      kinds += up;
    }
  }
  return kinds;
}

void string_format_reset() {
  g = FormatState{};
}

// ---- integers ----

char* string_from_uint_radix(char* dst, uint32_t value, int32_t radix) {
  // From radix 8 up, 32 bits need at most 11 digits, so with a sign and terminator 13 characters
  // hold the longest.
  if (radix < 8 || radix > 36) {
    dst[0] = 0;
    return dst;
  }
  return u64_to_text(dst, value, radix);
}

char* string_from_int(char* dst, int32_t value, int32_t radix) {
  if (value >= 0) return string_from_uint_radix(dst, static_cast<uint32_t>(value), radix);
  dst[0] = '-';
  string_from_uint_radix(dst + 1, 0u - static_cast<uint32_t>(value), radix);
  // A refused radix left an empty text, so the minus sign is taken back.
  if (!dst[1]) dst[0] = 0;
  return dst;
}

char* string_from_uint(char* dst, uint32_t value, int32_t radix) {
  return string_from_uint_radix(dst, value, radix);
}

char* string_from_short(char* dst, int16_t value, int32_t radix) {
  return string_from_int(dst, value, radix);
}

char* string_from_ushort(char* dst, uint16_t value, int32_t radix) {
  return string_from_uint_radix(dst, value, radix);
}

// ---- doubles ----

char* string_from_double(char* dst, int32_t size, double value, char letter, int32_t precision) {
  return copy_out(dst, size, double_text(value, letter, precision));
}

char* string_double_exp(char* dst, int32_t size, double mantissa, int32_t exponent,
                        int32_t precision) {
  return copy_out(dst, size, exp_text(mantissa, exponent, precision));
}

char* string_double_fixed(char* dst, int32_t size, double mantissa, int32_t exponent,
                          int32_t precision) {
  return copy_out(dst, size, fixed_text(mantissa, exponent, precision));
}

char* float_digits(char* dst, int32_t size, double mantissa, int32_t n) {
  return copy_out(dst, size, digits_of(mantissa, n));
}

int32_t num_exp10(double value) {
  uint64_t bits = double_bits(value);
  int32_t biased = static_cast<int32_t>(bits >> 52 & 0x7FF);
  int32_t top4 = static_cast<int32_t>(bits >> 48 & 0xF);
  int32_t t = (top4 + 1) % 16;
  if (t <= 2) t = (t + 15) % 16;
  // x is about 16 times log2 of the value, and 1233 / 65536 is close to log10(2) / 16. 1000 gives
  // x = 159 and result 4, as in 0.1 * 10^4.
  int32_t x = 16 * (biased - 1023) + t;
  return (x * 1233 + 67775) >> 16;
}

double num_pow10(double value, int32_t n, double base) {
  // Widened first, as negating the lowest int32_t would overflow.
  uint32_t mag = static_cast<uint32_t>(n < 0 ? -static_cast<int64_t>(n) : n) & 0xFFFF;
  double p = 1.0;
  double b = base;
  for (; mag; mag >>= 1) {
    if (mag & 1) p *= b;
    b *= b;
  }
  // Dividing keeps a single rounding, as powers of ten up to 10^22 are exact in a double.
  return n < 0 ? value / p : value * p;
}
