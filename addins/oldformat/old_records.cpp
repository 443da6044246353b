/*
 * Converts between the text lines of an old-format sheet and plain structs, one line per call and
 * with no state between calls. Readers pass the line to the field scanner and compare the field
 * count; writers build the text through format. Most readers scan straight into the caller's
 * struct, so after a false return its leading fields may already be overwritten. Blocks that span
 * lines are left to the caller, who follows the ';' that the writers put on a block's last line.
 */
#include "addins/oldformat/old_records.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include "addins/oldformat/field_scan.h"

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, first to measure and then to write. The first pass uses up its argument list, so
// the second needs the copy taken beforehand.
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// h(v) of the run geometry: halves with odd values rounded away from zero.
int64_t half(int64_t v) { return v >= 0 ? (v + 1) / 2 : (v - 1) / 2; }

}  // namespace

// The reader's offsets are not the reverse of these: extents 0 to 11000 are written as -400 and
// 11400 and read back as 25 to 11025, the same size moved by 25.
std::string old_frame_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t grid) {
  return format("%d, %d, %d, %d, %d;", x1 - 400, y1 - 400, x2 + 400, y2 + 400, grid);
}

bool old_read_header(std::string_view program, std::string_view numbers,
                     std::string_view frame_line, OldFrame* frame) {
  std::string id;
  int32_t n1, n2, n3, x1, y1, x2, y2, grid;
  // The prefix is compared separately because a blank in a scan format also matches nothing, so
  // "*PMRV" would pass the scan alone.
  if (program.substr(0, 3) != "*P " || scan(program, "*P %s", &id) != 1) return false;
  if (scan(numbers, "%d %d %ld", &n1, &n2, &n3) != 3) return false;
  if (scan(frame_line, "%ld,%ld,%ld,%ld,%ld", &x1, &y1, &x2, &y2, &grid) != 5) return false;
  // The frame is filled only after all three lines have scanned. The sums are made in 64 bits, so
  // corners near the 32-bit limits do not overflow in the addition.
  frame->x1 = static_cast<int32_t>(int64_t{std::min(x1, x2)} + 425);
  frame->y1 = static_cast<int32_t>(int64_t{std::min(y1, y2)} + 425);
  frame->x2 = static_cast<int32_t>(int64_t{std::max(x1, x2)} - 375);
  frame->y2 = static_cast<int32_t>(int64_t{std::max(y1, y2)} - 375);
  frame->grid = grid <= 0 ? 1 : grid;
  return true;
}

std::string old_parent_line(const std::string& name, bool sub_sheet) {
  return "*R " + (sub_sheet ? old_device_safe_name(name) : name);
}

bool old_read_attribute(std::string_view line, bool tagged, OldAttribute* a) {
  std::string token;
  const char* fmt = tagged ? "*A %ld %ld %ld %ld %u %hd %hd %s" : "%ld %ld %ld %ld %u %hd %hd %s";
  if (scan(line, fmt, &a->dx, &a->dy, &a->x, &a->y, &a->size, &a->color, &a->flags, &token) != 8)
    return false;
  a->name = token.substr(0, token.find('='));
  // The value comes from the whole line, since the token ends at the first blank: "VALUE=10 K;"
  // gives the name VALUE and the value "10 K". Without '=' the whole token is the name and the
  // value is empty.
  size_t eq = line.find('=');
  a->value.clear();
  if (eq != std::string_view::npos) {
    std::string_view rest = line.substr(eq + 1);
    a->value.assign(rest.substr(0, rest.find(';')));
  }
  return true;
}

std::string old_attribute_line(const OldAttribute& a, bool tagged) {
  return format(tagged ? "*A %d %d %d %d %u %d %d " : "%d %d %d %d %u %d %d ", a.dx, a.dy, a.x,
                a.y, a.size, a.color, a.flags) +
         a.name + "=" + a.value;
}

std::string old_written_value(std::string value) {
  // Stepping past the '^' after each erase means one backslash is removed per caret, even where
  // two stand before it.
  for (size_t p = 0; (p = value.find("\\^", p)) != std::string::npos; ++p) value.erase(p, 1);
  return value;
}

std::string old_section_name(const std::string& name, int section, int sections) {
  if (sections <= 1) return name;
  std::string suffix = "/" + std::to_string(section);
  // Section 2 of CONNECTOR25 leaves 12 - 2 = 10 characters of the name and gives CONNECTOR2/2. The
  // test also keeps the unsigned subtraction from wrapping.
  size_t keep = suffix.size() >= 12 ? 1 : 12 - suffix.size();
  return name.substr(0, keep) + suffix;
}

std::string old_device_safe_name(const std::string& name) {
  for (const char* device : {"CON", "AUX", "NUL", "PRN", "LPT1"})
    if (strcasecmp(name.c_str(), device) == 0) return "1" + name;
  return name;
}

std::string old_file_value(const std::string& sheet_name) {
  // The device check must come before the extension is added, because it compares the whole name:
  // "con" becomes "1CON.SCH", while "CON.SCH" would not match.
  std::string value = old_device_safe_name(upper(sheet_name));
  if (value.find(".SCH") == std::string::npos) value += ".SCH";
  return value;
}

bool old_read_shape_name(std::string_view line, std::string* name) {
  return line.substr(0, 2) == "*S" && scan(line.substr(2), "%s", name) == 1;
}

bool old_read_size(std::string_view line, int32_t* width, int32_t* height) {
  return scan(line, "%ld %ld", width, height) == 2;
}

std::string old_size_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The distance between two 32-bit values can reach 4294967295, so it is taken in 64 bits and
  // kept unsigned. Corners may come in either order.
  auto extent = [](int32_t a, int32_t b) {
    return static_cast<uint32_t>(a > b ? int64_t{a} - b : int64_t{b} - a);
  };
  return format("%u %u", extent(x1, x2), extent(y1, y2));
}

std::vector<std::pair<int16_t, int16_t>> old_read_pairs(std::string_view line) {
  std::vector<std::pair<int16_t, int16_t>> pairs;
  size_t pos = 0;
  while (pos <= line.size()) {
    int16_t x, y;
    if (scan(line.substr(pos), "%hd,%hd", &x, &y) != 2) break;
    pairs.emplace_back(x, y);
    // Moves on by commas and not by the length scanned, so anything between a pair's second number
    // and the next comma is passed over. "1,2,3,4;" gives (1,2) and (3,4), then ends for want of a
    // second comma.
    size_t first = line.find(',', pos);
    size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos) break;
    pos = second + 1;
  }
  return pairs;
}

bool old_read_pin(std::string_view line, OldPinLine* p) {
  return scan(line, "%hd,%hd,%ld,%ld", &p->kind, &p->side, &p->x, &p->y) == 4;
}

// The ending is not read back by old_read_pin, which stops after the fourth number; it only tells
// whether the block goes on.
std::string old_pin_line(const OldPinLine& p, bool last) {
  return format("%d,%d,%d,%d", p.kind, p.side, p.x, p.y) + (last ? ";" : ",");
}

bool old_read_arc(std::string_view line, OldArcLine* a) {
  return scan(line, "%ld,%ld,%lu,%d,%d,%hd,%hd,%hd", &a->cx, &a->cy, &a->radius, &a->start,
              &a->sweep, &a->color, &a->wide, &a->style) == 8;
}

std::string old_arc_line(const OldArcLine& a, bool last) {
  return format("%d,%d,%u,%d,%d,%d,%d,%d", a.cx, a.cy, a.radius, a.start, a.sweep, a.color,
                a.wide, a.style) +
         (last ? ";" : ",");
}

void old_normalize_arc(int32_t* start, int32_t* sweep) {
  int64_t s = *start, w = *sweep;
  if (w < 0) s += w, w = -w;
  // Angles are in 1/64 degree, so a full turn is 23040. Start 1000 with sweep -2000 becomes start
  // -1000 and sweep 2000, and the start then becomes 22040. A start of 23040 or more is left as it
  // is.
  if (s < 0) s = 23039 - ((23039 - s) % 23040);
  *start = static_cast<int32_t>(s);
  *sweep = static_cast<int32_t>(w);
}

bool old_read_placement(std::string_view line, OldPlacement* p) {
  return scan(line, "*C %ld %ld %hd %s", &p->x, &p->y, &p->orientation, &p->name) == 4;
}

std::string old_placement_line(const OldPlacement& p) {
  // Upper-casing covers the name as well, so its case is not kept in the file.
  return upper(format("*C %d %d %d ", p.x, p.y, p.orientation) + p.name);
}

bool old_read_free_text(std::string_view line, OldFreeText* t) {
  std::string first;
  const ScanOut outs[] = {&t->x, &t->y, &t->size, &t->color, &t->angle, &t->justification};
  // Uses scan_fields and not scan because the text is cut from where the numbers end. The extra
  // scan for a token rejects a line with no text after them.
  ScanResult numbers = scan_fields(line, "*X %ld %ld %u %d %d %d", outs, 6);
  if (numbers.fields != 6 || scan(line.substr(numbers.end), "%s", &first) != 1) return false;
  // The text starts after the one separator that follows the last number.
  std::string_view rest = line.substr(std::min(numbers.end + 1, line.size()));
  size_t end = rest.size();
  while (end > 0 && (rest[end - 1] == ' ' || rest[end - 1] == '\t')) --end;
  t->text.assign(rest.substr(0, end));
  return true;
}

OldLineKind old_line_kind(int16_t kind, int32_t b) {
  // The kind must be tested first: in a graphic line b is the wide flag, and a wide stroke would
  // otherwise pass for a bus.
  if (kind == 2) return OldLineKind::Graphic;
  if (b == 0) return OldLineKind::Wire;
  if (b == 1) return OldLineKind::Bus;
  return OldLineKind::Skipped;
}

bool old_read_segment(std::string_view line, OldSegment* s) {
  return scan(line, "*LV %hd %ld %ld %ld %ld %u %d %d", &s->kind, &s->x1, &s->y1, &s->x2, &s->y2,
              &s->a, &s->b, &s->c) == 8;
}

std::string old_wire_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t net) {
  return format("*LV 1 %d %d %d %d %d 0 0", x1, y1, x2, y2, net);
}

std::string old_bus_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return format("*LV 1 %d %d %d %d 0 1 0", x1, y1, x2, y2);
}

std::string old_graphic_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int color_index,
                             int style_code, bool wide) {
  // Colour 4 with style code 2 gives 516; dividing by 256 returns the style code and the remainder
  // the colour.
  unsigned a = static_cast<unsigned>(color_index) + 256u * static_cast<unsigned>(style_code);
  return format("*LV 2 %d %d %d %d %u %d 0", x1, y1, x2, y2, a, wide ? 1 : 0);
}

bool old_read_run_header(std::string_view line, OldRunHeader* r) {
  return scan(line, "*LT %hd %ld", &r->kind, &r->c) == 2;
}

bool old_read_run_step(std::string_view line, OldRunStep* s) {
  return scan(line, "%ld %ld %lu %d %d", &s->a, &s->b, &s->color, &s->wide_or_bus, &s->dir) == 5;
}

bool old_run_segment(int32_t dir, int32_t a, int32_t b, int32_t c, int32_t* x1, int32_t* y1,
                     int32_t* x2, int32_t* y2) {
  int64_t p1x, p1y, p2x, p2y;
  switch (dir) {
    case 4: p1x = a, p1y = c, p2x = b, p2y = c; break;
    case 5: p1x = c, p1y = a, p2x = c, p2y = b; break;
    case 6:
      // Along dir 6 x - y stays constant, and a and b are the values of x + y at the ends: a = 10,
      // b = 20, c = 4 gives (7,3)-(12,8). The second point is worked out from the first and not
      // from c, so the line stays exactly diagonal when halving has rounded.
      p1x = half(int64_t{a} + c), p1y = half(int64_t{a} - c);
      p2x = half(b + p1x - p1y), p2y = p2x - p1x + p1y;
      break;
    case 7:
      // The mirror case: x + y stays constant and a and b are values of x - y, so a = 2, b = 6, c
      // = 10 gives (6,4)-(8,2).
      p1x = half(int64_t{a} + c), p1y = half(int64_t{c} - a);
      p2x = half(p1x + p1y + b), p2y = p1y + p1x - p2x;
      break;
    default: return false;
  }
  // Sheet coordinates fit 32 bits; sums beyond it wrap as they are stored.
  *x1 = static_cast<int32_t>(p1x), *y1 = static_cast<int32_t>(p1y);
  *x2 = static_cast<int32_t>(p2x), *y2 = static_cast<int32_t>(p2y);
  return true;
}

bool old_read_junction_x(std::string_view line, int32_t* x) { return scan(line, "*V %ld", x) == 1; }

bool old_read_junction_y(std::string_view line, int32_t* y) {
  int32_t net, n1, n2;
  // The last three numbers are dropped but must be present, or the line is refused.
  return scan(line, "%ld %d %d %d", y, &net, &n1, &n2) == 4;
}

std::string old_junction_line(int32_t x) { return format("*V %d", x); }

// The ';' closes the block at once, so each point written needs its own "*V" line before it.
std::string old_junction_point_line(int32_t y, int32_t net) { return format("%d %d 0 0;", y, net); }
