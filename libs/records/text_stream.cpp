#include "libs/records/text_stream.h"

#include <cstring>

#include "libs/records/file_open.h"
#include "libs/records/memory.h"

namespace {

// Next raw byte of the file, or -1 at its end; fills the buffer as needed.
int raw_next(ScanStream* s) {
  if (s->position >= s->bytes_read) {
    if (s->at_end) return -1;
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
  s->line_number = 1;
  s->last_token[0] = '\0';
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

// The token cut in the buffer; *raw is its length before the trailing
// blanks and tabs were dropped.
bool scan_token_cut(ScanStream* s, const ScanDelims& set, int32_t n, const char** token, int32_t* length,
                    int32_t* raw) {
  if (!g_buffer_tokens || n <= 0 || s->position >= s->bytes_read) return false;
  uint64_t bits[4], skips[4];
  std::memcpy(bits, set.bits, sizeof bits);
  std::memcpy(skips, set.skips, sizeof skips);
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
  while (!in_set(bits, c)) {
    if (p == end) return false;
    at = p;
    c = *p++;
    if (c > '\r') continue;
    if (c == '\n') {
      ++lines;
    } else if (c == '\0' || (c == '\r' && !binary)) {
      // A character read other than it stands ends the token or is left to
      // the character loop.
      p = at;
      if ((c = take()) < 0 || !in_set(bits, c)) return false;
      break;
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
  const int32_t keep = len > SCAN_TOKEN_KEEP - 1 ? SCAN_TOKEN_KEEP - 1 : len;
  std::memcpy(s->last_token, first, static_cast<size_t>(keep));
  s->last_token[keep] = '\0';
  *token = reinterpret_cast<const char*>(first);
  *length = len;
  return true;
}
}  // namespace

namespace {
// Where a run of numbers read in the buffer stands: nothing is written to
// the stream until the run ends.
struct NumberCursor {
  const unsigned char* p;    // next byte
  const unsigned char* end;  // end of the buffered bytes (a NUL stands there)
  int32_t lines;             // line ends passed
  const unsigned char* first;  // the last number's token
  int32_t len;
  int delim;                 // the character that ended it
};

// Reads one plain number at the cursor as the character loop would cut it;
// false (the cursor then of no use) when it is not one or leaves the buffer.
inline bool number_at(NumberCursor& k, const ScanDelims& set, int radix, int is_signed, int32_t* value) {
  // A CR LF pair reads as LF: both must end a token alike.
  if (!in_set(set.bits, '\n') || !in_set(set.bits, '\r')) return false;
  // Separators are nearly always below 64: one word of each set decides.
  const uint64_t bits0 = set.bits[0], skips0 = set.skips[0];
  auto is_delim = [&](unsigned c) { return c < 64 ? (bits0 >> c) & 1 : in_set(set.bits, static_cast<int>(c)); };
  auto is_skip = [&](unsigned c) { return c < 64 ? (skips0 >> c) & 1 : in_set(set.skips, static_cast<int>(c)); };
  const unsigned char* p = k.p;
  const unsigned char* const end = k.end;
  // The delimiter at p as the character loop reads it, p moved past it (a
  // CR LF pair is one LF in either mode); -1 when that needs a byte beyond
  // the buffer.
  auto take_delim = [&]() -> int {
    int c = *p++;
    if (c == '\n') {
      ++k.lines;
    } else if (c == '\r') {
      if (p == end) return -1;
      if (*p == '\n') {
        ++p;
        ++k.lines;
        c = '\n';
      }
    }
    return c;
  };
  // The buffered bytes end in a NUL, which no scan here passes: a NUL is
  // left to the character loop.
  unsigned c;
  for (;;) {
    // Skipped characters; line ends among them are left to the loop.
    while (is_skip(c = *p)) {
      if (c == '\r' || c == '\0') return false;
      k.lines += c == '\n';
      ++p;
    }
    if (c == '\0') return false;
    if (!is_delim(c)) break;
    if (take_delim() < 0) return false;  // an empty token
  }
  const unsigned char* const first = p;
  const bool negative = is_signed && c == '-';
  if (negative) ++p;
  const unsigned char* const digits = p;
  uint32_t v = 0;
  if (radix == 10) {
    for (unsigned d; (d = *p - unsigned{'0'}) <= 9; ++p) v = v * 10 + d;
    if (p - digits > 9) return false;
  } else if (radix == 16 && !negative) {
    for (;; ++p) {
      const unsigned b = *p, lower = b | 0x20;
      if (b - '0' <= 9) v = v << 4 | (b - '0');
      else if (lower - 'a' <= 'f' - 'a') v = v << 4 | (lower - 'a' + 10);
      else break;
    }
    if (p - digits > 8) return false;
  } else {
    return false;
  }
  if (p == digits || p == end || !is_delim(*p)) return false;
  const int32_t len = static_cast<int32_t>(p - first);
  const int delim = take_delim();
  if (delim < 0) return false;
  k.p = p;
  k.first = first;
  k.len = len;
  k.delim = delim;
  *value = negative ? static_cast<int32_t>(0u - v) : static_cast<int32_t>(v);
  return true;
}

// The stream where the cursor stands after its last number.
void number_commit(ScanStream* s, const NumberCursor& k) {
  s->position = static_cast<int32_t>(k.p - s->buffer);
  s->line_number += k.lines;
  s->last_delim = k.delim;
  // At most ten characters: one fixed copy where the buffer allows it.
  if (k.first + 16 <= s->buffer + sizeof s->buffer) std::memcpy(s->last_token, k.first, 16);
  else std::memcpy(s->last_token, k.first, static_cast<size_t>(k.len));
  s->last_token[k.len] = '\0';
}
}  // namespace

int scan_number_in_buffer(ScanStream* s, const ScanDelims& set, int radix, int is_signed, int32_t* value) {
  if (!g_buffer_tokens || s->position >= s->bytes_read) return 0;
  NumberCursor k{s->buffer + s->position, s->buffer + s->bytes_read, 0, nullptr, 0, 0};
  if (!number_at(k, set, radix, is_signed, value)) return 0;
  number_commit(s, k);
  return 1;
}

int scan_numbers_in_buffer(ScanStream* s, int count, const ScanNumber* fields, int32_t* values) {
  if (!g_buffer_tokens || s->position >= s->bytes_read) return 0;
  NumberCursor k{s->buffer + s->position, s->buffer + s->bytes_read, 0, nullptr, 0, 0};
  int got = 0;
  while (got < count) {
    NumberCursor next = k;
    const ScanNumber& f = fields[got];
    if (!number_at(next, *f.set, f.radix, f.is_signed, &values[got])) break;
    k = next;
    ++got;
    if (k.delim == '\n' || k.delim == '\r' || (f.stop && k.delim == f.stop)) break;
  }
  if (got) number_commit(s, k);
  return got;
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
  std::memcpy(stream->last_token, out, static_cast<size_t>(keep));
  stream->last_token[keep] = '\0';
  *length = len;
  return 0;
}

int scan_last_delim(const ScanStream* stream) { return stream->last_delim; }

int32_t scan_line_number(const ScanStream* stream) { return stream->line_number; }

int scan_seek(ScanStream* stream, int32_t offset, int whence) {
  long off = offset;
  if (whence == 1 && stream->position < stream->bytes_read) off -= stream->bytes_read - stream->position;
  int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  int result = std::fseek(stream->file, off, origin);
  drop_buffer(stream);
  return result;
}
