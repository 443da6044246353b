// Names made of a text part and a number part, such as the reference
// designators "R12" and "U3", and the increment that gives the next name.
// Buffers are the caller's and must hold the results described.
#pragma once
#include <cstdint>

// text_out = name up to and including its last character that is neither a
// digit nor a blank; number_out = the rest. Returns strlen(number_out) + 1.
int32_t string_split_trailing_number(char* text_out, char* number_out, const char* name);
// Splits name (trailing blanks ignored) into two parts, one holding its number.
// Trailing form (last character a digit, or a digit before one suffix
// letter, as in "U1A"): part_a = the text before the number, part_b = the
// number's digits ("12/3" keeps the '/' groups after it), blank-padded.
// Otherwise part_a = the leading digits (maybe none), part_b = the rest.
// part_b needs room for strlen(name) + 3 characters.
void string_split_name_number(const char* name, char* part_a, char* part_b);
// Which of the two parts is the number: part_b when it is not empty and
// begins with a digit; else part_a when part_b is not empty or part_a begins
// with a digit; else the empty part_b. The other part is the text.
void string_name_number_part(char* part_a, char* part_b, char** text_out, char** number_out);
// Adds value to the number in the name and rebuilds it in place: "R12" + 1 =
// "R13", "12AB" + 1 = "13AB", "ABC" + 1 = "ABC1", "U12/3" + 1 = "U13".
// Returns 0; -1 (name unchanged) when the number does not fit 32 bits or the
// sum would be negative.
int string_name_add(char* name, int32_t value);
int string_name_increment(char* name);
