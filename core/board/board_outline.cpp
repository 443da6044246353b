// The board outline: building the BOARD shape through the shape-editor
// buffers, entering it on the outline layer, and the outline commands.
#include "core/board/board_outline.h"

#include <cstring>

#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/design_file.h"
#include "core/board/net_extents.h"
#include "core/board/shape_build.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_store.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/base/strings.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"

namespace {

constexpr int32_t kLabelSize = 100;  // height, width and pen of the BOARD labels

// Kept between commands, so a later import starts from the path and directory the dialog was last
// given or left with.
struct OutlineState {
  bool import_started = false;       // the import dialog ran once
  char import_path[256] = {};        // file name the import dialog starts with
  char import_dir[256] = {};         // directory the import dialog starts in
} g_outline;

// The start of a new line is marked by a flag bit inside x. The bit is cleared for the other
// points, since a coordinate that happened to have it set would split the outline.
ShapePoint point(int32_t x, int32_t y, bool first) {
  return ShapePoint{first ? (x | SHP_NEW_LINE) : (x & ~SHP_NEW_LINE), y};
}

// Stores the points (already in the buffers) as "BOARD", with the labels
// at the centre of the board extents.
ShapeRec* store_board() {
  ShapeEditBuffers& b = shp_edit_buffers();
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  // The centre is half the sum of the two edges: -4 and 10 give 3.
  const ShapeLabel label{kLabelSize, kLabelSize, kLabelSize, (x1 + x2) >> 1, (y1 + y2) >> 1, 0};
  b.name_label = label;
  b.alias_label = label;
  // The buffers are the source of the store, so they are freed only afterwards. The result is then
  // looked up by name and is null if no such shape is found.
  shp_edit_store(SHP_BOARD);
  shape_edit_buffers_free();
  return shp_find(SHP_BOARD);
}

// Opens a point sequence that store_board closes by freeing the buffers; add_point may be used
// only between the two.
void begin_points() {
  shape_edit_buffers_alloc();
  shp_edit_buffers_clear();
}

// The count is not checked here, so callers must keep within SHP_MAX_POINTS: the rectangle adds 5
// points, and the polygon is measured beforehand.
void add_point(int32_t x, int32_t y, bool first) {
  ShapeEditBuffers& b = shp_edit_buffers();
  b.points[b.point_count++] = point(x, y, first);
}

void empty_move_callback(int32_t, int32_t) {}

int32_t key_zoom_full(int32_t) { return rt_key_zoom_full(); }
int32_t key_zoom_in(int32_t) { return rt_key_zoom_in(); }
int32_t key_zoom_out(int32_t) { return rt_key_zoom_out(); }
int32_t key_pan(int32_t) { return rt_key_pan(); }

}  // namespace

// A missing outline is built and stored on first request, so this lookup can add a shape.
ShapeRec* brd_outline_get() {
  if (ShapeRec* s = shp_find(SHP_BOARD)) return s;
  return brd_outline_from_extents();
}

ShapeRec* brd_outline_from_extents() {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  begin_points();
  add_point(x1, y1, true);
  add_point(x2, y1, false);
  add_point(x2, y2, false);
  add_point(x1, y2, false);
  // The first corner is repeated to close the rectangle, since the outline is stored as a run of
  // connected points.
  add_point(x1, y1, false);
  return store_board();
}

int32_t brd_outline_set_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  char answer = 'Y';
  if (ask_yn_msg(404, &answer) != 0 || answer != 'Y') return 0;
  // The corners may come in any order: (50, 10) and (20, 40) become the extents 20, 10, 50, 40.
  // They must be set first, because brd_outline_from_extents reads them back.
  brd_extents_set(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
  brd_outline_from_extents();
  disp_redraw();
  return 1;
}

int32_t brd_outline_rect_cmd() {
  // The empty callback is installed only when there is none, and only then removed at the end, so
  // a callback set by someone else survives the command.
  const bool own_callback = crsh_move_callback() == nullptr;
  if (own_callback) crsh_set_move_callback(empty_move_callback);
  key_bind(519, key_zoom_full);
  key_bind(520, key_zoom_in);
  key_bind(521, key_zoom_out);
  key_bind(522, key_pan);
  int32_t done = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // A result of 1 from input_point gives up the command. There is no early return, so the key
  // bindings and the callback are restored on every path.
  if (input_point(405, &x1, &y1) != 1) {
    crsh_box_start(x1, y1);
    if (input_point(406, &x2, &y2) != 1) done = brd_outline_set_rect(x1, y1, x2, y2);
    crsh_box_end();
  }
  key_reset_defaults();
  if (own_callback) crsh_set_move_callback(nullptr);
  stat_clear_right();
  return done;
}

// Returns 0 once the shape is stored and 1 when the point count is refused or the store yields no
// shape. Four corners make five stored points.
int32_t brd_outline_from_polygon(const PntNode* points) {
  int32_t n = 0;
  for (const PntNode* p = points; p; p = p->next) ++n;
  // The closing point is stored too, and the buffers hold SHP_MAX_POINTS.
  if (n < BRD_OUTLINE_MIN_POINTS || n + 1 > SHP_MAX_POINTS) return 1;
  begin_points();
  for (const PntNode* p = points; p; p = p->next) add_point(p->x, p->y, p == points);
  add_point(points->x, points->y, false);
  return store_board() ? 0 : 1;
}

int32_t brd_outline_import_cmd() {
  // Only the first run fills in the project's name and directory; later runs keep what the two
  // buffers hold.
  if (!g_outline.import_started) {
    g_outline.import_started = true;
    dsg_get_name(g_outline.import_path, sizeof g_outline.import_path);
    string_copy(g_outline.import_dir, dsg_project_dir(), sizeof g_outline.import_dir);
  }
  if (file_select_dialog(g_outline.import_path, g_outline.import_dir, ".ddf", 0, 185) != 0) return 1;
  // The question comes up only when there is an outline to replace, and its preset answer is no.
  // Every path of this command returns 1, whether or not an outline was loaded.
  if (shp_find(SHP_BOARD)) {
    char answer = 'N';
    if (ask_yn_msg(404, &answer) != 0 || answer != 'Y') return 1;
  }
  stat_text(msg_get_text(240));
  scr_update();
  char name[SHP_NAME_LEN + 1];
  string_copy(name, SHP_BOARD, sizeof name);
  if (shp_lib_load(g_outline.import_path, name) != 0) {
    stat_reset();
    err_box(3, 0, 0);
    return 1;
  }
  // The extents follow the loaded shape before the net boxes are recalculated, as in
  // brd_outline_to_layer.
  if (const ShapeRec* s = shp_find(SHP_BOARD)) brd_extents_set(s->x_min, s->y_min, s->x_max, s->y_max);
  net_extent_recalc();
  hist_free();
  design_mark_modified(2);
  stat_reset();
  disp_redraw();
  return 1;
}

void brd_outline_to_layer(const ShapeRec* shape) {
  // The layer is emptied first, so nothing of the former outline remains beside the new one. The
  // shape must not be null.
  trc_layer_clear(TRC_LAYER_OUTLINE);
  shp_outline_begin(shape, 0);
  while (shp_outline_next_line()) {
    const ShapeLine& l = shp_outline_line();
    trc_add_line(l.x1, l.y1, l.x2, l.y2, TRC_LAYER_OUTLINE, TRC_NET_OUTLINE, BRD_OUTLINE_CODE, 0, 0, 0);
  }
  while (shp_outline_next_arc()) {
    const ShapeArc& a = shp_outline_arc();
    // The arc object only carries the values into the insertion and is freed in the same pass.
    GeoArc* arc = arc_new(a.cx, a.cy, a.r, a.start, a.sweep);
    trc_insert_arc(arc, TRC_LAYER_OUTLINE, TRC_NET_OUTLINE, BRD_OUTLINE_CODE, 0);
    arc_free(arc);
  }
  // The extents first: the net boxes count only pins inside them.
  brd_extents_set(shape->x_min, shape->y_min, shape->x_max, shape->y_max);
  net_extent_recalc();
  hist_free();
}

void brd_outline_reset() { g_outline = OutlineState{}; }
