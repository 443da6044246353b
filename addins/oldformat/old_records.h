// The record lines of the old-format schematic file, each as the writer
// produces it and as the reader scans it. One file is one sheet:
//
//   *P MRV                          header: program id (any token is read)
//   4 60 00000000                   three integers, not used
//   -400, -400, 11400, 8400, 25;    frame (extents widened by 400) and grid
//   *R PARENT.SCH                   written only
//   *SNAME/1 ... ;                  shape section blocks (before their use)
//   *C x y orientation NAME ... ;   placed symbols with attribute lines
//   *A ..., *X ..., *LV ..., *LT ... ;, *V x ... ;   sheet records
//   **                              end marker (ignored on reading)
//
// Readers return false when a line does not scan in full; numbers follow
// the field rules of field_scan.h (16-bit fields keep their low 16 bits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --- header ---
inline constexpr const char* kOldProgramLine = "*P MRV";
inline constexpr const char* kOldVersionLine = "4 60 00000000";

struct OldFrame {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the sheet frame, corners ordered
  int32_t grid = 1;                        // at least 1
};
// The third header line of a sheet whose extents are (x1, y1)-(x2, y2).
std::string old_frame_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t grid);
// The three header lines; false when one does not scan (the file is then
// rejected as a whole). The frame is (x1 + 425, y1 + 425)-(x2 - 375,
// y2 - 375) of the ordered corners read.
bool old_read_header(std::string_view program, std::string_view numbers,
                     std::string_view frame_line, OldFrame* frame);

// The "*R" line: a sub-sheet names its parent sheet (device-safe, not
// cut); a top sheet the base name and extension of its own file.
std::string old_parent_line(const std::string& name, bool sub_sheet);

// --- attribute lines ("*S", "*C" blocks; "*A" with its tag) ---
struct OldAttribute {
  int32_t dx = 0, dy = 0;  // text position
  int32_t x = 0, y = 0;    // anchor
  uint32_t size = 0;       // text size (font height * 2 / 3)
  int16_t color = 0;       // colour index
  int16_t flags = 0;       // see old_text_flags
  std::string name;        // up to the first '='
  std::string value;       // after the first '=' of the line, cut at ';'
};
bool old_read_attribute(std::string_view line, bool tagged, OldAttribute* attribute);
std::string old_attribute_line(const OldAttribute& attribute, bool tagged);
// The host's "\^" written as "^".
std::string old_written_value(std::string value);
inline uint32_t old_font_height(uint32_t size) { return size * 3 / 2; }
inline uint32_t old_text_size(int32_t height) {
  int32_t size = height * 2 / 3;
  return size < 1 ? 1 : static_cast<uint32_t>(size);
}

// --- names ---
// The "*S" / "*C" name of section (from 1) of a shape with sections: a
// single section keeps the name; otherwise "/n" is appended and the name
// cut to leave at most 12 characters (at least one of the name).
std::string old_section_name(const std::string& name, int section, int sections);
// A DOS device name (CON, AUX, NUL, PRN, LPT1, any case) gets the prefix "1".
std::string old_device_safe_name(const std::string& name);
// The FILE value of a sheet symbol: upper-cased, device-safe, ".SCH" added
// unless it holds one.
std::string old_file_value(const std::string& sheet_name);

// --- "*S" block lines ---
bool old_read_shape_name(std::string_view line, std::string* name);
bool old_read_size(std::string_view line, int32_t* width, int32_t* height);
// The size line of a section with extents (x1, y1)-(x2, y2).
std::string old_size_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The number pairs of a graphics line, scanned pair by pair (16-bit) and
// moving on two commas per pair, up to the first pair that does not scan.
std::vector<std::pair<int16_t, int16_t>> old_read_pairs(std::string_view line);
// The writer's coordinate: rounded toward zero to an even number, so a
// point never reads back as a pen marker (a first number of 1).
inline int32_t old_even(int32_t v) { return v - v % 2; }

struct OldPinLine {
  int16_t kind = 0, side = 0;
  int32_t x = 0, y = 0;
};
bool old_read_pin(std::string_view line, OldPinLine* pin);
std::string old_pin_line(const OldPinLine& pin, bool last);

struct OldArcLine {
  int32_t cx = 0, cy = 0;
  uint32_t radius = 0;
  int32_t start = 0, sweep = 0;  // 1/64 degree
  int16_t color = 0, wide = 0, style = 0;
};
bool old_read_arc(std::string_view line, OldArcLine* arc);
std::string old_arc_line(const OldArcLine& arc, bool last);
// A negative sweep is turned round (start moved back by it); a negative
// start is brought into 0..23,039.
void old_normalize_arc(int32_t* start, int32_t* sweep);

// --- "*C" line ---
struct OldPlacement {
  int32_t x = 0, y = 0;
  int16_t orientation = 0;  // as read; old_orientation() reduces it
  std::string name;
};
bool old_read_placement(std::string_view line, OldPlacement* placement);
std::string old_placement_line(const OldPlacement& placement);

// --- "*X" line (read only) ---
struct OldFreeText {
  int32_t x = 0, y = 0;
  uint32_t size = 0;
  int32_t color = 0, angle = 0, justification = 0;
  std::string text;  // may hold blanks; trailing blanks dropped
  bool vertical() const { return (angle / 5760) % 2 != 0; }
};
bool old_read_free_text(std::string_view line, OldFreeText* text);

// --- "*LV" line and "*LT" block ---
struct OldSegment {
  int16_t kind = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t a = 0;  // graphic line: colour index + 256 * line style code
  int32_t b = 0;   // wire 0, bus 1; graphic line: wide flag
  int32_t c = 0;
};
enum class OldLineKind { Wire, Bus, Graphic, Skipped };
OldLineKind old_line_kind(int16_t kind, int32_t b);
bool old_read_segment(std::string_view line, OldSegment* segment);
std::string old_wire_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t net);
std::string old_bus_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
std::string old_graphic_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int color_index, int style_code, bool wide);

struct OldRunHeader {
  int16_t kind = 0;
  int32_t c = 0;
};
struct OldRunStep {
  int32_t a = 0, b = 0;
  uint32_t color = 0;
  int32_t wide_or_bus = 0, dir = 0;
};
bool old_read_run_header(std::string_view line, OldRunHeader* run);
bool old_read_run_step(std::string_view line, OldRunStep* step);
// The segment of a run step: dir 4 horizontal, 5 vertical, 6 and 7 the two
// diagonals; false (points untouched) for any other dir.
bool old_run_segment(int32_t dir, int32_t a, int32_t b, int32_t c, int32_t* x1, int32_t* y1,
                     int32_t* x2, int32_t* y2);

// --- "*V" block ---
bool old_read_junction_x(std::string_view line, int32_t* x);
bool old_read_junction_y(std::string_view line, int32_t* y);
std::string old_junction_line(int32_t x);
std::string old_junction_point_line(int32_t y, int32_t net);  // net 0 when none

// True when line holds ';' (it ends the block it belongs to).
inline bool old_ends_block(std::string_view line) {
  return line.find(';') != std::string_view::npos;
}
