/*
 * Translates single codes of the old schematic format to model values and back, with constant
 * tables, switches and bit masks. Unknown numeric codes are masked into range or given a fixed
 * default, except in old_line_style, which returns nullopt so that its caller can tell. Some pairs
 * do not undo each other: different pin styles can share a kind, and several host attribute names
 * become the same LABEL.
 */
#include "addins/oldformat/old_codes.h"

#include <array>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr COLORREF rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Index 7 is the one colour where the two sides differ.
constexpr std::array<COLORREF, 16> kReaderColors = {
    rgb(0, 0, 0),       rgb(0, 0, 127),     rgb(0, 127, 0),   rgb(0, 127, 127),
    rgb(127, 0, 0),     rgb(127, 0, 127),   rgb(127, 127, 0), rgb(192, 192, 192),
    rgb(127, 127, 127), rgb(0, 0, 255),     rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255),   rgb(255, 255, 0), rgb(255, 255, 255)};

// The reader's grey (192, 192, 192) is 18 away from this entry and farther from the others, so it
// is still written as index 7.
constexpr std::array<COLORREF, 16> kWriterPalette = [] {
  std::array<COLORREF, 16> p = kReaderColors;
  p[7] = rgb(198, 198, 198);
  return p;
}();

int channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

COLORREF old_color_from_index(int32_t index) {
  unsigned i = static_cast<unsigned>(index) & 0xFF;
  return i < kReaderColors.size() ? kReaderColors[i] : rgb(255, 255, 255);
}

int old_index_from_color(COLORREF color) {
  int best = 0, best_distance = 0;
  for (size_t i = 0; i < kWriterPalette.size(); ++i) {
    int d = 0;
    for (int shift : {0, 8, 16})
      d += std::abs(channel(color, shift) - channel(kWriterPalette[i], shift));
    // The strict comparison keeps the earlier entry on a tie: a pure blue of 191 is 64 away from
    // both index 1 and index 9, and gives 1.
    if (i == 0 || d < best_distance) best = static_cast<int>(i), best_distance = d;
  }
  return best;
}

int old_arc_style(int32_t code) { return old_line_style(code).value_or(2); }

std::optional<int> old_line_style(int32_t code) {
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return std::nullopt;
  }
}

int old_style_code(int style) {
  switch (style) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

// For example, 0x2103 gives colour 3, wide, style 3. Bits above 15 are ignored.
OldPen old_pen(int32_t code) {
  OldPen pen;
  pen.color_index = code & 0xFF;
  pen.wide = (code & 0xF00) != 0;
  switch (code & 0xF000) {
    case 0x0000: pen.style = 0; break;
    case 0x1000: pen.style = 1; break;
    case 0x2000: pen.style = 3; break;
    default: pen.style = 2; break;  // 0x3000 and every undefined value
  }
  return pen;
}

int32_t old_pen_code(int color_index, int width, int style) {
  // Indexed by model style, hence 0x3000 before 0x2000. Colour 7, width 20 and style 3 give
  // 0x2107, which old_pen reads back as the same colour and style.
  static constexpr int32_t kStyleBits[] = {0x0000, 0x1000, 0x3000, 0x2000};
  int32_t code = color_index & 0xFF;
  if (width >= 12) code |= 0x100;
  if (style >= 0 && style <= 3) code |= kStyleBits[style];
  return code;
}

// For types 0, 1 and 4, style bit 1 decides: without it the kind is 0 whatever else is set. For
// the other types the order of the tests matters: style 0x14 gives 1, and its bus bit is lost.
int old_pin_kind(int electrical_type, int style) {
  bool s1 = style & 1, s2 = style & 2, s4 = style & 4;
  switch (electrical_type) {
    case 0:  // IN
      return !s1 ? 0 : s4 ? 5 : 3;
    case 1:  // OUT
      return !s1 ? 0 : s4 ? 6 : 4;
    case 4:  // BI
      return s1 ? 8 : 0;
    default:
      if (s4 && !s1) return 1;
      if (s2 && !s1 && !s4) return 2;
      if (s1 && s2 && s4) return 7;
      return (style & 0x10) ? 9 : 0;
  }
}

uint8_t old_pin_style(int32_t kind) {
  // Kinds 3, 4 and 8 all read as style 1, since they differ only in electrical type. Kind 10 is
  // read but not written: old_pin_kind turns style 6 into kind 1, which reads back as 4.
  static constexpr uint8_t kStyles[] = {0, 4, 2, 1, 1, 5, 5, 7, 1, 16, 6};
  unsigned k = static_cast<unsigned>(kind) & 0xFF;
  return k < std::size(kStyles) ? kStyles[k] : 0;
}

int old_model_justification(int32_t file_code) {
  if (file_code < 0 || file_code > 8) return 6;
  // Row r becomes 2 - r and the column stays: 1 becomes 7, 4 stays 4, 7 becomes 1. Applied twice
  // it restores the code, so both directions share the formula.
  return (2 - file_code / 3) * 3 + file_code % 3;
}

int old_file_justification(int32_t model_code) {
  if (model_code < 0 || model_code > 8) return 0;
  return (2 - model_code / 3) * 3 + model_code % 3;
}

OldTextFlags old_text_flags(int32_t flags) {
  OldTextFlags t;
  t.justification = old_model_justification(flags & 0x0F);
  t.rotated = (flags & 0x10) != 0;
  // The two bits give 0 to 3; taking 1 off when the upper one is set leaves 0, 1, 1, 2.
  t.visibility = ((flags >> 6) & 3) - ((flags & 0x80) ? 1 : 0);
  return t;
}

int32_t old_flags_code(int model_justification, bool rotated, int visibility) {
  int32_t flags = old_file_justification(model_justification);
  if (rotated) flags |= 0x10;
  if (visibility == 2)
    flags |= 0xC0;
  else if (visibility != 0)
    flags |= 0x80;
  return flags;
}

int old_orientation(int32_t code) { return code & 7; }

namespace {
// The position is the type number, so the order is part of the format.
constexpr const char* kTypeNames[] = {"IN", "OUT", "OC", "OE", "BI", "TRI", "PAS", "PWR", "NC"};
}

int old_electrical_type(const std::string& name) {
  for (int t = 0; t < 9; ++t)
    if (t != 6 && same(name, kTypeNames[t])) return t;
  return 6;
}

const char* old_electrical_name(int type) {
  return type >= 0 && type < 9 ? kTypeNames[type] : "PAS";
}

std::string old_attribute_name(const std::string& host_name, OldCarrier carrier) {
  if (host_name == "KT_DEVICE") return "DEVICE";
  if (host_name == "KT_PKGTYPE") return "PKG_TYPE";
  if (host_name == "KT_VALUE") return "VALUE";
  bool net = host_name == "KT_NETNAME";
  bool pin_or_sheet = host_name == "KT_PINNAME" || host_name == "KT_SHEETNETNAME";
  switch (carrier) {
    case OldCarrier::Wire:
      if (net || pin_or_sheet) return "LABEL";
      break;
    case OldCarrier::Pin:
      // A pin's LABEL is its own name, so a net name on a pin needs another word.
      // model_attribute_name makes the same distinction through attached.
      if (net) return "WIRELABEL";
      if (pin_or_sheet) return "LABEL";
      break;
    case OldCarrier::Symbol:
      if (pin_or_sheet) return "LABEL";
      break;
    case OldCarrier::Other: break;
  }
  return host_name;
}

std::string model_attribute_name(const std::string& old_name, bool attached) {
  if (same(old_name, attached ? "WIRELABEL" : "LABEL")) return "KT_NETNAME";
  if (same(old_name, "DEVICE")) return "KT_DEVICE";
  if (same(old_name, "PKG_TYPE")) return "KT_PKGTYPE";
  if (same(old_name, "VALUE")) return "KT_VALUE";
  // A file attribute already named like a model one is set apart: KT_VALUE becomes USR_KT_VALUE,
  // so it cannot be confused with the name made from VALUE.
  for (const char* reserved : {"KT_NETNAME", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE"})
    if (same(old_name, reserved)) return "USR_" + old_name;
  return old_name;
}
