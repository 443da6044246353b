#include "core/board/ddf_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "libs/base/numbers.h"
#include "libs/base/strings.h"
#include "libs/records/text_stream.h"

namespace {

struct DdfFields {
  int last_separator = 0;  // character that ended the last field
  int32_t divisor = 1;     // old-unit divisor of the file being read
  bool overflow = false;   // a conversion left the 32-bit range
} g_ddf;

constexpr int64_t kNmPerInch = 25400000;

bool is_line_end(int c) { return c == '\n' || c == '\r'; }

// Parses the whole token as a 32-bit number; false when it does not parse
// completely. Plain decimals of up to nine digits, nearly every field of a
// design file, are taken without the general parser.
bool parse32(const char* token, int32_t length, int radix, int is_signed, int32_t* out) {
  if (radix == 10 && length > 0 && length <= 10) {
    const char* p = token;
    const bool negative = *p == '-' && is_signed;
    if (negative) ++p;
    const char* end = token + length;
    if (p < end && end - p <= 9) {
      int32_t v = 0;
      for (; p < end && *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
      if (p == end) {
        *out = negative ? -v : v;
        return true;
      }
    }
  }
  const char* p = token;
  num_parse_reset();
  *out = num_parse(&p, radix, is_signed);
  return num_parse_complete() && !(num_parse_status() & NUM_NO_NUMBER);
}

}  // namespace

int ddf_read_field(ScanStream* stream, void* dst, const char* separators, int type, int32_t size) {
  ScanDelims set;
  scan_delims_make(&set, separators);
  // A line end satisfies the field only when its separators name one.
  const bool line_end_ok = scan_delims_has(set, '\n') || scan_delims_has(set, '\r');
  set.bits['\n' >> 6] |= uint64_t{1} << ('\n' & 63);
  set.bits['\r' >> 6] |= uint64_t{1} << ('\r' & 63);
  set.skips[0] &= ~((uint64_t{1} << '\n') | (uint64_t{1} << '\r'));
  char token[SCAN_TOKEN_KEEP];
  int32_t length;
  do {
    if (scan_get_token_set(stream, token, set, sizeof token, &length) != 0) return DDF_EOF;
  } while (token[0] == '\0');
  int end = scan_last_delim(stream);
  g_ddf.last_separator = end;
  // Any other character that ended the token is one of the separators.
  if (is_line_end(end) && !line_end_ok) return DDF_SYNTAX;
  int32_t v = 0;
  switch (type) {
    case 0: case 2: case 5:
      if (!parse32(token, length, 10, 1, &v)) return DDF_SYNTAX;
      *static_cast<int32_t*>(dst) = v;
      return DDF_OK;
    case DDF_UINT:
      if (!parse32(token, length, 10, 0, &v)) return DDF_SYNTAX;
      *static_cast<uint32_t*>(dst) = static_cast<uint32_t>(v);
      return DDF_OK;
    case DDF_HEX:
      if (!parse32(token, length, 16, 0, &v)) return DDF_SYNTAX;
      *static_cast<uint32_t*>(dst) = static_cast<uint32_t>(v);
      return DDF_OK;
    case DDF_INT16:
      if (!parse32(token, length, 10, 1, &v)) return DDF_SYNTAX;
      *static_cast<int16_t*>(dst) = static_cast<int16_t>(v);
      return DDF_OK;
    case DDF_TEXT:
      if (size >= 1) {
        const int32_t n = length < size - 1 ? length : size - 1;
        std::memcpy(dst, token, static_cast<size_t>(n));
        static_cast<char*>(dst)[n] = '\0';
      }
      return DDF_OK;
    case DDF_FLOAT: {
      double d = string_to_double(token);
      if (!num_parse_complete() || (num_parse_status() & NUM_NO_NUMBER)) return DDF_SYNTAX;
      *static_cast<float*>(dst) = static_cast<float>(d);
      return DDF_OK;
    }
    case DDF_INT64: {
      errno = 0;
      long long n = std::strtoll(token, nullptr, 10);
      *static_cast<int64_t*>(dst) = errno == 0 ? static_cast<int64_t>(n) : 0;
      return DDF_OK;
    }
    default:
      return DDF_SYNTAX;
  }
}

int ddf_last_separator() { return g_ddf.last_separator; }

int32_t ddf_len_to_old(int32_t nm) {
  int64_t p = static_cast<int64_t>(nm) * 1200;
  p = p >= 0 ? p + kNmPerInch / 2 : p - (kNmPerInch / 2 - 1);
  return static_cast<int32_t>(p / kNmPerInch);
}

int32_t ddf_len_from_old(int32_t units) {
  int64_t d = 1200 * static_cast<int64_t>(g_ddf.divisor);
  int64_t p = static_cast<int64_t>(units) * kNmPerInch;
  p += p >= 0 ? d / 2 : (1 - d) / 2;
  int64_t nm = p / d;
  if (nm < INT32_MIN || nm > INT32_MAX) {
    g_ddf.overflow = true;
    return nm < 0 ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(nm);
}

int32_t ddf_len_overflow_take() {
  bool was = g_ddf.overflow;
  g_ddf.overflow = false;
  return was;
}

void ddf_old_divisor_set(int32_t divisor) { g_ddf.divisor = divisor < 1 ? 1 : divisor; }
int32_t ddf_old_divisor() { return g_ddf.divisor; }
