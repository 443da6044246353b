#include "libs/records/text_stream.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "libs/records/file_open.h"
#include "libs/records/memory.h"

namespace {

// A number's characters: the last token read is found again from its end.
struct NumberChars {
  bool is[256];
  constexpr NumberChars() : is{} {
    for (const char* c = "0123456789-abcdefABCDEF"; *c; ++c) is[static_cast<unsigned char>(*c)] = true;
  }
};
constexpr NumberChars kNumberChars;

// The last token of a number scan, copied out of the buffer: back from its
// end over a number's characters, no further than where the scan began.
void token_complete(ScanStream* s) {
  if (!s->token_pending) return;
  s->token_pending = 0;
  const unsigned char* const floor = s->buffer + s->token_floor;
  const unsigned char* const end = s->buffer + s->token_end;
  const unsigned char* token = end;
  while (token > floor && kNumberChars.is[token[-1]]) --token;
  const auto len = static_cast<size_t>(end - token);  // at most ten characters
  std::memcpy(s->last_token, token, len);
  s->last_token[len] = '\0';
}

// Next raw byte of the file, or -1 at its end; fills the buffer as needed.
int raw_next(ScanStream* s) {
  if (s->position >= s->bytes_read) {
    if (s->at_end) return -1;
    token_complete(s);  // before its bytes are overwritten
    size_t got = std::fread(s->buffer, 1, SCAN_BLOCK, s->file);
    s->bytes_read = static_cast<int32_t>(got);
    s->buffer[got] = '\0';  // stops the scans in the buffer
    s->position = 0;
    if (got < static_cast<size_t>(SCAN_BLOCK)) s->at_end = 1;
    if (got == 0) return -1;
  }
  return s->buffer[s->position++];
}

// Puts back the byte raw_next just returned (it is still in the buffer).
void raw_unread(ScanStream* s) { --s->position; }

void drop_buffer(ScanStream* s) {
  token_complete(s);
  s->bytes_read = 0;
  s->position = SCAN_BLOCK;
  s->at_end = 0;
}

}  // namespace

ScanStream* scan_open(const char* path) { return scan_open_ex(path, 0); }

ScanStream* scan_open_mode(const char* path, int binary) { return scan_open_ex(path, binary); }

ScanStream* scan_open_ex(const char* path, int binary) {
  // The C library's text mode changes nothing on Linux; CR LF is handled here.
  FILE* f = file_open(path, "rb");
  if (!f) return nullptr;
  auto* s = static_cast<ScanStream*>(MEM_ALLOC(sizeof(ScanStream)));
  if (!s) {
    std::fclose(f);
    return nullptr;
  }
  s->tag = SCAN_TAG;
  s->file = f;
  // The file's blocks are copied from whole pages: a buffer a few bytes
  // into its page makes the copy's reads wait on its own writes (a load
  // took a third longer so).
  const auto at = reinterpret_cast<uintptr_t>(s->room);
  s->buffer = s->room + ((SCAN_PAGE - at % SCAN_PAGE) % SCAN_PAGE);
  s->line_number = 1;
  s->last_token[0] = '\0';
  s->token_pending = 0;
  s->binary = binary ? 1 : 0;
  drop_buffer(s);
  return s;
}

void scan_close(ScanStream* stream) {
  if (!stream) return;
  std::fclose(stream->file);
  stream->tag = SCAN_CLOSED;
  mem_free(stream);
}

FILE* scan_file(ScanStream* stream) { return stream->file; }

int scan_getc(ScanStream* stream) {
  int c = raw_next(stream);
  if (c == '\r' && !stream->binary) {
    int next = raw_next(stream);
    if (next == '\n') c = '\n';
    else if (next >= 0) raw_unread(stream);
  }
  if (c == '\0' || c == '\n') {
    ++stream->line_number;
    return '\n';
  }
  return c;
}

void scan_delims_make(ScanDelims* set, const char* delimiters) {
  *set = ScanDelims{};
  auto add = [](uint64_t* bits, unsigned char c) { bits[c >> 6] |= uint64_t{1} << (c & 63); };
  add(set->skips, ' ');
  add(set->skips, '\t');
  for (const char* p = delimiters; *p; ++p) add(set->bits, static_cast<unsigned char>(*p));
  bool line_ends = scan_delims_has(*set, '\r') || scan_delims_has(*set, '\n');
  add(line_ends ? set->bits : set->skips, '\r');
  add(line_ends ? set->bits : set->skips, '\n');
}

int scan_get_token(ScanStream* stream, char* out, const char* delimiters, int32_t n) {
  ScanDelims set;
  scan_delims_make(&set, delimiters);
  int32_t length;
  return scan_get_token_set(stream, out, set, n, &length);
}

namespace {
bool g_buffer_tokens = true;

inline bool in_set(const uint64_t* bits, int c) { return (bits[c >> 6] >> (c & 63)) & 1; }

// The last token from the buffer (first points into it). A short one is
// copied sixteen bytes at once where the buffer has them: a copy of a
// varying length costs a string move's start-up on every token.
inline void keep_token(ScanStream* s, const unsigned char* first, int32_t len) {
  s->token_pending = 0;
  const int32_t keep = len > SCAN_TOKEN_KEEP - 1 ? SCAN_TOKEN_KEEP - 1 : len;
  if (keep <= 16 && first + 16 <= s->buffer + SCAN_BLOCK + SCAN_SLACK) std::memcpy(s->last_token, first, 16);
  else std::memcpy(s->last_token, first, static_cast<size_t>(keep));
  s->last_token[keep] = '\0';
}

// The token cut in the buffer; *raw is its length before the trailing
// blanks and tabs were dropped.
bool scan_token_cut(ScanStream* s, const ScanDelims& set, int32_t n, const char** token, int32_t* length,
                    int32_t* raw) {
  if (!g_buffer_tokens || n <= 0 || s->position >= s->bytes_read) return false;
  const uint64_t* const bits = set.bits;  // the loops store nothing: read in place
  const uint64_t* const skips = set.skips;
  const unsigned char* p = s->buffer + s->position;
  const unsigned char* const end = s->buffer + s->bytes_read;
  const bool binary = s->binary != 0;
  int32_t lines = 0;
  // The character scan_getc hands out for the bytes at p, p moved past
  // them; -1 when that needs a byte beyond the buffer.
  auto take = [&]() -> int {
    int c = *p++;
    if (c > '\r') return c;
    if (c == '\n' || c == '\0') {
      ++lines;
      return '\n';
    }
    if (c == '\r' && !binary) {
      if (p == end) return -1;
      if (*p == '\n') {
        ++p;
        ++lines;
        return '\n';
      }
    }
    return c;
  };
  const unsigned char* at;
  int c;
  do {
    if (p == end) return false;
    at = p;
    if ((c = take()) < 0) return false;
  } while (in_set(skips, c));
  // A token cannot start with a character read other than it stands.
  if (!in_set(bits, c) && *at != c) return false;
  const unsigned char* const first = at;
  if (!in_set(bits, c)) {
    for (;;) {
      c = *p++;
      if (c > '\r') {
        if (!in_set(bits, c)) continue;
        at = p - 1;
        break;
      }
      at = p - 1;
      if (at == end) return false;  // the NUL after the buffered bytes
      if (c == '\n') {
        ++lines;
      } else if (c == '\0' || (c == '\r' && !binary)) {
        // A character read other than it stands ends the token or is left
        // to the character loop.
        p = at;
        if ((c = take()) < 0 || !in_set(bits, c)) return false;
        break;
      }
      if (in_set(bits, c)) break;
    }
  }
  if (c == '\r' && binary) {
    if (p == end) return false;
    if (*p == '\n') {
      ++p;
      ++lines;
      c = '\n';
    }
  }
  int32_t len = static_cast<int32_t>(at - first);
  if (len > n - 1) len = n - 1;
  *raw = len;
  while (len > 0 && (first[len - 1] == ' ' || first[len - 1] == '\t')) --len;
  s->position = static_cast<int32_t>(p - s->buffer);
  s->line_number += lines;
  s->last_delim = c;
  keep_token(s, first, len);
  *token = reinterpret_cast<const char*>(first);
  *length = len;
  return true;
}
}  // namespace

bool scan_number_classes(const ScanDelims& set, uint8_t* classes) {
  // A CR LF pair reads as LF: both must end a token alike.
  if (!scan_delims_has(set, '\n') || !scan_delims_has(set, '\r')) return false;
  for (int c = 0; c < 256; ++c) {
    uint8_t k = 0;
    if (in_set(set.skips, c)) {
      // Line ends and NUL among the skipped characters are left to the loop;
      // a skipped delimiter still ends a token.
      k = c == '\r' || c == '\n' || c == '\0' ? SCAN_CLASS_STOP
          : in_set(set.bits, c)                 ? SCAN_CLASS_SKIP | SCAN_CLASS_DELIM
                                                : SCAN_CLASS_SKIP;
    } else if (in_set(set.bits, c)) {
      k = c == '\n' ? SCAN_CLASS_DELIM | SCAN_CLASS_LF : c == '\r' ? SCAN_CLASS_DELIM | SCAN_CLASS_CR : SCAN_CLASS_DELIM;
    } else if (c == '\0') {
      k = SCAN_CLASS_STOP;  // the NUL after the buffered bytes, or a NUL byte (a line end)
    }
    classes[c] = k;
  }
  return true;
}

namespace {
// The decimal digits at p, up to eight of them: their count, and their
// value in *value. The eight bytes at p are loaded at once: the buffer has
// room for them after its NUL.
// The eight bytes at p with each digit's byte made its value (others 10 or
// more), and the high bit set in the byte of every one that is no digit.
inline uint64_t digit_values(const unsigned char* p, uint64_t* others) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  const uint64_t a = x ^ 0x3030303030303030ull;
  *others = (((a & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | a) & 0x8080808080808080ull;
  return a;
}

// The value of eight digit values, the first in the lowest byte: pairs,
// fours, eight.
inline uint64_t eight_value(uint64_t v) {
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

inline int eight_digits(const unsigned char* p, uint32_t* value) {
  uint64_t others;
  const uint64_t a = digit_values(p, &others);
  const int n = others ? __builtin_ctzll(others) >> 3 : 8;
  if (n == 0) {
    *value = 0;
    return 0;
  }
  // The digits to the top bytes, zeros before them.
  *value = static_cast<uint32_t>(eight_value(a << (64 - 8 * n)));
  return n;
}

// Reads one plain number at p as the character loop would cut it, p and
// lines moved past it and its delimiter; false (p and lines then of no use)
// when it is not one or its delimiter needs a byte beyond the buffer. The
// buffered bytes end in a NUL, which no scan here passes.
__attribute__((always_inline)) inline bool number_at(const unsigned char*& p, const unsigned char* end,
                                                     int32_t& lines, const ScanNumber& f, int32_t* value,
                                                     const unsigned char** first, int32_t* len, int* delim) {
  const uint8_t* const cls = f.classes;
  unsigned c, t;
  for (;;) {
    c = *p;
    t = cls[c];
    if (t == 0) break;  // a token's first character
    if (t & SCAN_CLASS_SKIP) {
      ++p;
      continue;
    }
    if (t & SCAN_CLASS_STOP) return false;
    // A delimiter: an empty token, skipped.
    if (t & SCAN_CLASS_CR) {
      if (p + 1 == end) return false;
      if (p[1] == '\n') ++p, ++lines;
    } else if (t & SCAN_CLASS_LF) {
      ++lines;
    }
    ++p;
  }
  *first = p;
  const bool negative = c == '-' && f.is_signed;
  if (negative) ++p;
  const unsigned char* const digits = p;
  uint32_t v = 0;
  if (f.radix == 10) {
    const int n = eight_digits(p, &v);
    p += n;
    if (n == 8)
      for (unsigned d; (d = *p - unsigned{'0'}) <= 9; ++p) v = v * 10 + d;
    if (p - digits > 9) return false;
  } else {
    if (negative) return false;
    for (;; ++p) {
      const unsigned b = *p, lower = b | 0x20;
      if (b - '0' <= 9) v = v << 4 | (b - '0');
      else if (lower - 'a' <= 'f' - 'a') v = v << 4 | (lower - 'a' + 10);
      else break;
    }
    if (p - digits > 8) return false;
  }
  if (p == digits) return false;
  *len = static_cast<int32_t>(p - *first);
  c = *p;
  t = cls[c];
  if (!(t & SCAN_CLASS_DELIM)) return false;  // also the NUL at the end
  if (t & SCAN_CLASS_CR) {
    if (p + 1 == end) return false;
    if (p[1] == '\n') ++p, ++lines, c = '\n';
  } else if (t & SCAN_CLASS_LF) {
    ++lines;
  }
  ++p;
  *delim = static_cast<int>(c);
  *value = negative ? static_cast<int32_t>(0u - v) : static_cast<int32_t>(v);
  return true;
}

// The stream after a number read at token first (len characters) and
// ended by delim, with p after the delimiter and lines passed.
void number_commit(ScanStream* s, const unsigned char* p, int32_t lines, const unsigned char* first, int32_t len,
                   int delim) {
  s->position = static_cast<int32_t>(p - s->buffer);
  s->line_number += lines;
  s->last_delim = delim;
  s->token_pending = 0;
  // At most ten characters: one fixed copy where the buffer allows it.
  if (first + 16 <= s->buffer + SCAN_BLOCK + SCAN_SLACK) std::memcpy(s->last_token, first, 16);
  else std::memcpy(s->last_token, first, static_cast<size_t>(len));
  s->last_token[len] = '\0';
}

}  // namespace

int scan_number_in_buffer(ScanStream* s, const ScanNumber& field, int32_t* value) {
  if (!g_buffer_tokens || s->position >= s->bytes_read) return 0;
  const unsigned char* p = s->buffer + s->position;
  int32_t lines = 0;
  const unsigned char* first;
  int32_t len;
  int delim;
  if (!number_at(p, s->buffer + s->bytes_read, lines, field, value, &first, &len, &delim)) return 0;
  number_commit(s, p, lines, first, len, delim);
  return 1;
}

namespace {
bool g_fast_fields = true;

}  // namespace

bool scan_field_classes(const ScanDelims& set, bool line_end_ok, uint8_t* classes) {
  if (!scan_delims_has(set, '\n') || !scan_delims_has(set, '\r')) return false;
  // A number's own characters must never end or precede a token.
  for (const char* c = "0123456789-abcdefABCDEF"; *c; ++c)
    if (in_set(set.bits, static_cast<unsigned char>(*c)) || in_set(set.skips, static_cast<unsigned char>(*c)))
      return false;
  for (int c = 0; c < 256; ++c) {
    uint8_t k = 0;
    if (c == '\0') k = SCAN_FIELD_STOP;
    else if (c == '\n') k = line_end_ok ? SCAN_FIELD_LF : SCAN_FIELD_STOP;
    else if (c == '\r') k = line_end_ok ? SCAN_FIELD_CR : SCAN_FIELD_STOP;
    else if (in_set(set.skips, c)) k = in_set(set.bits, c) ? SCAN_FIELD_SKIP | SCAN_FIELD_END : SCAN_FIELD_SKIP;
    else if (in_set(set.bits, c)) k = SCAN_FIELD_SKIP | SCAN_FIELD_END;  // before a token: an empty one
    classes[c] = k;
  }
  return true;
}

namespace {
// A ten-digit value that fits the form.
__attribute__((noinline)) bool ten_digits_fit(uint64_t v, int form, bool negative) {
  const uint64_t limit = form == SCAN_UDEC32 ? 0xFFFFFFFFull
                         : form == SCAN_DEC64 ? ~0ull
                         : negative            ? 0x80000000ull
                                               : 0x7FFFFFFFull;
  return v <= limit;
}

// The decimal digits at first, v the value of first[0] (a digit): how
// many (11 for more than ten), their value in *value. One test per digit,
// each its own branch: a row's fields keep their lengths from row to row.
__attribute__((always_inline)) inline int32_t row_digits(const unsigned char* first, uint64_t v, uint64_t* value) {
#pragma GCC unroll 10
  for (int32_t k = 1; k < 10; ++k) {
    const unsigned d = first[k] - unsigned{'0'};  // the NUL after the buffered bytes ends them
    if (d > 9) {
      *value = v;
      return k;
    }
    v = v * 10 + d;
  }
  *value = v;
  return first[10] - unsigned{'0'} <= 9 ? 11 : 10;
}

// As row_digits, for fields that mostly hold eight digits or more: when
// the eight bytes at first are all digits they are taken at once (the
// buffer has room for the load after its NUL), the places after them one
// at a time.
__attribute__((always_inline)) inline int32_t wide_digits(const unsigned char* first, uint64_t v, uint64_t* value) {
  uint64_t others;
  const uint64_t a = digit_values(first, &others);
  if (others) return row_digits(first, v, value);
  v = eight_value(a);
  unsigned d = first[8] - unsigned{'0'};
  if (d > 9) {
    *value = v;
    return 8;
  }
  v = v * 10 + d;
  d = first[9] - unsigned{'0'};
  if (d > 9) {
    *value = v;
    return 9;
  }
  *value = v * 10 + d;
  return first[10] - unsigned{'0'} <= 9 ? 11 : 10;
}

// A decimal token at p: an optional '-' (not for SCAN_UDEC32) and 1 to 10
// digits whose value fits the form. Its end with the value (negated for
// '-') in *value, or null when it is none. Digit by digit: the first taken
// apart, the sign by a branch (runs of coordinates share their signs).
__attribute__((always_inline)) inline const unsigned char* decimal_token(const unsigned char* p, int form,
                                                                         uint64_t* value) {
  unsigned c = *p;
  bool negative = false;
  if (c == '-') {
    if (form == SCAN_UDEC32) return nullptr;
    negative = true;
    c = *++p;
  }
  uint64_t v = c - unsigned{'0'};
  if (v > 9) return nullptr;
  const int32_t n = row_digits(p, v, &v);
  if (__builtin_expect(n > 9, 0)) {
    // Ten digits may leave 32 bits.
    if (n > 10 || !ten_digits_fit(v, form, negative)) return nullptr;
  }
  *value = negative ? 0 - v : v;
  return p + n;
}

// A number of a form other than SCAN_DEC32 and SCAN_UDEC32 at p: the end
// of its token with its value in *value, or null.
__attribute__((noinline)) const unsigned char* other_number_at(const unsigned char* p, const ScanField& f,
                                                               uint64_t* value) {
  uint64_t v = 0;
  if (f.form == SCAN_HEX32) {
    const unsigned char* const first = p;
    for (;; ++p) {
      const unsigned b = *p;
      unsigned d = b - '0';
      if (d > 9) {
        d = (b | 0x20) - 'a';
        if (d > 5) break;
        d += 10;
      }
      v = v << 4 | d;
    }
    if (p == first || p - first > 8) return nullptr;
  } else if (!(p = decimal_token(p, f.form, &v))) {
    return nullptr;
  }
  *value = v;
  return p;
}

// Blanks and empty tokens before a field's token, p moved past them and c
// the character there; false at a line end (or the NUL after the buffered
// bytes), which is left to the other paths.
__attribute__((always_inline)) inline bool skip_before_token(const unsigned char*& p, const uint8_t* cls,
                                                             unsigned& c) {
  c = *p;
  if (unsigned t = cls[c]; __builtin_expect(t != 0, 0)) {
    do {
      if (!(t & SCAN_FIELD_SKIP)) return false;
      c = *++p;
    } while ((t = cls[c]) != 0);
  }
  return true;
}

// The delimiter at p that ends a field's token, p moved past it (CR LF as
// one line end, counted in lines) and c the delimiter; false when it is
// none, or when it is a CR whose LF may follow after end.
__attribute__((always_inline)) inline bool take_delimiter(const unsigned char*& p, const uint8_t* cls,
                                                          const unsigned char* end, int32_t& lines, unsigned& c) {
  c = *p;
  const unsigned t = cls[c];
  if (__builtin_expect(t & SCAN_FIELD_END, 1)) {
    ++p;
  } else if (t & SCAN_FIELD_LF) {
    ++p;
    ++lines;
  } else if (t & SCAN_FIELD_CR) {
    if (p + 1 == end) return false;
    if (p[1] == '\n') ++p, ++lines, c = '\n';
    ++p;
  } else {
    return false;
  }
  return true;
}

__attribute__((noinline)) void store_width(void* dst, int32_t width, uint64_t v) {
  if (width == 8) {
    std::memcpy(dst, &v, sizeof v);
  } else if (width == 4) {
    const auto w = static_cast<uint32_t>(v);
    std::memcpy(dst, &w, sizeof w);
  } else {
    const auto w = static_cast<uint16_t>(v);
    std::memcpy(dst, &w, sizeof w);
  }
}
}  // namespace

int scan_fields_in_buffer(ScanStream* s, int count, const ScanField* fields, void* const* dst) {
  if (!g_fast_fields || !g_buffer_tokens || count <= 0 || s->position >= s->bytes_read) return 0;
  const unsigned char* const start = s->buffer + s->position;
  const unsigned char* const end = s->buffer + s->bytes_read;
  const unsigned char* p = start;
  const unsigned char* at = p;  // the stream after the last number read
  int32_t lines = 0;            // raised only with a number read
  int got = 0;
  for (;;) {
    const ScanField& f = fields[got];
    const uint8_t* const cls = f.classes;
    const int form = f.form, stop = f.stop, width = f.width;
    at = p;
    unsigned c = *p;
    // A digit, which no field skips or ends on, has nothing before it.
    if (c - unsigned{'0'} > 9 && !skip_before_token(p, cls, c)) goto done;
    uint64_t v;
    if (__builtin_expect(form <= SCAN_UDEC32, 1)) {
      if (!(p = decimal_token(p, form, &v))) goto done;
    } else {
      uint64_t w;  // apart from v, which then stays in a register
      if (!(p = other_number_at(p, f, &w))) goto done;
      v = w;
    }
    // Its delimiter; only then the value is stored.
    if (!take_delimiter(p, cls, end, lines, c)) goto done;
    if (__builtin_expect(width == 4, 1)) {
      const auto w = static_cast<uint32_t>(v);
      std::memcpy(dst[got], &w, sizeof w);
    } else {
      store_width(dst[got], width, v);
    }
    ++got;
    // A delimiter is never NUL: a stop of 0 stops nothing.
    if (got == count || static_cast<int>(c) == stop) {
      at = p;
      break;
    }
  }
done:
  if (got) {
    // The delimiter ends at `at`: LF (alone or after a CR), else one byte;
    // the token before it is found back (to a character no number holds,
    // or to where this scan began) only when it is asked for.
    const int delim = at[-1];
    const unsigned char* const token_end = at - 1 - (delim == '\n' && at[-2] == '\r' ? 1 : 0);
    s->position = static_cast<int32_t>(at - s->buffer);
    s->line_number += lines;
    s->last_delim = delim;
    s->token_pending = 1;
    s->token_floor = static_cast<int32_t>(start - s->buffer);
    s->token_end = static_cast<int32_t>(token_end - s->buffer);
  }
  return got;
}

bool scan_fast_fields_enable(bool on) {
  bool was = g_fast_fields;
  g_fast_fields = on;
  return was;
}

namespace {
bool g_fast_rows = true;
bool g_rows_wide = true;   // the trace and via rows' coordinates tried eight digits at once
bool g_rows_tails = true;  // the rows' last fields taken from the row before when their bytes are the same

// A field of the rows: its classes and what ends the row after it.
struct RowField {
  const uint8_t* classes;
  int32_t stop;        // 0, or a delimiter after which no more are read
  bool unsigned_form;  // SCAN_UDEC32
  bool hex;            // SCAN_HEX32
};

// A hexadecimal digit's value; 16 for every other character.
struct HexValues {
  uint8_t v[256];
  constexpr HexValues() : v{} {
    for (int c = 0; c < 256; ++c) v[c] = 16;
    for (int c = 0; c < 10; ++c) v['0' + c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) v['a' + c] = v['A' + c] = static_cast<uint8_t>(10 + c);
  }
};
constexpr HexValues kHexValues;

// The hexadecimal digits at first, v the value of first[0] (a digit): how
// many (9 for more than eight), their value in *value. As row_digits, one
// test per place.
__attribute__((always_inline)) inline int32_t hex_digits(const unsigned char* first, uint32_t v, uint32_t* value) {
#pragma GCC unroll 8
  for (int32_t k = 1; k < 8; ++k) {
    const unsigned d = kHexValues.v[first[k]];  // the NUL after the buffered bytes ends them
    if (d > 15) {
      *value = v;
      return k;
    }
    v = v << 4 | d;
  }
  *value = v;
  return kHexValues.v[first[8]] <= 15 ? 9 : 8;
}

// The fields of a row from field From on, as the row before had them:
// their bytes (at most sixteen, masked), values, lines, last delimiter and
// the fields read. Reading the same bytes with the same fields gives the
// same of all these.
template <int N, int From>
struct RowTail {
  int32_t len = 0;  // 0: none kept
  int32_t lines = 0;
  int32_t fields = 0;
  unsigned delim = 0;
  uint64_t bytes[2] = {0, 0}, mask[2] = {0, 0};
  uint32_t values[N > From ? N - From : 1] = {};

  // The tail's bytes at t, which must lie wholly before the buffer's end
  // (a CR there is then never its last byte, which the delimiter test
  // looks past).
  bool same(const unsigned char* t) const {
    uint64_t a, b;
    std::memcpy(&a, t, sizeof a);
    std::memcpy(&b, t + 8, sizeof b);
    return (((a ^ bytes[0]) & mask[0]) | ((b ^ bytes[1]) & mask[1])) == 0;
  }
  // Kept from a row read from t to e; not when longer than sixteen bytes
  // or ended by a CR alone (whose test read the byte after it).
  void keep(const unsigned char* t, const unsigned char* e, int32_t tail_lines, unsigned c, int32_t i,
            const uint32_t* out) {
    const auto n = static_cast<int32_t>(e - t);
    if (n > 16 || e[-1] == '\r') {
      len = 0;
      return;
    }
    len = n;
    lines = tail_lines;
    delim = c;
    fields = i;
    std::memcpy(&bytes[0], t, sizeof bytes[0]);
    std::memcpy(&bytes[1], t + 8, sizeof bytes[1]);
    mask[0] = n >= 8 ? ~0ull : (uint64_t{1} << (8 * n)) - 1;
    mask[1] = n >= 16 ? ~0ull : n > 8 ? (uint64_t{1} << (8 * (n - 8))) - 1 : 0;
    for (int k = From; k < N; ++k) values[k - From] = out[k];
  }
};

// The rows at p (see scan_rows_in_buffer), count fields each (N of them
// when N is not 0: the loop over them unrolled, Hex the mask of its
// hexadecimal fields, Stops of those that may have a stop). Wide: the
// decimal fields whose digits are first tried eight at once. Tails: the
// fields from the fourth on (of eight: the fifth) are taken from the row
// before when their bytes are the same (N of 5 or more).
template <int N, unsigned Hex, unsigned Stops, unsigned Wide, bool Tails>
int32_t rows_at(const unsigned char* p, const unsigned char* const buffer, const unsigned char* const end,
                const RowField* const fields, const int count, const int end_char, const int32_t max_rows,
                ScanRows* rows) {
  const int n_fields = N ? N : count;
  constexpr int kFrom = !Tails || N < 5 ? N : N == 8 ? 4 : 3;  // the tail's first field
  RowTail<N, kFrom> tail;
  int32_t misses = 0;  // tails read since the last one taken as it was
  int32_t lines = 0;
  int32_t r = 0;
  while (r < max_rows) {
    uint32_t* const out = rows->values[r];
    int32_t i = 0;
    unsigned c;
    const unsigned char* tail_at = nullptr;
    int32_t tail_lines = 0;
    // A row as scan_fields_in_buffer reads it; one it would not read whole
    // is left to it. The NUL after the buffered bytes stops every field.
#pragma GCC unroll 8
    for (int32_t f = 0; f < n_fields; ++f) {
      if constexpr (kFrom < N) {
        if (f == kFrom) {
          if (tail.len && p + 16 < end && tail.same(p)) {
            for (int k = kFrom; k < N; ++k) out[k] = tail.values[k - kFrom];
            p += tail.len;
            lines += tail.lines;
            c = tail.delim;
            i = tail.fields;
            misses = 0;
            break;
          }
          tail_at = p, tail_lines = lines;
        }
      }
      const RowField& field = fields[f];
      const uint8_t* const cls = field.classes;
      // A delimiter is never NUL: a stop of 0 stops nothing.
      const auto stops_here = [&] { return (N ? (Stops >> f) & 1 : 1) && static_cast<int>(c) == field.stop; };
      if (N ? (Hex >> f) & 1 : field.hex) {
        if (!skip_before_token(p, cls, c)) return r;
        // As other_number_at: 1 to 8 digits, no sign.
        const uint32_t d = kHexValues.v[c];
        if (d > 15) return r;
        uint32_t h;
        const int32_t n = hex_digits(p, d, &h);
        if (n > 8) return r;
        p += n;
        if (!take_delimiter(p, cls, end, lines, c)) return r;
        out[f] = h;
        i = f + 1;
        if (f + 1 == n_fields || stops_here()) break;
        continue;
      }
      uint32_t sign = 0;  // all ones after a '-': the value is then (v ^ sign) - sign
      // Mostly a digit right here, which no field skips or ends on (see
      // scan_field_classes): then nothing is skipped and there is no sign.
      c = *p;
      uint64_t v = c - unsigned{'0'};
      if (v > 9) {
        if (!skip_before_token(p, cls, c)) return r;
        if (c == '-') {
          if (field.unsigned_form) return r;
          sign = ~0u;
          c = *++p;
        }
        v = c - unsigned{'0'};
        if (v > 9) return r;
      }
      const int32_t n = (N ? (Wide >> f) & 1 : 0) ? wide_digits(p, v, &v) : row_digits(p, v, &v);
      if (__builtin_expect(n > 9, 0)) {
        if (n > 10 || !ten_digits_fit(v, field.unsigned_form ? SCAN_UDEC32 : SCAN_DEC32, sign != 0)) return r;
      }
      p += n;
      if (!take_delimiter(p, cls, end, lines, c)) return r;
      out[f] = (static_cast<uint32_t>(v) ^ sign) - sign;
      i = f + 1;
      if (f + 1 == n_fields || stops_here()) break;
    }
    if constexpr (kFrom < N) {
      // Tails that keep changing are no longer kept in this call.
      if (tail_at) {
        if (++misses < 4) tail.keep(tail_at, p, lines - tail_lines, c, i, out);
        else tail.len = 0;
      }
    }
    rows->end[r] = static_cast<int32_t>(p - buffer);
    rows->lines[r] = lines;
    rows->fields[r] = i;
    rows->count = ++r;
    if (static_cast<int>(c) == end_char) break;
  }
  return r;
}
}  // namespace

int scan_rows_in_buffer(ScanStream* s, int count, const ScanField* fields, int end_char, ScanRows* rows,
                        int32_t max_rows) {
  rows->count = 0;
  if (!g_fast_rows || !g_fast_fields || !g_buffer_tokens || count <= 0 || count > SCAN_ROW_FIELDS ||
      max_rows <= 0 || s->position >= s->bytes_read)
    return 0;
  if (max_rows > SCAN_ROWS_MAX) max_rows = SCAN_ROWS_MAX;
  // The fields' forms once, out of the loop.
  RowField row[SCAN_ROW_FIELDS];
  unsigned hex = 0, stops = 0;
  for (int i = 0; i < count; ++i) {
    const ScanField& f = fields[i];
    if (f.width != 4 || (f.form != SCAN_DEC32 && f.form != SCAN_UDEC32 && f.form != SCAN_HEX32)) return 0;
    row[i] = {f.classes, f.stop, f.form == SCAN_UDEC32, f.form == SCAN_HEX32};
    hex |= (f.form == SCAN_HEX32 ? 1u : 0u) << i;
    stops |= (f.stop != 0 ? 1u : 0u) << i;
  }
  const unsigned char* const buffer = s->buffer;
  const unsigned char* const end = buffer + s->bytes_read;
  rows->start = s->position;
  const unsigned char* const p = buffer + s->position;
  // The trace elements' two forms (the kind after the flags unless they
  // end the record) and the pins' (a net, then layers in hexadecimal)
  // unrolled.
  // Their start and end mostly have eight digits or more, and the fields
  // after the net mostly repeat from row to row.
  if (count == 6 && hex == 0 && stops == 0x10) {
    if (g_rows_wide && g_rows_tails)
      return rows_at<6, 0, 0x10, 3, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_wide) return rows_at<6, 0, 0x10, 3, false>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_tails) return rows_at<6, 0, 0x10, 0, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    return rows_at<6, 0, 0x10, 0, false>(p, buffer, end, row, count, end_char, max_rows, rows);
  }
  if (count == 5 && hex == 0 && stops == 0) {
    if (g_rows_wide && g_rows_tails)
      return rows_at<5, 0, 0, 3, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_wide) return rows_at<5, 0, 0, 3, false>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_tails) return rows_at<5, 0, 0, 0, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    return rows_at<5, 0, 0, 0, false>(p, buffer, end, row, count, end_char, max_rows, rows);
  }
  if (count == 2 && hex == 2 && stops == 0)
    return rows_at<2, 2, 0, 0, false>(p, buffer, end, row, count, end_char, max_rows, rows);
  // The vias' (a y, then its net, code, layers and four numbers that mostly
  // repeat).
  if (count == 8 && hex == 8 && stops == 0) {
    if (g_rows_wide && g_rows_tails)
      return rows_at<8, 8, 0, 1, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_wide) return rows_at<8, 8, 0, 1, false>(p, buffer, end, row, count, end_char, max_rows, rows);
    if (g_rows_tails) return rows_at<8, 8, 0, 0, true>(p, buffer, end, row, count, end_char, max_rows, rows);
    return rows_at<8, 8, 0, 0, false>(p, buffer, end, row, count, end_char, max_rows, rows);
  }
  return rows_at<0, 0, 0, 0, false>(p, buffer, end, row, count, end_char, max_rows, rows);
}

void scan_rows_commit(ScanStream* s, const ScanRows& rows, int32_t i) {
  // As scan_fields_in_buffer leaves the stream after the row: the token
  // before the delimiter found back no further than the row's start.
  const unsigned char* const at = s->buffer + rows.end[i];
  const int delim = at[-1];
  const unsigned char* const token_end = at - 1 - (delim == '\n' && at[-2] == '\r' ? 1 : 0);
  s->position = rows.end[i];
  s->line_number += rows.lines[i];
  s->last_delim = delim;
  s->token_pending = 1;
  s->token_floor = i ? rows.end[i - 1] : rows.start;
  s->token_end = static_cast<int32_t>(token_end - s->buffer);
}

bool scan_fast_rows_enable(bool on) {
  bool was = g_fast_rows;
  g_fast_rows = on;
  return was;
}

bool scan_rows_wide_enable(bool on) {
  bool was = g_rows_wide;
  g_rows_wide = on;
  return was;
}

bool scan_rows_tails_enable(bool on) {
  bool was = g_rows_tails;
  g_rows_tails = on;
  return was;
}

namespace {
bool g_fast_records = true;
}  // namespace

namespace {
// A record being read: where it stands and what it has passed.
struct RecordCursor {
  const unsigned char* p;
  const unsigned char* floor;
  const unsigned char* end;
  const unsigned char* buffer;
  int32_t lines, tokens, digits;
  unsigned c;
  ScanRecord* record;
};

// One item at the cursor: blanks and tabs, its token, its delimiter. With
// constant kind and delimiter (the unrolled forms) each item has code of
// its own. The NUL after the buffered bytes ends every token and is no
// delimiter.
__attribute__((always_inline)) inline bool take_item(RecordCursor& k, int kind, int delim, int32_t size, void* dst) {
  const unsigned char* p = k.p;
  while (*p == ' ' || *p == '\t') ++p;
  const unsigned char* const at = p;
  if (kind == SCAN_ITEM_TEXT) {
    // The sets of blanks and line ends end a token at a blank or a line
    // end; a tab or another control byte in it is left to the token cut.
    while (*p > ' ') ++p;
    const auto n = static_cast<int32_t>(p - at);
    if (n == 0 || n > SCAN_TOKEN_KEEP - 1) return false;
    const int32_t keep = n < size - 1 ? n : size - 1;
    std::memcpy(dst, at, static_cast<size_t>(keep));
    static_cast<char*>(dst)[keep] = '\0';
  } else if (kind == SCAN_ITEM_REAL) {
    // As string_to_double reads such a token: the digits' value, exact.
    const bool negative = *p == '-';
    if (negative) ++p;
    const unsigned char* const d = p;
    uint32_t v = 0;
    for (unsigned x; (x = *p - unsigned{'0'}) <= 9 && p - d < 10; ++p) v = v * 10 + x;
    k.digits = static_cast<int32_t>(p - d);
    if (k.digits == 0 || k.digits > 9) return false;
    double value = v;
    if (negative) value = -value;
    std::memcpy(dst, &value, sizeof value);
  } else {
    const int form = kind == SCAN_ITEM_UDEC32 ? SCAN_UDEC32 : kind == SCAN_ITEM_DEC64 ? SCAN_DEC64 : SCAN_DEC32;
    uint64_t v;
    if (!(p = decimal_token(p, form, &v))) return false;
    if (kind == SCAN_ITEM_DEC64) {
      std::memcpy(dst, &v, sizeof v);
    } else if (kind == SCAN_ITEM_DEC16) {
      const auto w = static_cast<uint16_t>(v);
      std::memcpy(dst, &w, sizeof w);
    } else {
      const auto w = static_cast<uint32_t>(v);
      std::memcpy(dst, &w, sizeof w);
    }
  }
  if (kind == SCAN_ITEM_TEXT || kind == SCAN_ITEM_REAL) {
    k.record->first[k.tokens] = static_cast<int32_t>(at - k.buffer);
    k.record->length[k.tokens++] = static_cast<int32_t>(p - at);
  }
  unsigned c = *p;
  if (delim == '\n') {
    if (c == '\n') {
      ++p;
    } else if (c == '\r' && p + 1 < k.end && p[1] == '\n') {
      p += 2;
      c = '\n';
    } else {
      return false;
    }
    ++k.lines;
  } else {
    if (static_cast<int>(c) != delim) return false;
    ++p;
  }
  k.p = p;
  k.c = c;
  return true;
}

// The forms read by code of their own: a design's component head and net.
constexpr ScanItem kHeadItems[] = {
    {SCAN_ITEM_TEXT, ' ', 0},     {SCAN_ITEM_TEXT, ' ', 0},     {SCAN_ITEM_TEXT, '\n', 0},   {SCAN_ITEM_DEC32, ',', 0},
    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},
    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},
    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},
    {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, '\n', 0},  {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_DEC32, ',', 0},
    {SCAN_ITEM_UDEC32, ',', 0},   {SCAN_ITEM_UDEC32, ',', 0},   {SCAN_ITEM_DEC32, ',', 0},    {SCAN_ITEM_REAL, ',', 0},
    {SCAN_ITEM_DEC32, '\n', 0}};
constexpr int kHeadRun = 24;
constexpr int kHeadTail = 5;  // the rotation
constexpr ScanItem kNetItems[] = {{SCAN_ITEM_TEXT, ' ', 0},   {SCAN_ITEM_UDEC32, ' ', 0}, {SCAN_ITEM_DEC32, ' ', 0},
                                  {SCAN_ITEM_DEC32, ' ', 0},  {SCAN_ITEM_DEC32, ' ', 0},  {SCAN_ITEM_DEC32, ' ', 0},
                                  {SCAN_ITEM_DEC64, ' ', 0},  {SCAN_ITEM_DEC64, ' ', 0},  {SCAN_ITEM_DEC16, ';', 0}};
constexpr int kNetRun = 1;

template <const ScanItem* Items, int Run, size_t... I>
bool take_items(RecordCursor& k, const ScanItem* items, void* const* dst, std::index_sequence<I...>) {
  return ((static_cast<int>(I) == Run ? (k.floor = k.p, true) : true,
           take_item(k, Items[I].kind, Items[I].delim, items[I].size, dst[I])) &&
          ...);
}

// The items of a record form from From on as the last record of the form
// had them: their bytes (at most 128), values and what they left. The
// same bytes read as the same items give the same of all these.
struct RecordTail {
  int32_t len = 0;  // 0: none kept
  int32_t lines = 0, digits = 0, floor = -1, tokens = 0;
  int32_t first[SCAN_RECORD_ITEMS] = {}, length[SCAN_RECORD_ITEMS] = {};  // from the tail's start
  unsigned c = 0;
  unsigned char bytes[128 + 8] = {};
  uint64_t values[SCAN_RECORD_ITEMS] = {};

  bool same(const unsigned char* t) const {
    uint64_t diff = 0;
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, t + i, sizeof a);
      std::memcpy(&b, bytes + i, sizeof b);
      diff |= a ^ b;
    }
    for (; i < len; ++i) diff |= t[i] ^ bytes[i];
    return diff == 0;
  }
};
RecordTail g_record_tails[2];  // the two unrolled forms'
bool g_record_tails_on = true;

// The width of an item's value at its destination (texts: none).
constexpr int32_t item_width(int kind) {
  return kind == SCAN_ITEM_DEC64 || kind == SCAN_ITEM_REAL ? 8 : kind == SCAN_ITEM_DEC16 ? 2 : kind == SCAN_ITEM_TEXT ? 0 : 4;
}

// Items From.. of an unrolled form: taken as the tail kept when their
// bytes are the same (well before the buffer's end, so that no line end's
// test looks past them), else read and kept. Only forms with no text from
// From on.
template <const ScanItem* Items, int Count, int Run, int From, size_t... I>
bool take_tail(RecordCursor& k, const ScanItem* items, void* const* dst, RecordTail& tail,
               std::index_sequence<I...>) {
  const unsigned char* const t = k.p;
  if (tail.len && t + tail.len + 1 < k.end && tail.same(t)) {
    ((std::memcpy(dst[From + I], &tail.values[From + I], item_width(Items[From + I].kind))), ...);
    for (int32_t j = 0; j < tail.tokens; ++j) {
      k.record->first[k.tokens + j] = static_cast<int32_t>(t - k.buffer) + tail.first[j];
      k.record->length[k.tokens + j] = tail.length[j];
    }
    k.tokens += tail.tokens;
    k.lines += tail.lines;
    if (tail.digits) k.digits = tail.digits;
    if (tail.floor >= 0) k.floor = t + tail.floor;
    k.p = t + tail.len;
    k.c = tail.c;
    return true;
  }
  const int32_t lines = k.lines, tokens = k.tokens, digits = k.digits;
  k.digits = 0;
  const bool ok = ((static_cast<int>(From + I) == Run ? (k.floor = k.p, true) : true,
                    take_item(k, Items[From + I].kind, Items[From + I].delim, items[From + I].size, dst[From + I])) &&
                   ...);
  const auto len = static_cast<int32_t>(k.p - t);
  if (!ok || len > 128) {
    tail.len = 0;
    if (!k.digits) k.digits = digits;
    return ok;
  }
  tail.len = len;
  std::memcpy(tail.bytes, t, static_cast<size_t>(len));
  ((tail.values[From + I] = 0, std::memcpy(&tail.values[From + I], dst[From + I], item_width(Items[From + I].kind))),
   ...);
  tail.tokens = k.tokens - tokens;
  for (int32_t j = 0; j < tail.tokens; ++j) {
    tail.first[j] = k.record->first[tokens + j] - static_cast<int32_t>(t - k.buffer);
    tail.length[j] = k.record->length[tokens + j];
  }
  tail.lines = k.lines - lines;
  tail.digits = k.digits;
  if (!k.digits) k.digits = digits;
  tail.floor = Run >= From ? static_cast<int32_t>(k.floor - t) : -1;
  tail.c = k.c;
  return true;
}

bool same_form(const ScanItem* a, int count, const ScanItem* b, int n) {
  if (count != n) return false;
  for (int i = 0; i < n; ++i)
    if (a[i].kind != b[i].kind || a[i].delim != b[i].delim) return false;
  return true;
}
}  // namespace

ScanRecordForm scan_record_form(const ScanItem* items, int count, int run_start) {
  ScanRecordForm form;
  form.count = count < SCAN_RECORD_ITEMS ? count : SCAN_RECORD_ITEMS;
  form.run_start = run_start;
  for (int i = 0; i < form.count; ++i) form.items[i] = items[i];
  if (run_start == kHeadRun && same_form(items, count, kHeadItems, static_cast<int>(std::size(kHeadItems))))
    form.unrolled = 1;
  else if (run_start == kNetRun && same_form(items, count, kNetItems, static_cast<int>(std::size(kNetItems))))
    form.unrolled = 2;
  return form;
}

int scan_record_in_buffer(ScanStream* s, const ScanRecordForm& form, void* const* dst, ScanRecord* record) {
  if (!g_fast_records || !g_fast_rows || !g_fast_fields || !g_buffer_tokens || form.count <= 0 ||
      s->position >= s->bytes_read)
    return 0;
  const unsigned char* const start = s->buffer + s->position;
  RecordCursor k{start, start, s->buffer + s->bytes_read, s->buffer, 0, 0, 0, 0, record};
  bool ok;
  constexpr int kHeadCount = static_cast<int>(std::size(kHeadItems)), kNetCount = static_cast<int>(std::size(kNetItems));
  if (form.unrolled == 1 && g_record_tails_on) {
    // A component's head from its rotation on mostly repeats the one before.
    ok = take_items<kHeadItems, kHeadRun>(k, form.items, dst, std::make_index_sequence<kHeadTail>()) &&
         take_tail<kHeadItems, kHeadCount, kHeadRun, kHeadTail>(k, form.items, dst, g_record_tails[0],
                                                                 std::make_index_sequence<kHeadCount - kHeadTail>());
  } else if (form.unrolled == 2 && g_record_tails_on) {
    ok = take_items<kNetItems, kNetRun>(k, form.items, dst, std::make_index_sequence<1>()) &&
         take_tail<kNetItems, kNetCount, kNetRun, 1>(k, form.items, dst, g_record_tails[1],
                                                     std::make_index_sequence<kNetCount - 1>());
  } else if (form.unrolled == 1) {
    ok = take_items<kHeadItems, kHeadRun>(k, form.items, dst, std::make_index_sequence<std::size(kHeadItems)>());
  } else if (form.unrolled == 2) {
    ok = take_items<kNetItems, kNetRun>(k, form.items, dst, std::make_index_sequence<std::size(kNetItems)>());
  } else {
    ok = true;
    for (int i = 0; ok && i < form.count; ++i) {
      if (i == form.run_start) k.floor = k.p;
      const ScanItem& item = form.items[i];
      ok = take_item(k, item.kind, item.delim, item.size, dst[i]);
    }
  }
  if (!ok) return 0;
  const int last = form.items[form.count - 1].kind;
  record->end = static_cast<int32_t>(k.p - s->buffer);
  record->lines = k.lines;
  record->delim = static_cast<int32_t>(k.c);
  record->floor = last == SCAN_ITEM_TEXT || last == SCAN_ITEM_REAL ? -1 : static_cast<int32_t>(k.floor - s->buffer);
  record->digits = k.digits;
  record->tokens = k.tokens;
  return 1;
}

void scan_record_commit(ScanStream* s, const ScanRecord& record) {
  // Each token as its cut keeps it, in order; then the last run of
  // numbers as scan_fields_in_buffer leaves it.
  for (int32_t i = 0; i < record.tokens; ++i) keep_token(s, s->buffer + record.first[i], record.length[i]);
  s->position = record.end;
  s->line_number += record.lines;
  s->last_delim = record.delim;
  if (record.floor >= 0) {
    const unsigned char* const at = s->buffer + record.end;
    const unsigned char* const token_end = at - 1 - (record.delim == '\n' && at[-2] == '\r' ? 1 : 0);
    s->token_pending = 1;
    s->token_floor = record.floor;
    s->token_end = static_cast<int32_t>(token_end - s->buffer);
  }
}

bool scan_fast_records_enable(bool on) {
  bool was = g_fast_records;
  g_fast_records = on;
  return was;
}

bool scan_record_tails_enable(bool on) {
  bool was = g_record_tails_on;
  g_record_tails_on = on;
  g_record_tails[0].len = g_record_tails[1].len = 0;
  return was;
}

int scan_token_in_buffer(ScanStream* stream, const ScanDelims& set, int32_t n, const char** token, int32_t* length) {
  int32_t raw;
  return scan_token_cut(stream, set, n, token, length, &raw) ? 1 : 0;
}

bool scan_buffer_tokens_enable(bool on) {
  bool was = g_buffer_tokens;
  g_buffer_tokens = on;
  return was;
}

int scan_get_token_set(ScanStream* stream, char* out, const ScanDelims& set, int32_t n, int32_t* length) {
  const char* token;
  int32_t raw;
  if (scan_token_cut(stream, set, n, &token, length, &raw)) {
    // As the character loop leaves it: the token, then terminators up to
    // where its last stored character was.
    std::memcpy(out, token, static_cast<size_t>(*length));
    std::memset(out + *length, 0, static_cast<size_t>(raw - *length + 1));
    return 0;
  }
  // Bytes other than line ends and NUL come straight from the buffer.
  auto next = [stream]() {
    if (stream->position < stream->bytes_read) {
      int c = stream->buffer[stream->position];
      if (c != '\r' && c != '\n' && c != '\0') {
        ++stream->position;
        return c;
      }
    }
    return scan_getc(stream);
  };
  int c;
  do {
    c = next();
    if (c < 0) return -1;
  } while ((set.skips[c >> 6] >> (c & 63)) & 1);

  int32_t stored = 0;
  for (;; c = next()) {
    if (c < 0) return -1;
    if (stored < n) out[stored++] = static_cast<char>(c);
    if (scan_delims_has(set, c)) break;
  }
  // A binary CR LF pair ends the token once, with LF as its delimiter; a lone
  // CR keeps the character after it.
  if (c == '\r' && stream->binary) {
    int after = raw_next(stream);
    if (after < 0) return -1;
    if (after == '\n') {
      ++stream->line_number;
      c = after;
    } else {
      raw_unread(stream);
    }
  }
  int32_t len = 0;
  if (n > 0) {
    len = stored - 1;
    out[len] = '\0';
    while (len > 0 && (out[len - 1] == ' ' || out[len - 1] == '\t')) out[--len] = '\0';
  }
  stream->last_delim = c;
  int32_t keep = len > SCAN_TOKEN_KEEP - 1 ? SCAN_TOKEN_KEEP - 1 : len;
  stream->token_pending = 0;
  std::memcpy(stream->last_token, out, static_cast<size_t>(keep));
  stream->last_token[keep] = '\0';
  *length = len;
  return 0;
}

int scan_last_delim(const ScanStream* stream) { return stream->last_delim; }

const char* scan_last_token(ScanStream* stream) {
  token_complete(stream);
  return stream->last_token;
}

int32_t scan_line_number(const ScanStream* stream) { return stream->line_number; }

int scan_seek(ScanStream* stream, int32_t offset, int whence) {
  long off = offset;
  if (whence == 1 && stream->position < stream->bytes_read) off -= stream->bytes_read - stream->position;
  int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  int result = std::fseek(stream->file, off, origin);
  drop_buffer(stream);
  return result;
}
