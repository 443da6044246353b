/*
 * Draws, erases and highlights traces, arcs and copper areas, and recomputes the fill of an area
 * after its surroundings change. The layer entry points hand a window and a net list to a sweep,
 * whose visitor sends each element through trc_draw or trc_erase into trc_draw_general.
 * area_update stores the fill that later area draws read, so the screen shows a new fill after the
 * next redraw. Visitors receive nothing but a handle, so their context travels in file-level
 * state, and a second sweep or update must not start inside a running one.
 */
#include "core/copper/trace_draw.h"

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/area_fill.h"
#include "core/copper/area_void.h"
#include "core/copper/spatial_search.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/angles.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/poly_clip.h"
#include "libs/graph/poly_draw.h"

namespace {

constexpr uint32_t DM_TRACES = 1u << 3;     // draw-mode word: traces with OR
constexpr uint32_t DM_POLYGONS = 1u << 11;  // copper areas with OR
constexpr uint32_t DM_CLEARANCE = 1u << 12; // clearance outlines with OR
constexpr uint32_t FLAG_CLEARANCE = 0x02u << 16;  // "Visual clearance", third flag byte
constexpr int32_t COLOUR_HIGHLIGHT = 15;
constexpr int32_t COLOUR_CLEARANCE = 8;
constexpr int32_t AREA_MIN_PEN = 21167;
constexpr int32_t HATCH_MIN_PITCH = 254000;
constexpr int32_t HATCH_PIXELS = 24;
constexpr int32_t CHANGE_COPPER = 0x40 | 0x100;  // traces and areas: the ratsnest goes stale
constexpr int64_t PROGRESS_TICKS = 500;

struct DrawState {
  int32_t win_x1, win_y1, win_x2, win_y2;  // window of the last layer draw
  const NetViewNode* shown;                // its shown-net list
  int32_t area_mode;                       // copper-area display mode
  // Layer draw in progress.
  int32_t draw_mode;                       // 0 draw, 2 erase
  // Area update in progress.
  int32_t update_number;                   // running number inside Update All, 0 outside
  int32_t progress_col;                    // status column of the progress
  int32_t progress;                        // subtraction progress counter
  int64_t progress_tick;                   // clock of its last print
  int32_t updated;                         // areas updated by the running Update All
  bool stopped;                            // a user break ended the running Update All
};
DrawState g_draw{0, 0, 0, 0, nullptr, AREA_SHOW_HATCH, 0, 0, 0, 0, 0, 0, false};

// A layer colour of 0 becomes 1 here, so an element drawn directly still gets a colour; two of the
// layer draws below skip such layers instead.
int32_t layer_colour(int32_t layer) {
  int32_t c = disp_get_layer_color(layer);
  return c == 0 ? 1 : c;
}

bool clearance_shown() { return (disp_flags() & FLAG_CLEARANCE) != 0; }

// Yields bit 0 of the draw mode: 1 selects XOR drawing, 0 selects OR once the user has switched
// that group to it.
int32_t xor_unless(uint32_t bit) { return (disp_draw_modes() & bit) ? 0 : 1; }

// The shift comes before the rotation, so the centre is meant in shifted coordinates: (10, 0) with
// dx 5 turns about (0, 0) at radius 15, not 10.
void place_point(int32_t& x, int32_t& y, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  x += dx;
  y += dy;
  if (angle != 0 && cx != TRC_NO_CENTRE) geo_rotate_about(cx, cy, x, y, angle);
}

void draw_area(const TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle, int32_t colour,
               int32_t kind, int32_t fill, int32_t dm, int32_t width) {
  if (g_draw.area_mode == AREA_SHOW_NONE) return;
  auto* rec = static_cast<TrcPolyRec*>(h->rec);
  // Repeated ahead of each list draw, so none of them depends on the placement left by the one
  // before.
  auto set_place = [&]() {
    poly_draw_set_offset(dx, dy);
    if (angle != 0 && cx != TRC_NO_CENTRE) poly_draw_set_rotation(cx, cy, angle);
  };
  const int32_t pen = width > AREA_MIN_PEN ? width : AREA_MIN_PEN;
  if (fill && g_draw.area_mode != AREA_SHOW_OUTLINE && rec->fill) {
    set_place();
    if (g_draw.area_mode == AREA_SHOW_OWN) {
      poly_list_draw_hatch(rec->fill, rec->pattern, rec->spacing, pen, colour, kind, fill, dm);
    } else {
      // The pitch follows the zoom so that the hatch stays readable: 24 pixels, but at least the
      // grid and HATCH_MIN_PITCH. With a pixel of 1000 the 24000 is raised to 254000 or to a
      // larger grid. The cap at GEO_EXTENT comes before the narrowing to 32 bits.
      int64_t pitch = core_display_state().pixel_size * HATCH_PIXELS;
      if (pitch < grid_get()) pitch = grid_get();
      if (pitch < HATCH_MIN_PITCH) pitch = HATCH_MIN_PITCH;
      if (pitch > GEO_EXTENT) pitch = GEO_EXTENT;
      poly_list_draw_hatch(rec->fill, rec->pattern ? rec->pattern : 3, static_cast<int32_t>(pitch), 0, colour,
                           kind, fill, dm);
    }
  }
  set_place();
  // The border is taken from the fill pieces, not from rec->outline, so it follows the cuts made
  // by area_update.
  poly_list_draw_outline(rec->fill, pen, colour, kind, fill, dm);
  if (clearance_shown()) {
    set_place();
    // The pen grows by the clearance on both sides: width 200 and clearance 150 give 500. Areas
    // use the clearance of their own record, while traces and arcs take theirs from the technology
    // table.
    poly_list_draw_outline(rec->fill, width + 2 * rec->clearance, COLOUR_CLEARANCE, 0, fill,
                           (dm & ~1) | xor_unless(DM_CLEARANCE));
  }
}

// ---- layer draws ----

const NetViewNode* g_filter_nets;  // shown nets of the running layer draw

int layer_draw_visit(TrcHandle* h) {
  // A null list means no filtering, so every net is drawn.
  if (g_filter_nets && !disp_net_in_list(g_filter_nets, static_cast<int32_t>(h->rec->net))) return 0;
  if (g_draw.draw_mode == 2)
    trc_erase(h, 0);
  else
    trc_draw(h, 0);
  return 0;
}

void draw_window(int32_t layer, int32_t margin, int32_t draw_mode) {
  g_filter_nets = g_draw.shown;
  g_draw.draw_mode = draw_mode;
  trc_sweep(g_draw.win_x1, g_draw.win_y1, g_draw.win_x2, g_draw.win_y2, SWEEP_WINDOW, margin, layer, TRC_ALL,
            layer_draw_visit);
  // Back to the idle values, so that no later code sees the mode or the filter of a finished
  // sweep.
  g_draw.draw_mode = 0;
  g_filter_nets = nullptr;
}

// ---- area update ----

void subtract_progress() {
  ++g_draw.progress;
  // Pairs come by the thousand: the clock is read every 64th.
  if (g_draw.progress % 64 != 0) return;
  const int64_t now = svc_clock_ms();
  // Limits printing to one per 500 ms: if count 128 comes 200 ms after the last print, nothing is
  // shown and the next test is at 192.
  if (now - g_draw.progress_tick >= PROGRESS_TICKS) {
    g_draw.progress_tick = now;
    stat_printf_at(0, g_draw.progress_col, "%d", g_draw.progress);
  }
}

void debug_show(const PolyListNode* a, const PolyListNode* b) {
  if (!void_debug_on()) return;
  view_redraw();
  poly_list_draw_outline(a, 1, COLOUR_HIGHLIGHT, 0, 0, 0);
  poly_list_draw_outline(b, 1, COLOUR_HIGHLIGHT, 0, 0, 0);
  input_get_key();
}

// Deleted records can still be linked in the layer list and are left out. On a user break the
// count so far is returned, so it may be too low.
int32_t count_areas() {
  int32_t n = 0;
  for (int32_t layer = 1; layer <= lay_count(); ++layer) {
    for (TrcListRec* r = trc_list_first(layer, TRC_AREA); r; r = r->next) {
      if (!(r->flags & TRC_FLAG_DELETED)) ++n;
      if (user_break_peek()) return n;
    }
  }
  return n;
}

// The break is tested before each area, so an area is not begun once the user has stopped. The
// stopped flag also ends the layer loop in area_update_all_cmd. The number is raised first, so the
// first area is reported as 1.
int update_visit(TrcHandle* h) {
  if (g_draw.stopped) return 1;
  if (user_break_peek()) {
    g_draw.stopped = true;
    return 1;
  }
  ++g_draw.update_number;
  area_update(h);
  ++g_draw.updated;
  return 0;
}

struct AreaPick {
  int32_t x, y;
  TrcHandle* found;
};
AreaPick g_pick;

int pick_visit(TrcHandle* h) {
  if (g_pick.found) return 1;
  const auto* rec = static_cast<const TrcPolyRec*>(h->rec);
  // The test uses the outline, not the fill, so a point inside a void still picks the area.
  if (rec->outline && pnt_in_poly(g_pick.x, g_pick.y, rec->outline)) {
    // The hit is kept as a copy in a newly allocated handle, which passes to the caller of
    // area_at_point.
    g_pick.found = trc_handle_copy(trc_handle_alloc(), h);
    return 1;
  }
  return 0;
}

}  // namespace

// ---- drawing ----

void trc_draw_general(const TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                      int32_t colour, int32_t mode, int32_t kind, int32_t fill, int32_t draw_mode) {
  if (!h || !h->rec) return;
  const TrcKind k = h->kind & TRC_ALL;
  int32_t dm = draw_mode;
  // Mode 0 overrides the caller's colour, kind and fill with the display settings, and mode 1
  // forces the highlight colour in XOR. Any other mode keeps the caller's values, except that
  // TRC_COLOUR_LAYER is resolved to the layer's colour. In each case the erase bit of draw_mode
  // survives, because bits are only added.
  if (mode == 0) {
    colour = layer_colour(h->layer);
    kind = 0;
    fill = disp_get_filled_traces();
    dm |= xor_unless(k == TRC_AREA ? DM_POLYGONS : DM_TRACES);
  } else if (mode == 1) {
    colour = COLOUR_HIGHLIGHT;
    dm |= 1;
  } else if (colour == TRC_COLOUR_LAYER) {
    colour = layer_colour(h->layer);
  }
  // The mask keeps the table index within 0 to 31; a code of 37 reads entry 5.
  const int32_t code = h->rec->code & 31;
  int32_t width = tec_trace_width(code);
  if (width < 0) width = 0;
  const int32_t clr = tec_trace_clearance(code) > 0 ? tec_trace_clearance(code) : 0;
  // Bit 0 is cleared first, since clearance outlines have their own XOR or OR setting; the erase
  // bit is kept.
  const int32_t clr_dm = (dm & ~1) | xor_unless(DM_CLEARANCE);
  if (k == TRC_AREA) {
    draw_area(h, cx, cy, dx, dy, angle, colour, kind, fill, dm, width);
  } else if (k == TRC_ARC) {
    const GeoArc* a = static_cast<const TrcArcRec*>(h->rec)->arc;
    int32_t ax = a->cx, ay = a->cy;
    place_point(ax, ay, cx, cy, dx, dy, angle);
    int32_t start = a->start;
    // Only the start angle turns and wraps; the sweep below comes from the stored angles. A start
    // of 350 degrees turned by 20 becomes 10, with the arc's length unchanged.
    if (angle != 0 && cx != TRC_NO_CENTRE) start = (start + angle) % ANGLE_FULL;
    const int32_t sweep = a->end - a->start;
    draw_arc(ax, ay, a->r, start, sweep, width, colour, kind, fill, dm);
    if (clearance_shown()) draw_arc(ax, ay, a->r, start, sweep, width + 2 * clr, COLOUR_CLEARANCE, 0, fill, clr_dm);
  } else {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    place_point(x1, y1, cx, cy, dx, dy, angle);
    place_point(x2, y2, cx, cy, dx, dy, angle);
    draw_line(x1, y1, x2, y2, width, colour, kind, fill, dm);
    if (clearance_shown()) draw_line(x1, y1, x2, y2, width + 2 * clr, COLOUR_CLEARANCE, 0, fill, clr_dm);
  }
}

void trc_draw(const TrcHandle* h, int32_t mode) {
  trc_draw_general(h, TRC_NO_CENTRE, 0, 0, 0, 0, TRC_COLOUR_LAYER, mode, 0, 1, 0);
}

void trc_erase(const TrcHandle* h, int32_t mode) {
  trc_draw_general(h, TRC_NO_CENTRE, 0, 0, 0, 0, TRC_COLOUR_LAYER, mode, 0, 1, 2);
}

void trc_draw_placed(const TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                     int32_t colour, int32_t kind, int32_t fill, int32_t draw_mode) {
  trc_draw_general(h, cx, cy, dx, dy, angle, colour, 2, kind, fill, draw_mode);
}

void trc_highlight_on(const TrcHandle* h) {
  // The erase must use the look now on screen, here the normal one, because XOR drawing cancels
  // only when repeated identically. trc_highlight_off mirrors this with mode 1.
  trc_erase(h, 0);
  trc_draw(h, 1);
}

void trc_highlight_off(const TrcHandle* h) {
  trc_erase(h, 1);
  trc_draw(h, 0);
}

int32_t trc_layer_margin() {
  const TraceSizeTable* t = tec_trace_table();
  if (!t) return 0;
  if (!clearance_shown() && t->max_width < 2) return 0;
  // Extra reach around the window for the sweep; a largest clearance of 200 gives 600.
  return 3 * t->max_clearance;
}

void disp_draw_layer_traces(int32_t layer, const NetViewNode* shown_nets, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2) {
  // Stored before the visibility test, so even a call for a hidden layer sets the window and nets
  // for the later layer draws. The net list is kept by pointer and must stay alive until the next
  // call replaces it.
  g_draw.win_x1 = x1, g_draw.win_y1 = y1, g_draw.win_x2 = x2, g_draw.win_y2 = y2;
  g_draw.shown = shown_nets;
  if (!disp_get_layer_visible(layer)) return;
  draw_window(layer, trc_layer_margin(), 0);
}

void disp_redraw_layer_traces(int32_t layer) {
  if (!disp_get_layer_visible(layer) || disp_get_layer_color(layer) == 0) return;
  // Draw mode 2 makes the visitor erase; the drawing counterpart is trc_draw_layer_window.
  draw_window(layer, 0, 2);
}

void trc_draw_layer_window(int32_t layer) {
  if (!disp_get_layer_visible(layer) || disp_get_layer_color(layer) == 0) return;
  draw_window(layer, trc_layer_margin(), 0);
}

void area_display_mode_set(int32_t mode) {
  // A mode outside this range is ignored and the current one stays.
  if (mode >= AREA_SHOW_HATCH && mode <= AREA_SHOW_OUTLINE) g_draw.area_mode = mode;
}
int32_t area_display_mode() { return g_draw.area_mode; }

// ---- copper-area update ----

void area_update(const TrcHandle* area) {
  if (!area || (area->kind & TRC_ALL) != TRC_AREA) return;
  // A pending break leaves the previous fill untouched.
  if (user_break_peek()) return;
  auto* rec = static_cast<TrcPolyRec*>(area->rec);
  char* unused = nullptr;
  if (g_draw.update_number > 0) {
    char text[128];
    string_format(text, msg_get_text(563), g_draw.update_number);
    stat_text(text);
    scr_update();
  }
  stat_end_col(&unused, &g_draw.progress_col);
  stat_print(g_draw.progress_col, msg_get_text(554));
  PolyListNode* last_fill = rec->fill;  // its pieces may serve again
  // From here until the new fill is stored the record has none, so a redraw in between, as in
  // debug_show, shows the area without its fill.
  rec->fill = nullptr;
  std::vector<const GeoPoly*> all;  // every void; the list holds those made
  std::vector<MemoName*> names;
  PolyListNode* voids = area_void_calc_kept(rec->outline, rec->net, rec->code, rec->clearance, area->layer,
                                            rec->thermal, &all, &names);
  PolyListNode* fill = nullptr;
  // Cutting starts from a copy, so the outline itself survives for the next update.
  poly_list_push(&fill, poly_copy(rec->outline));
  stat_print(g_draw.progress_col, msg_get_text(553));
  debug_show(fill, voids);
  g_draw.progress = 0;
  g_draw.progress_tick = svc_clock_ms();
  if (area_fill_cut(rec, all, &fill, subtract_progress, &last_fill, names.data()) < 0)
    stat_debug_printf("area_update: a void could not be cut out\n");
  debug_show(fill, nullptr);
  // The void list may go only after the cut, because the vector holds plain pointers to its
  // polygons.
  poly_list_free(&voids);
  rec->fill = fill;
  stat_reset();
}

int32_t area_update_all_cmd() {
  const int32_t count = count_areas();
  if (count == 0) {
    stat_print(0, msg_get_text(709));
  } else {
    char answer = 'Y';
    // A single area is updated without asking. With several, a nonzero result from the question
    // leaves the command with nothing changed; otherwise Y updates all and another answer leads to
    // picking areas one by one.
    const bool all = count == 1 || ask_yn_msg(581, &answer) == 0;
    if (count > 1 && !all) {
      scr_flush();
      return 1;
    }
    if (count == 1 || answer == 'Y') {
      g_draw.update_number = 0;
      g_draw.updated = 0;
      g_draw.stopped = false;
      for (int32_t layer = 1; layer <= lay_count() && !g_draw.stopped; ++layer)
        trc_walk_layer_plain(layer, TRC_AREA, update_visit);
      const int32_t updated = g_draw.updated;
      g_draw.update_number = 0;
      if (updated > 0) view_redraw();
      snd_signal(1);
      design_mark_modified(CHANGE_COPPER);
    } else {
      // The layer is read once, so all picks of this loop search the same layer.
      const int32_t layer = core_display_state().current_layer;
      int32_t x = 0, y = 0;
      while (input_point(579, &x, &y) != 1) {
        TrcHandle* h = area_at_point(x, y, layer);
        if (!h) {
          err_box(107, 0, 0);
          continue;
        }
        area_update(h);
        trc_handle_free(h);
        design_mark_modified(CHANGE_COPPER);
        view_redraw();
        snd_signal(1);
      }
    }
  }
  scr_flush();
  return 1;
}

TrcHandle* area_at_point(int32_t x, int32_t y, int32_t layer) {
  g_pick = AreaPick{x, y, nullptr};
  trc_walk_layer_plain(layer, TRC_AREA, pick_visit);
  TrcHandle* found = g_pick.found;
  // The pointer is dropped here because the caller now owns the handle and must free it; null
  // means no area contains the point.
  g_pick.found = nullptr;
  return found;
}
