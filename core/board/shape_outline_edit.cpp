/*
 * Edits the lines, points and arcs of the open shape in the shape-editor buffers and keeps the
 * screen in step. All polylines share one point array: a mark in x says that a point starts a
 * polyline, and every other point is joined to the one before it. Line entry finds or adds a
 * start, makes it the current point and appends segments from there; tidying then drops points
 * that carry no segment. Changes to drawn elements erase with the old data, alter it and draw
 * again, because drawing may be XOR. The running move, its ghost and the view keys share g_ol.
 */
#include "core/board/shape_outline_edit.h"

#include <algorithm>
#include <cstdlib>

#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

// Shared by the entry loop, the ghost callbacks and the key handlers, which are given no pointer
// of their own. moving and arc are set only while their move runs, and the ghosts draw nothing
// when they are null.
struct OutlineEdit {
  int32_t current = 0;             // point the next segment continues from
  int32_t mode = 0;                // element entry: 0 lines, 1 arcs; kept between elements
  ShapePoint* moving = nullptr;    // point of the running point move
  ShapeArc* arc = nullptr;         // arc of the running arc move
  int32_t offset = 0;              // its rotation offset: 0, 5760, 11520 or 17280
  int32_t drawn_offset = -1;       // offset the working start was last made for
  int32_t work_start = 0;          // working start angle of the ghost
  int32_t anchor_x = 0, anchor_y = 0;  // anchor of the move's rubber band
  void (*reinstall)() = nullptr;   // puts the running move's drawings back
} g_ol;

constexpr int32_t kStart = SHP_NEW_LINE;

ShapeEditBuffers& buf() { return shp_edit_buffers(); }
int32_t top_silk() { return core_display_state().silk_top_color; }
int32_t outline_xor() { return shp_draw_xor(1); }
// The mark shares x with the coordinate, so x is masked before it is used as a place, and a store
// that moves a point must put the mark back.
bool starts(const ShapePoint& p) { return p.x & kStart; }
bool same_place(const ShapePoint& p, int32_t x, int32_t y) { return (p.x & ~kStart) == x && p.y == y; }
int32_t index_of(const ShapePoint* p) { return static_cast<int32_t>(p - buf().points); }

// Marks are at least n world units, n pixels when a pixel is larger.
int32_t pixels(int32_t n) {
  // pixels(10) gives 50 at a pixel size of 5, and 10 at a pixel size of 1 or less.
  return static_cast<int32_t>(std::max<int64_t>(n * core_display_state().pixel_size, n));
}

// The point nearest (x, y) by |dx| + |dy|, the first of equal ones, among
// those within limit in both axes (any when limit is negative); -1 none.
int32_t nearest_point(int32_t x, int32_t y, int64_t limit) {
  const ShapeEditBuffers& b = buf();
  int32_t best = -1;
  int64_t best_d = 0;
  for (int32_t i = 0; i < b.point_count; ++i) {
    // The differences are taken in 64 bits, so coordinates far apart cannot overflow. A limit of 0
    // accepts only a point at exactly this place.
    int64_t dx = std::llabs(static_cast<int64_t>(b.points[i].x & ~kStart) - x);
    int64_t dy = std::llabs(static_cast<int64_t>(b.points[i].y) - y);
    if (limit >= 0 && (dx > limit || dy > limit)) continue;
    if (best < 0 || dx + dy < best_d) {
      best = i;
      best_d = dx + dy;
    }
  }
  return best;
}

// Half a snap step, rounded up: a grid of 25 gives 13. A grid of 0 gives 0, so only an exact match
// snaps.
int64_t snap_limit() { return (static_cast<int64_t>(core_display_state().snap_grid) + 1) >> 1; }

// The point's connected neighbours: the one before unless it starts a
// polyline, the one after unless that starts one; -1 for none.
int32_t before_of(int32_t i) { return i > 0 && !starts(buf().points[i]) ? i - 1 : -1; }
int32_t after_of(int32_t i) {
  const ShapeEditBuffers& b = buf();
  return i + 1 < b.point_count && !starts(b.points[i + 1]) ? i + 1 : -1;
}

void draw_point_lines(int32_t i, int32_t colour, int32_t mode) {
  const ShapePoint& p = buf().points[i];
  // A lone point has neither neighbour and draws nothing.
  for (int32_t j : {before_of(i), after_of(i)})
    if (j >= 0) draw_line(p.x & ~kStart, p.y, buf().points[j].x & ~kStart, buf().points[j].y, 0, colour, 0, 0, mode);
}

void draw_arc_rec(const ShapeArc& a, int32_t colour, int32_t mode) {
  draw_arc(a.cx, a.cy, a.r, a.start, a.sweep, 0, colour, 0, 0, mode);
}

// g keeps a pointer to box, so the caller must keep both alive for as long as g is used.
void set_geo_arc(GeoArc& g, GeoBox& box, const ShapeArc& a) {
  g.tag = GEO_TAG_ARC;
  box.tag = GEO_TAG_BOX;
  g.box = &box;
  arc_set(&g, a.cx, a.cy, a.r, a.start, a.sweep);
}

void append(int32_t x, int32_t y) {
  // There is no room check here; callers compare with SHP_MAX_POINTS first.
  ShapeEditBuffers& b = buf();
  b.points[b.point_count++] = {x, y};
}

// Flips the polyline start of point i with the outline erased, then tidied
// and drawn again; the current point follows its place.
void flip_start(int32_t i) {
  ShapeEditBuffers& b = buf();
  // Kept by value, since tidying may shift or drop points and the index would then no longer tell
  // the place.
  ShapePoint cur = b.points[g_ol.current];
  shp_outline_draw(2);
  // Toggles the segment between point i and the one before it. With (0,0), (100,0), (100,100) in
  // one polyline, marking the third point leaves it alone at the end; tidying drops it and the
  // outline ends at (100,0).
  b.points[i].x ^= kStart;
  shp_outline_tidy();
  shp_outline_draw(0);
  int32_t at = nearest_point(cur.x & ~kStart, cur.y, 0);
  // When the current point itself was tidied away, the last remaining point takes over.
  g_ol.current = at >= 0 ? at : std::max(0, b.point_count - 1);
}

// Element entry from (x, y) in the mode given; the mode is kept from one
// element to the next.
void outline_entry(int32_t x, int32_t y, int32_t mode) {
  g_ol.mode = mode;
  for (;;) {
    void* element = nullptr;
    // Result 2 is a finished element; any other result ends the entry. The mode goes in by
    // address, so the input can change between lines and arcs from one element to the next.
    if (arc_input(x, y, top_silk(), 0, 1, &element, &g_ol.mode, 0, 514, 525) != 2) return;
    int32_t r;
    if (g_ol.mode == 1) {
      const GeoArc* a = static_cast<const GeoArc*>(element);
      // End minus start may be negative; shp_arc_add turns such an arc round.
      r = shp_arc_add(a->cx, a->cy, a->r, a->start, a->end - a->start);
    } else {
      int32_t ex, ey;
      arc_input_last_point(&ex, &ey);
      r = shp_line_add(x, y, ex, ey);
    }
    // The next element starts where this one ended. After a refusal x and y stay, so the entry
    // goes on from the same point.
    if (r == 0) arc_input_last_point(&x, &y);
    frame_redraw();
  }
}

// ---- point move ----

int16_t point_ghost(int32_t x, int32_t y, int32_t) {
  // Drawn in XOR, so a second call at the same place takes the ghost away again.
  if (!g_ol.moving) return 0;
  int32_t i = index_of(g_ol.moving);
  for (int32_t j : {before_of(i), after_of(i)})
    if (j >= 0)
      draw_line(x, y, buf().points[j].x & ~kStart, buf().points[j].y, 0, core_display_state().ghost_color, 0, 0, 1);
  return 0;
}

void point_reinstall() { crsh_install(point_ghost, g_ol.anchor_x, g_ol.anchor_y); }

// ---- arc move ----

int32_t arc_work_start() {
  // Worked out again only when the offset has changed; drawn_offset -1 forces it. The sum wraps at
  // a full turn: start 5760 with offset 17280 gives 0.
  if (g_ol.offset != g_ol.drawn_offset) {
    g_ol.work_start = (g_ol.arc->start + g_ol.offset) % ANGLE_FULL;
    g_ol.drawn_offset = g_ol.offset;
  }
  return g_ol.work_start;
}

// The centre that makes (x, y) the start point of the arc.
void ghost_centre(int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
  // The start point lies at the start angle as seen from the centre, so the centre lies at the
  // opposite angle as seen from the start point.
  geo_polar_pnt(x, y, g_ol.arc->r, arc_work_start() - ANGLE_180, cx, cy);
}

int16_t arc_ghost(int32_t x, int32_t y, int32_t) {
  if (!g_ol.arc) return 0;
  int32_t cx, cy;
  ghost_centre(x, y, &cx, &cy);
  draw_arc(cx, cy, g_ol.arc->r, arc_work_start(), g_ol.arc->sweep, 0, core_display_state().ghost_color, 0, 0, 1);
  return 0;
}

void arc_reinstall() {
  crsh_line_start_straight(g_ol.anchor_x, g_ol.anchor_y);
  crsh_install(arc_ghost, g_ol.anchor_x, g_ol.anchor_y);
}

int32_t arc_turn(int32_t step) {
  // The XOR ghost has to be erased with the old offset before the offset changes; switching the
  // crosshair on draws it with the new one.
  crsh_off();
  g_ol.offset = (g_ol.offset + step) % ANGLE_FULL;
  crsh_on();
  return 0;
}

// A right turn adds 270 degrees instead of taking off 90, which keeps the offset from going
// negative: two right turns from 0 give 17280, then 11520.
int32_t key_turn_right(int32_t) { return arc_turn(ANGLE_270); }
int32_t key_turn_left(int32_t) { return arc_turn(ANGLE_90); }

// ---- view keys ----

void view_key(int32_t (*action)()) {
  // The move's drawings come off while the view they were drawn in still holds, and go back on
  // after the change. Without a running move there is nothing to put back.
  crsh_remove_all();
  action();
  if (g_ol.reinstall) g_ol.reinstall();
}

int32_t zoom_full() { return shp_edit_key_zoom_full(0); }
int32_t key_f7(int32_t) { view_key(zoom_full); return 0; }
int32_t key_f8(int32_t) { view_key(key_zoom_in); return 0; }
int32_t key_f9(int32_t) { view_key(key_zoom_out); return 0; }
int32_t key_f10(int32_t) { view_key(key_pan); return 0; }

}  // namespace

// ---- commands ----

int32_t shp_place_line_cmd() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  while (input_point_noreset(57, &x, &y) != 1) {
    // Copies, because shp_line_start may shift them onto a near outline point.
    int32_t sx = x, sy = y;
    if (shp_line_start(&sx, &sy)) continue;
    outline_entry(sx, sy, 0);
    // An entry given up before its first segment can leave the lone start that shp_line_start
    // added; tidying drops it.
    shp_outline_tidy();
  }
  shp_outline_draw(2);
  shp_outline_tidy();
  shp_outline_draw(0);
  return 1;
}

int32_t shp_place_arc_cmd() {
  int32_t x, y;
  cursor_get_pos(&x, &y);
  while (input_point_noreset(57, &x, &y) != 1) {
    // Asked before the entry starts, so that the user is not led through an arc that cannot be
    // stored. shp_arc_add asks again, since one entry can add several arcs.
    if (buf().arc_count >= SHP_MAX_ARCS) {
      err_box(81, 0, 0);
      continue;
    }
    outline_entry(x & ~kStart, y & ~kStart, 1);
  }
  return 1;
}

// ---- line entry ----

int32_t shp_line_start(int32_t* x, int32_t* y) {
  *x &= ~kStart;
  *y &= ~kStart;
  // A point within half a snap step is reused, so the new segment joins the outline there. Only
  // when there is none does the array grow, and only then can it be full.
  int32_t near = nearest_point(*x, *y, snap_limit());
  ShapeEditBuffers& b = buf();
  if (near >= 0) {
    g_ol.current = near;
    *x = b.points[near].x & ~kStart;
    *y = b.points[near].y;
    return 0;
  }
  if (b.point_count >= SHP_MAX_POINTS) {
    err_box(54, 0, 0);
    return 1;
  }
  append(*x | kStart, *y);
  g_ol.current = b.point_count - 1;
  return 0;
}

int32_t shp_line_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A line that ends on the outline is taken from that end, so it continues the outline instead of
  // starting a polyline of its own. With an outline ending at (100,0), a line from (200,0) to
  // (100,0) is stored as one new point, (200,0).
  if (nearest_point(x2 & ~kStart, y2 & ~kStart, snap_limit()) >= 0) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (shp_line_start(&x1, &y1)) return 1;
  return shp_segment_add(x2, y2);
}

int32_t shp_segment_add(int32_t x, int32_t y) {
  x &= ~kStart;
  y &= ~kStart;
  int on = crsh_off();
  ShapeEditBuffers& b = buf();
  int32_t c = g_ol.current;
  bool last = c == b.point_count - 1;
  // A segment between neighbours in the array is toggled, not stored twice: entering an existing
  // one again removes it, and where the two points belong to different polylines it joins them.
  if (c > 0 && same_place(b.points[c - 1], x, y)) {
    flip_start(c);
  } else if (!last && same_place(b.points[c + 1], x, y)) {
    // With (0,0), (100,0) in one polyline and a lone start at (100,100), a line from there to
    // (100,0) arrives here with current point 1; clearing the mark of point 2 joins it on.
    flip_start(c + 1);
  } else {
    // A new segment needs its end, and a new polyline start when it leaves
    // from inside the outline: both must fit before anything changes.
    int32_t needed = last ? 1 : 2;
    if (b.point_count + needed > SHP_MAX_POINTS) {
      err_box(54, 0, 0);
      if (on) crsh_on();
      return 1;
    }
    if (!last) {
      // Segments exist only between consecutive points, so a branch from inside the outline
      // repeats its point at the end of the array as a new start.
      append(b.points[c].x | kStart, b.points[c].y);
      c = b.point_count - 1;
    }
    draw_line(b.points[c].x & ~kStart, b.points[c].y, x, y, 0, top_silk(), 0, 0, outline_xor());
    append(x, y);
    g_ol.current = b.point_count - 1;
  }
  shp_edit_set_changed();
  crsh_on();
  return 0;
}

int32_t shp_outline_current() { return g_ol.current; }

// Each point is compared with the point now before it, so a run of equal
// points or of lone starts goes whole. Of two points at one place the
// earlier one stays with its own start bit: a start that meets the end of
// the polyline before it joins that polyline, and no segment is lost.
void shp_outline_tidy() {
  ShapeEditBuffers& b = buf();
  ShapePoint* p = b.points;
  int32_t n = 0;
  for (int32_t i = 0; i < b.point_count; ++i) {
    ShapePoint q = p[i];
    // Two starts in a row mean that the earlier one has no segment.
    if (n > 0 && starts(p[n - 1]) && starts(q)) --n;
    // The later point is dropped together with its mark: (0,0) start, (100,0), (100,0) start,
    // (100,100) becomes one polyline of three points.
    if (n > 0 && same_place(p[n - 1], q.x & ~kStart, q.y)) continue;
    p[n++] = q;
  }
  if (n > 0 && starts(p[n - 1])) --n;
  // Nothing comes before point 0, so it must be a start whatever was dropped.
  if (n > 0) p[0].x |= kStart;
  b.point_count = n;
  // This only keeps the index in range. It may now stand for another point, which is why
  // flip_start looks its place up again.
  if (g_ol.current >= n) g_ol.current = std::max(0, n - 1);
}

void shp_point_remove(int32_t n) {
  ShapeEditBuffers& b = buf();
  if (n < 0 || n >= b.point_count) return;
  // Hands the mark to the next point; without it the rest of this polyline would join the one
  // before. Removing an inner point connects its two neighbours directly.
  if (n + 1 < b.point_count) b.points[n + 1].x |= b.points[n].x & kStart;
  for (int32_t i = n; i + 1 < b.point_count; ++i) b.points[i] = b.points[i + 1];
  --b.point_count;
}

int32_t shp_arc_add(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep) {
  ShapeEditBuffers& b = buf();
  if (b.arc_count >= SHP_MAX_ARCS) {
    err_box(81, 0, 0);
    return 1;
  }
  // Stored sweeps are not negative: start 5760 with sweep -5760 becomes start 0 with sweep 5760,
  // the same arc run the other way.
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  // A full circle looks the same from any start, so it is stored with start 0.
  if (sweep == ANGLE_FULL) start = 0;
  ShapeArc& a = b.arcs[b.arc_count];
  a = {cx, cy, r, static_cast<int16_t>(start), static_cast<int16_t>(sweep)};
  int on = crsh_off();
  draw_arc_rec(a, top_silk(), outline_xor());
  if (on) crsh_on();
  ++b.arc_count;
  shp_edit_set_changed();
  return 0;
}

// ---- points ----

ShapePoint* shp_outline_nearer_neighbour(ShapePoint* point, int32_t x, int32_t y) {
  int32_t i = index_of(point);
  int32_t before = before_of(i), after = after_of(i);
  if (before < 0 && after < 0) return nullptr;
  if (before < 0) return &buf().points[after];
  if (after < 0) return &buf().points[before];
  const ShapePoint& pb = buf().points[before];
  const ShapePoint& pa = buf().points[after];
  // Measured to the neighbouring points, not to the segments; at equal distances the point after
  // wins.
  int64_t db = geo_dist2(x, y, pb.x & ~kStart, pb.y), da = geo_dist2(x, y, pa.x & ~kStart, pa.y);
  return da <= db ? &buf().points[after] : &buf().points[before];
}

void shp_point_move(ShapePoint* point) {
  g_ol.moving = point;
  g_ol.anchor_x = point->x & ~kStart;
  g_ol.anchor_y = point->y;
  g_ol.reinstall = point_reinstall;
  point_reinstall();
  shp_view_keys_bind(point_reinstall);
  int32_t x = g_ol.anchor_x, y = g_ol.anchor_y;
  // The index and the pointer stay valid throughout the move, because the loop changes coordinates
  // but not the number or order of the points.
  int32_t i = index_of(point);
  while (input_point(59, &x, &y) != 1) {
    crsh_off();
    x &= ~kStart;
    y &= ~kStart;
    // Erased before the coordinates change, while the lines can still be drawn where they are on
    // the screen.
    draw_point_lines(i, top_silk(), 2 | outline_xor());
    // The point keeps its own mark; losing it would join its polyline to the one before.
    point->x = x | (point->x & kStart);
    point->y = y;
    draw_point_lines(i, top_silk(), outline_xor());
    shp_edit_set_changed();
    frame_redraw();
    crsh_on();
  }
  shp_edit_keys_default();
  crsh_remove(point_ghost);
  g_ol.moving = nullptr;
  g_ol.reinstall = nullptr;
}

// Flag 1 swaps the silk lines for highlighted ones, flag 0 swaps them back. The cross and the
// highlight are XOR, so the second call cancels the first; calls must therefore come in pairs with
// the point unchanged in between.
void shp_info_object(ShapePoint* point, int32_t flag) {
  int32_t i = index_of(point);
  int32_t hl = core_display_state().highlight_color;
  draw_cross(point->x & ~kStart, point->y, pixels(10), hl, 1);
  if (flag) {
    draw_point_lines(i, top_silk(), 2 | outline_xor());
    draw_point_lines(i, hl, 1);
    scr_flush();
  } else {
    draw_point_lines(i, hl, 1);
    draw_point_lines(i, top_silk(), outline_xor());
  }
}

void shp_point_delete_ask(ShapePoint* point) {
  shp_info_object(point, 1);
  // Starts as N, so only a Y goes on to delete.
  char answer = 'N';
  ask_yn_msg(1, &answer);
  shp_info_object(point, 0);
  if (answer != 'Y') return;
  // The whole outline is erased, not just two lines, since tidying may drop further points. It
  // must happen while the points still match the screen.
  shp_outline_draw(2);
  shp_point_remove(index_of(point));
  shp_outline_tidy();
  shp_outline_draw(0);
  shp_edit_set_changed();
}

// ---- arcs ----

void shp_arc_move(ShapeArc* arc, int32_t, int32_t) {
  g_ol.arc = arc;
  g_ol.offset = 0;
  g_ol.drawn_offset = -1;
  // Both keys turn the arc only during the move; the former handlers are put back at its end.
  KeyHandler old_f2 = key_bind(514, key_turn_right);
  KeyHandler old_f5 = key_bind(517, key_turn_left);
  // The cursor carries the arc by its start point, so the move begins there.
  geo_polar_pnt(arc->cx, arc->cy, arc->r, arc->start, &g_ol.anchor_x, &g_ol.anchor_y);
  g_ol.reinstall = arc_reinstall;
  arc_reinstall();
  shp_view_keys_bind(arc_reinstall);
  int32_t x = g_ol.anchor_x, y = g_ol.anchor_y;
  while (input_point(342, &x, &y) != 1) {
    crsh_off();
    draw_arc_rec(*arc, top_silk(), 2 | outline_xor());
    int32_t cx, cy;
    // The centre is taken while the turn is still in the offset; the lines below then make it part
    // of the arc.
    ghost_centre(x, y, &cx, &cy);
    arc->start = static_cast<int16_t>(arc_work_start());
    arc->cx = cx;
    arc->cy = cy;
    // The stored start now includes the turn. An arc of start 0 turned by 5760 is stored with
    // 5760; if the offset stayed, the next working start would be 11520.
    g_ol.offset = 0;
    g_ol.drawn_offset = -1;
    draw_arc_rec(*arc, top_silk(), outline_xor());
    shp_edit_set_changed();
    g_ol.anchor_x = x;
    g_ol.anchor_y = y;
    crsh_set_anchor(x, y);
    crsh_on();
    frame_redraw();
  }
  shp_edit_keys_default();
  crsh_remove(arc_ghost);
  crsh_line_end();
  key_bind(514, old_f2);
  key_bind(517, old_f5);
  g_ol.arc = nullptr;
  g_ol.reinstall = nullptr;
}

void shp_arc_mark(ShapeArc* arc, int32_t flag) {
  int32_t hl = core_display_state().highlight_color;
  // As with points, flag 0 draws the same XOR highlight again to cancel it and then restores the
  // silk arc.
  if (flag) {
    draw_arc_rec(*arc, top_silk(), 2 | outline_xor());
    draw_arc_rec(*arc, hl, 1);
    scr_flush();
  } else {
    draw_arc_rec(*arc, hl, 1);
    draw_arc_rec(*arc, top_silk(), outline_xor());
  }
}

void shp_arc_delete_ask(ShapeArc* arc) {
  shp_arc_mark(arc, 1);
  char answer = 'N';
  ask_yn_msg(1, &answer);
  if (answer != 'Y') {
    shp_arc_mark(arc, 0);
    return;
  }
  // Marking has already taken the silk arc off, so cancelling the highlight leaves nothing on the
  // screen. This must come before the shift, after which arc addresses the following element.
  draw_arc_rec(*arc, core_display_state().highlight_color, 1);
  ShapeEditBuffers& b = buf();
  int32_t n = static_cast<int32_t>(arc - b.arcs);
  for (int32_t i = n; i + 1 < b.arc_count; ++i) b.arcs[i] = b.arcs[i + 1];
  --b.arc_count;
  shp_edit_set_changed();
}

// ---- candidates ----

ShapePoint* shp_point_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit) {
  *hit = 0;
  // No limit here: the nearest point counts however far away it is. The distance is then measured
  // to its segment, so with (0,0) and (100,0) a position of (30,0) gives point (0,0) with distance
  // 0, a hit.
  int32_t i = nearest_point(x, y, -1);
  if (i < 0) return nullptr;
  ShapePoint* p = &buf().points[i];
  // A polyline of one point has no segment: its distance is to the point.
  ShapePoint* q = shp_outline_nearer_neighbour(p, x, y);
  if (!q) q = p;
  GeoSeg seg{};
  seg_set(&seg, p->x & ~kStart, p->y, q->x & ~kStart, q->y);
  *dist2 = seg_pnt_dist2(x, y, &seg);
  *hit = *dist2 == 0;
  return p;
}

ShapeArc* shp_arc_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit) {
  ShapeEditBuffers& b = buf();
  ShapeArc* best = nullptr;
  for (int32_t i = 0; i < b.arc_count; ++i) {
    GeoArc g{};
    GeoBox box{};
    set_geo_arc(g, box, b.arcs[i]);
    int64_t d = arc_pnt_dist2(x, y, &g);
    // Only a strictly nearer arc replaces the best, so the first of equal ones stays. Without arcs
    // dist2 is left unset and the caller has to look at the null result.
    if (!best || d < *dist2) {
      best = &b.arcs[i];
      *dist2 = d;
    }
  }
  *hit = best && *dist2 == 0;
  return best;
}

// ---- view keys ----

void shp_view_keys_bind(void (*reinstall)()) {
  // The bindings outlast this call; both moves end them with shp_edit_keys_default.
  g_ol.reinstall = reinstall;
  key_bind(519, key_f7);
  key_bind(520, key_f8);
  key_bind(521, key_f9);
  key_bind(522, key_f10);
}

// Resets the state alone; key bindings and crosshair drawings are not touched.
void shp_outline_edit_reset() { g_ol = OutlineEdit{}; }
