// Numbers from text, with a parse status that callers query afterwards.
// The status is module state, replaced by every parse (the formatter's width
// and precision reading uses the same steps):
//   bit 1  no number: no digit was read, an exponent had no digits, or the
//          value does not fit its type (an overflow is never complete);
//   bit 2  complete: only blanks and tabs followed the number.
#pragma once
#include <cstdint>

inline constexpr int NUM_NO_NUMBER = 1;
inline constexpr int NUM_COMPLETE = 2;

// The steps every parser uses. reset clears status and digit count; fail
// sets bit 1; digit counts one digit; end sets bit 1 when no digit was
// counted, remembers p, and sets bit 2 when only blanks and tabs follow p.
void num_parse_reset();
void num_parse_fail();
void num_parse_digit();
void num_parse_end(const char* p);
// Non-zero when the last parse was complete (bit 2).
int num_parse_complete();
// Digits read by the last parse.
int32_t num_parse_digits();
// Both status bits of the last parse.
int num_parse_status();

// Parses an integer at *cursor and moves the cursor to where it stopped.
// Blanks and tabs are skipped. Radix 16 skips a leading "0x"/"0X" and takes
// no sign; other radixes take one '-' or '+' when is_signed is non-zero.
// Signed parses hold -2^31 .. 2^31-1; unsigned ones (and radix 16) 0 ..
// 2^32-1, returned as the 32-bit pattern. A value outside its range reads
// all its digits, sets bit 1 and returns 0.
int32_t num_parse(const char** cursor, int radix, int is_signed);
int32_t string_to_int(const char* text);
uint32_t string_to_uint(const char* text);
int32_t string_dec_to_int(const char* text);
uint32_t string_hex_to_int(const char* text);
// Decimal fraction with optional exponent ("1.5e2"); 0 when no digit was
// read. A result too large for a double is an overflow (bit 1, result 0).
double string_to_double(const char* text);
