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

// A field's separators as token delimiters: a line end always ends a token.
struct FieldSet {
  const char* key = nullptr;  // the separators string it was made from
  char text[24] = "";         // its characters then
  ScanDelims set{};
  bool line_end_ok = false;   // a line end satisfies the field
  uint8_t classes[256] = {};  // the set's classes for the number scans
};

void field_set_make(FieldSet* f, const char* separators) {
  scan_delims_make(&f->set, separators);
  f->line_end_ok = scan_delims_has(f->set, '\n') || scan_delims_has(f->set, '\r');
  f->set.bits['\n' >> 6] |= uint64_t{1} << ('\n' & 63);
  f->set.bits['\r' >> 6] |= uint64_t{1} << ('\r' & 63);
  f->set.skips[0] &= ~((uint64_t{1} << '\n') | (uint64_t{1} << '\r'));
  scan_number_classes(f->set, f->classes);  // a line end ends every field: always made
}

bool same_text(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

// The readers pass a few constant separator strings: their sets are made
// once and found by address, checked against the characters they were made
// from.
FieldSet g_scratch_set;  // a set made for one read only

const FieldSet& field_set(const char* separators) {
  constexpr int kSlots = 64;  // open addressing by address; kept until the program ends
  static FieldSet sets[kSlots];
  const auto at = reinterpret_cast<uintptr_t>(separators);
  const size_t home = static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 58);  // 0 to 63
  for (size_t i = home, probes = 0; probes < 8; i = (i + 1) % kSlots, ++probes) {
    FieldSet& f = sets[i];
    if (f.key == separators && same_text(f.text, separators)) return f;
    if (f.key == nullptr && std::strlen(separators) < sizeof f.text) {
      field_set_make(&f, separators);
      f.key = separators;
      std::memcpy(f.text, separators, std::strlen(separators) + 1);
      return f;
    }
  }
  field_set_make(&g_scratch_set, separators);
  return g_scratch_set;
}

// Stores a parsed number as the field type wants it.
void store_number(void* dst, int type, int32_t v) {
  if (type == DDF_INT16) *static_cast<int16_t*>(dst) = static_cast<int16_t>(v);
  else std::memcpy(dst, &v, sizeof v);
}

bool is_number_type(int type) {
  return type == 0 || type == 2 || type == 5 || type == DDF_UINT || type == DDF_HEX || type == DDF_INT16;
}

// Parses the whole token as a 32-bit number; false when it does not parse
// completely. Plain decimals of up to nine digits and hexadecimals of up to
// eight, nearly every field of a design file, are taken without the general
// parser.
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
  } else if (radix == 16 && length > 0 && length <= 8) {
    uint32_t v = 0;
    int32_t i = 0;
    for (; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(token[i]);
      uint32_t d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
      else break;
      v = v << 4 | d;
    }
    if (i == length) {
      *out = static_cast<int32_t>(v);
      return true;
    }
  }
  char text[SCAN_TOKEN_KEEP];
  std::memcpy(text, token, static_cast<size_t>(length));
  text[length] = '\0';
  const char* p = text;
  num_parse_reset();
  *out = num_parse(&p, radix, is_signed);
  return num_parse_complete() && !(num_parse_status() & NUM_NO_NUMBER);
}

// The field read token by token, whatever it holds.
__attribute__((noinline)) int read_field_token(ScanStream* stream, void* dst, const FieldSet& f, int type, int32_t size,
                                                int radix, int is_signed) {
  char copy[SCAN_TOKEN_KEEP];
  const char* token;
  int32_t length;
  // Empty tokens are skipped: several separators in a row count as one.
  do {
    if (!scan_token_in_buffer(stream, f.set, sizeof copy, &token, &length)) {
      if (scan_get_token_set(stream, copy, f.set, sizeof copy, &length) != 0) return DDF_EOF;
      token = copy;
    }
  } while (length == 0);
  int end = scan_last_delim(stream);
  g_ddf.last_separator = end;
  // Any other character that ended the token is one of the separators.
  if (is_line_end(end) && !f.line_end_ok) return DDF_SYNTAX;
  if (is_number_type(type)) {
    int32_t v = 0;
    if (!parse32(token, length, radix, is_signed, &v)) return DDF_SYNTAX;
    store_number(dst, type, v);
    return DDF_OK;
  }
  switch (type) {
    case DDF_TEXT:
      if (size >= 1) {
        const int32_t n = length < size - 1 ? length : size - 1;
        std::memcpy(dst, token, static_cast<size_t>(n));
        static_cast<char*>(dst)[n] = '\0';
      }
      return DDF_OK;
    case DDF_FLOAT: {
      if (token != copy) {
        std::memcpy(copy, token, static_cast<size_t>(length));
        copy[length] = '\0';
      }
      double d = string_to_double(copy);
      if (!num_parse_complete() || (num_parse_status() & NUM_NO_NUMBER)) return DDF_SYNTAX;
      *static_cast<float*>(dst) = static_cast<float>(d);
      return DDF_OK;
    }
    case DDF_INT64: {
      if (token != copy) {
        std::memcpy(copy, token, static_cast<size_t>(length));
        copy[length] = '\0';
      }
      errno = 0;
      long long n = std::strtoll(copy, nullptr, 10);
      *static_cast<int64_t*>(dst) = errno == 0 ? static_cast<int64_t>(n) : 0;
      return DDF_OK;
    }
    default:
      return DDF_SYNTAX;
  }
}

}  // namespace

int ddf_read_field(ScanStream* stream, void* dst, const char* separators, int type, int32_t size) {
  const FieldSet& f = field_set(separators);
  const int radix = type == DDF_HEX ? 16 : 10;
  const int is_signed = type != DDF_UINT && type != DDF_HEX;
  if (is_number_type(type)) {
    int32_t v;
    if (scan_number_in_buffer(stream, ScanNumber{f.classes, radix, is_signed, 0}, &v)) {
      const int end = scan_last_delim(stream);
      g_ddf.last_separator = end;
      if (is_line_end(end) && !f.line_end_ok) return DDF_SYNTAX;
      store_number(dst, type, v);
      return DDF_OK;
    }
  }
  return read_field_token(stream, dst, f, type, size, radix, is_signed);
}

void ddf_fields_prepare(DdfFieldRun* run, const DdfFieldSpec* fields, int32_t count) {
  run->fields = fields;
  run->count = count;
  int32_t n = 0;
  for (; n < DDF_RUN_MAX && n < count && is_number_type(fields[n].type); ++n) {
    const FieldSet& f = field_set(fields[n].separators);
    // A set made for one read only is not kept: the fields from it on are
    // read one by one.
    if (&f == &g_scratch_set) break;
    run->line_end_ok[n] = f.line_end_ok;
    run->scan[n] = {f.classes, fields[n].type == DDF_HEX ? 16 : 10,
                    fields[n].type != DDF_UINT && fields[n].type != DDF_HEX, fields[n].ends_run};
  }
  run->numbers = n;
}

int ddf_read_run(ScanStream* stream, const DdfFieldRun& run) {
  const DdfFieldSpec* const fields = run.fields;
  int32_t done = 0;
  while (done < run.count) {
    int32_t values[DDF_RUN_MAX];
    const int32_t got = done < run.numbers ? scan_numbers_in_buffer(stream, run.numbers - done, run.scan + done, values) : 0;
    if (got == 0) {
      const DdfFieldSpec& f = fields[done];
      const int r = ddf_read_field(stream, f.dst, f.separators, f.type, 0);
      if (r != 0) return r;
      if (f.ends_run && g_ddf.last_separator == f.ends_run) return DDF_OK;
      ++done;
      continue;
    }
    // Only the last can have ended at a line end.
    for (int32_t i = 0; i + 1 < got; ++i) store_number(fields[done + i].dst, fields[done + i].type, values[i]);
    const int end = scan_last_delim(stream);
    g_ddf.last_separator = end;
    const int32_t last = done + got - 1;
    if (is_line_end(end) && !run.line_end_ok[last]) return DDF_SYNTAX;
    store_number(fields[last].dst, fields[last].type, values[got - 1]);
    if (fields[last].ends_run && end == fields[last].ends_run) return DDF_OK;
    done += got;
  }
  return DDF_OK;
}

int ddf_read_fields(ScanStream* stream, const DdfFieldSpec* fields, int32_t count) {
  DdfFieldRun run;
  ddf_fields_prepare(&run, fields, count);
  return ddf_read_run(stream, run);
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
