// The parameter record: writer and reader.
#include "core/board/design_params.h"

#include <cstring>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/records/text_stream.h"

namespace {
// The values the reader, the writer, dsg_params_defaults and the accessors below share; there is
// one instance for the one design. Its power_net entries start at 0, which is not DSG_NO_PLANE, so
// they mean "no plane" only once dsg_params_defaults has run.
struct DesignParams {
  uint32_t swap_level = 0;                         // pin and gate swap level
  int32_t via_code = 0;                            // default via code
  int32_t via_rotation = 0;                        // rotation of new vias
  uint32_t power_net[32] = {};                     // plane net per layer 1..32
  int32_t converted = 0;                           // last file was older than 5.50
} g_par;

// Spans given to files with a major version below 4, whose record has no span text.
constexpr const char* kOldSpans = "(|+|+|+|+|+|+|+|+|+|)";

// The parse works on the text as via_span_expr() hands it back, so the text has to be set first;
// the commit follows the parse.
void set_spans(const char* text) {
  int error, column;
  via_span_expr_set(text);
  via_span_parse(via_span_expr(), &error, &column);
  via_span_commit();
}

// Depends on the divisor of the file being read, so it may be called only after that is set. With
// divisor 1, 3 units are 3 x 25400000 / 1200 = 63500 nm.
int32_t old(int32_t v) { return ddf_len_from_old(v); }

// Lines 6 and 7: via and router settings, layer directions.
int32_t read_settings(ScanStream* s, int32_t major, int32_t minor, int32_t* via_shift) {
  // The shift goes back to the caller, which applies it once the whole record is read; the other
  // values here take effect as they are read.
  int32_t code, shift, rotation;
  DDF_FIELD(s, &code, DDF_BL, DDF_INT);
  DDF_FIELD(s, &shift, DDF_BL, DDF_INT);
  DDF_FIELD(s, &rotation, DDF_BL_EOL, DDF_INT);
  g_par.via_code = code;
  g_par.via_rotation = rotation;
  // A direction code, never a length; anything else is no shift.
  *via_shift = shift >= 0 && shift <= 3 ? shift : 0;
  // From 4.20 on the flags are one hex word and a search margin follows the backup time. Older
  // files have four separate numbers and no margin, which then keeps its former value.
  bool new_word = !(ddf_version(major, minor) < 420);
  if (new_word) {
    uint32_t word;
    DDF_FIELD(s, &word, DDF_BL, DDF_HEX);
    route_option_flags_set(word);
  } else {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      int32_t on;
      DDF_FIELD(s, &on, DDF_BL, DDF_INT);
      // Number i sets bit i: "1 0 1 1" gives 1 + 4 + 8 = 13.
      if (on) word |= 1u << i;
    }
    route_option_flags_set(word);
  }
  int32_t backup;
  DDF_FIELD(s, &backup, DDF_BL_EOL, DDF_INT);
  route_set_backup_time(backup);
  if (new_word) {
    int32_t margin;
    DDF_FIELD(s, &margin, DDF_EOL, DDF_INT);
    route_set_search_margin(margin < 1 ? 1 : margin);
  }
  // The record has 32 directions whatever the layer count, so all of them must be read to reach
  // the next field.
  for (int i = 0; i < 32; ++i) {
    int32_t dir;
    DDF_FIELD(s, &dir, DDF_BL_EOL, DDF_INT);
    route_set_direction(i, static_cast<int8_t>(dir));
  }
  return 0;
}
}  // namespace

// Two kinds of refusal: an invalid number pair is a syntax error, while a valid but unaccepted
// version returns 0 with *major = -1. Callers must therefore check both, as ddf_read_params does.
int32_t ddf_read_version(ScanStream* s, int32_t* major, int32_t* minor) {
  DDF_FIELD(s, major, DDF_BL, DDF_INT);
  DDF_FIELD(s, minor, DDF_BL_EOL, DDF_INT);
  if (!ddf_version_valid(*major, *minor)) return DDF_SYNTAX;
  int32_t M = *major, m = *minor;
  bool ok = (M == 2 && m >= 21) || M == 3 || M == 4 || (M == 5 && m <= 50);
  if (!ok) *major = -1;
  return 0;
}

int32_t ddf_read_params(ScanStream* s, int32_t* major, int32_t* minor) {
  char name[21];
  int32_t r = ddf_read_field(s, name, DDF_BL_EOL, DDF_TEXT, sizeof name);
  if (r != 0) return r;
  dsg_set_name(name);
  r = ddf_read_version(s, major, minor);
  if (r != 0 || *major == -1) return r;
  int32_t M = *major, m = *minor;
  // The lower left corner 0, 0 and the 20 layers stand for files with a major version below 4,
  // which carry neither.
  int32_t xmax, ymax, xmin = 0, ymin = 0, grid, count = 20;
  uint32_t swap;
  DDF_FIELD(s, &xmax, DDF_COMMA, DDF_INT);
  DDF_FIELD(s, &ymax, DDF_COMMA, DDF_INT);
  // Clears the divisor of an earlier load; only files from 4.80 up to 5.50 (exclusive) bring their
  // own.
  ddf_old_divisor_set(1);
  if (M < 4) {
    DDF_FIELD(s, &grid, DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &swap, ";", DDF_UINT);
  } else {
    DDF_FIELD(s, &xmin, DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &ymin, DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &grid, DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &swap, DDF_COMMA, DDF_UINT);
    if (!(ddf_version(M, m) < 480) && (ddf_version(M, m) < 550)) {
      int32_t divisor;
      DDF_FIELD(s, &divisor, DDF_COMMA, DDF_INT);
      if (divisor < 1) return DDF_SYNTAX;
      ddf_old_divisor_set(divisor);
    }
    DDF_FIELD(s, &count, " ;", DDF_INT);
  }
  if (grid < 1) grid = 1;
  g_par.swap_level = swap;
  // Checked before anything is done to the layers, so a bad count leaves them as they were.
  if (count < 2 || count > LAY_MAX || count % 2 != 0) return DDF_SYNTAX;
  // With fewer layers an active layer could lie beyond the new count; 1 and 2 exist in every
  // accepted one.
  if (count < lay_count()) {
    disp_set_active_layer1(1);
    disp_set_active_layer2(2);
  }
  lay_count_assign(count);
  if (M < 4) {
    set_spans(kOldSpans);
  } else {
    char spans[VIA_SPAN_EXPR_SIZE];
    r = ddf_read_field(s, spans, DDF_BL_EOL, DDF_TEXT, VIA_SPAN_EXPR_SIZE - 1);
    if (r != 0) return r;
    set_spans(spans);
  }
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  // Without a point in the file, rx and ry hold the current one, already in nm; this flag keeps it
  // from being converted as old units.
  bool ref_read = false;
  if (m > 0) {
    DDF_FIELD(s, &rx, DDF_COMMA, DDF_INT);
    DDF_FIELD(s, &ry, DDF_EOL, DDF_INT);
    ref_read = true;
  }
  int32_t shift = 0;
  if (m > 2) {
    r = read_settings(s, M, m, &shift);
    if (r != 0) return r;
  }
  if (m > 9) {
    for (uint32_t& net : g_par.power_net) DDF_FIELD(s, &net, DDF_BL_EOL, DDF_UINT);
  }
  // Lengths are converted only here, with every field read and the divisor known.
  g_par.converted = (ddf_version(M, m) < 550);
  if (g_par.converted) {
    xmax = old(xmax), ymax = old(ymax), xmin = old(xmin), ymin = old(ymin);
    grid = old(grid);
    // Rounding can bring a small grid to 0 again: 1 unit with divisor 60000 is about 0.35 nm.
    if (grid < 1) grid = 1;
    if (ref_read) rx = old(rx), ry = old(ry);
  }
  // Extents, reference point, grid and via shift change only after the full record was read. Name,
  // layer count, spans and router values were already set by then, even if a later field fails.
  brd_extents_set(xmin, ymin, xmax, ymax);
  brd_ref_point_set(rx, ry);
  grid_set(grid);
  via_set_shift(shift);
  return 0;
}

// Field order and separators must match ddf_read_params for 5.50 and 4.80. Results of the single
// prints can be ignored because the file keeps its error state, returned at the end.
int32_t ddf_write_params(FILE* f, int32_t form) {
  char name[32] = "";
  dsg_get_name(name, sizeof name - 1);
  // The name is one field ended by a blank: blanks inside it or no name at
  // all would make the file unreadable.
  for (char* p = name; *p; ++p)
    if (*p == ' ' || *p == '\t') *p = '_';
  if (name[0] == '\0') std::snprintf(name, sizeof name, "PCB");
  int32_t x0, y0, x1, y1;
  brd_extents_get(&x0, &y0, &x1, &y1);
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  ddf_printf(f, "*P %s\n", name);
  if (form) {
    ddf_printf(f, "5 50\n");
    // The upper right corner comes first, as the reader expects. This form has no divisor field;
    // the old one below writes 1 for it.
    ddf_printf(f, "%d, %d, %d, %d, %u, %u, %d;\n", x1, y1, x0, y0,
               static_cast<uint32_t>(grid_get()), g_par.swap_level, lay_count());
  } else {
    ddf_printf(f, "4 80\n");
    ddf_printf(f, "%d, %d, %d, %d, %d, %u, %u, %d;\n", ddf_len_to_old(x1), ddf_len_to_old(y1),
               ddf_len_to_old(x0), ddf_len_to_old(y0), ddf_len_to_old(grid_get()),
               g_par.swap_level, 1u, lay_count());
  }
  ddf_printf(f, "%s\n", via_span_expr());
  ddf_printf(f, "%d, %d\n", ddf_len(form, rx), ddf_len(form, ry));
  int32_t code = g_par.via_code;
  // Only 0 and 240 to 255 are written; another code, such as 100, becomes 0 in the design as well
  // as in the file.
  if (code < 0 || (code >= 1 && code <= 239) || code > 255) g_par.via_code = code = 0;
  ddf_printf(f, "%d %d %d %x %d %d\n", code, via_get_shift(), g_par.via_rotation, route_option_flags(),
             route_get_backup_time(), route_get_search_margin());
  for (int i = 0; i < 32; ++i) ddf_printf(f, "%d ", route_get_direction(i));
  ddf_printf(f, "\n");
  for (int i = 0; i < 32; ++i) {
    ddf_printf(f, "%u ", g_par.power_net[i]);
    // Six nets to a line: five full lines, then the last two.
    if (i % 6 == 5 || i == 31) ddf_printf(f, "\n");
  }
  return ddf_file_error(f);
}

// Reads the grid but does not set it, so a new grid must be in place before the call. Layer count,
// via spans and router flags are not set here either.
void dsg_params_defaults() {
  dsg_set_name("PCB");
  int32_t g = grid_get() < 1 ? 1 : grid_get();
  // The division truncates towards zero, putting the corner on a grid point: a grid of 300000
  // gives x0 = -266 x 300000 = -79800000. The area stays 160 x 100 mm, so the upper right corner
  // may lie off the grid.
  int32_t x0 = (-80000000 / g) * g, y0 = (-50000000 / g) * g;
  brd_extents_set(x0, y0, x0 + 160000000, y0 + 100000000);
  brd_ref_point_set(x0, y0);
  g_par.swap_level = 0;
  g_par.via_code = 0;
  g_par.via_rotation = 0;
  via_set_shift(0);
  route_set_backup_time(30);
  route_set_search_margin(1);
  for (int i = 0; i < 32; ++i) route_set_direction(i, i % 2 == 0 ? 2 : 1);
  for (uint32_t& net : g_par.power_net) net = DSG_NO_PLANE;
  g_par.converted = 0;
  dsg_wave_solder() = WaveSolder{};
}

// Returns the single instance by reference: callers change the settings through it, and
// dsg_params_defaults resets them by assigning a fresh value.
WaveSolder& dsg_wave_solder() {
  static WaveSolder wave;
  return wave;
}

uint32_t dsg_swap_level() { return g_par.swap_level; }
void dsg_swap_level_set(uint32_t level) { g_par.swap_level = level; }
int32_t dsg_default_via_code() { return g_par.via_code; }
// Stores any code unchecked; ddf_write_params is where an unusable one is replaced by 0.
void dsg_default_via_code_set(int32_t code) { g_par.via_code = code; }
int32_t dsg_via_rotation() { return g_par.via_rotation; }
void dsg_via_rotation_set(int32_t rotation) { g_par.via_rotation = rotation; }
// Layers count from 1, the array from 0: layer 32 is entry 31.
uint32_t dsg_power_net(int32_t layer) {
  return layer >= 1 && layer <= 32 ? g_par.power_net[layer - 1] : DSG_NO_PLANE;
}
// A layer outside 1..32 is ignored.
void dsg_power_net_set(int32_t layer, uint32_t net) {
  if (layer >= 1 && layer <= 32) g_par.power_net[layer - 1] = net;
}
int32_t dsg_converted() { return g_par.converted; }
