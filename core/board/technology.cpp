/*
 * Owns the pad, drill and trace tables, fills them with built-in values and answers queries about
 * them. One static state object holds them all, and the table accessors hand out raw pointers into
 * it, so callers can write entries directly. Allocation has to come first: until then setting
 * defaults does nothing and table lookups give null or -1. Setting defaults writes the drills,
 * then the pads, some of whose shapes are computed from those drills, then the traces, and last
 * lets configured files overwrite the result.
 */
#include "core/board/technology.h"

#include <cstring>

#include "core/board/tech_file.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/records/memory.h"

namespace {

struct TechState {
  int32_t* drill = nullptr;                        // drill diameter per pad code
  int32_t* drill_radius = nullptr;                 // (diameter + 1) / 2 per pad code
  PadStackEntry* rows[TEC_PAD_ROWS] = {};          // pad rows 0 inner, 1 top, 2 bottom
  TraceSizeTable* trace = nullptr;                 // width and clearance per trace code
  int32_t drill_clearance = 0;                     // added to drill radii by clearance tests
  TecFileSettings files = {};                      // technology files read at defaults
};

TechState g_tech;

// No constructor runs on the block, so T has to be plain data.
template <typename T>
T* alloc_table(size_t count) {
  return static_cast<T*>(MEM_ALLOC(count * sizeof(T)));
}

// Takes the pointer by reference so that the owner's copy becomes null; a second free then does
// nothing and tables_exist turns false.
template <typename T>
void free_table(T*& p) {
  if (p) mem_free(p);
  p = nullptr;
}

bool tables_exist() {
  return g_tech.drill && g_tech.drill_radius && g_tech.rows[0] && g_tech.rows[1] &&
         g_tech.rows[2] && g_tech.trace;
}

// ---- built-in technology ----

struct DrillDefault {
  int code;
  int32_t diameter;
};

// Codes not listed, such as 14 and 16..198, get drill 0 and so count as surface pads. Via codes do
// not belong here, since defaults_drills overwrites them afterwards.
constexpr DrillDefault kDrills[] = {
    {0, 592667},    {1, 889000},    {2, 1100667},   {3, 1312333},   {4, 1481667},
    {5, 1820333},   {6, 2286000},   {7, 3005667},   {8, 3513667},   {9, 1185333},
    {10, 889000},   {11, 889000},   {12, 889000},   {13, 889000},   {15, 889000},
    {199, 2921000}, {200, 1016000}, {202, 1799167}, {203, 5990167}, {205, 846667},
    {206, 1100667}, {207, 1693333}, {208, 1291167}, {209, 994833},  {210, 804333},
    {211, 592667},  {212, 1397000}, {213, 719667},  {218, 1016000}, {219, 1100667},
    {220, 1206500}, {221, 1502833}, {222, 1608667}, {223, 1714500}, {224, 2201333},
    {225, 2413000}, {226, 2497667}, {227, 2709333}, {228, 2815167}, {229, 2899833},
    {230, 3005667}, {231, 3196167}, {232, 3302000}, {233, 3407833}, {234, 3598333},
    {235, 3704167}, {236, 3810000}, {237, 3915833}, {238, 4000500}, {239, 4191000},
};
constexpr int32_t kViaDrill = 592667;
// Equals the largest diameter in kDrills (code 203). defaults_drills copies it without comparing,
// so a larger drill in the list needs a larger value here.
constexpr int32_t kMaxDrill = 5990167;

constexpr TraceSize kTraces[9] = {
    {0, 635000},       {317500, 232833},  {508000, 317500},
    {698500, 317500},  {1016000, 317500}, {1270000, 317500},
    {1481667, 635000}, {1693333, 635000}, {2010833, 635000},
};
constexpr int32_t kTraceRestClearance = 635000;

// Pads 0..15, the same in all three rows.
constexpr PadStackEntry kPads[16] = {
    {635000, 635000, 1270000, 635000, 254000, {}},
    {762000, 762000, 1524000, 762000, 254000, {}},
    {1016000, 1016000, 2032000, 1016000, 254000, {}},
    {1270000, 1270000, 2540000, 1270000, 254000, {}},
    {1524000, 1524000, 3048000, 1524000, 254000, {}},
    {1778000, 1778000, 3556000, 1778000, 304800, {}},
    {2235200, 2235200, 4470400, 2235200, 508000, {}},
    {2489200, 2489200, 4978400, 2489200, 508000, {}},
    {2743200, 2743200, 5486400, 2743200, 508000, {}},
    {990600, 990600, 1981200, 990600, 304800, {}},
    {762000, 762000, 1524000, 762000, 304800, {}},
    {635000, 635000, 1270000, 635000, 254000, {}},
    {381000, 381000, 762000, 381000, 254000, {}},
    {762000, 762000, 1524000, 127000, 254000, {}},
    {5969000, 1524000, 1524000, 762000, 203200, {}},
    {889000, 889000, 1778000, 889000, 254000, {}},
};
constexpr PadStackEntry kPad183Top = {508000, 508000, 1016000, 203200, 203200, {}};
constexpr PadStackEntry kPad183Bottom = {635000, 635000, 1270000, 203200, 203200, {}};
constexpr PadStackEntry kViaPad = {508000, 508000, 1016000, 508000, 254000, {}};
// Goes into entry 256. Each length is at least that of every built-in pad, but not the exact
// maximum: the widest built-in x1 is 5969000, at code 14.
constexpr PadStackEntry kMaxPad = {6350000, 6350000, 6604000, 3302000, 2794000, {}};

// Surface pads of codes 16..100: rectangles of 0.51 mm to 1.9 mm width and
// 0.51 mm to 1.4 mm height, small corner radius.
PadStackEntry surface_pad_low(int code) {
  // Twelve widths repeat for each height. Code 30 gives k = 14, so half is 254000 + 2 * 63500 =
  // 381000 and y is 508000 + 127000 = 635000.
  int k = code - 16;
  int32_t half = 254000 + 63500 * (k % 12);
  int32_t y = 508000 + 127000 * (k / 12);
  return {half, half, y, 203200, 203200, {}};
}

// Surface pads among codes 160..239.
PadStackEntry surface_pad_high(int code) {
  // Ten widths repeat for each height. Code 175 gives k = 15, so half is 381000 + 5 * 76200 =
  // 762000 and y is 762000 + 190500 = 952500.
  int k = code - 160;
  int32_t half = 381000 + 76200 * (k % 10);
  int32_t y = 762000 + 190500 * ((k / 10) % 8);
  return {half, half, y, 254000, 254000, {}};
}

// Drilled pads: round or rounded squares with a 0.254 mm ring around the hole.
PadStackEntry drilled_pad(int32_t drill) {
  // Adds the ring on both sides and rounds up to a multiple of 25400, which is even, so halving is
  // exact. Drill 846667 needs 1354667 and gets 1371600.
  int32_t y = (drill + 508000 + 25399) / 25400 * 25400;
  int32_t half = y / 2;
  // The pad is round while the radius equals half; above 787400 the cap makes it a rounded square.
  // Drill 2921000 gives half 1714500 but radius 787400.
  int32_t radius = half < 787400 ? half : 787400;
  int32_t clearance = drill >= 2540000 ? 381000 : 254000;
  return {half, half, y, radius, clearance, {}};
}

// The bottom row of codes 181..188 and 190..192 is larger than the others.
bool bottom_differs(int code) {
  return (code >= 181 && code <= 188) || (code >= 190 && code <= 192);
}

void set_pad(int code, const PadStackEntry& top, const PadStackEntry& bottom) {
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    PadStackEntry& e = g_tech.rows[row][code];
    // Rows 0 and 1 both take the top shape. The fields are copied one by one so that the aperture
    // bytes already in the entry survive.
    const PadStackEntry& v = row == 2 ? bottom : top;
    e.x1 = v.x1;
    e.x2 = v.x2;
    e.y = v.y;
    e.radius = v.radius;
    e.clearance = v.clearance;
  }
}

void set_pad_all_rows(int code, const PadStackEntry& v) { set_pad(code, v, v); }

void defaults_drills() {
  for (int c = 0; c < TEC_VIA_FIRST; ++c) g_tech.drill[c] = 0;
  for (const DrillDefault& d : kDrills) g_tech.drill[d.code] = d.diameter;
  for (int c = TEC_VIA_FIRST; c < TEC_MAX_ENTRY; ++c) g_tech.drill[c] = kViaDrill;
  g_tech.drill[TEC_MAX_ENTRY] = kMaxDrill;
  tec_drill_radius_recalc();
}

void defaults_pads() {
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    // set_pad does not touch apertures, so those of codes 0..255 are cleared separately.
    for (int c = 0; c < TEC_MAX_ENTRY; ++c) std::memset(g_tech.rows[row][c].aperture, 0, 4);
    // Every row, not only the outer ones: a cleared design must not keep the
    // inner pads of codes 101..159 from an earlier technology file.
    for (int c = 0; c < TEC_VIA_FIRST; ++c) set_pad(c, {}, {});
  }
  for (int c = TEC_VIA_FIRST; c < TEC_MAX_ENTRY; ++c) set_pad_all_rows(c, kViaPad);
  for (int c = 0; c < 16; ++c) set_pad_all_rows(c, kPads[c]);
  for (int c = 16; c <= 100; ++c) set_pad_all_rows(c, surface_pad_low(c));
  // The drill table decides between a drilled and a surface shape, so defaults_drills must have
  // run before this loop.
  for (int c = 160; c < TEC_VIA_FIRST; ++c) {
    PadStackEntry top = g_tech.drill[c] ? drilled_pad(g_tech.drill[c]) : surface_pad_high(c);
    PadStackEntry bottom = top;
    if (bottom_differs(c)) {
      // Each extent grows by 127000 and the full height by twice that, which enlarges the pad
      // equally on all four sides.
      bottom.x1 += 127000;
      bottom.x2 += 127000;
      bottom.y += 254000;
    }
    set_pad(c, top, bottom);
  }
  // Has to follow the loop above, which also gives code 183 a computed shape.
  set_pad(183, kPad183Top, kPad183Bottom);
  set_pad_all_rows(TEC_MAX_ENTRY, kMaxPad);
}

void defaults_traces() {
  TraceSizeTable* t = g_tech.trace;
  for (int c = 0; c < TEC_TRACE_CODES; ++c) {
    // Codes 9..31 get width 0 and the common clearance.
    t->code[c] = c < 9 ? kTraces[c] : TraceSize{0, kTraceRestClearance};
  }
  // These two maxima are written out from kTraces, not computed, so they must change along with
  // it.
  t->max_width = 2010833;
  t->max_clearance = 635000;
  t->outline_width = 0;
  t->outline_clearance = 1016000;
}

// The configured technology files, all read unrestricted; a missing file is
// reported by the reader and leaves the built-in values.
void defaults_load_files() {
  const TecFileSettings& f = g_tech.files;
  // With the flag set but no file name, control falls through to the separate table files.
  if (f.one_file_for_all && f.one_file[0]) {
    // When the drill read returns 0, the trace and pad reads of the same file are skipped.
    if (tec_read_records(f.one_file, 'D', 0)) {
      tec_read_records(f.one_file, 'T', 0);
      for (int row = 0; row < TEC_PAD_ROWS; ++row) tec_read_pad_row(f.one_file, row, 0);
    }
  } else {
    // Drills, trace sizes, then pad rows 1, 2 and 0.
    static const struct { int file; int kind; int row; } kOrder[] = {
        {0, 'D', -1}, {1, 'T', -1}, {3, 0, 1}, {4, 0, 2}, {2, 0, 0}};
    // Here file indexes table_file, and row -1 marks a read by record kind. An empty name skips
    // just that one table.
    for (const auto& o : kOrder) {
      const char* name = f.table_file[o.file];
      if (!name[0]) continue;
      if (o.row < 0) tec_read_records(name, o.kind, 0);
      else tec_read_pad_row(name, o.row, 0);
    }
  }
  // Runs even when no file was named, after all tables have their final values.
  tech_max_recalc();
}

// ---- pad texts ----

int32_t row_width(int row, int code) {
  const PadStackEntry& e = g_tech.rows[row][code];
  return e.x1 + e.x2;
}

int widest_row(int code) {
  int32_t w0 = row_width(0, code), w1 = row_width(1, code), w2 = row_width(2, code);
  // Row 1 wins every tie and row 2 wins a tie with row 0: widths 10, 8, 10 for rows 0, 1, 2 give
  // row 2.
  if (w1 >= w0 && w1 >= w2) return 1;
  return w2 < w0 ? 0 : 2;
}

// Round when half the height, both extents and the corner radius lie within
// 2 of their mean.
bool round_size(const PadStackEntry& e, int32_t* mean) {
  int32_t half = e.y >> 1;
  // Adding 2 before the shift rounds the mean of the four values to the nearest integer. The
  // caller gets the mean even when the pad is not round.
  int32_t m = (e.x1 + e.x2 + half + e.radius + 2) >> 2;
  *mean = m;
  auto near = [m](int32_t v) { return v - m <= 2 && m - v <= 2; };
  return near(half) && near(e.x1) && near(e.x2) && near(e.radius);
}

// Clamps, because a plain cast of a larger size could turn negative.
int32_t text_size(size_t size) { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size); }

void copy_empty(char* out, size_t size) {
  if (out && size > 0) out[0] = '\0';
}

}  // namespace

// ---- lifetime ----

void tech_tables_alloc() {
  // Only missing tables are allocated, so a repeated call keeps existing tables and their
  // contents.
  if (!g_tech.drill_radius) g_tech.drill_radius = alloc_table<int32_t>(TEC_PAD_CODES);
  if (!g_tech.drill) g_tech.drill = alloc_table<int32_t>(TEC_PAD_CODES);
  for (PadStackEntry*& row : g_tech.rows) {
    if (!row) row = alloc_table<PadStackEntry>(TEC_PAD_CODES);
  }
  if (!g_tech.trace) g_tech.trace = alloc_table<TraceSizeTable>(1);
  if (!tables_exist()) mem_fatal("out of memory for the technology tables");
}

// Pointers obtained earlier from the accessors dangle after this. The file settings and drill
// clearance stay.
void tech_tables_free() {
  free_table(g_tech.drill_radius);
  free_table(g_tech.drill);
  for (PadStackEntry*& row : g_tech.rows) free_table(row);
  free_table(g_tech.trace);
}

void tech_defaults_set() {
  if (!tables_exist()) return;
  defaults_drills();
  defaults_pads();
  defaults_traces();
  if (g_tech.files.load_at_defaults) defaults_load_files();
}

// ---- tables ----

int32_t* tec_drill_table() { return g_tech.drill; }

int32_t* tec_drill_radius_table() { return g_tech.drill_radius; }

PadStackEntry* tec_pad_row(int row) {
  return row >= 0 && row < TEC_PAD_ROWS ? g_tech.rows[row] : nullptr;
}

TraceSizeTable* tec_trace_table() { return g_tech.trace; }

// Keeps diameter and radius in step: 592667 stores radius 296334. Entry 256 is accepted as a code
// but is not raised when another code gets a larger drill.
void tec_set_drill(int code, int32_t diameter) {
  if (!g_tech.drill || code < 0 || code >= TEC_PAD_CODES) return;
  g_tech.drill[code] = diameter;
  g_tech.drill_radius[code] = tec_drill_radius_of(diameter);
}

// Needed after writing through tec_drill_table, which leaves the radii unchanged.
void tec_drill_radius_recalc() {
  if (!g_tech.drill) return;
  for (int c = 0; c < TEC_PAD_CODES; ++c) g_tech.drill_radius[c] = tec_drill_radius_of(g_tech.drill[c]);
}

int32_t tec_drill_clearance() { return g_tech.drill_clearance; }

void tec_set_drill_clearance(int32_t value) { g_tech.drill_clearance = value; }

// ---- trace codes ----

int32_t tec_trace_width(int code) {
  if (!g_tech.trace || code < 0 || code >= TEC_TRACE_CODES) return -1;
  return g_tech.trace->code[code].width;
}

int32_t tec_trace_clearance(int code) {
  if (!g_tech.trace || code < 0 || code >= TEC_TRACE_CODES) return -1;
  return g_tech.trace->code[code].clearance;
}

// Changes the one code only; max_width is not adjusted, even when value exceeds it.
int tec_set_trace_width(int code, int32_t value) {
  if (g_tech.trace && code >= 0 && code < TEC_TRACE_CODES) g_tech.trace->code[code].width = value;
  return code;
}

int tec_set_trace_clearance(int code, int32_t value) {
  if (g_tech.trace && code >= 0 && code < TEC_TRACE_CODES) {
    g_tech.trace->code[code].clearance = value;
  }
  return code;
}

// ---- texts and tests ----

void tec_pad_describe(int row, char* out, size_t size, int code) {
  // Emptying the text first means that each early return below leaves an empty string.
  copy_empty(out, size);
  if (!out || size == 0 || !tables_exist()) return;
  if (code < 0 || code >= TEC_MAX_ENTRY || row < -1 || row >= TEC_PAD_ROWS) return;
  if (row == -1) row = widest_row(code);
  const PadStackEntry& e = g_tech.rows[row][code];
  char drill[32], a[32], b[32], c[32];
  coord_format(g_tech.drill[code], drill, 1);
  // Only the displayed number is shifted, so code 243 shows as 3; the table lookups keep using
  // code.
  int shown = code >= TEC_VIA_FIRST ? code - TEC_VIA_FIRST : code;
  int32_t mean = 0;
  if (round_size(e, &mean)) {
    coord_format(2 * mean, a, 1);
    // The mean is a radius, hence the doubling for the diameter. Message 300 must accept these
    // arguments in this order, including the empty string.
    string_format_n(out, text_size(size), msg_get_text(300), shown, a, "", drill);
  } else {
    coord_format(e.x1, a, 1);
    coord_format(e.x2, b, 1);
    coord_format(e.y, c, 1);
    string_format_n(out, text_size(size), msg_get_text(301), shown, a, b, c, drill);
  }
}

int tec_class_dims_by_name(char* name) {
  if (!name) return 0;
  string_upper(name);
  struct ClassRange {
    const char* file;
    int32_t above;     // lower bound, excluded
    int32_t at_most;   // upper bound, included
  };
  static const ClassRange classes[] = {
      {"CLASS3.TEC", 285750, 349250},
      {"CLASS4.TEC", 232918, 285750},
      {"CLASS5.TEC", 185166, 232918},
      {"CLASS6.TEC", 132334, 185166},
  };
  for (const ClassRange& cr : classes) {
    // A substring match, so a name with a leading path also counts. The first class found decides
    // the result.
    if (!std::strstr(name, cr.file)) continue;
    // Before allocation this is -1, which fails every lower bound. The built-in width 317500 fits
    // CLASS3 only; a width of exactly 232918 belongs to CLASS5, not CLASS4.
    int32_t w = tec_trace_width(1);
    return w > cr.above && w <= cr.at_most ? 1 : 0;
  }
  return 0;
}

TecFileSettings* tec_file_settings() { return &g_tech.files; }

// The tables have to be allocated again before further use.
void tech_reset() {
  tech_tables_free();
  g_tech.drill_clearance = 0;
  g_tech.files = {};
}
