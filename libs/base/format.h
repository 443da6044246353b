// The core's printf-style formatter: its own flags ("-" left, "|" centred,
// " "/"+" sign, "0" sticky pad character), conversion letters in either case,
// a field width that is a fixed field size (shorter texts padded, longer ones
// cut), a replaceable conversion routine (the date formatter is built on it)
// and the number-to-text routines behind it.
//
// Formats are often message texts read from files, so the interface is
// type-safe and bounded:
//  (1) arguments are passed as a typed list; a conversion never reads past
//      the arguments given, and a conversion without an argument (or with one
//      of an unfitting kind) prints nothing;
//  (2) output never exceeds the destination: fixed arrays are bounded by
//      their size, pointers need an explicit size, std::string owns its text.
// The formatter is not re-entrant: a conversion routine must not call it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// The values a date conversion reads (seconds since 1 January 1970 00:00).
struct DateRec {
  int64_t seconds;
  int32_t year;    // four digits
  int32_t month;   // 1-12
  int32_t day;     // 1-31
  int32_t hour;    // 0-23
  int32_t minute;
  int32_t second;
};

// One argument of a formatting call.
struct FmtArg {
  enum class Kind : uint8_t { Int32, UInt32, Int64, UInt64, Double, String, Date };
  Kind kind;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char* s;
    const DateRec* date;
  };
};

// The argument cursor of a formatting call.
class FmtArgs {
 public:
  FmtArgs(const FmtArg* args, size_t count) : args_(args), count_(count) {}
  // The next argument without consuming it; null when none is left.
  const FmtArg* peek() const { return pos_ < count_ ? &args_[pos_] : nullptr; }
  // Consumes the next argument; null when none is left.
  const FmtArg* next() { return pos_ < count_ ? &args_[pos_++] : nullptr; }

 private:
  const FmtArg* args_;
  size_t count_;
  size_t pos_ = 0;
};

// Turns one C++ value into an argument. Only numbers, texts and date records
// are accepted; anything else does not compile.
template <class T>
FmtArg fmt_arg(const T& v) {
  FmtArg a{};
  if constexpr (std::is_enum_v<T>) {
    return fmt_arg(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      a.kind = sizeof(T) <= 4 ? FmtArg::Kind::Int32 : FmtArg::Kind::Int64;
      a.i = static_cast<int64_t>(v);
    } else {
      a.kind = sizeof(T) <= 4 ? FmtArg::Kind::UInt32 : FmtArg::Kind::UInt64;
      a.u = static_cast<uint64_t>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    a.kind = FmtArg::Kind::Double;
    a.d = static_cast<double>(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    a.kind = FmtArg::Kind::String;
    a.s = v.c_str();
  } else if constexpr (std::is_same_v<T, DateRec>) {
    a.kind = FmtArg::Kind::Date;
    a.date = &v;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    a.kind = FmtArg::Kind::String;
    a.s = nullptr;
  } else {
    static_assert(std::is_convertible_v<T, const char*>, "not a formattable argument");
    a.kind = FmtArg::Kind::String;
    a.s = v;
  }
  return a;
}

// Conversion routine: writes a terminated text of at most capacity - 1
// characters at out. letter is as written; format points after the letter
// and may be advanced past characters the routine consumes; precision is -1
// when none was given; sign is ' ', '+' or 0.
using FmtConvFn = void (*)(char* out, int32_t capacity, char letter, const char*& format,
                           FmtArgs& args, int32_t precision, char sign);

// The engine behind every formatting call: at most size - 1 characters and a
// terminator into dst (nothing at all when size is below 1); returns dst.
char* string_format_engine(char* dst, int32_t size, const char* format, FmtArgs& args);
// Installs a conversion routine for the next engine call only.
void string_format_set_conv(FmtConvFn routine);

// Longest text string_format produces.
inline constexpr int32_t STRING_FORMAT_LIMIT = 32000;

template <class... A>
char* string_format_n(char* dst, int32_t size, const char* format, const A&... a) {
  const FmtArg list[sizeof...(A) + 1] = {fmt_arg(a)...};
  FmtArgs args(list, sizeof...(A));
  return string_format_engine(dst, size, format, args);
}

template <size_t N>
char* string_format_v(char (&dst)[N], const char* format, FmtArgs& args) {
  constexpr int32_t size = N > STRING_FORMAT_LIMIT ? STRING_FORMAT_LIMIT + 1 : int32_t(N);
  return string_format_engine(dst, size, format, args);
}
std::string& string_format_v(std::string& dst, const char* format, FmtArgs& args);

template <size_t N, class... A>
char* string_format(char (&dst)[N], const char* format, const A&... a) {
  const FmtArg list[sizeof...(A) + 1] = {fmt_arg(a)...};
  FmtArgs args(list, sizeof...(A));
  return string_format_v(dst, format, args);
}
template <class... A>
std::string& string_format(std::string& dst, const char* format, const A&... a) {
  const FmtArg list[sizeof...(A) + 1] = {fmt_arg(a)...};
  FmtArgs args(list, sizeof...(A));
  return string_format_v(dst, format, args);
}

// Date and time with the date letters (C year, Y short year, O month number,
// M month name, D day, W weekday, T hour, H twelve-hour, I minute, S second,
// P time of day, Z zone).
char* date_format(char* dst, int32_t size, const char* format, int64_t seconds);
template <size_t N>
char* date_format(char (&dst)[N], const char* format, int64_t seconds) {
  return date_format(dst, int32_t(N > STRING_FORMAT_LIMIT ? STRING_FORMAT_LIMIT + 1 : N), format,
                     seconds);
}
std::string& date_format(std::string& dst, const char* format, int64_t seconds);

// The letters of the argument-consuming conversions of format, in order, as
// the default conversion reads them (upper case; "L" dropped). For checks of
// texts that are used as formats.
std::string string_format_conversions(const char* format);

// ---- integers to text (dst holds at least 13 characters) ----
char* string_from_int(char* dst, int32_t value, int32_t radix);
char* string_from_uint(char* dst, uint32_t value, int32_t radix);
char* string_from_short(char* dst, int16_t value, int32_t radix);
char* string_from_ushort(char* dst, uint16_t value, int32_t radix);
// Digits "0"-"9" then "A"-"Z", no leading zeros; radix 8 to 36 (an empty
// text for any other radix).
char* string_from_uint_radix(char* dst, uint32_t value, int32_t radix);

// ---- doubles to text, at most size - 1 characters and a terminator ----
// Exponential form for E, and for G from 1e6 on; fixed form otherwise.
char* string_from_double(char* dst, int32_t size, double value, char letter, int32_t precision);
// From a mantissa in [0.1, 1) and its decimal exponent.
char* string_double_exp(char* dst, int32_t size, double mantissa, int32_t exponent,
                        int32_t precision);
char* string_double_fixed(char* dst, int32_t size, double mantissa, int32_t exponent,
                          int32_t precision);
// n + 1 rounded decimal digits of a mantissa in [0.1, 1), the first being
// its integer digit ("0", or "1" after a carry).
char* float_digits(char* dst, int32_t size, double mantissa, int32_t n);
int32_t num_exp10(double value);
double num_pow10(double value, int32_t n, double base);

// Back to the state at program start (pad character "0"); for tests.
void string_format_reset();
