// Coordinates as text in mil or millimetres, with the unit prefixes "I " and
// "M " that let a value be typed in the other unit; and the mouse grid.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/services.h"

namespace {
struct Units {
  char unit_letter = 0;     // unit of the last parse: 'I', 'M' or 0
  bool prefix_typed = false;  // the last parsed text began with a prefix
  bool complete = false;    // the last mm or mil parse used the whole text
  int32_t grid = 1270000;   // mouse (snap) grid, nm
  int32_t via_shift = 0;    // 0 centre, 1..4 a corner
  char status_text[64];     // coord_status_text's buffer
} g_units;

void trim(char* text) {
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
  size_t skip = std::strspn(text, " \t");
  if (skip) std::memmove(text, text + skip, n - skip + 1);
}

// Reads "[-]digits[.decimals]" with at most `places` decimals kept; scale is
// the value of one whole unit, step the value of one last-place decimal.
int64_t parse_unit(char* text, int places, int64_t whole_unit, int64_t decimal_unit) {
  trim(text);
  const char* p = text;
  bool neg = *p == '-';
  if (neg) ++p;
  int64_t whole = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && whole < 100000000000LL)
    whole = whole * 10 + (*p++ - '0');
  int64_t decimals = 0;
  int32_t count = 0;
  if (*p == '.') {
    ++p;
    char* dec = const_cast<char*>(p);
    if (std::strlen(dec) > static_cast<size_t>(places)) dec[places] = '\0';
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      decimals = decimals * 10 + (*p++ - '0');
      ++count;
    }
  }
  g_units.complete = *p == '\0';
  for (int i = count; i < places; ++i) decimals *= 10;
  int64_t value = whole * whole_unit + decimals * decimal_unit;
  if (neg) value = -value;
  // A value beyond 32 bits stops at the limit with its sign, never wraps, and
  // the parse counts as incomplete.
  if (value > INT32_MAX || value < INT32_MIN) {
    value = value > 0 ? INT32_MAX : INT32_MIN;
    g_units.complete = false;
  }
  uint32_t low = static_cast<uint32_t>(value);
  return static_cast<int64_t>((static_cast<uint64_t>(count) << 32) | low);
}

void with_prefix(char* buffer, const char* letter) {
  char tmp[48];
  std::snprintf(tmp, sizeof tmp, "%s%s%s", letter, buffer[0] == '-' ? "" : " ", buffer);
  std::strcpy(buffer, tmp);
}
}  // namespace

// With sign set, a negative value is written as '-' and its magnitude.
static uint64_t magnitude(int32_t value, int32_t sign, const char** minus) {
  int64_t v = value;
  *minus = sign && v < 0 ? "-" : "";
  return static_cast<uint64_t>(sign && v < 0 ? -v : v);
}

void coord_format_mil(int32_t value, char* buffer, int32_t sign) {
  const char* minus;
  uint64_t u = magnitude(value, sign, &minus) + 127;
  std::sprintf(buffer, "%s%lu.%02lu", minus, static_cast<unsigned long>(u / 25400),
               static_cast<unsigned long>((u / 254) % 100));
}

void coord_format_mm(int32_t value, char* buffer, int32_t sign) {
  const char* minus;
  uint64_t u = magnitude(value, sign, &minus);
  std::sprintf(buffer, "%s%lu.%06lu", minus, static_cast<unsigned long>(u / 1000000),
               static_cast<unsigned long>(u % 1000000));
}

void coord_format(int32_t value, char* buffer, int32_t sign) {
  if (board_unit_get() == 1) {
    coord_format_mil(value, buffer, sign);
    with_prefix(buffer, "I");
  } else {
    coord_format_mm(value, buffer, sign);
    with_prefix(buffer, "M");
  }
}

int64_t coord_parse_mil(char* text) { return parse_unit(text, 2, 25400, 254); }
int64_t coord_parse_mm(char* text) { return parse_unit(text, 6, 1000000, 1); }

int64_t coord_parse(char* text) {
  trim(text);
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (first == 'I' || first == 'M') {
    g_units.prefix_typed = true;
    g_units.unit_letter = first;
    return first == 'I' ? coord_parse_mil(text + 1) : coord_parse_mm(text + 1);
  }
  g_units.prefix_typed = false;
  if (g_units.unit_letter == 0) g_units.unit_letter = board_unit_get() == 1 ? 'I' : 'M';
  return g_units.unit_letter == 'I' ? coord_parse_mil(text) : coord_parse_mm(text);
}

int64_t coord_parse_text(char* text) { return coord_parse(text); }
int32_t coord_parse_complete() { return g_units.complete ? 1 : 0; }
char coord_unit_letter() { return g_units.unit_letter; }
void coord_unit_letter_set(char letter) { g_units.unit_letter = letter; }
int32_t coord_prefix_typed() { return g_units.prefix_typed ? 1 : 0; }

const char* coord_status_text(char letter, int32_t value) {
  int64_t v = value;
  if (letter == 'I') {
    int64_t h = (v < 0 ? v - 126 : v + 127) / 254;
    const char* prefix = g_units.prefix_typed || board_unit_get() != 1 ? "I " : "";
    int64_t a = h < 0 ? -h : h;
    std::snprintf(g_units.status_text, sizeof g_units.status_text, "%s%s%d.%02d", prefix,
                  h < 0 ? "-" : "", static_cast<int>(a / 100), static_cast<int>(a % 100));
  } else {
    const char* prefix = g_units.prefix_typed || board_unit_get() == 1 ? "M " : "";
    int64_t a = v < 0 ? -v : v;
    std::snprintf(g_units.status_text, sizeof g_units.status_text, "%s%s%d.%06d", prefix,
                  v < 0 ? "-" : "", static_cast<int>(a / 1000000), static_cast<int>(a % 1000000));
  }
  return g_units.status_text;
}

int32_t grid_get() { return g_units.grid; }

void grid_set(int32_t nm) {
  g_units.grid = nm;
  core_display_state_edit().snap_grid = nm;
  cursor_set_step(nm, 0, 0);
  if (nm >= 1270000) g_units.via_shift = 0;
}

// Nearest multiple of the mouse grid, halves away from zero.
int32_t grid_snap(int32_t a) {
  int64_t g = g_units.grid;
  if (g <= 0) return a;
  int64_t v = a, c = v % g;
  if (c < 0) c = -c;
  int64_t r = 2 * c >= g ? (v > 0 ? v + g - c : v - (g - c)) : (v > 0 ? v - c : v + c);
  if (r > INT32_MAX) r -= g;
  if (r < INT32_MIN) r += g;
  return static_cast<int32_t>(r);
}

int32_t via_get_shift() { return g_units.grid < 1270000 ? g_units.via_shift : 0; }

void via_set_shift(int32_t v) {
  g_units.via_shift = v == 0 || g_units.grid < 1270000 ? v : g_units.via_shift;
  if (v == 0) g_units.via_shift = 0;
}
