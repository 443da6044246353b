/*
 * Lets the user enter, place, edit and delete copper area outlines on the current layer. The steps
 * share g_ae, whose pts points at the list head in use: the outline being entered, or the live
 * outline inside an area's record. An entry runs area_enter_outline and then area_place, which
 * turns the kept points into an area. An edit runs from area_edit_begin to area_edit_end; vertex
 * changes go straight into the record, and area_vertex_edit_end then has area_update bring the
 * area in line, so it must come before area_edit_end. New and moved edges are tested against the
 * rest of the outline before they are kept.
 */
#include "core/copper/copper_areas.h"

#include "core/copper/trace_draw.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

constexpr int32_t KEY_DROP_LAST = 514;
constexpr int32_t CHANGE_COPPER = 0x40 | 0x100;  // traces and areas: the ratsnest goes stale
constexpr int32_t START_CROSS = 200;             // length of the start marker's lines
constexpr int32_t START_CIRCLE = 50;             // radius of its circle
constexpr int32_t VERTEX_MARK = 317500;          // half-size of a vertex X
constexpr int32_t VERTEX_MARK_HI = 529167;       // ... highlighted
constexpr int32_t VERTEX_MARK_HI_WIDTH = 12;
constexpr int32_t MARK_COLOUR = 15;
constexpr int32_t PATTERNS[7] = {0, 1, 2, 3, 4, 8, 12};

// pts is borrowed: it holds the address of a list head, either entered here or the one in an
// area's record. Changes made through it, also to the head itself, therefore reach the owner
// directly. Only entered and area are freed by this state.
struct AreaEditState {
  PntNode* entered;       // outline being entered (owned until placed)
  PntNode** pts;          // the outline being entered or edited
  bool entering;          // an outline is being entered
  bool closed;            // the outline is drawn with its closing edge
  bool vertex;            // vertex markers are shown
  bool changed;           // a vertex changed since vertex editing began
  TrcHandle* area;        // the area being edited (own handle), or null
  int32_t sx, sy;         // entry: start point
  int32_t lx, ly;         // entry: last point
  int32_t edges;          // entry: edges entered
  KeyHandler saved_key;   // the binding of key 514 before the entry
  char delete_answer;     // the last answer of the delete command
  int32_t rub_px, rub_py, rub_nx, rub_ny;  // rubber lines of a vertex move
};
AreaEditState g_ae{};

int32_t cur_layer() { return core_display_state().current_layer; }

int32_t outline_colour() {
  int32_t c = disp_get_layer_color(cur_layer());
  return c == 0 ? 1 : c;
}

// As in the other drawing helpers here, mode 0 draws and mode 2 erases. Erasing repeats the same
// lines, so it has to run before the points change.
void edge_draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
  draw_line(x1, y1, x2, y2, 1, outline_colour(), 0, disp_get_filled_traces(), mode | 1);
}

void start_marker(int32_t x, int32_t y, int32_t mode) {
  const int32_t c = core_display_state().ref_cross_color;
  draw_line(x - START_CROSS / 2, y, x + START_CROSS / 2, y, 0, c, 0, 1, mode | 1);
  draw_line(x, y - START_CROSS / 2, x, y + START_CROSS / 2, 0, c, 0, 1, mode | 1);
  draw_circle(x, y, START_CIRCLE, c, 0, 0, mode | 1);
}

void vertex_marker(int32_t x, int32_t y, bool high, int32_t mode) {
  const int32_t s = high ? VERTEX_MARK_HI : VERTEX_MARK, w = high ? VERTEX_MARK_HI_WIDTH : 1;
  draw_line(x - s, y - s, x + s, y + s, w, MARK_COLOUR, 0, 1, mode | 1);
  draw_line(x - s, y + s, x + s, y - s, w, MARK_COLOUR, 0, 1, mode | 1);
}

PntNode* pts() { return g_ae.pts ? *g_ae.pts : nullptr; }

int32_t vertex_count() {
  int32_t n = 0;
  for (const PntNode* p = pts(); p; p = p->next) ++n;
  return n;
}

// Vertices are identified by position, and the first match wins. This is why area_move_vertex
// refuses a position that another vertex already holds.
PntNode* vertex_at(int32_t x, int32_t y) {
  for (PntNode* p = pts(); p; p = p->next)
    if (p->x == x && p->y == y) return p;
  return nullptr;
}

// Edges of the outline as a ring (closing edge last) or as an open polyline.
template <typename Fn>
void for_each_edge(const PntNode* first, bool ring, Fn fn) {
  for (const PntNode* p = first; p; p = p->next) {
    // The last point of a ring pairs with the first one. The test p != first keeps a list of one
    // point from yielding an edge of zero length.
    const PntNode* q = p->next ? p->next : (ring && p != first ? first : nullptr);
    if (!q) break;
    // The callback returns true to end the walk early, as the crossing tests do at their first
    // hit.
    if (fn(p->x, p->y, q->x, q->y)) return;
  }
}

void outline_edges(int32_t mode, bool with_closing) {
  for_each_edge(pts(), with_closing, [mode](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    edge_draw(x1, y1, x2, y2, mode);
    return false;
  });
}

void outline_show(int32_t mode) {
  outline_edges(mode, g_ae.closed);
  if (g_ae.vertex)
    for (const PntNode* p = pts(); p; p = p->next) vertex_marker(p->x, p->y, false, mode);
  scr_flush();
}

bool same_edge(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx, int32_t dy) {
  return (ax == cx && ay == cy && bx == dx && by == dy) || (ax == dx && ay == dy && bx == cx && by == cy);
}

bool meet(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx, int32_t dy,
          int32_t* ix, int32_t* iy) {
  GeoSeg s, t;
  seg_set(&s, ax, ay, bx, by);
  seg_set(&t, cx, cy, dx, dy);
  return seg_intersect(&s, &t, ix, iy, true) != 0;
}

// The last-point test of the entry: does (x, y) lie on the line of the edge
// from a to b?
bool on_last_line(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t x, int32_t y) {
  // A vertical edge has no slope, so only x is compared. The next test then rules out a zero
  // divisor for the second slope.
  if (ax == bx) return bx == x;
  if (bx == x) return false;
  // Slopes are compared in whole hundredths, cut towards zero, so nearly straight continuations
  // count as well. With a (0, 0) and b (1000, 500), the point (2000, 1004) gives 50 for both and
  // passes. The direction is not looked at: (500, 250), back on the edge, passes too.
  const int64_t s1 = (int64_t{ay} - by) * 100 / (int64_t{ax} - bx);
  const int64_t s2 = (int64_t{by} - y) * 100 / (int64_t{bx} - x);
  return s1 == s2;
}

// Called through the crosshair with its position. It draws a line to each neighbour stored in
// g_ae, so area_vertex_rubber has to store them before it installs this function.
int16_t vertex_rubber_fn(int32_t x, int32_t y, int32_t) {
  const int32_t c = core_display_state().rubber_band_color;
  draw_line(x, y, g_ae.rub_px, g_ae.rub_py, 0, c, 1, 1, 1);
  draw_line(x, y, g_ae.rub_nx, g_ae.rub_ny, 0, c, 1, 1, 1);
  return 0;
}

void rubber_off() { crsh_remove(vertex_rubber_fn); }

// Leaves x and y as they are when there is no outline. Of equally near vertices the first in the
// list wins. The squares are taken in 64 bits, as coordinate differences would overflow 32.
void nearest_vertex(int32_t px, int32_t py, int32_t* x, int32_t* y) {
  int64_t best = GEO_NONE;
  for (const PntNode* p = pts(); p; p = p->next) {
    const int64_t d = (int64_t{p->x} - px) * (int64_t{p->x} - px) + (int64_t{p->y} - py) * (int64_t{p->y} - py);
    if (d < best) {
      best = d;
      *x = p->x;
      *y = p->y;
    }
  }
}

void move_new_vertex(int32_t x, int32_t y) {
  // The point itself stands in for both neighbours, because area_vertex_neighbours writes nothing
  // when it finds no vertex there.
  int32_t px = x, py = y, nx = x, ny = y;
  area_vertex_neighbours(x, y, &px, &py, &nx, &ny);
  area_vertex_rubber(px, py, x, y, nx, ny);
  area_move_vertex(px, py, x, y, nx, ny);
  rubber_off();
}

// Has to run on each way out of the entry once key 514 was rebound, otherwise the key would keep
// dropping points after the entry ended.
void finish_entry_keys() {
  key_bind(KEY_DROP_LAST, g_ae.saved_key);
  g_ae.saved_key = nullptr;
}

}  // namespace

// The index is the position in PATTERNS, so value 8 gives 5 and value 12 gives 6. A value not in
// the table falls back to index 0, whose value is 0; area_hatch_value does the same for an index
// out of range.
int32_t area_hatch_index(int32_t value) {
  for (int32_t i = 0; i < 7; ++i)
    if (PATTERNS[i] == value) return i;
  return 0;
}

int32_t area_hatch_value(int32_t index) { return index >= 0 && index < 7 ? PATTERNS[index] : 0; }

// ---- entry ----

int32_t area_enter_outline(int32_t ask) {
  pnt_list_free(&g_ae.entered);
  g_ae.pts = &g_ae.entered;
  g_ae.entering = true;
  g_ae.closed = false;
  g_ae.edges = 0;
  int32_t x = 0, y = 0;
  if (input_point(555, &x, &y) == 1) {
    g_ae.entering = false;
    return 0;
  }
  start_marker(x, y, 0);
  pnt_list_append(&g_ae.entered, x, y);
  g_ae.sx = g_ae.lx = x;
  g_ae.sy = g_ae.ly = y;
  input_set_anchor(x, y, 1);
  // Bound only after the start point is known, so a cancel of the first prompt has no binding to
  // put back.
  g_ae.saved_key = key_bind(KEY_DROP_LAST, area_entry_drop_last);
  for (;;) {
    const int32_t r = input_point_angled(556, &x, &y);
    if (r == 1 || (x == g_ae.sx && y == g_ae.sy)) {
      // Closing on the start point makes the same closing edge as a cancel,
      // so it is refused in the same way when it would cross the outline.
      if (area_edge_crosses_open(g_ae.lx, g_ae.ly, g_ae.sx, g_ae.sy, g_ae.entered, 0)) {
        err_box(113, 0, 0);
        continue;
      }
      break;
    }
    if (!area_entry_add_point(x, y)) err_box(114, 0, 0);
  }
  crsh_remove_all();
  // Fewer than two edges enclose nothing, so the entry is dropped and what it drew is erased.
  // Picking the start point again straight away ends here too, with no edges at all.
  if (g_ae.edges < 2) {
    start_marker(g_ae.sx, g_ae.sy, 2);
    if (g_ae.edges == 1) edge_draw(g_ae.sx, g_ae.sy, g_ae.lx, g_ae.ly, 2);
    pnt_list_free(&g_ae.entered);
    finish_entry_keys();
    g_ae.entering = false;
    return 0;
  }
  edge_draw(g_ae.lx, g_ae.ly, g_ae.sx, g_ae.sy, 0);
  finish_entry_keys();
  scr_flush();
  int32_t kept = 1;
  if (ask) {
    char answer = 'Y';
    if (ask_yn_msg(562, &answer) != 0 || answer != 'Y') {
      g_ae.closed = true;
      // The closing edge was drawn above without being in the list, so the erase has to walk the
      // outline as a ring.
      outline_edges(2, true);
      start_marker(g_ae.sx, g_ae.sy, 2);
      g_ae.closed = false;
      pnt_list_free(&g_ae.entered);
      kept = 0;
    }
  }
  g_ae.entering = false;
  return kept;
}

PntNode* area_outline_get() { return g_ae.pts ? *g_ae.pts : g_ae.entered; }

// Returns 1 when the point is taken and 0 when its edge would cross or touch the outline. A repeat
// of the last point adds nothing and only sets the input anchor again.
int32_t area_entry_add_point(int32_t x, int32_t y) {
  if (x == g_ae.lx && y == g_ae.ly) {
    input_set_anchor(x, y, 1);
    return 1;
  }
  PntNode* last = pnt_list_last(g_ae.entered);
  PntNode* before = nullptr;
  for (PntNode* p = g_ae.entered; p && p->next; p = p->next)
    if (p->next == last) before = p;
  bool dropped = false;
  int32_t dx = 0, dy = 0;
  // A point in line with the last edge replaces that edge's end instead of adding a corner. After
  // (0, 0) and (1000, 0), the point (3000, 0) removes (1000, 0), and one edge from (0, 0) to
  // (3000, 0) remains. This comes before the crossing test so that the test sees the merged edge
  // and not an overlap with the old one.
  if (g_ae.edges >= 1 && before && on_last_line(before->x, before->y, last->x, last->y, x, y)) {
    dx = last->x, dy = last->y;
    edge_draw(before->x, before->y, dx, dy, 2);
    pnt_list_remove(&g_ae.entered, last);
    --g_ae.edges;
    g_ae.lx = before->x, g_ae.ly = before->y;
    dropped = true;
  }
  // Strict, so even an end that merely touches an earlier edge is refused. If a point was dropped
  // for this edge, it is put back from dx, dy and the outline is as before the call.
  if (area_edge_crosses_open(g_ae.lx, g_ae.ly, x, y, g_ae.entered, 1)) {
    if (dropped) {
      pnt_list_append(&g_ae.entered, dx, dy);
      edge_draw(g_ae.lx, g_ae.ly, dx, dy, 0);
      ++g_ae.edges;
      g_ae.lx = dx, g_ae.ly = dy;
    }
    return 0;
  }
  edge_draw(g_ae.lx, g_ae.ly, x, y, 0);
  pnt_list_append(&g_ae.entered, x, y);
  ++g_ae.edges;
  g_ae.lx = x, g_ae.ly = y;
  input_set_anchor(x, y, 1);
  return 1;
}

// Key handler during the entry. The start point stays: without an edge there is nothing to drop.
// The edge is erased first, while the last node still holds its end.
int32_t area_entry_drop_last(int32_t) {
  if (g_ae.edges < 1) return 0;
  PntNode* last = pnt_list_last(g_ae.entered);
  PntNode* before = g_ae.entered;
  while (before && before->next != last) before = before->next;
  if (!before) return 0;
  edge_draw(before->x, before->y, last->x, last->y, 2);
  pnt_list_remove(&g_ae.entered, last);
  --g_ae.edges;
  g_ae.lx = before->x, g_ae.ly = before->y;
  input_set_anchor(g_ae.lx, g_ae.ly, 1);
  return 0;
}

// Uses up the entered outline: the list is freed once the polygon is made from it, so it is gone
// even when 0 is returned for a failed add. Spacing is passed as 0 when the pattern is 0.
int32_t area_place(uint32_t net, int32_t code, int32_t pattern, int32_t spacing, int32_t clearance,
                   int32_t thermal) {
  if (!g_ae.entered) return 0;
  GeoPoly* poly = poly_new_from_list(g_ae.entered);
  pnt_list_free(&g_ae.entered);
  if (g_ae.pts == &g_ae.entered) g_ae.pts = nullptr;
  TrcHandle* h = trc_area_add(poly, nullptr, cur_layer(), net, static_cast<uint8_t>(code), 0,
                              static_cast<uint8_t>(pattern), pattern ? spacing : 0, clearance,
                              static_cast<uint8_t>(thermal));
  if (!h) return 0;
  // Update and drawing work on a separate copy of the handle, and that copy is the one freed here.
  TrcHandle* kept = trc_handle_copy(trc_handle_alloc(), h);
  area_update(kept);
  design_mark_modified(CHANGE_COPPER);
  trc_draw(kept, 0);
  trc_handle_free(kept);
  return 1;
}

// ---- crossing tests ----

int32_t area_edge_crosses_open(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PntNode* outline,
                               int32_t strict) {
  int32_t hit = 0;
  for_each_edge(outline, false, [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int32_t ix, iy;
    if (!meet(ax, ay, bx, by, x1, y1, x2, y2, &ix, &iy)) return false;
    // The new edge starts where the last outline edge ends, so this contact is the normal joint.
    // An outline edge passing through the start point without ending there still counts.
    if (ix == x1 && iy == y1 && bx == x1 && by == y1) return false;
    if (ix == x2 && iy == y2 && !strict) return false;
    hit = 1;
    return true;
  });
  return hit;
}

// Expects the edge to be in the ring already and skips it there by its coordinates. Other contacts
// are allowed only where a vertex of the ring edge meets an end of the tested edge. Against the
// ring edge (0, 0)-(100, 0), an edge starting at (100, 0) passes, while one starting at (50, 0) is
// a hit.
int32_t area_edge_crosses_ring(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t hit = 0;
  for_each_edge(pts(), true, [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (same_edge(ax, ay, bx, by, x1, y1, x2, y2)) return false;
    int32_t ix, iy;
    if (!meet(ax, ay, bx, by, x1, y1, x2, y2, &ix, &iy)) return false;
    const bool ring_end = (ix == ax && iy == ay) || (ix == bx && iy == by);
    const bool edge_end = (ix == x1 && iy == y1) || (ix == x2 && iy == y2);
    if (ring_end && edge_end) return false;
    hit = 1;
    return true;
  });
  return hit;
}

// Tests the edge from p to n that would replace the two edges at (x, y). The vertex is still in
// the ring, so both of its edges are skipped. The ring edges that arrive at p or leave from n may
// touch the new edge there.
int32_t area_join_crosses_ring(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  int32_t hit = 0;
  for_each_edge(pts(), true, [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (same_edge(ax, ay, bx, by, px, py, x, y) || same_edge(ax, ay, bx, by, x, y, nx, ny)) return false;
    int32_t ix, iy;
    if (!meet(ax, ay, bx, by, px, py, nx, ny, &ix, &iy)) return false;
    if (ix == px && iy == py && bx == px && by == py) return false;
    if (ix == nx && iy == ny && ax == nx && ay == ny) return false;
    hit = 1;
    return true;
  });
  return hit;
}

// Returns 1 after an error message when the move has to be refused. The vertex must already hold
// its new position, as the ring test finds the two moved edges by their coordinates.
int32_t area_check_vertex_move(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  if (area_edge_crosses_ring(px, py, x, y) || area_edge_crosses_ring(x, y, nx, ny)) {
    err_box(113, 0, 0);
    return 1;
  }
  return 0;
}

int32_t area_check_vertex_delete(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  if (area_join_crosses_ring(px, py, x, y, nx, ny)) {
    err_box(113, 0, 0);
    return 1;
  }
  return 0;
}

// ---- deleting ----

int32_t area_delete_cmd() {
  cur_layer_refresh();
  g_ae.delete_answer = 'N';  // the first question of the command defaults to N
  int32_t x = 0, y = 0;
  while (input_point(575, &x, &y) != 1) {
    TrcHandle* h = area_at_point(x, y, cur_layer());
    if (!h) continue;
    // The outline display works through g_ae, so the picked area's outline is swapped in for the
    // question. The old values go back afterwards, and an edit in progress keeps its state.
    PntNode** saved = g_ae.pts;
    bool saved_closed = g_ae.closed, saved_vertex = g_ae.vertex;
    g_ae.pts = &static_cast<TrcPolyRec*>(h->rec)->outline->pts;
    g_ae.closed = g_ae.vertex = false;
    outline_show(0);
    // The last answer is the default of the next question, so after one Y a row of areas can be
    // deleted quickly, while an N resets it.
    char answer = g_ae.delete_answer;
    const bool yes = ask_yn("Sure to delete copper area?", &answer) == 0 && answer == 'Y';
    outline_show(2);
    g_ae.pts = saved;
    g_ae.closed = saved_closed, g_ae.vertex = saved_vertex;
    g_ae.delete_answer = yes ? 'Y' : 'N';
    if (yes) {
      wait_cursor_begin();
      crsh_off();
      // By now the highlight is erased and pts put back, so neither needs the unlinked record. The
      // handle is still used for the erase and is freed only at the end of the round.
      if (trc_unlink(h)) {
        trc_erase(h, 0);
        scr_flush();
        frame_redraw();
      }
      design_mark_modified(CHANGE_COPPER);
      crsh_on();
      wait_cursor_end();
    }
    trc_handle_free(h);
  }
  return 1;
}

// ---- editing ----

int32_t area_edit_begin(const TrcHandle* area) {
  if (!area || (area->kind & TRC_ALL) != TRC_AREA) return 0;
  auto* rec = static_cast<TrcPolyRec*>(area->rec);
  if (!rec->outline || !rec->outline->pts) return 0;
  if (g_ae.area) trc_handle_free(g_ae.area);
  g_ae.area = trc_handle_copy(trc_handle_alloc(), area);
  g_ae.pts = &rec->outline->pts;
  g_ae.closed = true;
  g_ae.changed = false;
  outline_show(0);
  return 1;
}

int32_t area_pick_edit() {
  int32_t x = 0, y = 0;
  if (input_point(569, &x, &y) == 1) return 0;
  TrcHandle* h = area_at_point(x, y, cur_layer());
  if (!h) {
    err_box(107, 0, 0);
    return 0;
  }
  area_edit_begin(h);
  trc_handle_free(h);
  return 1;
}

// The handle stays owned by the edit state: callers must not free it, and it ends with the next
// area_edit_begin, area_edit_end or area_edit_reset.
TrcHandle* area_edit_current() { return g_ae.area; }

int32_t area_edit_end() {
  stat_reset();
  // Erased before the flags are cleared, because closed and vertex decide whether the closing edge
  // and the markers are erased with it. Nothing here looks at changed, so pending vertex changes
  // have to be finished by area_vertex_edit_end first.
  if (g_ae.pts) outline_show(2);
  g_ae.closed = false;
  g_ae.vertex = false;
  g_ae.pts = nullptr;
  if (g_ae.area) trc_handle_free(g_ae.area);
  g_ae.area = nullptr;
  view_mark_reset();
  return 0;
}

int32_t area_vertex_edit_begin() {
  g_ae.vertex = true;
  g_ae.changed = false;
  for (const PntNode* p = pts(); p; p = p->next) vertex_marker(p->x, p->y, false, 0);
  scr_flush();
  return 1;
}

int32_t area_vertex_edit_end() {
  stat_reset();
  // Markers are erased only if they are shown. Clearing vertex afterwards keeps the outline
  // redraws below from bringing them back.
  for (const PntNode* p = pts(); p && g_ae.vertex; p = p->next) vertex_marker(p->x, p->y, false, 2);
  g_ae.vertex = false;
  if (g_ae.changed && g_ae.area) {
    auto* rec = static_cast<TrcPolyRec*>(g_ae.area->rec);
    // Vertex editing alters only the point list, so the outline's box has to be recomputed before
    // area_update works on the record.
    poly_update_box(rec->outline);
    wait_cursor_begin();
    outline_show(2);
    trc_erase(g_ae.area, 0);
    area_update(g_ae.area);
    trc_draw(g_ae.area, 0);
    design_mark_modified(CHANGE_COPPER);
    outline_show(0);
    wait_cursor_end();
  }
  g_ae.changed = false;
  return 0;
}

// Passes on the result of the prompt: 1 is a cancel, and x and y then keep their values.
int32_t area_pick_vertex(int32_t prompt, int32_t* x, int32_t* y) {
  int32_t px = 0, py = 0;
  const int32_t r = input_point(prompt, &px, &py);
  if (r != 1) nearest_vertex(px, py, x, y);
  return r;
}

int32_t area_pick_edge(int32_t prompt, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  int32_t px = 0, py = 0;
  const int32_t r = input_point(prompt, &px, &py);
  if (r == 1) return r;
  int64_t best = GEO_NONE;
  // The closing edge can be picked too. The ends come back in list order, the first being the
  // vertex after which area_insert_midpoint inserts; for the closing edge that is the last vertex,
  // and the new one goes to the end of the list.
  for_each_edge(pts(), true, [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    GeoSeg s;
    seg_set(&s, ax, ay, bx, by);
    const int64_t d = seg_pnt_dist2(px, py, &s);
    if (d < best) {
      best = d;
      *x1 = ax, *y1 = ay, *x2 = bx, *y2 = by;
    }
    return false;
  });
  return r;
}

void area_vertex_neighbours(int32_t x, int32_t y, int32_t* px, int32_t* py, int32_t* nx, int32_t* ny) {
  PntNode* first = pts();
  // Starting with the last point as the predecessor makes the first vertex wrap round; the last
  // vertex wraps to the first in the same way.
  PntNode* prev = pnt_list_last(first);
  for (PntNode* p = first; p; prev = p, p = p->next) {
    if (p->x != x || p->y != y) continue;
    const PntNode* next = p->next ? p->next : first;
    *px = prev->x, *py = prev->y, *nx = next->x, *ny = next->y;
    return;
  }
}

void area_vertex_rubber(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  g_ae.rub_px = px, g_ae.rub_py = py, g_ae.rub_nx = nx, g_ae.rub_ny = ny;
  crsh_install(vertex_rubber_fn, x, y);
}

// Keeps moving the vertex until the prompt is cancelled, each accepted position being the start of
// the next move. The neighbours stay put, so px, py and nx, ny hold throughout.
void area_move_vertex(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  int32_t mx = x, my = y;
  while (input_point_noreset(59, &mx, &my) != 1) {
    if (mx == x && my == y) continue;
    if (vertex_at(mx, my)) {
      err_status(13, 0, 0);
      continue;
    }
    PntNode* v = vertex_at(x, y);
    if (!v) return;
    crsh_off();
    outline_show(2);
    // The new position is written before the check because the ring test needs it in the outline.
    // A refused move restores the old one before the outline is drawn again.
    v->x = mx, v->y = my;
    if (area_check_vertex_move(px, py, mx, my, nx, ny)) {
      v->x = x, v->y = y;
    } else {
      x = mx, y = my;
      g_ae.changed = true;
    }
    outline_show(0);
    crsh_on();
  }
}

void area_insert_midpoint(int32_t x1, int32_t y1, int32_t* mx, int32_t* my, int32_t x2, int32_t y2) {
  // Rounds halves upwards, for negative sums too: a sum of 3 gives 2 and a sum of -3 gives -1. The
  // sum is formed in 64 bits so that large coordinates cannot overflow.
  auto half_up = [](int64_t s) { return static_cast<int32_t>(s >= 0 ? (s + 1) / 2 : s / 2); };
  *mx = half_up(int64_t{x1} + x2);
  *my = half_up(int64_t{y1} + y2);
  PntNode* after = vertex_at(x1, y1);
  if (after && g_ae.pts) pnt_list_insert(g_ae.pts, after, *mx, *my);
}

void area_remove_vertex(int32_t x, int32_t y) {
  PntNode* v = vertex_at(x, y);
  if (!v) return;
  // Shifts the later positions one node forward and then drops the last node. Removing B from A,
  // B, C, D leaves A, C, D, with C now in the node that held B, so node pointers kept across the
  // call may mean another vertex.
  for (PntNode* p = v; p->next; p = p->next) p->x = p->next->x, p->y = p->next->y;
  pnt_list_remove(g_ae.pts, pnt_list_last(*g_ae.pts));
}

// Erases the marker in the other size before drawing the wanted one, so the call has to match what
// is on the screen.
void area_vertex_highlight(int32_t x, int32_t y, int32_t on) {
  vertex_marker(x, y, on == 0, 2);
  vertex_marker(x, y, on != 0, 0);
  scr_flush();
}

int32_t area_vertex_move_cmd() {
  if (!pts()) return 0;
  int32_t x = 0, y = 0;
  while (area_pick_vertex(716, &x, &y) != 1) move_new_vertex(x, y);
  return 1;
}

int32_t area_vertex_insert_cmd() {
  if (!pts()) return 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  while (area_pick_edge(717, &x1, &y1, &x2, &y2) != 1) {
    int32_t mx, my;
    outline_show(2);
    area_insert_midpoint(x1, y1, &mx, &my, x2, y2);
    // Set here because the outline already has a new point, even if the user cancels the move that
    // follows.
    g_ae.changed = true;
    outline_show(0);
    move_new_vertex(mx, my);
  }
  return 1;
}

// At least three vertices have to remain. The loop keeps its own count n, lowered only when a
// vertex is really removed; a refused or declined vertex just leads to the next pick.
int32_t area_vertex_delete_cmd() {
  if (!pts()) return 0;
  int32_t n = vertex_count();
  if (n <= 3) {
    err_box(134, 0, 0);
    return 1;
  }
  int32_t x = 0, y = 0;
  if (area_pick_vertex(718, &x, &y) == 1) return 1;
  while (n > 3) {
    area_vertex_highlight(x, y, 1);
    char answer = 'N';
    const bool yes = ask_yn_msg(719, &answer) == 0 && answer == 'Y';
    // Back to the normal marker before the outline is erased, because outline_show erases markers
    // only in their normal size.
    area_vertex_highlight(x, y, 0);
    int32_t px = x, py = y, nx = x, ny = y;
    area_vertex_neighbours(x, y, &px, &py, &nx, &ny);
    if (yes && !area_check_vertex_delete(px, py, x, y, nx, ny)) {
      outline_show(2);
      area_remove_vertex(x, y);
      outline_show(0);
      g_ae.changed = true;
      --n;
    }
    if (n <= 3) {
      err_box(134, 0, 0);
      break;
    }
    if (area_pick_vertex(718, &x, &y) == 1) break;
  }
  return 1;
}

// The fill list holds islands and their holes alike. A polygon whose first point lies inside the
// picked island is taken as one of its holes and goes with it.
int32_t area_delete_islands() {
  if (!g_ae.area) return 1;
  auto* rec = static_cast<TrcPolyRec*>(g_ae.area->rec);
  bool stop = false;
  int32_t x = 0, y = 0;
  while (input_point(720, &x, &y) != 1 && !stop) {
    PolyListNode* island = nullptr;
    if (pnt_in_poly_list(x, y, rec->outline, rec->fill))
      for (PolyListNode* n = rec->fill; n; n = n->next)
        if (pnt_in_pnt_list(x, y, n->poly->pts)) island = n;
    if (!island) {
      snd_signal(1);
      continue;
    }
    // Counts the polygons that start outside the picked island. If there are none, the island is
    // the last one and is not deleted.
    int32_t others = 0;
    for (PolyListNode* n = rec->fill; n; n = n->next)
      if (n != island && n->poly->pts && !pnt_in_pnt_list(n->poly->pts->x, n->poly->pts->y, island->poly->pts))
        ++others;
    if (others == 0) {
      err_box(135, 0, 0);
      stop = true;
      continue;
    }
    crsh_off();
    outline_show(2);
    trc_erase(g_ae.area, 0);
    GeoPoly* island_poly = island->poly;
    // The holes go first, since the island's own points are needed to recognise them. The link is
    // moved past a node before the node is freed.
    for (PolyListNode** link = &rec->fill; *link;) {
      PolyListNode* n = *link;
      const bool hole = n != island && n->poly->pts &&
                        pnt_in_pnt_list(n->poly->pts->x, n->poly->pts->y, island_poly->pts);
      if (hole) {
        *link = n->next;
        poly_list_node_free(n);
      } else {
        link = &n->next;
      }
    }
    for (PolyListNode** link = &rec->fill; *link; link = &(*link)->next) {
      if (*link == island) {
        *link = island->next;
        poly_list_node_free(island);
        break;
      }
    }
    trc_draw(g_ae.area, 0);
    outline_show(0);
    // Only the fill has changed, not the outline. g_ae.changed is left alone, so this deletion
    // does not by itself make area_vertex_edit_end call area_update.
    design_mark_modified(CHANGE_COPPER);
    crsh_on();
  }
  return 1;
}

// ---- drawing ----

void area_outline_draw() { outline_show(0); }
void area_outline_erase() { outline_show(2); }

// Drops the entry and the edit without erasing anything on the screen. The rubber lines come off
// first because their function reads g_ae.
void area_edit_reset() {
  rubber_off();
  pnt_list_free(&g_ae.entered);
  if (g_ae.area) trc_handle_free(g_ae.area);
  g_ae = AreaEditState{};
}
