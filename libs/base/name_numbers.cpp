/*
 * Takes a name apart into text and number and can rebuild it with a changed number. One internal
 * splitter decides which form a name has, and both the public split and the add go through it; the
 * add then picks the numeric part, parses it and checks the parse status before another parse can
 * replace it. string_split_trailing_number works alone, by a simpler rule.
 */
#include "libs/base/name_numbers.h"

#include <cstring>
#include <string>

#include "libs/base/numbers.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

void pad_to(std::string& s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
}

void split(const char* name, std::string& a, std::string& b) {
  size_t len = std::strlen(name);
  while (len > 0 && is_blank(name[len - 1])) --len;
  a.clear();
  b.clear();
  if (len == 0) return;
  size_t last = len - 1;
  size_t lead = 0;
  while (lead < len && is_digit(name[lead])) ++lead;
  bool ends_in_digit = is_digit(name[last]);
  // The digit must lie beyond the first non-digit, so "12A" (lead 2, last 2) keeps its leading
  // number while "U1A" counts as trailing.
  bool suffix_letter = !ends_in_digit && last > lead + 1 && is_digit(name[last - 1]);
  if (!ends_in_digit && !suffix_letter) {
    a.assign(name, lead);
    b.assign(name + lead, len - lead);
    return;
  }
  // E: where the number's digits end; a '/' group moves it back to the '/'.
  size_t e = ends_in_digit ? len : last;
  size_t start = ends_in_digit ? last + 1 : last;
  while (start > 0 && (is_digit(name[start - 1]) || name[start - 1] == '/')) {
    --start;
    if (name[start] == '/') e = start;
  }
  a.assign(name, start);
  b.assign(name + start, e - start);
  // For e of 0, as in "/3", e - 1 would wrap. Otherwise the digits fill e - 1 columns before the
  // suffix: "ABC1D" gives "1", two blanks, "D", then two blanks.
  if (e > 0) pad_to(b, e - 1);
  b.append(name + e, len - e);
  pad_to(b, e + 2);
}

}  // namespace

int32_t string_split_trailing_number(char* text_out, char* number_out, const char* name) {
  size_t len = std::strlen(name);
  size_t cut = len;
  while (cut > 0 && (is_digit(name[cut - 1]) || is_blank(name[cut - 1]))) --cut;
  // The tail goes out first so that text_out may be name itself; the terminator written at cut
  // would otherwise wipe the first digit.
  std::memmove(number_out, name + cut, len - cut + 1);
  std::memmove(text_out, name, cut);
  text_out[cut] = '\0';
  return static_cast<int32_t>(len - cut) + 1;
}

void string_split_name_number(const char* name, char* part_a, char* part_b) {
  std::string a, b;
  split(name, a, b);
  std::memcpy(part_a, a.c_str(), a.size() + 1);
  std::memcpy(part_b, b.c_str(), b.size() + 1);
}

void string_name_number_part(char* part_a, char* part_b, char** text_out, char** number_out) {
  bool b_is_number = part_b[0] ? is_digit(part_b[0]) : !is_digit(part_a[0]);
  *number_out = b_is_number ? part_b : part_a;
  *text_out = b_is_number ? part_a : part_b;
}

int string_name_add(char* name, int32_t value) {
  std::string a, b;
  split(name, a, b);
  char *text, *number;
  string_name_number_part(a.data(), b.data(), &text, &number);
  bool had_number = number[0] != '\0';
  int64_t sum = static_cast<int64_t>(string_to_int(number)) + value;
  // Bit 1 alone could mean that no digit was read; with digits counted it means overflow.
  if ((had_number && (num_parse_status() & NUM_NO_NUMBER) && num_parse_digits() > 0) || sum < 0)
    return -1;
  std::string digits = std::to_string(sum);
  std::string result;
  if (!had_number) result = std::string(text) + digits;
  else if (number == a.data()) result = digits + b;
  else result = a + digits;
  std::memcpy(name, result.c_str(), result.size() + 1);
  return 0;
}

int string_name_increment(char* name) { return string_name_add(name, 1); }
