// Small text routines of the core. Strings are 8-bit, NUL-terminated and
// edited in place in the caller's buffer; the caller gives buffers large
// enough for the result. Unless said otherwise a routine returns its first
// argument. Blanks here are ' ' and '\t'.
#pragma once
#include <cstdint>

// Copies at most size - 1 characters and always terminates (nothing is
// written when size is below 1).
char* string_copy(char* dst, const char* src, int32_t size);
// dst = a followed by b; dst may be a itself.
char* string_concat(char* dst, const char* a, const char* b);
// Inserts text (or one character) at the front of buf.
char* string_insert(char* buf, const char* text);
char* string_insert_char(char* buf, char c);
// Removes the first n characters (all of them when n is not below the length).
char* string_delete(char* buf, int32_t n);
char* string_upper(char* s);
// Removes leading and trailing blanks; string_trim_right only trailing ones.
char* string_trim(char* s);
char* string_trim_right(char* s);
// A pointer past the leading blanks of s.
char* string_skip_blanks(char* s);
const char* string_skip_blanks(const char* s);
// Appends blanks up to n characters; longer strings stay as they are.
char* string_pad_right(char* s, int32_t n);
// Right-justifies s in n characters; a longer string is cut to n.
char* string_pad_left(char* s, int32_t n);
// Pads with c up to n characters: how 0 after the text, 1 before it, 2 half
// before (rounded down) and the rest after. n or more characters stay.
char* string_pad_align(char* s, int32_t n, int how, char c);
// n copies of c, terminated; nothing at all is written for n of 0 or less.
char* string_fill(char* buf, int32_t n, char c);
// Position of c in s, -1 when absent (also for c of 0).
int32_t string_index_of(char c, const char* s);
// Position of the first character of s that is in set, -1 when none.
int32_t string_find_any(const char* set, const char* s);
bool string_equal(const char* a, const char* b);
char* string_blank_to_underscore(char* s);
char* string_comma_to_point(char* s);
// Trimmed, blanks to '_', ',' to '.', upper case: the form in which net and
// component names are stored and compared.
char* string_normalize_name(char* s);
// 0 when text matches pattern ('?' one character, '*' any run, also an empty
// one; case counts), otherwise 1.
int string_wildcard_cmp(const char* text, const char* pattern);

// Cuts the next token off the front of buf: buf is trimmed, the token runs up
// to the first character of delims (trailing blanks dropped), and the token
// and its delimiter are removed from buf, which is trimmed again. A token
// without a delimiter takes all of buf. Returns 0, or -1 when buf was empty
// (dst is then empty too).
int string_next_token(char* dst, char* buf, const char* delims);
// The delimiter that ended the last token (0 when it ran to the end of buf).
int string_token_delim();

// Text-attribute word of the output context (7 at start): nothing reads it.
// Both return the old word.
int32_t con_attr_set(int32_t word);
int32_t con_attr_clear(int32_t bits);
void empty_notify();
