// The technology records: writer and reader.
#include "core/board/tech_record.h"

#include <cstdint>
#include <cstring>

#include "core/board/component_pads.h"
#include "core/board/design_file.h"
#include "core/board/technology.h"
#include "core/copper/pad_geometry.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/text_stream.h"

namespace {

// A size beyond the work area is one no board can hold: the geometry's
// differences of such sizes would leave 32 bits.
bool size_ok(int64_t v) { return v >= -GEO_EXTENT && v <= GEO_EXTENT; }

// The writer skips an entry whose nine values are all zero; such an entry reads back as zeros only
// because tech_clear_for_load empties the rows first.
bool entry_used(const PadStackEntry& e) {
  return e.x1 || e.x2 || e.y || e.radius || e.clearance || e.aperture[0] || e.aperture[1] ||
         e.aperture[2] || e.aperture[3];
}

// Both sizes are converted and checked before either is stored, so a rejected record leaves the
// trace code as it was. A code outside the table gives 0, not an error.
int32_t read_trace_code(ScanStream* s, int32_t major, int32_t minor) {
  int32_t code, width, clearance;
  DDF_FIELD(s, &code, DDF_COMMA, DDF_INT);
  if (code < 0 || code >= TEC_TRACE_CODES) return 0;
  DDF_FIELD(s, &width, DDF_COMMA, DDF_INT);
  DDF_FIELD(s, &clearance, DDF_BL_EOL, DDF_INT);
  if ((ddf_version(major, minor) < 550)) width = ddf_len_from_old(width), clearance = ddf_len_from_old(clearance);
  if (!size_ok(width) || !size_ok(clearance)) return DDF_SYNTAX;
  tec_set_trace_width(code, width);
  tec_set_trace_clearance(code, clearance);
  return 0;
}

int32_t read_tolerance(ScanStream* s, int32_t major, int32_t minor) {
  uint32_t tolerance, outline = 0;
  DDF_FIELD(s, &tolerance, DDF_BL_EOL, DDF_UINT);
  // The outline clearance came with version 4.80; an older record leaves the stored one unchanged.
  bool has_outline = !(ddf_version(major, minor) < 480);
  if (has_outline) DDF_FIELD(s, &outline, DDF_BL_EOL, DDF_UINT);
  // The cast undoes the writer's unsigned form: -5 is written as 4294967291 and becomes -5 again
  // here.
  int32_t t = static_cast<int32_t>(tolerance), o = static_cast<int32_t>(outline);
  if ((ddf_version(major, minor) < 550)) t = ddf_len_from_old(t), o = ddf_len_from_old(o);
  if (!size_ok(t) || !size_ok(o)) return DDF_SYNTAX;
  tec_set_drill_clearance(t);
  if (has_outline) tec_trace_table()->outline_clearance = o;
  return 0;
}

// The drill table holds diameters, so a radius of 500 is stored as 1000 with 500 beside it. The
// caller has checked that doubling fits 32 bits.
void set_radius(int32_t code, int32_t radius) {
  tec_drill_table()[code] = 2 * radius;
  tec_drill_radius_table()[code] = radius;
}

// A negative diameter is halved with truncation toward zero, -5 giving -2, and does not go through
// tec_drill_radius_of.
void set_diameter(int32_t code, int32_t diameter) {
  tec_drill_table()[code] = diameter;
  tec_drill_radius_table()[code] = diameter >= 0 ? tec_drill_radius_of(diameter) : diameter / 2;
}

// The version decides what the value means: a diameter in tenths of a millimetre before 4.00, a
// radius from 4.00 to 4.10, a diameter after that.
int32_t read_drill(ScanStream* s, int32_t major, int32_t minor) {
  int32_t code, value;
  DDF_FIELD(s, &code, DDF_COMMA, DDF_INT);
  if (code < 0 || code > 255) return 0;
  // Old via codes 33..48 are the via codes 240..255.
  if ((ddf_version(major, minor) < 420) && code > 32) code += 207;
  // Tested again because the shift can leave the table: old code 49 becomes 256.
  if (code > 255) return 0;
  DDF_FIELD(s, &value, DDF_BL_EOL, DDF_INT);
  if (major < 4) {
    // Tenths of a millimetre.
    int64_t units = (static_cast<int64_t>(value) * 1200 + 127) / 254;
    // The value is now in 1/1200 inch: 10 (1 mm) gives (12000 + 127) / 254 = 47. It must fit 32
    // bits before the cast below.
    if (units < INT32_MIN || units > INT32_MAX) return DDF_SYNTAX;
    set_diameter(code, ddf_len_from_old(static_cast<int32_t>(units)));
    return 0;
  }
  if ((ddf_version(major, minor) < 550)) value = ddf_len_from_old(value);
  // The major version is at least 4 here, so 4.10 takes the radius branch while 4.11 and 5.0 take
  // this one.
  if (major > 4 || minor > 10) {
    set_diameter(code, value);
  } else {
    // A radius whose diameter does not fit 32 bits is no drill.
    if (value > INT32_MAX / 2 || value < INT32_MIN / 2) return DDF_SYNTAX;
    set_radius(code, value);
  }
  return 0;
}

int32_t read_side(ScanStream* s, int32_t major, int32_t minor) {
  char letter[2];
  uint32_t top, bottom;
  // The size of two leaves room for one letter and its NUL.
  int32_t r = ddf_read_field(s, letter, DDF_BL, DDF_TEXT, sizeof letter);
  if (r != 0) return r;
  DDF_FIELD(s, &top, DDF_BL, DDF_UINT);
  DDF_FIELD(s, &bottom, DDF_BL_EOL, DDF_UINT);
  int32_t t = static_cast<int32_t>(top), b = static_cast<int32_t>(bottom);
  if ((ddf_version(major, minor) < 550)) t = ddf_len_from_old(t), b = ddf_len_from_old(b);
  PadSideSettings* side = pad_side_settings();
  side->letter = letter[0];
  side->length[1] = t;
  side->length[2] = b;
  return 0;
}

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
}  // namespace

// Serves both the design file's pad records and the technology file reader. The entry is untouched
// until the five sizes have been read and checked. *changed is only ever set to 1, so a caller can
// gather it over many records; it may be null.
int32_t tech_pad_row_read(ScanStream* s, int32_t row, int32_t major, int32_t minor, int32_t restricted,
                          int32_t* changed) {
  int32_t code;
  DDF_FIELD(s, &code, DDF_COMMA, DDF_INT);
  // The range below is tested on the shifted code; a code read above 255
  // stays out of it unshifted.
  if ((ddf_version(major, minor) < 420) && code > 32 && code <= 255) code += 207;
  if (code < 0 || code > 255 || row < 0 || row >= TEC_PAD_ROWS) return 0;
  int32_t v[5];
  for (int i = 0; i < 4; ++i) DDF_FIELD(s, &v[i], DDF_COMMA, DDF_INT);
  // The newline is a separator here because a record older than 4.05 ends with the clearance.
  DDF_FIELD(s, &v[4], " ,\n", DDF_INT);
  if ((ddf_version(major, minor) < 550)) {
    for (int32_t& x : v) x = ddf_len_from_old(x);
    if (ddf_len_overflow_take()) return DDF_SYNTAX;
    // Old sizes are made consistent: y is at most x1 + x2, and the radius at most x1, x2 and half
    // of y. For example 100, 100, 250, 120 becomes 100, 100, 200, 100. The sum is taken in 64 bits
    // so that it cannot overflow.
    int64_t sides = int64_t{v[0]} + v[1];
    if (v[2] > sides) v[2] = static_cast<int32_t>(sides);
    v[3] = min32(min32(v[3], v[0]), min32(v[1], v[2] >> 1));
  }
  for (int32_t x : v)
    if (!size_ok(x)) return DDF_SYNTAX;
  PadStackEntry& e = tec_pad_row(row)[code];
  PadStackEntry before = e;
  if (!restricted) {
    e.x1 = v[0], e.x2 = v[1], e.y = v[2], e.radius = v[3], e.clearance = v[4];
  } else {
    // Restricted reading replaces the shape of code 1 and the via codes only; other codes can
    // change just their clearance.
    if (code == 1 || code >= TEC_VIA_FIRST) e.x1 = v[0], e.x2 = v[1], e.y = v[2], e.radius = v[3];
    // Uses the sizes just stored and the drill table, so drills must be loaded before pad rows. On
    // a large drilled pad the clearance may shrink but not grow: with 200000 stored, 300000 is
    // ignored and 150000 is taken.
    bool large_drilled = tec_drill_table()[code] != 0 && e.x1 >= 1270000 && e.x2 >= 1270000 && e.y >= 2540000;
    if (!large_drilled || v[4] < e.clearance) e.clearance = v[4];
  }
  // Records before 4.05 carry no apertures, so the entry's are cleared, in restricted mode too. In
  // newer files restricted reading leaves them alone.
  if ((ddf_version(major, minor) < 405)) {
    std::memset(e.aperture, 0, sizeof e.aperture);
  } else if (!restricted) {
    int32_t a[4] = {0, 0, 0, 0};
    // Versions 4.05 to 4.09 give two apertures and later ones four; the two not given become 0.
    bool four = !(ddf_version(major, minor) < 410);
    DDF_FIELD(s, &a[0], DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &a[1], four ? DDF_COMMA : " ,\n", DDF_INT);
    if (four) {
      DDF_FIELD(s, &a[2], DDF_COMMA, DDF_INT);
      DDF_FIELD(s, &a[3], DDF_BL_EOL, DDF_INT);
    }
    for (int i = 0; i < 4; ++i) e.aperture[i] = static_cast<uint8_t>(a[i]);
  }
  if (changed && std::memcmp(&before, &e, sizeof e) != 0) *changed = 1;
  return 0;
}

int32_t tech_section_read(ScanStream* s, int32_t major, int32_t minor) {
  int sub = scan_getc(s);
  switch (sub) {
    case '0': case '1': case '2':
      return tech_pad_row_read(s, sub - '0', major, minor, 0, nullptr);
    case 'P': {
      uint32_t layers;
      DDF_FIELD(s, &layers, DDF_BL_EOL, DDF_HEX);
      // Before 4.00 the layer bits stood 12 places higher, and the 12 top bits are now set:
      // 0x00003000 becomes 0xFFF00003.
      if (major < 4) layers = static_cast<uint32_t>(static_cast<int32_t>(layers) >> 12) | 0xFFF00000u;
      pad_default_layers_set(layers);
      return 0;
    }
    case 'T': return read_trace_code(s, major, minor);
    case 'C': return read_tolerance(s, major, minor);
    case 'D': return read_drill(s, major, minor);
    case 'S': return read_side(s, major, minor);
    default:
      stat_append(" >>> No tech-case <<< ");
      return DDF_SYNTAX;
  }
}

// Zero trace codes, drills and pad entries are left out, so the tables must be cleared before the
// section is loaded again. Write errors are reported once, at the end.
int32_t tech_section_write(FILE* f, int32_t form) {
  auto L = [form](int32_t v) { return ddf_len(form, v); };
  ddf_printf(f, "*TP %x\n", pad_default_layers());
  for (int c = 0; c < TEC_TRACE_CODES; ++c) {
    int32_t w = tec_trace_width(c), k = tec_trace_clearance(c);
    // Signed, as the reader reads them: a negative clearance read from a file
    // must save into a file that reads back.
    if (w || k) ddf_printf(f, "*TT %d, %d, %d\n", c, L(w), L(k));
  }
  // Unsigned, as the reader reads them (a value above 2^31 read from a file
  // is held negative and must be written as it was read).
  auto U = [&L](int32_t v) { return static_cast<uint32_t>(L(v)); };
  ddf_printf(f, "*TC %u %u\n", U(tec_drill_clearance()), U(tec_trace_table()->outline_clearance));
  // Only the diameter is written; the reader derives the radius again in set_diameter.
  const int32_t* drill = tec_drill_table();
  for (int c = 0; c < 256; ++c)
    if (drill[c]) ddf_printf(f, "*TD %d, %d\n", c, L(drill[c]));
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    const PadStackEntry* pads = tec_pad_row(row);
    for (int c = 0; c < 256; ++c) {
      const PadStackEntry& e = pads[c];
      if (!entry_used(e)) continue;
      ddf_printf(f, "*T%d %d, %d, %d, %d, %d, %d, %d, %d", row, c, L(e.x1), L(e.x2), L(e.y), L(e.radius),
                 L(e.clearance), e.aperture[0], e.aperture[1]);
      ddf_printf(f, ", %d, %d\n", e.aperture[2], e.aperture[3]);
    }
  }
  const PadSideSettings* side = pad_side_settings();
  // An unset letter is written as H, since %c with 0 would put a NUL byte into the text.
  ddf_printf(f, "*TS %c %u %u\n\n", side->letter ? side->letter : 'H', U(side->length[1]), U(side->length[2]));
  return ddf_file_error(f);
}

// Empties what the writer may omit, so that no size of the previous design survives a load. The
// drill and outline clearances, default layers and side settings are kept.
void tech_clear_for_load() {
  TraceSizeTable* t = tec_trace_table();
  if (!t) return;
  std::memset(t->code, 0, sizeof t->code);
  for (int row = 0; row < TEC_PAD_ROWS; ++row) std::memset(tec_pad_row(row), 0, 256 * sizeof(PadStackEntry));
  std::memset(tec_drill_table(), 0, 256 * sizeof(int32_t));
  std::memset(tec_drill_radius_table(), 0, 256 * sizeof(int32_t));
}
