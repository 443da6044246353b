// Trace selection, filtered deletes, padstack sides, lengths and element
// helpers.
#include "core/copper/trace_select.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/board/components.h"
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/area_search.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

// passes() tests net, code and type only. The layer mask is applied by whoever runs the walk, so
// an element handed to passes() from another layer is not rejected for it.
struct Filter {
  uint32_t net;     // SEL_ANY_NET or a net
  uint8_t code;     // SEL_ANY or a code
  uint8_t type;     // SEL_ANY, 0 or 0x80
  uint32_t layers;  // layer mask
};

// in_box() needs x1 <= x2 and y1 <= y2 and counts the borders as inside. The mode tells which side
// of the window is affected: inside true deletes or trims what lies in it, false what lies out of
// it.
struct Window {
  bool set;            // false: the whole board
  int32_t x1, y1, x2, y2;  // ordered corners
  bool inside;         // inside mode
};

// A snapshot taken by value during the walk, because the later cuts replace elements and would
// leave handles stale. The arc copy is freed by trc_delete_filtered; the record serves as an
// address to compare with.
struct Victim {
  int32_t layer;
  uint8_t kind;
  int32_t x1, y1, x2, y2;  // ends (straight and vector)
  uint32_t net;
  uint8_t code, flags;
  GeoArc* arc;             // own copy for arcs
  TrcRec* rec;             // copper areas: the record
};

struct Straight {
  int32_t layer, x1, y1, x2, y2;
  uint8_t kind;
};

// The visitors receive nothing but a handle, so filters, result lists and running sums reach them
// through this one shared state. A walk therefore has to set its fields before it starts and read
// its results before another walk reuses them.
struct SelectState {
  Filter sel;            // the selection of the Edit traces dialog
  uint8_t new_code;      // code of a change
  uint8_t new_type;      // type of a change
  int32_t shown;         // the selection highlight is drawn
  char last_net[41];     // name of the last net chosen
  int32_t area_mode;     // 0 entire board, 1 inside, 2 outside
  int32_t pin_targets;   // padstack change: pins
  int32_t via_targets;   // padstack change: vias
  Filter walk;           // filter of the running walk
  int32_t change_type;   // running change: set the type
  int32_t change_code;   // running change: set the code
  uint32_t side_mask;    // running padstack change: layers of the side
  int32_t enable;        // running padstack change: enable or disable
  int64_t lengths[5];    // running sums: horizontal, vertical, diagonal, any-angle, arc
  int32_t areas;         // running count of copper areas
  int32_t trimmed;       // open-end pass: elements handed to the trim
  std::vector<TrcHandle*>* changes;  // elements a change collected
  std::vector<Victim>* victims;      // elements a window delete collected
  std::vector<Straight>* straights;  // elements an open-end pass collected
  Window trim_window;                // window of the open-end passes
  TrcRec* find_rec;                  // record looked up by address
  TrcHandle* found;                  // what that lookup found (own handle)
};

constexpr Filter kAll = {SEL_ANY_NET, SEL_ANY, SEL_ANY, 0xFFFFFFFFu};

// The initialiser is positional and is repeated in trc_sel_reset; a field added, removed or moved
// in SelectState has to be followed in both lists.
SelectState g_sel = {kAll, 0, TRC_FLAG_VARIABLE, 0, {}, 0, 1, 1, kAll, 0, 0, 0, 0, {}, 0, 0, nullptr, nullptr, nullptr, {}, nullptr, nullptr};

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }

bool passes(const Filter& f, const TrcHandle* h) {
  const TrcRec* r = h->rec;
  if (f.net != SEL_ANY_NET && r->net != f.net) return false;
  // Only the low six bits are the code proper; the top two are ignored here and kept by
  // change_element. A stored 0x45 thus passes a filter for code 5.
  if (f.code != SEL_ANY && (r->code & 63) != f.code) return false;
  if (f.type != SEL_ANY && (r->flags & TRC_FLAG_VARIABLE) != f.type) return false;
  return true;
}

// Every element of the layers of the filter's mask that passes it.
void filtered_walk(const Filter& f, TrcVisitor visit) {
  // The previous filter is put back afterwards, so a walk started while another filter is in force
  // does not disturb it.
  const Filter saved = g_sel.walk;
  g_sel.walk = f;
  for (int32_t layer = 1; layer <= LAY_MAX; ++layer)
    if (f.layers & lay_index_bit(layer)) trc_walk(layer, TRC_ALL, visit);
  g_sel.walk = saved;
}

// Reads the shown flag as the direction of the change, so trc_sel_show_toggle has to flip the flag
// before it walks.
int highlight_visit(TrcHandle* h) {
  if (!passes(g_sel.walk, h)) return 0;
  if (g_sel.shown) trc_highlight_on(h);
  else trc_highlight_off(h);
  return 0;
}

// Pushes a copy of the handle, which outlives the visit; whoever set up the list has to free each
// entry.
int change_collect_visit(TrcHandle* h) {
  if (passes(g_sel.walk, h)) g_sel.changes->push_back(trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

// The code is changed out of the index, so the use counts follow it.
void change_element(TrcHandle* h) {
  // Erased while the record still holds the old type and code, and drawn again at the end with the
  // new ones.
  trc_erase(h, 0);
  TrcRec* r = h->rec;
  // Only bit 0x80 is replaced: flags 0x81 with a new type of 0 become 0x01.
  if (g_sel.change_type) r->flags = static_cast<uint8_t>((r->flags & ~TRC_FLAG_VARIABLE) | (g_sel.new_type & 0x80));
  // When the element cannot be unlinked its code stays as it was, though a type change made above
  // remains and the element is still drawn back.
  if (g_sel.change_code && trc_unlink(h)) {
    // The top two bits survive the change: 0xC5 with new code 7 gives 0xC7.
    r->code = static_cast<uint8_t>((r->code & 0xC0) | (g_sel.new_code & 63));
    trc_relink(h);
  }
  trc_draw(h, 0);
}

// The status text of the selection, message 163.
void show_selection_text() {
  const char* net_text;
  if (g_sel.sel.net == SEL_ANY_NET) {
    net_text = msg_get_text(164);
  } else if (g_sel.sel.net == TRC_NET_NONE) {
    net_text = msg_get_text(165);
  } else {
    const NetRec* n = Fndnnet(static_cast<int32_t>(g_sel.sel.net));
    // A net number that the table does not know gives an empty name instead of a null pointer for
    // the string below.
    net_text = n ? n->name : "";
  }
  std::string net_s = net_text;
  char code_text[16];
  if (g_sel.sel.code == SEL_ANY) std::snprintf(code_text, sizeof code_text, "%s", msg_get_text(168));
  else std::snprintf(code_text, sizeof code_text, "%d", g_sel.sel.code);
  const int32_t type_msg = g_sel.sel.type == 0 ? 320 : g_sel.sel.type == TRC_FLAG_VARIABLE ? 321 : 322;
  std::string type_s = msg_get_text(type_msg);
  std::string text;
  string_format(text, msg_get_text(163), net_s.c_str(), code_text, type_s.c_str());
  stat_print(0, text.c_str());
}

// ---- window deletes ----

bool in_box(const Window& w, int64_t x, int64_t y) { return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2; }

// Clips (x1, y1)-(x2, y2) to the window (Liang-Barsky, exact fractions,
// the points rounded to the nearest unit). false when nothing is inside.
bool clip_segment(const Window& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* ax, int32_t* ay,
                  int32_t* bx, int32_t* by) {
  // Widened before subtracting, since the difference of two 32-bit coordinates can overflow 32
  // bits.
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  // t = num / den kept as fractions over one common range [0, 1].
  long double t0 = 0, t1 = 1;
  // Each window side gives one condition p * t <= q on the position t along the line, in the order
  // left, right, low y, high y.
  const int64_t p[4] = {-dx, dx, -dy, dy};
  const int64_t q[4] = {int64_t{x1} - w.x1, int64_t{w.x2} - x1, int64_t{y1} - w.y1, int64_t{w.y2} - y1};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this side, so t cannot help: it is either beyond the side for its
    // whole length (q negative) or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const long double t = static_cast<long double>(q[i]) / static_cast<long double>(p[i]);
    // A negative p means the line enters across this side and raises t0; a positive one means it
    // leaves and lowers t1. For a window x 0 to 10 and the line (-5, 5)-(15, 5), the left side
    // gives -5 / -20 = 0.25 and the right side 15 / 20 = 0.75, hence the points (0, 5) and (10,
    // 5).
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  *ax = static_cast<int32_t>(std::llround(x1 + t0 * dx));
  *ay = static_cast<int32_t>(std::llround(y1 + t0 * dy));
  *bx = static_cast<int32_t>(std::llround(x1 + t1 * dx));
  *by = static_cast<int32_t>(std::llround(y1 + t1 * dy));
  // An end inside the window keeps t at exactly 0 or 1 and comes back unchanged; window_line
  // relies on this when it compares the clipped points with the ends.
  return true;
}


// Changes nothing in the layer's index, so it can run inside a walk or a sweep; the deleting is
// done later from the list.
int collect_visit(TrcHandle* h) {
  if (!passes(g_sel.walk, h)) return 0;
  Victim v{h->layer, kind_of(h), 0, 0, 0, 0, h->rec->net, h->rec->code, h->rec->flags, nullptr, h->rec};
  // Arcs get a copy of their geometry because window_arc still reads it after the element has been
  // unlinked. Areas keep neither ends nor a copy and are found again by record.
  if (v.kind == TRC_ARC) v.arc = arc_clone_of_trace(h);
  else if (v.kind != TRC_AREA) trc_get_ends(h, &v.x1, &v.y1, &v.x2, &v.y2);
  g_sel.victims->push_back(v);
  return 0;
}

// The element found has to have exactly the recorded ends. One that was cut, lengthened or
// replaced since the walk fails the comparison and stays.
void delete_whole_line(const Victim& v) {
  TrcHandle* h = trc_find_on_segment(v.x1, v.y1, v.x2, v.y2, 0, v.layer, v.kind);
  if (!h) return;
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  if (x1 == v.x1 && y1 == v.y1 && x2 == v.x2 && y2 == v.y2 && trc_unlink(h)) trc_erase(h, 0);
  trc_handle_free(h);
}

// A piece without length is dropped here. It arises in outside mode when an end of the line lies
// in the window, so that the clipped point equals that end.
void cut(const Victim& v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return;
  trc_cut_line(x1, y1, x2, y2, v.layer, v.net, v.code, v.flags, 1, 0);
}

void window_line(const Window& w, const Victim& v) {
  int32_t ax, ay, bx, by;
  const bool meets = clip_segment(w, v.x1, v.y1, v.x2, v.y2, &ax, &ay, &bx, &by);
  const bool whole_inside = meets && ax == v.x1 && ay == v.y1 && bx == v.x2 && by == v.y2;
  // Touching the window in a single point counts as lying outside: the line goes in outside mode
  // and stays in inside mode.
  if (!meets || (ax == bx && ay == by)) {
    if (!w.inside) delete_whole_line(v);
    return;
  }
  if (whole_inside) {
    if (w.inside) delete_whole_line(v);
    return;
  }
  // The line is partly inside. For (0, 0)-(100, 0) and a window x 20 to 60, inside mode cuts 20 to
  // 60 and leaves two pieces; outside mode cuts 60 to 100, then 0 to 20, and leaves the middle.
  if (w.inside) {
    cut(v, ax, ay, bx, by);
  } else {
    // The second piece first: the first cut leaves it an element of its own.
    cut(v, bx, by, v.x2, v.y2);
    cut(v, v.x1, v.y1, ax, ay);
  }
}

TrcHandle* find_by_record(int32_t layer, uint8_t kind, TrcRec* rec);

// The arc is cut at its crossings with the window's rectangle into pieces
// that alternate inside and outside; the pieces on the deleted side go.
void window_arc(const Window& w, const Victim& v) {
  const GeoArc* arc = v.arc;
  PntNode* pts = nullptr;
  pnt_list_append(&pts, w.x1, w.y1);
  pnt_list_append(&pts, w.x2, w.y1);
  pnt_list_append(&pts, w.x2, w.y2);
  pnt_list_append(&pts, w.x1, w.y2);
  GeoPoly* box = poly_new_from_list(pts);
  pnt_list_free(&pts);
  PntNode* crossings = nullptr;
  arc_poly_intersect(arc, box, &crossings, true);
  poly_free(box);
  // The cut angles run from the arc's start to its end in rising order; each neighbouring pair
  // bounds one piece.
  std::vector<int32_t> cuts{arc->start};
  for (PntNode* p = crossings; p; p = p->next) {
    // Angles count 23040 to the full turn, and an arc's end may exceed that, so the crossing is
    // shifted by whole turns towards the arc's range. For an arc from 20000 to 30000, a crossing
    // at 1000 becomes 24040.
    int32_t ang = geo_angle(int64_t{p->y} - arc->cy, int64_t{p->x} - arc->cx);
    while (ang < arc->start) ang += 23040;
    while (ang > arc->end) ang -= 23040;
    // Crossings at either end of the arc, or not beyond the last cut taken, such as a corner
    // reported for both of its sides, would give empty pieces and are passed over.
    if (ang > cuts.back() && ang < arc->end) cuts.push_back(ang);
  }
  pnt_list_free(&crossings);
  cuts.push_back(arc->end);
  std::vector<std::pair<int32_t, int32_t>> kept;  // start and sweep
  bool any_deleted = false;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    int32_t mx = 0, my = 0;
    // No recorded crossing lies within a piece, so its middle point decides for the whole of it.
    geo_polar_pnt(arc->cx, arc->cy, arc->r, (cuts[i] + cuts[i + 1]) / 2, &mx, &my);
    if (in_box(w, mx, my) == w.inside) any_deleted = true;
    else kept.emplace_back(cuts[i], cuts[i + 1] - cuts[i]);
  }
  // An arc with nothing on the deleted side is left untouched, not rebuilt from equal parts.
  if (!any_deleted) return;
  TrcHandle* h = find_by_record(v.layer, TRC_ARC, v.rec);
  if (!h) return;
  // The kept pieces are inserted only once the old arc is out of the index; if it cannot be
  // unlinked, nothing changes. With no kept pieces the arc simply goes.
  if (trc_unlink(h)) {
    trc_erase(h, 0);
    for (const auto& k : kept) {
      // arc_new takes a start and a sweep, not an end angle, which is why the kept list stores
      // differences.
      GeoArc* part = arc_new(arc->cx, arc->cy, arc->r, k.first, k.second);
      TrcHandle* made = trc_insert_arc(part, v.layer, v.net, v.code, v.flags);
      arc_free(part);
      if (made) trc_draw(made, 0);
    }
  }
  trc_handle_free(h);
}

int record_find_visit(TrcHandle* h) {
  // The first match is kept and later elements are passed over, so only one handle is allocated
  // for each lookup.
  if (h->rec != g_sel.find_rec || g_sel.found) return 0;
  g_sel.found = trc_handle_copy(trc_handle_alloc(), h);
  return 0;
}

// Gives a handle of the caller's own, to be freed with trc_handle_free, or null when no element of
// that layer and kind has the record. The address is only compared, not read through.
TrcHandle* find_by_record(int32_t layer, uint8_t kind, TrcRec* rec) {
  g_sel.find_rec = rec;
  g_sel.found = nullptr;
  trc_walk(layer, kind, record_find_visit);
  TrcHandle* found = g_sel.found;
  g_sel.found = nullptr;
  return found;
}

// Areas are not cut at the window: the whole area goes or stays. A fill at distance 0 from the
// box, even if it only touches it, counts as meeting; inside mode deletes those and outside mode
// the others. An area without a fill counts as not meeting.
void window_area(const Window& w, const Victim& v) {
  TrcHandle* found = find_by_record(v.layer, TRC_AREA, v.rec);
  if (!found) return;
  const TrcPolyRec* r = static_cast<const TrcPolyRec*>(found->rec);
  GeoBox* box = box_new(w.x1, w.y1, w.x2, w.y2);
  const bool meets = r->fill && poly_box_min_dist2(r->fill, box, 0) == 0;
  box_free(box);
  if (meets == w.inside && trc_unlink(found)) trc_erase(found, 0);
  trc_handle_free(found);
}

// The area-select dialog, the window and question 166. false: cancelled.
int32_t key_rt_full(int32_t) { return rt_key_zoom_full(); }
// These wrappers give the rt_key functions the signature that keypre_set takes; the argument is
// not used.
int32_t key_rt_in(int32_t) { return rt_key_zoom_in(); }
int32_t key_rt_out(int32_t) { return rt_key_zoom_out(); }
int32_t key_rt_pan(int32_t) { return rt_key_pan(); }

// Area mode 0 leaves the window unset, meaning the whole board. Modes 1 and 2 ask for two corners,
// and an input_point result of 1 at either of them cancels before the question is put.
bool area_select_confirm(Window* w) {
  dlg_area_select(&g_sel.area_mode);
  w->set = false;
  w->inside = true;
  if (g_sel.area_mode == 1 || g_sel.area_mode == 2) {
    // Set before the first corner is asked for, so that view keys can be handled while the window
    // is being picked.
    keypre_set(519, key_rt_full);
    keypre_set(520, key_rt_in);
    keypre_set(521, key_rt_out);
    keypre_set(522, key_rt_pan);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (input_point(329, &x1, &y1) == 1) {
      input_hook_enable();
      return false;
    }
    crsh_set_box_color(core_display_state().rubber_band_color);
    crsh_box_start(x1, y1);
    const int32_t r = input_point(330, &x2, &y2);
    // Ends the rubber box before the result is looked at, so a cancelled second corner does not
    // leave it running.
    crsh_box_end();
    if (r == 1) {
      input_hook_enable();
      return false;
    }
    w->set = true;
    // The corners may be picked in any order; in_box and clip_segment need them sorted.
    w->x1 = x1 < x2 ? x1 : x2, w->x2 = x1 < x2 ? x2 : x1;
    w->y1 = y1 < y2 ? y1 : y2, w->y2 = y1 < y2 ? y2 : y1;
    w->inside = g_sel.area_mode == 1;
    draw_box(w->x1, w->y1, w->x2, w->y2, core_display_state().rubber_band_color, 0, 0, 1);
  }
  // Starts as N, so an answer that is not filled in counts as a refusal.
  char answer = 'N';
  const int32_t closed = ask_yn_msg(166, &answer);
  if (w->set) draw_box(w->x1, w->y1, w->x2, w->y2, core_display_state().rubber_band_color, 0, 0, 3);
  return closed == 0 && answer == 'Y';
}

// The value SEL_NO_WINDOW in place of x1 marks a delete over the whole board; the remaining
// coordinates and the mode are then not used.
void delete_with(const Filter& f, const Window& w) {
  if (w.set)
    trc_delete_filtered(f.net, f.code, f.type, f.layers, w.x1, w.y1, w.x2, w.y2, w.inside ? 1 : 0);
  else
    trc_delete_filtered(f.net, f.code, f.type, f.layers, SEL_NO_WINDOW, 0, 0, 0, 1);
}

// ---- open ends ----


int straight_collect_visit(TrcHandle* h) {
  Straight s{h->layer, 0, 0, 0, 0, kind_of(h)};
  trc_get_ends(h, &s.x1, &s.y1, &s.x2, &s.y2);
  // An element counts as inside only with both ends in the window. One that crosses the border
  // belongs to the outside mode, which takes it whole.
  if (g_sel.trim_window.set) {
    const bool in = in_box(g_sel.trim_window, s.x1, s.y1) && in_box(g_sel.trim_window, s.x2, s.y2);
    if (in != g_sel.trim_window.inside) return 0;
  }
  g_sel.straights->push_back(s);
  return 0;
}

// One pass of the end trimming over the straight elements of the layer;
// true when something was cut. Each element is found again by its ends,
// since a trim replaces the elements it touches.
bool trim_layer(int32_t layer) {
  // The elements are listed before the first trim, since trimming adds and removes elements of the
  // very index that the walk runs through.
  std::vector<Straight> list;
  g_sel.straights = &list;
  trc_walk(layer, TRC_STRAIGHT, straight_collect_visit);
  g_sel.straights = nullptr;
  bool changed = false;
  for (const Straight& s : list) {
    TrcHandle* h = trc_find_on_segment(s.x1, s.y1, s.x2, s.y2, 0, layer, s.kind);
    if (!h) continue;
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    // An element whose ends have moved since it was listed is skipped; the trim that moved them
    // has set the changed flag, which brings another pass with a fresh list.
    if (x1 == s.x1 && y1 == s.y1 && x2 == s.x2 && y2 == s.y2 && trc_trim_ends(h, 1)) changed = true;
    trc_handle_free(h);
    // Counts the elements looked at, whether or not they were cut, and shows the number at every
    // tenth.
    if (++g_sel.trimmed % 10 == 0) {
      const char* text = msg_get_text(334);
      stat_print(0, text);
      stat_printf_at(0, static_cast<int32_t>(std::strlen(text)) + 1, "%ld", static_cast<long>(g_sel.trimmed));
      scr_update();
    }
  }
  return changed;
}

// ---- padstack ----

int padstack_visit(PadHandle* p) {
  PadRec* r = p->rec;
  // A pad record without a component is a via; the target switches and the source of the permitted
  // layers both depend on this.
  const bool is_via = r->comp == nullptr;
  if (is_via ? !g_sel.via_targets : !g_sel.pin_targets) return 0;
  // Pins whose code has a zero entry in the drill table keep their layers as they are.
  if (!is_via && tec_drill_table()[r->code] == 0) return 0;
  uint32_t mask = r->layers;
  // Enabling adds only layers the pad can have: those of the via's span, or those the component's
  // shape gives this pin at its rotation. A component without a shape permits none.
  if (g_sel.enable) {
    uint32_t allowed;
    if (is_via) {
      allowed = static_cast<uint32_t>(via_span_layer_mask(r->span & PAD_SPAN_MASK));
    } else {
      allowed = r->comp->shape ? shp_pad_layers_oriented(r->comp->shape, r->pin, r->comp->rotation) : 0;
    }
    mask |= g_sel.side_mask & allowed;
  } else {
    // Disabling spares the layers that pad_conn_layer_mask reports for a pad with a net; a pad
    // without one loses the whole side. With layers 0111, side 0011 and keep 0001, only 0010 is
    // cleared and 0101 remains.
    uint32_t keep = 0;
    if (r->net != PAD_NET_NONE) pad_conn_layer_mask(p, &keep);
    mask &= ~(g_sel.side_mask & ~keep);
  }
  if (mask == r->layers) return 0;
  // Drawn away with the old layer mask, so this has to come before the mask or the span changes.
  draw_pad_erase(p);
  if (is_via) {
    const int span = via_span_for_mask(mask);
    // A negative result means no span for the new mask; the span bits then stay as they were and
    // the other bits of the byte are kept in either case.
    if (span >= 0) r->span = static_cast<uint8_t>((r->span & ~PAD_SPAN_MASK) | span);
  }
  r->layers = mask;
  draw_pad(p);
  return 0;
}

// ---- lengths ----

int length_visit(TrcHandle* h) {
  if (!passes(g_sel.walk, h)) return 0;
  const uint8_t k = kind_of(h);
  // Copper areas are counted and add nothing to the lengths.
  if (k == TRC_AREA) {
    ++g_sel.areas;
    return 0;
  }
  if (k == TRC_ARC) {
    g_sel.lengths[4] += arc_length(static_cast<const TrcArcRec*>(h->rec)->arc);
    return 0;
  }
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  // dx keeps its sign, so the horizontal sum counts on trc_get_ends giving x1 <= x2; dy is made
  // positive because a line may fall as x grows.
  const int64_t dx = int64_t{x2} - x1, dy = y2 > y1 ? int64_t{y2} - y1 : int64_t{y1} - y2;
  switch (k) {
    case TRC_HORZ: g_sel.lengths[0] += dx; break;
    case TRC_VERT: g_sel.lengths[1] += dy; break;
    case TRC_DIAG_UP:
    // Both diagonals run at 45 degrees, so the length is the height times the square root of 2:
    // (0, 0)-(100, 100) adds 141.
    case TRC_DIAG_DOWN: g_sel.lengths[2] += std::llround(static_cast<double>(dy) * 1.4142135623730951); break;
    default: g_sel.lengths[3] += geo_dist(x1, y1, x2, y2); break;
  }
  return 0;
}

// The sums stay in the shared state, and the callers copy them out right after the call, before
// another run clears them.
void lengths_run(const Filter& f) {
  for (int64_t& l : g_sel.lengths) l = 0;
  g_sel.areas = 0;
  filtered_walk(f, length_visit);
}

}  // namespace

// ---- selection ----

void trc_sel_set_net(uint32_t net) { g_sel.sel.net = net; }
// The setters do not redraw anything. trc_sel_hide walks with the selection as it is at that
// moment, so a shown highlight has to be hidden before a filter field changes; otherwise elements
// that no longer pass keep it.
void trc_sel_set_code(uint8_t code) { g_sel.sel.code = code; }
// Despite the name, the value is compared with the TRC_FLAG_VARIABLE bit: SEL_ANY, 0 or 0x80.
void trc_sel_set_fixed(uint8_t type) { g_sel.sel.type = type; }
void trc_sel_set_layers(uint32_t mask) { g_sel.sel.layers = mask; }
void trc_sel_set_new_code(uint8_t code) { g_sel.new_code = code; }
void trc_sel_set_new_fixed(uint8_t type) { g_sel.new_type = type; }
uint32_t trc_sel_get_net() { return g_sel.sel.net; }
uint8_t trc_sel_get_code() { return g_sel.sel.code; }
uint8_t trc_sel_get_fixed() { return g_sel.sel.type; }
uint32_t trc_sel_get_layers() { return g_sel.sel.layers; }
uint8_t trc_sel_get_new_code() { return g_sel.new_code; }
uint8_t trc_sel_get_new_fixed() { return g_sel.new_type; }
int32_t trc_sel_area_mode() { return g_sel.area_mode; }
void trc_sel_set_area_mode(int32_t mode) { g_sel.area_mode = mode; }

// Clears the shown flag without touching the screen. Pins and vias both become targets again, and
// the type for a change returns to TRC_FLAG_VARIABLE.
void trc_sel_reset() {
  g_sel = SelectState{kAll, 0, TRC_FLAG_VARIABLE, 0, {}, 0, 1, 1, kAll, 0, 0, 0, 0, {}, 0, 0, nullptr, nullptr, nullptr, {}, nullptr, nullptr};
}

int32_t trc_sel_edit_cmd() {
  edit_mode_set_end(trc_sel_edit_end);
  return 1;
}

int32_t trc_sel_edit_end() {
  stat_reset();
  view_mark_reset();
  trc_sel_hide();
  return 0;
}

int32_t trc_sel_show_toggle() {
  show_selection_text();
  // Flipped ahead of the walk because highlight_visit takes its direction from it.
  g_sel.shown = !g_sel.shown;
  filtered_walk(g_sel.sel, highlight_visit);
  scr_flush();
  return 1;
}

int32_t trc_sel_shown() { return g_sel.shown; }

// Goes through the toggle, so hiding also prints the selection text; without a highlight it does
// nothing.
void trc_sel_hide() {
  if (g_sel.shown) trc_sel_show_toggle();
}

// The selected elements are collected first and changed afterwards, since a code change takes each
// one out of the index and puts it back, which must not happen under a running walk.
void trc_sel_apply_change(int32_t change_type, int32_t change_code) {
  g_sel.change_type = change_type;
  g_sel.change_code = change_code;
  std::vector<TrcHandle*> list;
  g_sel.changes = &list;
  filtered_walk(g_sel.sel, change_collect_visit);
  g_sel.changes = nullptr;
  for (TrcHandle* h : list) {
    change_element(h);
    trc_handle_free(h);
  }
  scr_flush();
  design_mark_modified(0x40);
}

int32_t trc_sel_delete() {
  Window w{};
  if (!area_select_confirm(&w)) return 0;
  delete_with(g_sel.sel, w);
  return 1;
}

// ---- deletion ----

void trc_delete_filtered(uint32_t net, uint8_t code, uint8_t type, uint32_t layer_mask, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2, int32_t inside) {
  // With a window, the elements are recorded first and then cut one by one; without one, handles
  // are collected and whole elements removed. Both ways end with the removal of unused vias.
  const Filter f{net, code, type, layer_mask};
  if (x1 == SEL_NO_WINDOW) {
    // Collected first: removing from a tree while walking it lets the
    // rebalancing move elements behind the walk, which then stay.
    std::vector<TrcHandle*> list;
    std::vector<TrcHandle*>* saved = g_sel.changes;
    g_sel.changes = &list;
    filtered_walk(f, change_collect_visit);
    g_sel.changes = saved;
    for (TrcHandle* h : list) {
      if (trc_unlink(h)) trc_erase(h, 0);
      trc_handle_free(h);
    }
  } else {
    // Sorts the corners, so callers may pass any two opposite ones.
    Window w{true, x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1, inside != 0};
    std::vector<Victim> victims;
    std::vector<Victim>* saved = g_sel.victims;
    g_sel.victims = &victims;
    const Filter saved_walk = g_sel.walk;
    g_sel.walk = f;
    for (int32_t layer = 1; layer <= LAY_MAX; ++layer) {
      if (!(layer_mask & lay_index_bit(layer))) continue;
      // Inside mode needs only what the sweep finds at the window. Outside mode has to walk the
      // whole layer, because elements far from the window are to go as well.
      if (w.inside) trc_sweep(w.x1, w.y1, w.x2, w.y2, SWEEP_WINDOW, 0, layer, TRC_ALL, collect_visit);
      else trc_walk(layer, TRC_ALL, collect_visit);
    }
    g_sel.walk = saved_walk;
    g_sel.victims = saved;
    // Areas first: their records are looked up by address.
    for (const Victim& v : victims)
      if (v.kind == TRC_AREA) window_area(w, v);
    for (Victim& v : victims) {
      if (v.kind == TRC_ARC) {
        window_arc(w, v);
        // Frees the copy made by collect_visit; window_arc only borrows it, whichever way it
        // returns.
        arc_free(v.arc);
      } else if (v.kind != TRC_AREA) {
        window_line(w, v);
      }
    }
  }
  design_mark_modified(0x40);
  // Runs last, when the deleted traces no longer count as connections of the vias.
  via_delete_unused_net(net);
}

int32_t trc_delete_net_cmd() {
  prompt_set_list(2);
  char name[41] = "";
  const uint32_t net = net_ask(167, name, 0);
  if (net >= SEL_ANY_NET - 1) return 0;  // none, the "no net" text, all nets
  const NetRec* rec = Fndnnet(static_cast<int32_t>(net));
  if (!rec) return 0;
  std::snprintf(g_sel.last_net, sizeof g_sel.last_net, "%s", rec->name);
  std::string text;
  string_format(text, msg_get_text(155), g_sel.last_net);
  char answer = 'N';
  // Both a non-zero result and any answer but Y leave the net as it is.
  if (ask_yn(text.c_str(), &answer) != 0 || answer != 'Y') return 0;
  trc_delete_filtered(net, SEL_ANY, SEL_ANY, 0xFFFFFFFFu, SEL_NO_WINDOW, 0, 0, 0, 1);
  scr_flush();
  return 1;
}

int32_t trc_delete_all_cmd() {
  // The dialog's selection is replaced for the length of the command and restored whether the user
  // confirms or cancels.
  const Filter saved = g_sel.sel;
  g_sel.sel = kAll;
  stat_print(0, msg_get_text(166));
  Window w{};
  int32_t result = 0;
  if (area_select_confirm(&w)) {
    delete_with(g_sel.sel, w);
    result = 1;
  }
  g_sel.sel = saved;
  stat_reset();
  return result;
}

int32_t trc_delete_open_ends_cmd() {
  const Filter saved = g_sel.sel;
  g_sel.sel = kAll;
  Window w{};
  if (!area_select_confirm(&w)) {
    g_sel.sel = saved;
    return 0;
  }
  // Done before the first trim: a via is a contact that stops a trim, so an unused one would hold
  // a dangling end in place.
  via_delete_unused_cmd();
  input_take_key();
  stat_print(0, msg_get_text(334));
  scr_update();
  g_sel.trim_window = w;
  g_sel.trimmed = 0;
  // One pass is not enough, because removing a dangling section bares the end of the section it
  // hung on. Of a chain of three, the outermost may go first and expose the next. The loop ends
  // with a pass that cuts nothing, or on a user break.
  for (;;) {
    bool pass_changed = false;
    for (int32_t layer = 1; layer <= lay_count(); ++layer)
      if (trim_layer(layer)) pass_changed = true;
    // Vias that lost their last trace in this pass go now, so that they do not stop the trims of
    // the next one.
    via_delete_unused_net(SEL_ANY_NET);
    if (!pass_changed || user_break()) break;
  }
  design_mark_modified(0);
  g_sel.sel = saved;
  return 1;
}

// ---- padstack ----

void pad_layer_targets_set(int32_t pins, int32_t vias) {
  g_sel.pin_targets = pins;
  g_sel.via_targets = vias;
}

// The side is a set of bits: 1 for layer 1, 2 for layer 2, 4 for all the others. They can be
// combined, so 5 means layer 1 and the inner layers.
void padstack_layers_set(int32_t enable, int32_t side) {
  stat_reset();
  stat_print(0, msg_get_text(240));
  uint32_t mask = 0;
  if (side & 1) mask |= lay_index_bit(1);
  if (side & 2) mask |= lay_index_bit(2);
  // Also sets bits of layers the board may not have; when enabling, padstack_visit narrows them to
  // what each pad permits.
  if (side & 4) mask |= ~(lay_index_bit(1) | lay_index_bit(2));
  g_sel.side_mask = mask;
  g_sel.enable = enable;
  pad_walk(padstack_visit);
  stat_reset();
  design_mark_modified(0x80);
}

void padstack_enable_top() { padstack_layers_set(1, 1); }
void padstack_disable_top() { padstack_layers_set(0, 1); }
void padstack_enable_bottom() { padstack_layers_set(1, 2); }
void padstack_disable_bottom() { padstack_layers_set(0, 2); }
void padstack_enable_inner() { padstack_layers_set(1, 4); }
void padstack_disable_inner() { padstack_layers_set(0, 4); }

// ---- lengths ----

void layer_trace_stats(int32_t layer, int64_t* length, int32_t* area_count) {
  Filter f = kAll;
  // Layer 0 stands for all layers together.
  f.layers = layer == 0 ? 0xFFFFFFFFu : lay_index_bit(layer);
  lengths_run(f);
  int64_t sum = 0;
  for (int64_t l : g_sel.lengths) sum += l;
  *length = sum;
  *area_count = g_sel.areas;
}

void net_lengths_get(uint32_t net, int64_t* horizontal, int64_t* vertical, int64_t* diagonal, int64_t* any_angle,
                     int64_t* arc, int32_t* area_count) {
  Filter f = kAll;
  f.net = net;
  lengths_run(f);
  *horizontal = g_sel.lengths[0];
  *vertical = g_sel.lengths[1];
  *diagonal = g_sel.lengths[2];
  *any_angle = g_sel.lengths[3];
  *arc = g_sel.lengths[4];
  *area_count = g_sel.areas;
}

// The buffer is the caller's and needs room for 32 characters; it is also the return value.
// Negative lengths print as zero.
char* trc_len_format(int64_t length, char* buffer) {
  const uint64_t l = length < 0 ? 0 : static_cast<uint64_t>(length);
  if (board_unit_get() == 1) {
    // Hundredths of a mil, rounded to the nearest: 25400 units give (25400 + 127) / 254 = 100,
    // printed as 1.00 Mil.
    const uint64_t h = (l + 127) / 254;
    std::snprintf(buffer, 32, "%llu.%02llu Mil", static_cast<unsigned long long>(h / 100),
                  static_cast<unsigned long long>(h % 100));
  } else {
    std::snprintf(buffer, 32, "%llu.%06llu mm", static_cast<unsigned long long>(l / 1000000),
                  static_cast<unsigned long long>(l % 1000000));
  }
  return buffer;
}

int64_t arc_length(const GeoArc* arc) {
  // The order of start and end does not matter; the sweep is taken as positive.
  const int64_t sweep = arc->end > arc->start ? int64_t{arc->end} - arc->start : int64_t{arc->start} - arc->end;
  const long double turn = static_cast<long double>(arc->r) * sweep * 6.283185307179586476925L;
  // Adding half of the divisor rounds to the nearest unit. A full turn of radius 1000 has sweep
  // 23040 and gives 6283.
  return (static_cast<int64_t>(turn) + 11520) / 23040;
}

// ---- element helpers ----

int32_t trc_get_ends_or_box(const TrcHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const uint8_t k = kind_of(h);
  if (k == TRC_ARC || k == TRC_AREA) {
    GeoBox* box = nullptr;
    if (k == TRC_ARC) {
      GeoArc* a = static_cast<const TrcArcRec*>(h->rec)->arc;
      // The box is worked out on first use and stored with the element's own geometry, so the call
      // can write to the record although the handle is const.
      if (!a->box) arc_update_box(a);
      box = a->box;
    } else {
      GeoPoly* p = static_cast<const TrcPolyRec*>(h->rec)->outline;
      if (!p->box) poly_update_box(p);
      box = p->box;
    }
    // Without a box the four outputs stay as the caller set them, while the result is still 1 to
    // say that no line ends were given.
    if (box) *x1 = box->x1, *y1 = box->y1, *x2 = box->x2, *y2 = box->y2;
    return 1;
  }
  trc_get_ends(h, x1, y1, x2, y2);
  return 0;
}

// Makes a new segment that the caller frees with seg_free. Arcs and areas have no such form: they
// report a type error and give null.
GeoSeg* trc_to_segment(const TrcHandle* h) {
  const uint8_t k = kind_of(h);
  if (!(k & (TRC_STRAIGHT | TRC_VECTOR))) {
    trc_type_error(__FILE__, __LINE__);
    return nullptr;
  }
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  return seg_new(x1, y1, x2, y2);
}

GeoArc* arc_clone_of_trace(const TrcHandle* h) {
  if (kind_of(h) != TRC_ARC) {
    trc_type_error(__FILE__, __LINE__);
    return nullptr;
  }
  const GeoArc* a = static_cast<const TrcArcRec*>(h->rec)->arc;
  // The sweep is passed as end minus start, and the caller owns the new arc.
  return arc_new(a->cx, a->cy, a->r, a->start, a->end - a->start);
}

// The point is both input and output: it is replaced by the nearest one on the element. For a
// copper area a type error is reported and the point stays.
void trc_nearest_point(const TrcHandle* h, int32_t* x, int32_t* y) {
  const uint8_t k = kind_of(h);
  if (k == TRC_ARC) {
    arc_nearest_pnt(*x, *y, static_cast<const TrcArcRec*>(h->rec)->arc);
  } else if (k & (TRC_STRAIGHT | TRC_VECTOR)) {
    GeoSeg* s = trc_to_segment(h);
    seg_nearest_pnt(*x, *y, s);
    seg_free(s);
  } else {
    trc_type_error(__FILE__, __LINE__);
  }
}

// Follows the line of the given kind through (x, y) to the height y0. From (10, 4) to y0 = 9, '/'
// keeps x - y = 6 and gives 15, while '\' keeps x + y = 14 and gives 5. A horizontal line has no
// single answer, so it is a type error and x comes back.
int32_t trc_x_at_y(int32_t x, int32_t y, int32_t kind, int32_t y0) {
  switch (kind) {
    case TRC_VERT: return x;
    case TRC_DIAG_UP: return static_cast<int32_t>(int64_t{x} + y0 - y);
    case TRC_DIAG_DOWN: return static_cast<int32_t>(int64_t{x} + y - y0);
    default: trc_type_error(__FILE__, __LINE__); return x;
  }
}

// The counterpart for a given x0: from (10, 4) to x0 = 15, '/' gives 9 and '\' gives -1. Here the
// vertical kind is the one without an answer.
int32_t trc_y_at_x(int32_t x, int32_t y, int32_t kind, int32_t x0) {
  switch (kind) {
    case TRC_HORZ: return y;
    case TRC_DIAG_UP: return static_cast<int32_t>(int64_t{y} + x0 - x);
    case TRC_DIAG_DOWN: return static_cast<int32_t>(int64_t{x} + y - x0);
    default: trc_type_error(__FILE__, __LINE__); return y;
  }
}
