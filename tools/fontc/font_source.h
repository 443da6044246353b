// The readable source of the stroke font and its compilation into the
// binary font file (see libs/graph/stroke_font.h for the file format).
//
//   glyph 'c'    the printable character c (32 .. 126)
//   glyph altN   alternative digit N (0 .. 9)
//   glyph box    the glyph of every other character
//   col,row ...  one stroke of the glyph above: move to the first point,
//                draw to each next one (columns 0 .. 8, rows 0 .. 13)
//
// Blank lines and lines starting with '#' are skipped. Shared by the font
// compiler and the font's tests.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Glyph keys: the character code, 256 + N for altN, FONT_SOURCE_BOX.
inline constexpr int FONT_SOURCE_ALT = 256;
inline constexpr int FONT_SOURCE_BOX = 300;
inline constexpr size_t FONT_SOURCE_TABLE = 266 * 2;  // offset table bytes
inline constexpr size_t FONT_SOURCE_MAX_SIZE = 32767;  // offsets are signed 16-bit

using FontGlyphs = std::map<int, std::vector<uint8_t>>;  // key -> stroke bytes, without the end byte

// Reads every glyph; false with "line N: reason" at the first bad line.
inline bool font_source_parse(std::istream& in, FontGlyphs& out, std::string& error) {
  std::string raw;
  int current = -1;
  for (int line = 1; std::getline(in, raw); ++line) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line) + ": " + why;
      return false;
    };
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    if (raw.compare(0, 6, "glyph ") == 0) {
      std::string name = raw.substr(6);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      if (name.size() == 3 && name[0] == '\'' && name[2] == '\'' && name[1] >= 32 && name[1] <= 126)
        current = static_cast<unsigned char>(name[1]);
      else if (name.size() == 4 && name.compare(0, 3, "alt") == 0 && name[3] >= '0' && name[3] <= '9')
        current = FONT_SOURCE_ALT + (name[3] - '0');
      else if (name == "box")
        current = FONT_SOURCE_BOX;
      else
        return fail("unknown glyph name '" + name + "'");
      if (out.count(current)) return fail("glyph " + name + " given twice");
      out[current];
      continue;
    }
    if (first == 0) return fail("expected 'glyph' or an indented stroke");
    if (current < 0) return fail("a stroke before the first glyph");
    std::istringstream points(raw);
    std::string pt;
    int n = 0;
    std::vector<uint8_t>& bytes = out[current];
    while (points >> pt) {
      int col = -1, row = -1;
      char comma = 0, extra = 0;
      std::istringstream p(pt);
      if (!(p >> col >> comma >> row) || comma != ',' || (p >> extra))
        return fail("point '" + pt + "' is not col,row");
      if (col < 0 || col > 8 || row < 0 || row > 13) return fail("point '" + pt + "' lies outside the 9 x 14 grid");
      bytes.push_back(static_cast<uint8_t>((col * 14 + row) | (n == 0 ? 0x80 : 0)));
      ++n;
    }
    if (n < 2) return fail("a stroke needs at least two points");
  }
  return true;
}

// Lays out the file: every printable character, the ten alternative digits
// and the box glyph must be given; other codes share the box glyph. False
// with a reason when something is missing or the file would be too large.
inline bool font_source_compile(const FontGlyphs& glyphs, std::vector<uint8_t>& file, std::string& error) {
  std::vector<int> needed = {FONT_SOURCE_BOX};
  for (int c = 32; c <= 126; ++c) needed.push_back(c);
  for (int d = 0; d < 10; ++d) needed.push_back(FONT_SOURCE_ALT + d);
  for (int key : needed) {
    if (glyphs.count(key)) continue;
    if (key == FONT_SOURCE_BOX)
      error = "glyph box is missing";
    else if (key >= FONT_SOURCE_ALT)
      error = "glyph alt" + std::to_string(key - FONT_SOURCE_ALT) + " is missing";
    else
      error = std::string("glyph '") + static_cast<char>(key) + "' is missing";
    return false;
  }
  file.assign(FONT_SOURCE_TABLE, 0);
  std::map<int, size_t> at;
  for (int key : needed) {
    at[key] = file.size();
    const std::vector<uint8_t>& bytes = glyphs.at(key);
    file.insert(file.end(), bytes.begin(), bytes.end());
    file.push_back(255);
  }
  if (file.size() > FONT_SOURCE_MAX_SIZE) {
    error = "the font would be " + std::to_string(file.size()) + " bytes, more than 16-bit offsets reach";
    return false;
  }
  for (int entry = 0; entry < 266; ++entry) {
    int key = FONT_SOURCE_BOX;
    if (entry >= 32 && entry <= 126) key = entry;
    if (entry >= 256) key = FONT_SOURCE_ALT + (entry - 256);
    size_t off = at[key];
    file[2 * entry] = static_cast<uint8_t>(off & 0xFF);
    file[2 * entry + 1] = static_cast<uint8_t>(off >> 8);
  }
  return true;
}
