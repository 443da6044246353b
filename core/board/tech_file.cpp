#include "core/board/tech_file.h"

#include <cstring>

#include "core/board/ddf_fields.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/tech_record.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

constexpr int32_t kPathSize = 256;

struct TecFileState {
  char path[kPathSize] = {};   // last file chosen by an importer
  char dir[kPathSize] = {};    // directory the importers' dialog starts in
  int32_t quiet = 0;           // a missing file goes unreported
};

TecFileState g_tec;

// 1 when major.minor is older than want (major x 100 + minor).
bool older(int32_t major, int32_t minor, int32_t want) { return ddf_version(major, minor) < want; }

// Separators of a field inside a record and of its last field.
constexpr const char* kInner = " ,";
constexpr const char* kLast = " ,\n";

// Opens path, or reports it (unless quiet) and gives null.
ScanStream* open_file(const char* path) {
  ScanStream* s = path && *path ? scan_open(path) : nullptr;
  if (!s && !g_tec.quiet) {
    char text[kPathSize + 64];
    string_format(text, "Unable to find technology file %s.", path ? path : "");
    mbox_message(text, nullptr);
  }
  return s;
}

// Moves past the next '*'; false at the end of the file.
bool next_record(ScanStream* s) {
  for (int c = scan_getc(s); c >= 0; c = scan_getc(s))
    if (c == '*') return true;
  return false;
}

// Reads *V; the version changes only when both numbers were read.
int32_t read_version(ScanStream* s, int32_t* major, int32_t* minor) {
  int32_t a = 0, b = 0;
  int32_t r = ddf_read_version(s, &a, &b);
  if (r == DDF_OK) *major = a, *minor = b;
  return r;
}

int32_t read_int(ScanStream* s, int32_t* v, const char* seps) {
  return ddf_read_field(s, v, seps, DDF_INT, 0);
}

// The pass's view of the file: its version and the kind of reading.
struct Pass {
  ScanStream* s;
  int32_t major, minor;
  int32_t restricted;
  int32_t changed;
  bool old() const { return older(major, minor, 550); }
  int32_t length(int32_t v) const { return old() ? ddf_len_from_old(v) : v; }
  void store(int32_t* at, int32_t v) {
    if (*at != v) changed = 1;
    *at = v;
  }
};

int32_t read_clearance(Pass& p) {
  int32_t v;
  int32_t r = read_int(p.s, &v, kLast);
  if (r != DDF_OK) return r;
  if (tec_drill_clearance() != v) p.changed = 1;
  tec_set_drill_clearance(v);
  return r;
}

// The drill diameter of a value read; false when it does not fit 32 bits.
bool drill_diameter(const Pass& p, int32_t value, int32_t* d) {
  int64_t v = p.length(value);
  // Values of the oldest files are 0.1 mm; the product needs 64 bits for
  // drills above 8 mm.
  if (p.major < 4) v = (v * 1200 + 127) / 254;
  else if (older(p.major, p.minor, 411)) v = 2 * v;   // a radius
  if (ddf_len_overflow_take() || v < INT32_MIN || v > INT32_MAX) return false;
  *d = static_cast<int32_t>(v);
  return true;
}

int32_t read_drill(Pass& p) {
  int32_t code, value;
  int32_t r = read_int(p.s, &code, kInner);
  if (r != DDF_OK) return r;
  // Old via codes 34.. become 241..; the range is checked on the code the
  // table gets, so no old code can reach the entry of the largest values.
  if (older(p.major, p.minor, 420) && code > 33 && code <= 255) code += 207;
  if (code < 0 || code > 255 || (p.restricted && code < TEC_VIA_FIRST)) return DDF_OK;
  r = read_int(p.s, &value, kLast);
  if (r != DDF_OK) return r;
  int32_t d;
  if (!drill_diameter(p, value, &d)) return DDF_SYNTAX;
  int32_t radius = older(p.major, p.minor, 411) && p.major >= 4 ? p.length(value) : tec_drill_radius_of(d);
  if (tec_drill_table()[code] != d || tec_drill_radius_table()[code] != radius) p.changed = 1;
  tec_set_drill(code, d);
  tec_drill_radius_table()[code] = radius;
  return r;
}

int32_t read_grid(Pass& p) {
  int32_t v;
  int32_t r = read_int(p.s, &v, kLast);
  if (r != DDF_OK) return r;
  if (grid_get() != v) p.changed = 1;
  grid_set(v);
  return r;
}

int32_t read_trace(Pass& p) {
  int32_t code, w, c;
  int32_t r = read_int(p.s, &code, kInner);
  if (r != DDF_OK) return r;
  if (code < 0 || code >= TEC_TRACE_CODES || (p.restricted && code != 1)) return DDF_OK;
  TraceSize& t = tec_trace_table()->code[code];
  r = read_int(p.s, &w, kInner);
  if (r != DDF_OK) return r;
  // A field read keeps its value; one whose conversion leaves 32 bits ends
  // the record.
  int32_t width = p.length(w);
  if (ddf_len_overflow_take()) return DDF_SYNTAX;
  p.store(&t.width, width);
  r = read_int(p.s, &c, kLast);
  if (r != DDF_OK) return r;
  int32_t clearance = p.length(c);
  if (ddf_len_overflow_take()) return DDF_SYNTAX;
  p.store(&t.clearance, clearance);
  return r;
}

// Old files are read in units of 1/1200 inch whatever the last design file
// left as its divisor.
struct UnitScale {
  int32_t saved = ddf_old_divisor();
  UnitScale() { ddf_old_divisor_set(1); }
  ~UnitScale() { ddf_old_divisor_set(saved); }
};

int32_t read_pass(ScanStream* s, int32_t kind, int32_t restricted) {
  UnitScale scale;
  Pass p{s, 3, 0, restricted, 0};
  ddf_len_overflow_take();
  while (next_record(s)) {
    int letter = scan_getc(s);
    int32_t r = DDF_OK;
    if (letter == 'V') r = read_version(s, &p.major, &p.minor);
    else if (letter == 'C' && kind == 'D') r = read_clearance(p);
    else if (letter == 'D' && kind == 'D') r = read_drill(p);
    else if (letter == 'G' && kind == 'G') r = read_grid(p);
    else if (letter == 'T' && kind == 'T') r = read_trace(p);
    if (r == DDF_EOF || letter < 0) break;
  }
  return p.changed;
}

int32_t read_rows(ScanStream* s, int32_t row, int32_t restricted) {
  UnitScale scale;
  int32_t major = 4, minor = 4, changed = 0;
  ddf_len_overflow_take();
  while (next_record(s)) {
    int letter = scan_getc(s);
    if (letter == 'V') {
      // A version that cannot be read ends the file; what was stored counts.
      if (read_version(s, &major, &minor) != DDF_OK) break;
      continue;
    }
    if (letter != 'P') {
      if (letter < 0) break;
      continue;
    }
    int which = scan_getc(s);
    bool applies = which == ' ' || which == '\t' || which == '0' + row;
    if (!applies) continue;
    if (tech_pad_row_read(s, row, major, minor, restricted, &changed) == DDF_EOF) break;
  }
  return changed;
}

// The importers' dialog: one path and one directory for all of them, the
// directory starting above the project directory.
bool choose_file(int32_t title_msg) {
  if (!g_tec.dir[0]) dsg_project_parent(g_tec.dir, sizeof g_tec.dir);
  return file_select(0, title_msg, g_tec.path, g_tec.dir, ".tec") == 0;
}

void load(const char* path, int32_t restricted) {
  if (!tec_read_records(path, 'D', restricted)) return;
  tec_read_records(path, 'T', restricted);
  tec_read_records(path, 'G', restricted);
  for (int32_t row = 0; row < TEC_PAD_ROWS; ++row) tec_read_pad_row(path, row, restricted);
}

}  // namespace

int32_t tec_read_records(const char* path, int32_t kind, int32_t restricted) {
  ScanStream* s = open_file(path);
  if (!s) return 0;
  int32_t changed = read_pass(s, kind, restricted);
  scan_close(s);
  if (changed) design_mark_modified(0xC0);
  return 1;
}

int32_t tec_read_pad_row(const char* path, int32_t row, int32_t restricted) {
  if (row < 0 || row >= TEC_PAD_ROWS) return 0;
  ScanStream* s = open_file(path);
  if (!s) return 0;
  int32_t changed = read_rows(s, row, restricted);
  scan_close(s);
  if (changed) design_mark_modified(0x80);
  return 1;
}

void tec_load_file(const char* path) {
  load(path, 0);
  tech_max_recalc();
}

int32_t tec_load_class(const char* path) {
  load(path, 1);
  return tech_max_recalc();
}

int32_t tec_import_all() {
  if (!choose_file(685) || !tec_read_records(g_tec.path, 'D', 0)) return 1;
  tec_read_records(g_tec.path, 'T', 0);
  for (int32_t row = 0; row < TEC_PAD_ROWS; ++row) tec_read_pad_row(g_tec.path, row, 0);
  tech_max_recalc();
  return 1;
}

int32_t tec_import_pad_row0() {
  if (choose_file(139)) tec_read_pad_row(g_tec.path, 0, 0);
  return 1;
}

int32_t tec_import_pad_row1() {
  if (choose_file(141)) tec_read_pad_row(g_tec.path, 1, 0);
  return 1;
}

int32_t tec_import_pad_row2() {
  if (choose_file(142)) tec_read_pad_row(g_tec.path, 2, 0);
  return 1;
}

int32_t tec_import_trace_sizes() {
  if (choose_file(143)) tec_read_records(g_tec.path, 'T', 0);
  return 1;
}

int32_t tec_import_drills() {
  if (choose_file(145)) tec_read_records(g_tec.path, 'D', 0);
  return 1;
}

void dsg_project_parent(char* out, size_t size) {
  const char* project = dsg_project_dir();
  // An empty project directory is the current one; ".." of "" is its parent.
  if (!path_join_resolve(out, size, project ? project : "", "..")) out[0] = '\0';
}

void tec_set_quiet(int32_t quiet) { g_tec.quiet = quiet; }

int32_t tec_quiet() { return g_tec.quiet; }

void tec_file_reset() { g_tec = TecFileState{}; }
