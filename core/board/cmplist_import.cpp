#include "core/board/cmplist_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/component_draw.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/ddf_fields.h"
#include "core/board/design_file.h"
#include "core/board/shapes.h"
#include "core/board/tech_file.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/numbers.h"
#include "libs/base/strings.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

constexpr int32_t kPathSize = 256;
constexpr int64_t kWorkArea = 1000000000;     // the usable board range is +-kWorkArea
constexpr int64_t kRowAboveBoard = 2116667;   // first free row above the board's top edge
constexpr int64_t kRowLimit = 160000000;      // shortest free row
constexpr int64_t kPlaceStep = 1270000;       // free positions lie on this step
constexpr int32_t kFreeRotation = 17280;      // 270 degrees
constexpr int32_t kUpdateOffsets = 64;        // shape-update offsets tried
constexpr int32_t kSweepLimit = 1000000;      // free positions tried per component at most

struct CmpImportState {
  char path[kPathSize] = {};   // last list chosen in the file dialog
  char dir[kPathSize] = {};    // directory the dialog starts in
  int32_t update_shapes = 0;   // existing components take the listed shape
  int64_t cx = 0, cy = 0;      // free-row cursor
  int64_t row_height = 0;      // tallest component of the current row
  int64_t wraps = 0;           // times the cursor went from the top to the bottom
};

CmpImportState g_ci;

// An entry of the import list with what its ordering needs.
struct Pending {
  CmpImportEntry entry;
  ShapeRec* shape;
  int32_t width;       // xmax - xmin of the shape
  std::string key;     // natural-order key of the designator
};

int64_t grid() {
  int32_t g = grid_get();
  return g > 0 ? g : 1;
}

// 1/1200 inch of old lists to nm, halves away from zero.
int32_t old_units_to_nm(int32_t u) {
  int64_t p = int64_t{u} * 25400000;
  return static_cast<int32_t>(u >= 0 ? (p + 600) / 1200 : (p - 1199 + 600) / 1200);
}

// Degrees into -360 .. 360 (exclusive), then 1/64 degree, halves away from
// zero. false for a value that is no finite number.
bool degrees_to_angle(double deg, int32_t* angle) {
  if (!std::isfinite(deg)) return false;
  // The remainder stands for the repeated subtraction (or addition) of 360.
  if (deg >= 360) deg = std::fmod(deg, 360.0);
  else if (deg < -360) {
    deg = std::fmod(deg, 360.0);
    if (deg == 0) deg = -360;
  }
  *angle = static_cast<int32_t>(std::llround(deg * 64));
  return true;
}

void skip_to(ScanStream* s, int end) {
  for (int c = scan_getc(s); c >= 0 && c != end; c = scan_getc(s)) {
  }
}

bool read_name(ScanStream* s, char* out) {
  if (ddf_read_field(s, out, ",", DDF_TEXT, CMP_IMPORT_NAME + 1) != DDF_OK) return false;
  string_normalize_name(out);
  return true;
}

bool read_rotation(ScanStream* s, int32_t major, int32_t* rotation) {
  char text[64];
  if (ddf_read_field(s, text, ",;", DDF_TEXT, sizeof text) != DDF_OK) return false;
  bool more = ddf_last_separator() == ',';
  if (major >= 4) {
    num_parse_reset();
    double deg = string_to_double(text);
    if (!num_parse_complete() || (num_parse_status() & NUM_NO_NUMBER)) return false;
    if (!degrees_to_angle(deg, rotation)) return false;
  } else {
    const char* p = text;
    num_parse_reset();
    int32_t code = num_parse(&p, 10, 1);
    if (!num_parse_complete() || (num_parse_status() & NUM_NO_NUMBER)) return false;
    *rotation = rot_code_to_angle(code);
  }
  if (more) skip_to(s, ';');
  return true;
}

// Ready for the dialogs: the dialog directory starts above the project.
const char* dialog_dir() {
  if (!g_ci.dir[0]) dsg_project_parent(g_ci.dir, sizeof g_ci.dir);
  return g_ci.dir;
}

// Components by designator; the first in list order wins, as a list walk
// would find it.
using CompIndex = std::unordered_map<std::string, CompRec*>;

CompIndex index_components() {
  CompIndex index;
  for (CompRec* c = cmp_first(); c; c = c->next) index.emplace(c->refdes, c);
  return index;
}

int64_t round_up_to_step(int64_t v) {
  int64_t rem = v % kPlaceStep;
  return rem ? v - rem + kPlaceStep : v;
}

bool inside_work_area(int64_t v) { return v >= -kWorkArea && v <= kWorkArea; }

void report_unplaced(const char* refdes, const char* shape) {
  char text[160];
  string_format(text, "Component %s (shape %s) cannot be placed: no free position", refdes, shape);
  mbox_message(text, nullptr);
}

CompRec* try_place(const CmpImportEntry* e, ShapeRec* shape, int32_t x, int32_t y, int32_t rotation) {
  if (!cmp_place_ok(shape, x, y, rotation)) return nullptr;
  design_mark_modified(0x280);
  CompRec* c = cmp_create_with_shape(x, y, shape, e->refdes, e->value, static_cast<int16_t>(rotation), 0);
  if (c) cmp_draw(c);
  return c;
}

// The new component, or null when it was left out (reported).
CompRec* place_new(const CmpImportEntry* e, ShapeRec* shape) {
  int32_t rotation = e->rotation;
  int32_t x = 0, y = 0;
  if (e->x != 0 || e->y != 0) {
    int32_t rx, ry;
    brd_ref_point_get(&rx, &ry);
    int64_t px = int64_t{e->x} + rx, py = int64_t{e->y} + ry;
    if (inside_work_area(px) && inside_work_area(py)) {
      if (CompRec* c = try_place(e, shape, static_cast<int32_t>(px), static_cast<int32_t>(py), rotation)) return c;
    }
  } else {
    rotation = kFreeRotation;
  }
  // One sweep: every free row once, ending where it began after the cursor
  // wrapped from the top of the work area to its bottom.
  int64_t start_cy = g_ci.cy, start_wraps = g_ci.wraps;
  for (int32_t tries = 0; tries < kSweepLimit; ++tries) {
    int32_t ok = cmp_free_row_next(shape, rotation, &x, &y);
    if (g_ci.wraps > start_wraps && (g_ci.cy >= start_cy || g_ci.wraps > start_wraps + 1)) break;
    if (!ok) continue;
    if (CompRec* c = try_place(e, shape, x, y, rotation)) return c;
  }
  report_unplaced(e->refdes, shape->name);
  return nullptr;
}

// New shape for an existing component: offsets (0, 0), (0, 1), (1, 1),
// (1, 2), (2, 2), ... nm until its pins fit, for a bounded run.
void update_shape(CompRec* comp, ShapeRec* shape) {
  for (int32_t k = 0; k < kUpdateOffsets; ++k)
    if (cmp_update_placement(comp, shape, k / 2, (k + 1) / 2) == 0) return;
  char text[160];
  string_format(text, "Component %s keeps its shape: the pins of shape %s meet other pins", comp->refdes, shape->name);
  mbox_message(text, nullptr);
}

void apply(const Pending& p, CompIndex& index) {
  auto it = index.find(p.entry.refdes);
  if (it == index.end()) {
    if (CompRec* c = place_new(&p.entry, p.shape)) index.emplace(p.entry.refdes, c);
    return;
  }
  CompRec* comp = it->second;
  if (std::strcmp(comp->value, p.entry.value) != 0) {
    string_copy(comp->value, p.entry.value, sizeof comp->value);
    design_mark_modified(0x200);
  }
  if (g_ci.update_shapes && comp->shape != p.shape) update_shape(comp, p.shape);
}

// Reads the lines into the import list, each with its shape; false when
// neither its shape nor "NO_SHP" exists (error 59).
bool read_list(ScanStream* s, int32_t major, int32_t minor, std::vector<Pending>& list) {
  int32_t col = static_cast<int32_t>(std::strlen(msg_get_text(585))) + 1;
  CmpImportEntry e;
  while (cmp_line_read(s, major, minor, &e)) {
    if (user_break_peek()) break;
    char name[SHP_NAME_LEN + 1];
    string_copy(name, e.shape, sizeof name);
    ShapeRec* shape = shp_get(name);
    if (!shape) {
      string_copy(name, "NO_SHP", sizeof name);
      shape = shp_get(name);
      if (!shape) {
        err_box(59, 0, 0);
        return false;
      }
      e.x = e.y = 0;
    }
    char key[64];
    cmp_refdes_key(e.refdes, key, sizeof key);
    list.push_back({e, shape, shape->x_max - shape->x_min, key});
    stat_printf_at(0, col, "%5d", static_cast<int>(list.size()));
  }
  return true;
}

}  // namespace

int32_t cmp_list_header_read(ScanStream* s, int32_t* major, int32_t* minor) {
  int c = scan_getc(s);
  while (c >= 0 && c != '*') c = scan_getc(s);
  if (c < 0) {
    scan_seek(s, 0, 0);
    *major = 3;
    *minor = 0;
    return -1;
  }
  char word[32];
  int32_t a = 0, b = 0;
  if (ddf_read_field(s, word, " ", DDF_TEXT, sizeof word) != DDF_OK) return -2;
  string_normalize_name(word);
  if (std::strcmp(word, "VERSION") != 0) return -2;
  if (ddf_read_field(s, &a, " ", DDF_INT, 0) != DDF_OK) return -2;
  if (ddf_read_field(s, &b, " \n", DDF_INT, 0) != DDF_OK) return -2;
  if (!ddf_version_valid(a, b)) return -2;
  *major = a;
  *minor = b;
  return 0;
}

int32_t cmp_line_read(ScanStream* s, int32_t major, int32_t minor, CmpImportEntry* e) {
  if (!read_name(s, e->refdes)) return 0;
  // The value may be empty, so it is read as a bare token.
  if (scan_get_token(s, e->value, ",", CMP_IMPORT_NAME + 1) != 0) return 0;
  string_normalize_name(e->value);
  if (!read_name(s, e->shape)) return 0;
  if (ddf_read_field(s, &e->x, ",", DDF_INT, 0) != DDF_OK) return 0;
  if (ddf_read_field(s, &e->y, ",", DDF_INT, 0) != DDF_OK) return 0;
  if (!read_rotation(s, major, &e->rotation)) return 0;
  if (ddf_version(major, minor) < 550) {
    e->x = old_units_to_nm(e->x);
    e->y = old_units_to_nm(e->y);
  }
  return 1;
}

void cmp_free_row_start() {
  int32_t xmin, ymin, xmax, ymax;
  brd_extents_get(&xmin, &ymin, &xmax, &ymax);
  g_ci.cx = int64_t{xmin} + grid();
  g_ci.cy = int64_t{ymax} + kRowAboveBoard;
  g_ci.row_height = 0;
}

int32_t cmp_free_row_next(const ShapeRec* shape, int32_t rotation, int32_t* x, int32_t* y) {
  int32_t xmin, ymin, xmax, ymax;
  brd_extents_get(&xmin, &ymin, &xmax, &ymax);
  int64_t g = grid();
  int64_t twice = 2 * (int64_t{xmax} - xmin);
  int64_t limit = twice <= kRowLimit ? kRowLimit : twice;
  if (g_ci.cx >= kWorkArea - 4 * g || g_ci.cx >= limit) {
    g_ci.cx = int64_t{xmin} + g;
    if (g_ci.cy >= kWorkArea - 4 * g) {
      g_ci.cy = 4 * g - kWorkArea;
      ++g_ci.wraps;
    } else {
      g_ci.cy += 4 * g + g_ci.row_height;
    }
    g_ci.row_height = 0;
  }
  int32_t sx1, sy1, sx2, sy2;
  shp_extent_rotated(shape, rotation, &sx1, &sy1, &sx2, &sy2);
  int64_t px = round_up_to_step(g + g_ci.cx - sx1);
  int64_t py = round_up_to_step(g_ci.cy + g - sy1);
  g_ci.cx = px + 2 * g + sx2;
  g_ci.row_height = std::max<int64_t>(g_ci.row_height, int64_t{sy2} - sy1);
  if (!inside_work_area(px) || !inside_work_area(py)) return 0;
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  return 1;
}

int32_t cmp_place_new(const CmpImportEntry* e, ShapeRec* shape) { return place_new(e, shape) ? 1 : 0; }

void cmp_list_import(const char* path) {
  input_take_key();
  cmp_free_row_start();
  ScanStream* s = path && *path ? scan_open(path) : nullptr;
  if (!s) {
    err_box(52, 0, 0);
    return;
  }
  int32_t major = 3, minor = 0;
  if (cmp_list_header_read(s, &major, &minor) == -2) {
    scan_close(s);
    err_box(104, 0, 0);
    return;
  }
  stat_reset();
  stat_print(0, msg_get_text(585));
  std::vector<Pending> list;
  bool ok = read_list(s, major, minor, list);
  scan_close(s);
  if (!ok) return;
  // Narrowest shapes first; equally wide ones in designator order, and
  // equal designators in list order.
  std::stable_sort(list.begin(), list.end(), [](const Pending& a, const Pending& b) {
    return a.width != b.width ? a.width < b.width : a.key < b.key;
  });
  CompIndex index = index_components();
  for (const Pending& p : list) apply(p, index);
  design_log_add(7);
}

int32_t cmp_import_cmd() {
  if (file_select(0, 201, g_ci.path, dialog_dir(), ".plc|.cmp") != 0) return 1;
  g_ci.update_shapes = 1;
  if (cmp_first()) {
    char answer = 'N';
    if (ask_yn_msg(708, &answer) != 0) return 1;
    g_ci.update_shapes = answer == 'Y';
  }
  wait_cursor_begin();
  ddf_set_cmp_list_path(g_ci.path);
  ddf_default_path();
  char net[kPathSize];
  string_copy(net, g_ci.path, sizeof net);
  if (path_set_ext(net, ".net") == PATH_OK) ddf_set_net_list_path(net);
  cmp_list_import(g_ci.path);
  view_zoom_full();
  stat_reset();
  wait_cursor_end();
  return 1;
}

void dsg_get_extents(int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  brd_extents_get(xmin, ymin, xmax, ymax);
  for (CompRec* c = cmp_first(); c; c = c->next) {
    if (!c->shape) continue;
    int32_t x1, y1, x2, y2;
    shp_extent_rotated(c->shape, c->rotation, &x1, &y1, &x2, &y2);
    *xmin = std::min(*xmin, c->x + x1);
    *ymin = std::min(*ymin, c->y + y1);
    *xmax = std::max(*xmax, c->x + x2);
    *ymax = std::max(*ymax, c->y + y2);
  }
}

int32_t cmp_import_update_shapes() { return g_ci.update_shapes; }

void cmp_import_set_update_shapes(int32_t on) { g_ci.update_shapes = on ? 1 : 0; }

void cmp_import_reset() { g_ci = CmpImportState{}; }
