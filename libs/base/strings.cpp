/*
 * Edits C strings in place, mostly by measuring first and then moving bytes with memmove, so that
 * source and target may overlap. The small routines are the steps of the larger ones: name
 * normalizing chains trim, replace and upper case, and the tokenizer is built from trim, find and
 * delete. No routine checks the buffer's capacity except string_copy, which is given a size.
 * Module state holds just the last token delimiter and the attribute word.
 */
#include "libs/base/strings.h"

#include <cstring>

namespace {

struct StringsState {
  int token_delim = 0;  // delimiter that ended the last string_next_token
  int32_t attr = 7;     // text-attribute word of the output context
} g_str;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Letters outside a to z, including 8-bit ones, stay as they are, whatever the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Replaces every from by to in s.
char* replace_char(char* s, char from, char to) {
  for (char* p = s; *p; ++p)
    if (*p == from) *p = to;
  return s;
}

}  // namespace

char* string_copy(char* dst, const char* src, int32_t size) {
  if (size < 1) return dst;
  size_t n = std::strlen(src);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return dst;
}

char* string_concat(char* dst, const char* a, const char* b) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  // b may lie in dst's tail region when dst == a; move it first.
  std::memmove(dst + la, b, lb + 1);
  if (dst != a) std::memmove(dst, a, la);
  return dst;
}

char* string_insert(char* buf, const char* text) {
  size_t lt = std::strlen(text), lb = std::strlen(buf);
  // The old content, with its terminator, must move up before text overwrites the front. text must
  // not lie in the part of buf that this move writes.
  std::memmove(buf + lt, buf, lb + 1);
  std::memmove(buf, text, lt);
  return buf;
}

char* string_insert_char(char* buf, char c) {
  char one[2] = {c, '\0'};
  return string_insert(buf, one);
}

char* string_delete(char* buf, int32_t n) {
  if (n <= 0) return buf;
  size_t len = std::strlen(buf);
  if (static_cast<size_t>(n) >= len) {
    buf[0] = '\0';
  } else {
    std::memmove(buf, buf + n, len - static_cast<size_t>(n) + 1);
  }
  return buf;
}

char* string_upper(char* s) {
  for (char* p = s; *p; ++p) *p = upper(*p);
  return s;
}

char* string_trim_right(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && is_blank(s[n - 1])) --n;
  s[n] = '\0';
  return s;
}

char* string_trim(char* s) {
  // Trimming the right end first empties an all-blank string, so the skip below stops at once and
  // nothing is moved.
  string_trim_right(s);
  const char* start = string_skip_blanks(static_cast<const char*>(s));
  if (start != s) std::memmove(s, start, std::strlen(start) + 1);
  return s;
}

const char* string_skip_blanks(const char* s) {
  while (is_blank(*s)) ++s;
  return s;
}

char* string_skip_blanks(char* s) {
  while (is_blank(*s)) ++s;
  return s;
}

char* string_pad_align(char* s, int32_t n, int how, char c) {
  int32_t len = static_cast<int32_t>(std::strlen(s));
  if (len >= n) return s;
  int32_t pad = n - len;
  // For "AB" with n 7 and how 2, pad is 5: 2 characters go before the text and 3 after it.
  int32_t before = how == 1 ? pad : how == 2 ? pad / 2 : 0;
  // The text has to move before the fills, which would overwrite it. The buffer needs n + 1 bytes.
  std::memmove(s + before, s, static_cast<size_t>(len));
  std::memset(s, c, static_cast<size_t>(before));
  std::memset(s + before + len, c, static_cast<size_t>(pad - before));
  s[n] = '\0';
  return s;
}

char* string_pad_right(char* s, int32_t n) { return string_pad_align(s, n, 0, ' '); }

char* string_pad_left(char* s, int32_t n) {
  if (n < 0) n = 0;
  // The cut keeps the first n characters: "12345" with n 3 becomes "123", and the padding call
  // then finds nothing to do.
  if (static_cast<int32_t>(std::strlen(s)) > n) s[n] = '\0';
  return string_pad_align(s, n, 1, ' ');
}

char* string_fill(char* buf, int32_t n, char c) {
  if (n <= 0) return buf;
  std::memset(buf, c, static_cast<size_t>(n));
  buf[n] = '\0';
  return buf;
}

int32_t string_index_of(char c, const char* s) {
  // strchr would find the terminator and return the length.
  if (c == '\0') return -1;
  const char* p = std::strchr(s, c);
  return p ? static_cast<int32_t>(p - s) : -1;
}

int32_t string_find_any(const char* set, const char* s) {
  size_t i = std::strcspn(s, set);
  // Without a match strcspn returns the length, where s holds the terminator.
  return s[i] ? static_cast<int32_t>(i) : -1;
}

bool string_equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

char* string_blank_to_underscore(char* s) { return replace_char(s, ' ', '_'); }

char* string_comma_to_point(char* s) { return replace_char(s, ',', '.'); }

char* string_normalize_name(char* s) {
  // Trimming comes first, or outer blanks would turn into underscores. " r 1,5 " becomes "R_1.5";
  // a tab inside the name is kept.
  string_trim(s);
  string_blank_to_underscore(s);
  string_comma_to_point(s);
  return string_upper(s);
}

int string_wildcard_cmp(const char* text, const char* pattern) {
  // Greedy match with one backtrack point: the last '*' seen and the text
  // position it is currently taken to cover up to. Linear in practice, never
  // exponential.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    // Tested before the literal match, so that a '*' in the pattern is a wildcard even where the
    // text has a '*' too.
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      // Lets the last '*' cover one more character and retries. With text "abcbd" and pattern
      // "a*bd", the first 'b' fails at 'c', resume moves on to the second 'b', and "bd" then
      // matches.
      pattern = star + 1;
      text = ++resume;
    } else {
      return 1;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern ? 1 : 0;
}

int string_next_token(char* dst, char* buf, const char* delims) {
  string_trim(buf);
  int32_t at = string_find_any(delims, buf);
  if (at < 0) {
    // Only an empty buf returns -1, so ",B" first yields an empty token with 0, while "A," yields
    // "A" and then the end. The stored delimiter is left alone on -1.
    if (buf[0] == '\0') {
      dst[0] = '\0';
      return -1;
    }
    std::memmove(dst, buf, std::strlen(buf) + 1);
    buf[0] = '\0';
    g_str.token_delim = 0;
    return 0;
  }
  // The cast keeps delimiters above 127 positive. The delimiter is read before buf is changed.
  g_str.token_delim = static_cast<unsigned char>(buf[at]);
  std::memmove(dst, buf, static_cast<size_t>(at));
  dst[at] = '\0';
  string_trim_right(dst);
  string_delete(buf, at + 1);
  string_trim(buf);
  return 0;
}

int string_token_delim() { return g_str.token_delim; }

int32_t con_attr_set(int32_t word) {
  int32_t old = g_str.attr;
  // Adds bits only, so passing the returned word back does not undo a set; con_attr_clear removes
  // bits.
  g_str.attr |= word;
  return old;
}

int32_t con_attr_clear(int32_t bits) {
  int32_t old = g_str.attr;
  g_str.attr &= ~bits;
  return old;
}

void empty_notify() {}
