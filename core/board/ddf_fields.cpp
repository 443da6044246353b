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

}  // namespace

// A field's separators as token delimiters: a line end always ends a token.
struct DdfFieldSet {
  const char* key = nullptr;  // the separators string it was made from
  char text[24] = "";         // its characters then
  ScanDelims set{};
  bool line_end_ok = false;   // a line end satisfies the field
  bool fast_ok = false;       // the fast number scan can take its fields
  uint8_t classes[256] = {};  // the set's classes for the number scans
  uint8_t fast[256] = {};     // and for the fast one
};

namespace {
using FieldSet = DdfFieldSet;

void field_set_make(FieldSet* f, const char* separators) {
  scan_delims_make(&f->set, separators);
  f->line_end_ok = scan_delims_has(f->set, '\n') || scan_delims_has(f->set, '\r');
  f->set.bits['\n' >> 6] |= uint64_t{1} << ('\n' & 63);
  f->set.bits['\r' >> 6] |= uint64_t{1} << ('\r' & 63);
  f->set.skips[0] &= ~((uint64_t{1} << '\n') | (uint64_t{1} << '\r'));
  scan_number_classes(f->set, f->classes);  // a line end ends every field: always made
  f->fast_ok = scan_field_classes(f->set, f->line_end_ok, f->fast);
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

FieldSet* field_set_kept(const char* separators) {
  constexpr int kSlots = 64;  // open addressing by address; kept until the program ends
  static FieldSet sets[kSlots];
  const auto at = reinterpret_cast<uintptr_t>(separators);
  const size_t home = static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 58);  // 0 to 63
  for (size_t i = home, probes = 0; probes < 8; i = (i + 1) % kSlots, ++probes) {
    FieldSet& f = sets[i];
    if (f.key == separators && same_text(f.text, separators)) return &f;
    if (f.key == nullptr && std::strlen(separators) < sizeof f.text) {
      field_set_make(&f, separators);
      f.key = separators;
      std::memcpy(f.text, separators, std::strlen(separators) + 1);
      return &f;
    }
  }
  return nullptr;
}

const FieldSet& field_set(const char* separators) {
  if (const FieldSet* f = field_set_kept(separators)) return *f;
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

namespace {
// The fast scan's form of a field type; -1 for the types it does not read.
int fast_form(int type) {
  switch (type) {
    case 0: case 2: case 5: case DDF_INT16: return SCAN_DEC32;
    case DDF_UINT: return SCAN_UDEC32;
    case DDF_HEX: return SCAN_HEX32;
    case DDF_INT64: return SCAN_DEC64;
    default: return -1;
  }
}

// The bytes a field type's integer takes.
int32_t type_width(int type) { return type == DDF_INT16 ? 2 : type == DDF_INT64 ? 8 : 4; }

// One field with its set made.
int read_one(ScanStream* stream, void* dst, const FieldSet& f, int type, int32_t size) {
  const int form = fast_form(type);
  if (form >= 0 && f.fast_ok) {
    const ScanField field{f.fast, form, 0, type_width(type)};
    if (scan_fields_in_buffer(stream, 1, &field, &dst)) {
      g_ddf.last_separator = stream->last_delim;
      return DDF_OK;
    }
  }
  const int radix = type == DDF_HEX ? 16 : 10;
  const int is_signed = type != DDF_UINT && type != DDF_HEX;
  if (is_number_type(type)) {
    int32_t v;
    if (scan_number_in_buffer(stream, ScanNumber{f.classes, radix, is_signed}, &v)) {
      const int end = scan_last_delim(stream);
      g_ddf.last_separator = end;
      if (is_line_end(end) && !f.line_end_ok) return DDF_SYNTAX;
      store_number(dst, type, v);
      return DDF_OK;
    }
  }
  return read_field_token(stream, dst, f, type, size, radix, is_signed);
}

// The row from field `from` on; *ended: it ended at a field's ends_run.
int read_row_from(ScanStream* stream, const DdfRow& row, int32_t from, void* const* dst, bool* ended) {
  *ended = false;
  int32_t i = from;
  while (i < row.count) {
    if (row.fast[i] > 0) {
      const int32_t want = row.fast[i];
      const int32_t got = scan_fields_in_buffer(stream, want, row.scan + i, dst + i);
      if (got > 0) {
        i += got;
        const int end = stream->last_delim;
        g_ddf.last_separator = end;
        if (row.ends_run[i - 1] && end == row.ends_run[i - 1]) return *ended = true, DDF_OK;
        // The field the scan stopped at is read the other way.
        if (got == want || i == row.count) continue;
      }
    }
    const int r = read_one(stream, dst[i], *row.sets[i], row.types[i], row.sizes[i]);
    if (r != 0) return r;
    if (row.ends_run[i] && g_ddf.last_separator == row.ends_run[i]) return *ended = true, DDF_OK;
    ++i;
  }
  return DDF_OK;
}
}  // namespace

int ddf_read_field(ScanStream* stream, void* dst, const char* separators, int type, int32_t size) {
  return read_one(stream, dst, field_set(separators), type, size);
}

DdfRow ddf_row(const DdfRowField* fields, int32_t count) {
  DdfRow row;
  row.count = count < DDF_ROW_MAX ? count : DDF_ROW_MAX;
  for (int32_t i = 0; i < row.count; ++i) {
    const DdfRowField& f = fields[i];
    const FieldSet* set = field_set_kept(f.separators);
    if (!set) {
      // The kept sets are full: this one lives as long as the row may.
      auto* own = new FieldSet;
      field_set_make(own, f.separators);
      set = own;
    }
    row.sets[i] = set;
    row.types[i] = f.type;
    row.sizes[i] = f.size;
    row.ends_run[i] = f.ends_run;
    const int form = fast_form(f.type);
    if (form >= 0 && set->fast_ok) row.scan[i] = {set->fast, form, f.ends_run, type_width(f.type)};
  }
  // Each field's count of fast fields from it on.
  for (int32_t i = row.count - 1; i >= 0; --i)
    row.fast[i] = row.scan[i].classes ? 1 + (i + 1 < row.count ? row.fast[i + 1] : 0) : 0;
  row.rows_ok = row.count > 0 && row.count <= SCAN_ROW_FIELDS && row.fast[0] == row.count;
  for (int32_t i = 0; i < row.count; ++i) {
    const ScanField& f = row.scan[i];
    row.rows_ok =
        row.rows_ok && f.width == 4 && (f.form == SCAN_DEC32 || f.form == SCAN_UDEC32 || f.form == SCAN_HEX32);
  }
  return row;
}

int ddf_read_rows(ScanStream* stream, const DdfRow& row, int end_char, ScanRows* rows, int32_t max_rows) {
  if (!row.rows_ok) return rows->count = 0;
  return scan_rows_in_buffer(stream, row.count, row.scan, end_char, rows, max_rows);
}

void ddf_rows_done(ScanStream* stream, const ScanRows& rows, int32_t i) {
  scan_rows_commit(stream, rows, i);
  g_ddf.last_separator = stream->last_delim;
}

int ddf_read_row(ScanStream* stream, const DdfRow& row, void* const* dst) {
  // Most rows: every field taken by the fast scan at once.
  if (row.count > 0 && row.fast[0] == row.count) {
    const int32_t got = scan_fields_in_buffer(stream, row.count, row.scan, dst);
    if (got > 0) {
      g_ddf.last_separator = stream->last_delim;
      if (got == row.count || (row.ends_run[got - 1] && stream->last_delim == row.ends_run[got - 1])) return DDF_OK;
      bool ended;
      return read_row_from(stream, row, got, dst, &ended);
    }
  }
  bool ended;
  return read_row_from(stream, row, 0, dst, &ended);
}

int ddf_read_record(ScanStream* stream, const ScanRecordForm& form, void* const* dst, ScanRecord* record) {
  return scan_record_in_buffer(stream, form, dst, record);
}

void ddf_record_done(ScanStream* stream, const ScanRecord& record) {
  scan_record_commit(stream, record);
  g_ddf.last_separator = stream->last_delim;
  if (record.digits > 0) {
    // As string_to_double leaves it after the last real's digits.
    num_parse_reset();
    for (int32_t i = 0; i < record.digits; ++i) num_parse_digit();
    num_parse_end("");
  }
}

int ddf_read_fields(ScanStream* stream, const DdfFieldSpec* fields, int32_t count) {
  for (int32_t from = 0; from < count; from += DDF_ROW_MAX) {
    const int32_t n = count - from < DDF_ROW_MAX ? count - from : DDF_ROW_MAX;
    DdfRowField row_fields[DDF_ROW_MAX];
    void* dst[DDF_ROW_MAX];
    bool kept = true;
    for (int32_t i = 0; i < n; ++i) {
      const DdfFieldSpec& f = fields[from + i];
      row_fields[i] = {f.separators, f.type, 0, f.ends_run};
      dst[i] = f.dst;
      kept = kept && field_set_kept(f.separators);
    }
    bool ended = false;
    if (kept) {
      const DdfRow row = ddf_row(row_fields, n);
      if (const int r = read_row_from(stream, row, 0, dst, &ended)) return r;
    } else {
      // Sets made for one read only: field by field.
      for (int32_t i = 0; i < n && !ended; ++i) {
        if (const int r = ddf_read_field(stream, dst[i], row_fields[i].separators, row_fields[i].type, 0)) return r;
        ended = row_fields[i].ends_run && g_ddf.last_separator == row_fields[i].ends_run;
      }
    }
    if (ended) break;
  }
  return DDF_OK;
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
