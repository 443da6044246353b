/*
 * Compares GUIDs and converts them to and from their 38-character braced text. The parser checks
 * the length and the punctuation first, which lets the hex reader index the text without bounds
 * checks of its own. The variant for constants wraps that parser and ends the process where the
 * parser would return false.
 */
#include "platform/com/com_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool operator==(const GUID& a, const GUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, 8) == 0;
}

std::string guid_to_string(const GUID& g) {
  // The text takes 38 characters and a terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2),
                static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2],
                g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; false if any is not a hex digit.
static bool read_hex(const std::string& text, size_t pos, int digits, uint32_t* out) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hex_value(text[pos + static_cast<size_t>(i)]);
    if (d < 0) return false;
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 0x1F.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *out = v;
  return true;
}

// Fills a local GUID first, so *out is unchanged when any part is malformed.
bool guid_from_string(const std::string& text, GUID* out) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
  GUID g{};
  uint32_t v = 0;
  if (!read_hex(text, 1, 8, &v)) return false;
  g.data1 = v;
  if (!read_hex(text, 10, 4, &v)) return false;
  g.data2 = static_cast<uint16_t>(v);
  if (!read_hex(text, 15, 4, &v)) return false;
  g.data3 = static_cast<uint16_t>(v);
  // The first two bytes sit in the fourth group at 20..23; the last six start at 25, after the
  // hyphen at 24.
  static const size_t byte_pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!read_hex(text, byte_pos[i], 2, &v)) return false;
    g.data4[i] = static_cast<uint8_t>(v);
  }
  *out = g;
  return true;
}

GUID guid_literal(const char* text) {
  std::string s(text);
  // An empty literal gets no braces and fails in the parser like any other malformed text.
  if (!s.empty() && s[0] != '{') s = "{" + s + "}";
  GUID g{};
  if (!guid_from_string(s, &g)) {
    std::fprintf(stderr, "malformed GUID literal %s\n", text);
    std::abort();
  }
  return g;
}
