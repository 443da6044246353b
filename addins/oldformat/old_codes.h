// The codes of the old-format schematic file and how they map to the
// model's values, both ways. Readers and writers of the format use only
// these, so a code means the same on both sides except where the format
// itself is asymmetric (colour 7, the pin kinds, the justification rows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sys/win_types.h"  // COLORREF, 0x00BBGGRR

// Colour index 0..15. The reader's colour of an index (its low 8 bits; 16
// and above are white); the writer's palette index nearest to a colour by
// the sum of the channel differences, the first of equals winning.
COLORREF old_color_from_index(int32_t index);
int old_index_from_color(COLORREF color);

// Line style code (arc field 8, "*LV 2" a / 256) to the model's style:
// 0 and 1 keep, 2 and 3 are exchanged. Arcs read any other code as style 2;
// lines set no style for it (nullopt).
int old_arc_style(int32_t code);
std::optional<int> old_line_style(int32_t code);
// The writer's code of a host style: 1, 2, 3 to 1, 3, 2; any other to 0.
int old_style_code(int style);

// Pen code of a graphics stroke: bits 0-7 colour index, any of bits 8-11
// wide, bits 12-15 line style (0x1000 style 1, 0x3000 style 2, 0x2000 style
// 3; 0 solid, any other value style 2 on reading).
struct OldPen {
  int color_index = 0;
  bool wide = false;
  int style = 0;
};
OldPen old_pen(int32_t code);
// The writer's pen: wide when width is 12 or more.
int32_t old_pen_code(int color_index, int width, int style);

// Model line widths of a wide and a narrow element, and the writer's rule
// for arcs, circles and graphic lines (wide from 16).
inline constexpr int kOldWideWidth = 20;
inline constexpr int kOldNarrowWidth = 4;
inline int old_line_width(bool wide) { return wide ? kOldWideWidth : kOldNarrowWidth; }
inline bool old_is_wide(int width) { return width >= 16; }

// Pin kind code of a "*S" pin line. The writer's code from the electrical
// type and the host pin style bits; the reader's pin style from a code (its
// low 8 bits). Style bit 8 marks a hidden pin, 16 a bus pin.
int old_pin_kind(int electrical_type, int style);
uint8_t old_pin_style(int32_t kind);

// Justification, model 0..8 (row = code / 3) against file codes: the first
// and last rows of three are exchanged. The reader maps file codes outside
// 0..8 to model 6, the writer host codes outside 0..8 to file 0.
int old_model_justification(int32_t file_code);
int old_file_justification(int32_t model_code);

// Text flags of an attribute line: justification (bits 0-3), a turn by 90
// degrees (bit 4; bits 4-5 are quarter turns, the reader looks at bit 4
// only) and visibility (bits 6-7: 0 none, 0x40 and 0x80 one, 0xC0 two).
struct OldTextFlags {
  int justification = 6;  // model code
  bool rotated = false;
  int visibility = 0;
};
OldTextFlags old_text_flags(int32_t flags);
// Any visibility other than 0 and 2 is written as 1.
int32_t old_flags_code(int model_justification, bool rotated, int visibility);

// Orientation code of a "*C" line: the low 8 bits reduced below 8.
int old_orientation(int32_t code);

// Electrical type names of "PINTYPE" values: IN 0, OUT 1, OC 2, OE 3, BI 4,
// TRI 5, PWR 7, NC 8; the reader gives every other name (upper-cased
// first) type 6, the writer writes "PAS" for 6 and for unknown types.
int old_electrical_type(const std::string& name);
const char* old_electrical_name(int type);

// Attribute names. The writer's name of a host attribute by what carries
// it; the reader's model name of a file name, for attributes attached to
// a pin (attached) or elsewhere.
enum class OldCarrier { Wire, Pin, Symbol, Other };
std::string old_attribute_name(const std::string& host_name, OldCarrier carrier);
std::string model_attribute_name(const std::string& old_name, bool attached);
