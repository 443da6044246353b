// The trace-editing mode and its commands.
#include "core/copper/trace_cmds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/board/board_texts.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/copper_areas.h"
#include "core/copper/layer_change.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"

namespace {

// Runs the interactive trace commands: placing, continuing, moving, pushing to another layer,
// deleting and inspecting. Commands loop on picked points and key handlers act between them;
// visitors and handlers are plain functions, so both share the one state g_tc. Drawing goes from
// trc_start_point, which takes net, code and type from the copper found, to add_element, which
// checks the section, cuts it into the store and lets inherit_net spread the net over joined
// copper. trc_mode_begin comes before the commands, because it puts the current layer into the
// active pair that other_layer relies on, and trc_mode_end undoes its keys and highlight.
struct Flood;

struct TraceCmdState {
  int32_t cur_layer = 1;          // current layer (internal index)
  int32_t x = 0, y = 0;           // current point: the end of the trace being drawn
  uint32_t net = TRC_NET_NONE;    // current net
  uint8_t code = 0;               // current trace code
  uint8_t type = TRC_FLAG_VARIABLE;  // trace type
  int32_t saved_x = 0, saved_y = 0;  // Continue: the last saved end
  int32_t saved_layer = 1;
  uint32_t saved_net = TRC_NET_NONE;
  uint8_t saved_code = 0, saved_type = TRC_FLAG_VARIABLE;
  bool connected = false;         // the start is connected
  bool free_start = true;         // nothing at the start
  bool placed = false;            // something was placed in this command
  uint8_t via_code = 0;           // chosen via code
  bool via_code_valid = false;    // the chosen via code is used
  // 0 puts the via on the point itself; other values go to pad_diag_offset, which also needs the
  // via code. trc_layer_change_via sets it back to 0 when no offset is to be had.
  int32_t via_shift = 0;          // via shift 0..4
  int16_t via_rotation = 0;       // via rotation
  int32_t online = 1;             // on-line check while drawing
  int32_t snap_to_pad = 1;        // start at the centre of a pad
  int32_t allow_all_angle = 0;    // "Allow all angle"
  int32_t entry_mode = 0;         // sections entered as lines (0) or arcs (1)
  char net_name[41] = "";         // for the status line
  // Kept apart from the net now shown, so that key_highlight can bring the net back after
  // switching it off.
  uint32_t hl_net = TRC_NET_NONE; // net that F3 switches on and off
  // Set by edit_overlays_hide and consumed by edit_overlays_show; TRC_NET_NONE means that nothing
  // was shown at the time.
  uint32_t hidden_net = TRC_NET_NONE;  // highlight taken away for a redraw
  int32_t guide_on = 0;           // guide line switch
  int32_t guide_index = 0;        // index of the target point
  // HIGHL_UNSET in guide_x means no target, and guide_draw then draws nothing.
  int32_t guide_x = HIGHL_UNSET, guide_y = HIGHL_UNSET;  // target point
  bool guide_drawn = false;       // the guide line is on the screen
  // The start is recorded because g_tc.x and g_tc.y may move on before the line is erased, and
  // erasing has to use the ends it was drawn with.
  int32_t guide_from_x = 0, guide_from_y = 0;  // start of the line drawn
  // Points at a local of inherit_net while flood_from sweeps and is put back afterwards;
  // flood_visit finds its target through it.
  Flood* flood = nullptr;         // the running net flood
  // Points at a local vector of flood_from during one pad search, null otherwise.
  std::vector<PadHandle*>* pads_found = nullptr;  // points a flood search found
  // Lent by move_loop, which owns the handle; cleared before that handle is freed, so the shift
  // key finds null and does nothing.
  PadHandle* moving_via = nullptr;  // the via following the cursor in Move
};
TraceCmdState g_tc;

// A grid equal to this already counts as coarse: 1269999 is fine, 1270000 is not. Via shifts are
// offered on fine grids only.
constexpr int32_t kCoarseGrid = 1270000;
constexpr uint32_t kServiceLineOr = 0x80;  // draw-mode bit: service lines drawn with OR

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }

// The member of the active pair that is not current. If the current layer is in neither slot the
// answer is the first slot, which is why trc_mode_begin brings it into the pair.
int32_t other_layer() {
  const int32_t a = disp_get_active_layer1(), b = disp_get_active_layer2();
  return g_tc.cur_layer == a ? b : a;
}

void set_other_layer(int32_t layer) {
  if (g_tc.cur_layer == disp_get_active_layer1()) disp_set_active_layer2(layer);
  else disp_set_active_layer1(layer);
}

// When both the old and the new layer are in the active pair, the pair stays as it is and only the
// current layer moves, so other_layer() then answers the layer just left.
void set_current_layer(int32_t layer) {
  if (layer == disp_get_active_layer2() && g_tc.cur_layer != disp_get_active_layer2() &&
      g_tc.cur_layer != disp_get_active_layer1())
    disp_set_active_layer1(layer);
  g_tc.cur_layer = layer;
  core_display_state_edit().current_layer = layer;
  cur_layer_refresh();
}

// Goes from index to layer number to stack position. Stepping up or down needs positions, while
// the rest of the state keeps indexes.
int32_t pos_of(int32_t index) { return lay_num_to_pos(lay_index_to_num(index)); }
int32_t index_at(int32_t pos) { return lay_num_to_index(lay_pos_to_num(pos)); }

// The next layer in stack order (wrapping) that is not skip.
int32_t step_layer(int32_t from, int32_t skip, int32_t dir) {
  const int32_t n = lay_count();
  // With two layers there is no third one to step to once the skipped layer is left out.
  if (n <= 2) return from;
  int32_t pos = pos_of(from);
  for (int32_t i = 0; i < n; ++i) {
    // Adding n first keeps the remainder from going negative when stepping down: with n = 4 and
    // pos = 0, (0 - 1 + 4) % 4 gives 3.
    pos = (pos + dir + n) % n;
    const int32_t idx = index_at(pos);
    if (idx != skip) return idx;
  }
  return from;
}

// ---- layer keys while a point is picked ----

void pick_step(int32_t dir) {
  const int32_t other = other_layer();
  const int32_t next = step_layer(g_tc.cur_layer, other, dir);
  if (next == g_tc.cur_layer) return;
  if (g_tc.cur_layer == disp_get_active_layer1()) disp_set_active_layer1(next);
  else disp_set_active_layer2(next);
  g_tc.cur_layer = next;
  core_display_state_edit().current_layer = next;
  cur_layer_refresh();
}

int32_t key_pick_plus(int32_t) { pick_step(1); return 0; }
int32_t key_pick_minus(int32_t) { pick_step(-1); return 0; }
int32_t key_pick_swap(int32_t) {
  set_current_layer(other_layer());
  return 0;
}

// ---- keys while drawing ----

void draw_step(int32_t dir) {
  const int32_t other = other_layer();
  const int32_t next = step_layer(other, g_tc.cur_layer, dir);
  if (next == other) return;
  set_other_layer(next);
  cur_layer_refresh();
}

void status_info();
void drawing_keys_install();
void drawing_keys_remove();

// ---- net highlight and guide line ----

// Highlights the current net from (x, y): targets are the net's unconnected
// pins when the trace starts on connected copper, else its connected pins.
void highlight_from(int32_t x, int32_t y) {
  highl_memory_set(g_tc.connected ? 2 : 1, x, y, g_tc.connected ? 1 : 0);
  g_tc.hl_net = g_tc.net;
  highl_show_net(g_tc.net);
}

// Takes both ends from the state, never from the current point, so drawing and erasing cover the
// same line.
void guide_line(int32_t mode) {
  draw_line(g_tc.guide_from_x, g_tc.guide_from_y, g_tc.guide_x, g_tc.guide_y, 0,
            core_display_state().highlight_color, 3, 1, mode);
}

// Without the OR bit, mode 1 both draws and erases, so a line must be erased exactly once with
// unchanged ends; guide_drawn guards that. With the bit, mode 0 draws and mode 2 erases.
void guide_erase() {
  if (!g_tc.guide_drawn) return;
  guide_line((disp_draw_modes() & kServiceLineOr) ? 2 : 1);
  g_tc.guide_drawn = false;
}

void guide_draw() {
  if (g_tc.guide_drawn || g_tc.guide_x == HIGHL_UNSET) return;
  g_tc.guide_from_x = g_tc.x, g_tc.guide_from_y = g_tc.y;
  guide_line((disp_draw_modes() & kServiceLineOr) ? 0 : 1);
  g_tc.guide_drawn = true;
}

// The target of the current index; the index restarts when there is none.
void guide_target() {
  if (!highl_next_point(&g_tc.guide_x, &g_tc.guide_y, g_tc.guide_index) && g_tc.guide_index != 0) {
    g_tc.guide_index = 0;
    highl_next_point(&g_tc.guide_x, &g_tc.guide_y, 0);
  }
}

void guide_first() {
  // The erase comes first because it still needs the old target, which the next lines overwrite.
  guide_erase();
  g_tc.guide_index = 0;
  g_tc.guide_x = g_tc.guide_y = HIGHL_UNSET;
  // With the switch off the target stays HIGHL_UNSET, so later calls of guide_draw draw nothing
  // either.
  if (!g_tc.guide_on) return;
  guide_target();
  guide_draw();
}

// Leaves guide_on alone: the next trace gets its guide line again from guide_first without another
// key press.
void guide_reset() {
  guide_erase();
  g_tc.guide_index = 0;
  g_tc.guide_x = g_tc.guide_y = HIGHL_UNSET;
}

// After the current point moved: a target reached within half a grid on
// both axes is done, and the highlight and the guide start from the point.
void guide_redraw() {
  guide_erase();
  // With a grid of 1000 half is 500: a target 400 off in x and 500 off in y counts as reached, one
  // 501 off in y does not. The differences are taken in 64 bits because two int32_t coordinates
  // can lie farther apart than an int32_t holds.
  const int64_t half = grid_get() / 2;
  if (g_tc.guide_x != HIGHL_UNSET && std::llabs(int64_t{g_tc.x} - g_tc.guide_x) <= half &&
      std::llabs(int64_t{g_tc.y} - g_tc.guide_y) <= half) {
    highlight_from(g_tc.x, g_tc.y);
    guide_first();
    return;
  }
  guide_draw();
}

// The first press switches the guide on at target 0, each further press asks for the next target,
// and guide_target starts over when the index runs past the last. No key switches it off;
// trc_mode_end does.
int32_t key_guide(int32_t) {
  guide_erase();
  const bool further = g_tc.guide_on && g_tc.guide_x != HIGHL_UNSET;
  g_tc.guide_on = 1;
  g_tc.guide_index = further ? g_tc.guide_index + 1 : 0;
  guide_target();
  guide_draw();
  return 0;
}

int32_t key_draw_plus(int32_t) { draw_step(1); return 0; }
int32_t key_draw_minus(int32_t) { draw_step(-1); return 0; }

int32_t key_layer_change(int32_t) {
  drc_marks_clear();
  // The via change may put questions to the user, so the drawing keys are unbound until it is
  // done.
  drawing_keys_remove();
  crsh_off();
  const int32_t to = other_layer();
  // 0 means no via was needed or wanted, and the layer switch is left to this handler. On 1 the
  // callee has already placed, removed or refused, and has set the layer itself where it changed.
  if (trc_layer_change_via(g_tc.x, g_tc.y, g_tc.cur_layer, to) == 0) {
    set_current_layer(to);
    // The start is picked afresh on the new layer, so net, code, type and the point itself may
    // change to those of the copper found there.
    trc_start_point(g_tc.x, g_tc.y);
    status_info();
    highlight_from(g_tc.x, g_tc.y);
    guide_first();
  }
  drawing_keys_install();
  crsh_on();
  return 0;
}

// Runs a dialog with the drawing keys saved and the markers cleared.
template <typename F>
void with_keys_saved(F run) {
  // The eight drawing keys and 525, the key place_loop passes to arc_input. The handlers put back
  // are those found on entry, so this also works for key_moving_via_shift, where a different set
  // is bound. The list, the array and both loops must keep the same length.
  static const int32_t keys[] = {774, 773, 514, 515, 535, 525, 517, 527, 537};
  KeyHandler saved[9];
  for (int i = 0; i < 9; ++i) saved[i] = keypre_set(keys[i], nullptr);
  drc_marks_clear();
  run();
  input_hook_enable();
  for (int i = 0; i < 9; ++i) keypre_set(keys[i], saved[i]);
}

int32_t key_trace_code(int32_t) {
  with_keys_saved([] {
    int32_t idx = g_tc.code;
    // A cancelled dialog or an index outside 0..31 leaves the code as it was.
    if (dlg_select_code(19, &idx, 1) == 0 && idx >= 0 && idx < 32) g_tc.code = static_cast<uint8_t>(idx);
  });
  status_info();
  return 0;
}

// The via codes the list offers after its "calculated" entry: those with a
// drill, in code order.
std::vector<uint8_t> defined_via_codes() {
  std::vector<uint8_t> codes;
  const int32_t* drills = tec_drill_table();
  // The counter is wider than the code on purpose: a uint8_t would wrap from 255 to 0 and the loop
  // would not end. Without a drill table the list stays empty.
  for (int32_t c = 240; c <= 255; ++c)
    if (drills && drills[c] != 0) codes.push_back(static_cast<uint8_t>(c));
  return codes;
}

int32_t key_via_code(int32_t) {
  with_keys_saved([] {
    const std::vector<uint8_t> codes = defined_via_codes();
    // Entry 0 stands for the calculated code, so codes[i] is entry i + 1. With codes 240 and 243,
    // a chosen 243 is preselected as entry 2, and picking entry 2 reads codes[1]. A chosen code
    // that has lost its drill is not in the list and entry 0 is preselected.
    int32_t idx = 0;
    if (g_tc.via_code_valid)
      for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == g_tc.via_code) idx = static_cast<int32_t>(i) + 1;
    // Leaves only the lambda; with_keys_saved still puts the keys back.
    if (dlg_select_code(22, &idx, 2) != 0) return;
    if (idx <= 0) g_tc.via_code_valid = false;
    else if (static_cast<size_t>(idx) <= codes.size()) g_tc.via_code = codes[idx - 1], g_tc.via_code_valid = true;
  });
  return 0;
}

int32_t key_highlight(int32_t) {
  drc_marks_clear();
  guide_erase();
  // Toggles on what is actually shown, not on a flag of its own, so it stays right when other code
  // has changed the highlight.
  highl_show_net(highl_shown_net() != TRC_NET_NONE ? TRC_NET_NONE : g_tc.hl_net);
  guide_draw();
  return 0;
}

int32_t key_full(int32_t) { return view_key_zoom_full(); }
int32_t key_in(int32_t) { return view_zoom_in_cursor(); }
int32_t key_out(int32_t) { return view_zoom_out_cursor(); }
int32_t key_pan_cursor(int32_t) { return view_pan_cursor(); }

// Shares 774, 773 and 514 with the layer keys of point picking. Either set overwrites the other
// and removal clears to null instead of restoring, so the two phases must not overlap.
void drawing_keys_install() {
  keypre_set(774, key_draw_plus);
  keypre_set(773, key_draw_minus);
  keypre_set(514, key_layer_change);
  keypre_set(515, key_highlight);
  keypre_set(535, key_guide);
  keypre_set(517, key_trace_code);
  keypre_set(527, key_via_code);
  keypre_set(537, trc_via_shift_key);
}

void drawing_keys_remove() {
  for (int32_t k : {774, 773, 514, 515, 517, 527, 537, 535}) keypre_set(k, nullptr);
}

void status_info() {
  std::string text;
  string_format(text, msg_get_text(30), g_tc.net_name, static_cast<int32_t>(g_tc.code & 63),
                static_cast<int32_t>(g_tc.type & TRC_FLAG_VARIABLE ? 'V' : 'F'));
  stat_print_attr(0, 1792, text.c_str());
  cur_layer_refresh();
}

// Must follow each change of the current net, as the status line prints this copy. Names are cut
// to 40 characters; no net, or a net not found, leaves the text empty.
void keep_net_name() {
  g_tc.net_name[0] = 0;
  if (g_tc.net == TRC_NET_NONE) return;
  if (const NetRec* n = Fndnnet(static_cast<int32_t>(g_tc.net)))
    std::snprintf(g_tc.net_name, sizeof g_tc.net_name, "%s", n->name);
}

}  // namespace

int32_t pick_distance() {
  const TraceSizeTable* t = tec_trace_table();
  // Rounded up, so an odd maximum width of 25001 gives 12501; with a grid of 10000 the result is
  // 12501, with a grid of 20000 it is 20000. Without a size table the grid alone counts.
  const int32_t half_width = t ? (t->max_width + 1) / 2 : 0;
  const int32_t grid = grid_get();
  return half_width > grid ? half_width : grid;
}

namespace {

// ---- net taken over by new copper ----

struct Flood {
  // Both the result and the work queue of flood_from. The handles belong to the flood, the seed
  // included, and inherit_net frees them.
  std::vector<TrcHandle*> traces;   // the copper of no net joined to the new section
  std::vector<PadHandle*> vias;     // vias of no net joined to it
  std::set<uint32_t> nets;          // nets of copper it touches
  // Set anew before each sweep to a vector local to flood_from; valid only during that sweep.
  std::vector<TrcHandle*>* found;   // sweep result
};

// Compares records and not handles, since every find makes a new handle for the same element. This
// is what ends the flood when copper forms a loop.
bool known(const Flood& f, const TrcRec* r) {
  for (TrcHandle* h : f.traces)
    if (h->rec == r) return true;
  return false;
}

// Only collects. The touching tests write to the records and the flood starts further sweeps, and
// both are left until the sweep has returned.
int flood_visit(TrcHandle* h) {
  if (kind_of(h) == TRC_AREA) return 0;
  g_tc.flood->found->push_back(trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

int flood_pad_visit(PadHandle* p) {
  g_tc.pads_found->push_back(pad_handle_copy(pad_handle_alloc(), p));
  return 0;
}

// Whether two trace elements would be connected if they shared a net.
bool touching(const TrcHandle* a, TrcHandle* b) {
  // The clearance test is asked as if both had one net: b borrows the net of a for the call. This
  // writes to the stored record itself, so it must be put back before anything else reads it.
  const uint32_t saved = b->rec->net;
  b->rec->net = a->rec->net;
  const bool r = obj_clearance_test(a, b) == CLR_CONNECTED;
  b->rec->net = saved;
  return r;
}

bool touching_pad(TrcHandle* t, PadHandle* p) {
  // The trace borrows the net here and the pad stays untouched; the trace's net is put back right
  // after the test.
  const uint32_t saved = t->rec->net;
  t->rec->net = p->rec->net;
  const bool r = obj_pad_clearance_test(t, p) == CLR_CONNECTED;
  t->rec->net = saved;
  return r;
}

// The copper of no net that touches the new section (directly or through
// other copper of no net), and the nets of the copper all of it touches.
void flood_from(Flood* f, TrcHandle* seed) {
  f->traces.push_back(seed);
  const TraceSizeTable* t = tec_trace_table();
  // Two traces of the greatest width meet when their centre lines are half a width plus half a
  // width apart, thus one full width; the 1 is a margin on top.
  const int32_t reach = (t ? t->max_width : 0) + 1;
  // The list grows inside the loop, so it is walked by index; a range loop would break when
  // push_back moves the storage. Each element is expanded once, because known() keeps out what is
  // already listed.
  for (size_t i = 0; i < f->traces.size(); ++i) {
    TrcHandle* h = f->traces[i];
    int32_t x1, y1, x2, y2;
    // An arc is looked around over its whole box.
    const int32_t mode = trc_get_ends_or_box(h, &x1, &y1, &x2, &y2) ? SWEEP_WINDOW : SWEEP_SEGMENT;
    std::vector<TrcHandle*> near;
    Flood* saved = g_tc.flood;
    g_tc.flood = f;
    f->found = &near;
    trc_sweep(x1, y1, x2, y2, mode, reach, h->layer, TRC_TRACES, flood_visit);
    g_tc.flood = saved;
    // Each handle found goes one of two ways: into f->traces, which then owns it and skips the
    // free below, or straight to the free.
    for (TrcHandle* w : near) {
      if (w->rec != h->rec && !known(*f, w->rec) && touching(h, w)) {
        if (w->rec->net == TRC_NET_NONE) {
          f->traces.push_back(w);
          continue;
        }
        // Copper that has a net is noted but not queued, so the flood ends at it and does not run
        // through foreign nets.
        f->nets.insert(w->rec->net);
      }
      trc_handle_free(w);
    }
    std::vector<PadHandle*> pads;
    g_tc.pads_found = &pads;
    pad_search_window(x1, y1, x2, y2, 1, pad_search_margin(), h->layer, flood_pad_visit);
    g_tc.pads_found = nullptr;
    for (PadHandle* p : pads) {
      bool kept = false;
      if (touching_pad(h, p)) {
        if (p->rec->net != PAD_NET_NONE) {
          // A pin or via with a net only adds that net. A component pin of no net adds nothing,
          // and only vias of no net carry the flood on.
          f->nets.insert(p->rec->net);
        } else if (!p->rec->comp) {
          bool seen = false;
          // The same via is found again from every trace that meets it, so vias are told apart by
          // position and expanded once.
          for (PadHandle* v : f->vias) seen = seen || (v->x == p->x && v->y == p->y);
          if (!seen) {
            f->vias.push_back(p);
            kept = true;
            // The via carries the net on to copper of no net on its other layers.
            for (int32_t layer = 1; layer <= lay_count(); ++layer) {
              // The layer of h needs no second look, since the sweep around h covers it; layers
              // the via does not reach cannot be joined by it.
              if (layer == h->layer || !(p->rec->layers & lay_index_bit(layer))) continue;
              std::vector<TrcHandle*> at;
              Flood* s2 = g_tc.flood;
              g_tc.flood = f;
              f->found = &at;
              trc_sweep(p->x, p->y, p->x, p->y, SWEEP_SEGMENT, pad_search_margin(), layer, TRC_TRACES, flood_visit);
              g_tc.flood = s2;
              for (TrcHandle* w : at) {
                if (!known(*f, w->rec) && touching_pad(w, p)) {
                  if (w->rec->net == TRC_NET_NONE) {
                    f->traces.push_back(w);
                    continue;
                  }
                  f->nets.insert(w->rec->net);
                }
                trc_handle_free(w);
              }
            }
          }
        }
      }
      // A kept handle now belongs to f->vias; the others end here.
      if (!kept) pad_handle_free(p);
    }
  }
}

// The net of the new section (seed, a kept handle) as it ends up: its own,
// or else the one net of the copper it touches; every copper of no net
// joined to it takes it.
void inherit_net(TrcHandle* seed) {
  // Takes over the seed: it is freed at the end with the rest of the flood, so the caller must not
  // use or free it afterwards.
  Flood f;
  flood_from(&f, seed);
  uint32_t net = seed->rec->net;
  // The net is taken only when it is unambiguous. Touching net 5 twice leaves one entry in the set
  // and gives 5; touching 5 and 7 leaves the copper without a net. A seed with its own net keeps
  // that, whatever it touches.
  if (net == TRC_NET_NONE && f.nets.size() == 1) net = *f.nets.begin();
  if (net != TRC_NET_NONE) {
    // The test spares a seed that already had its net; the other elements were queued because they
    // had none.
    for (TrcHandle* h : f.traces)
      if (h->rec->net == TRC_NET_NONE) h->rec->net = net;
    for (PadHandle* p : f.vias) pad_set_net(p, net, p->rec->layers);
    g_tc.net = net;
    keep_net_name();
  }
  for (TrcHandle* h : f.traces) trc_handle_free(h);
  for (PadHandle* p : f.vias) pad_handle_free(p);
}

bool trace_at(int32_t x, int32_t y, int32_t dist, int32_t layer) {
  TrcHandle* e = trc_find_at(x, y, dist, layer, TRC_TRACES);
  if (e) trc_handle_free(e);
  return e != nullptr;
}

// The direction at right angles to a straight element; trc_delete_segment_cmd passes it on for the
// removal of stubs. TRC_DIAG_DOWN is covered by the default.
uint8_t crossing_kind(uint8_t k) {
  switch (k) {
    case TRC_HORZ: return TRC_VERT;
    case TRC_VERT: return TRC_HORZ;
    case TRC_DIAG_UP: return TRC_DIAG_DOWN;
    default: return TRC_DIAG_UP;
  }
}

// The picture changes only when the via really left the store. The handle stays with the caller,
// who frees it.
void remove_via(PadHandle* p) {
  if (pad_unlink(p)) draw_pad_erase(p);
}

// ---- the move loop ----

// 1 when anything was picked.
// A point asked with the layer keys bound; 0 on Escape.
bool pick_point(int32_t prompt, int32_t* x, int32_t* y) {
  layer_keys_install();
  const int32_t r = input_point(prompt, x, y);
  layer_keys_remove();
  return r != 1;
}

// Ctrl+F5 while a via follows the cursor: the via takes the chosen shift,
// offset from its place snapped to the grid, when it is clear there.
int32_t key_moving_via_shift(int32_t) {
  PadHandle* p = g_tc.moving_via;
  if (!p) return 0;
  if (!grid_is_fine()) {
    via_shift_error();
    return 0;
  }
  const int32_t old_shift = p->rec->shift & PAD_SHIFT_MASK;
  int32_t shift = old_shift;
  with_keys_saved([&shift] {
    int32_t idx = shift;
    if (dlg_select_code(23, &idx, 3) == 0 && idx >= 0 && idx <= PAD_SHIFT_MASK) shift = idx;
  });
  if (shift == old_shift) return 0;
  int32_t dx = 0, dy = 0;
  // Shift 0 keeps the offset at 0, 0, which puts the via on the grid point.
  if (shift) pad_diag_offset(shift, &dx, &dy, p->rec->code);
  const int32_t ox = p->x, oy = p->y;
  // Starting from the snapped place keeps the old shift out of the new one: if grid_snap turns
  // 1030 into 1000 and dx is 40, the via goes to 1040 and not to 1070.
  const int32_t nx = grid_snap(ox) + dx, ny = grid_snap(oy) + dy;
  draw_pad_erase(p);
  // The via leaves the store before the check, which would otherwise meet the via itself. It was
  // already erased from the screen, so a failed unlink has to draw it again.
  if (!pad_unlink(p)) {
    draw_pad(p);
    return 0;
  }
  const PadRec* r = p->rec;
  bool clear = !g_tc.online || pad_check_at(nx, ny, r->net, r->code, r->rotation, r->layers,
                                            static_cast<uint8_t>(r->span & PAD_SPAN_MASK), 1);
  if (clear) {
    p->x = nx, p->y = ny;
    p->rec->shift = static_cast<uint8_t>((p->rec->shift & ~PAD_SHIFT_MASK) | shift);
    // When the new place cannot be linked, position and shift go back to the old values, and the
    // common path below links the via there. The other bits of the shift byte are kept in both
    // directions.
    if (!pad_relink(p)) {
      p->x = ox, p->y = oy;
      p->rec->shift = static_cast<uint8_t>((p->rec->shift & ~PAD_SHIFT_MASK) | old_shift);
      clear = false;
    }
  }
  if (!clear) pad_relink(p);
  draw_pad(p);
  if (clear) design_mark_modified(0x80);
  else err_box(96, 0, 0);
  return 0;
}

void move_highlight(uint32_t net, int32_t x, int32_t y) {
  highl_memory_set(1, x, y, 1);
  g_tc.hl_net = net;
  highl_show_net(net);
}

bool move_loop() {
  // Tells place_loop whether to resume drawing: true once a via or a movable trace was picked,
  // even if it was not moved in the end.
  bool picked = false;
  const int32_t old_mode = view_set_mouse_mode(3);
  keypre_set(515, key_highlight);
  for (;;) {
    int32_t x = 0, y = 0;
    if (!pick_point(18, &x, &y)) break;
    PadHandle* p = pad_find_at(x, y, pad_search_margin(), g_tc.cur_layer);
    // Pins of components are not moved here; the search goes on to a trace at the same point.
    if (p && !p->rec->comp) {
      picked = true;
      move_highlight(p->rec->net, x, y);
      stat_print(0, msg_get_text(29));
      crsh_line_start_straight(x, y);
      g_tc.moving_via = p;
      keypre_set(537, key_moving_via_shift);
      for (;;) {
        int32_t nx = 0, ny = 0;
        if (input_point(0, &nx, &ny) == 1) break;
        if (via_move(p, nx, ny)) {
          design_mark_modified(0x80);
          // A shifted via stands off the point; a via that was merged or
          // deleted is no longer where its handle says.
          const int32_t vx = p->x, vy = p->y;
          const bool gone = (p->flags & PAD_DETACHED) != 0;
          pad_handle_free(p);
          // The move may have relinked the via elsewhere, so a new handle is fetched by position.
          // The position and the detached flag are read before the free, and a via that is gone
          // ends this move.
          p = gone ? nullptr : pad_get_at(vx, vy);
          g_tc.moving_via = p;
          crsh_set_anchor(nx, ny);
          if (!p) break;
        } else {
          err_status(13, 0, 0);
        }
      }
      // The key and moving_via are cleared before the handle is freed, so the shift handler cannot
      // reach a freed via.
      keypre_set(537, nullptr);
      g_tc.moving_via = nullptr;
      crsh_line_end();
      if (p) pad_handle_free(p);
      continue;
    }
    if (p) pad_handle_free(p);
    TrcHandle* e = trc_find_at(x, y, pick_distance(), g_tc.cur_layer, TRC_TRACES);
    if (!e) {
      // A trace on the other layer is taken as well, and its layer becomes current because the
      // drag below works on g_tc.cur_layer.
      e = trc_find_at(x, y, pick_distance(), other_layer(), TRC_TRACES);
      if (e) set_current_layer(other_layer());
    }
    if (!e) {
      err_box(53, 0, 0);
      continue;
    }
    const uint8_t k = kind_of(e);
    if (k == TRC_VECTOR || k == TRC_ARC) {
      err_box(k == TRC_VECTOR ? 91 : 100, 0, 0);
      trc_handle_free(e);
      continue;
    }
    picked = true;
    // The grip moves from the click onto the trace, as the drag and the rubber line start from x,
    // y.
    trc_nearest_point(e, &x, &y);
    move_highlight(e->rec->net, x, y);
    trc_handle_free(e);
    stat_print(0, msg_get_text(28));
    crsh_line_start_straight(x, y);
    for (;;) {
      int32_t nx = 0, ny = 0;
      if (input_point(0, &nx, &ny) == 1) break;
      if (trc_drag_point(x, y, nx, ny, g_tc.cur_layer)) {
        design_mark_modified(0x40);
        x = nx, y = ny;
        crsh_set_anchor(x, y);
        // The new point is the grip of the next drag. If no straight element is left there, there
        // is nothing more to hold and the move ends.
        TrcHandle* again = trc_find_at(x, y, 1, g_tc.cur_layer, TRC_STRAIGHT);
        if (!again) break;
        trc_handle_free(again);
      } else {
        err_status(13, 0, 0);
      }
    }
    crsh_line_end();
  }
  keypre_set(515, nullptr);
  view_set_mouse_mode(old_mode);
  return picked;
}

// Drawing resumes at the saved end: 1 when there is copper of its net there.
bool start_at_saved() {
  // The state is written only after copper was found; on false everything stays as it was and
  // place_loop asks for a new start. A trace of the saved net is looked for first, a pin or via
  // only without one, and it counts only with that net.
  const int32_t x = g_tc.saved_x, y = g_tc.saved_y, layer = g_tc.saved_layer;
  TrcHandle* e = trc_find_at_net(x, y, 0, layer, g_tc.saved_net, -1, TRC_TRACES);
  PadHandle* p = e ? nullptr : pad_find_at(x, y, pad_search_margin(), layer);
  if (p && p->rec->net != g_tc.saved_net) {
    pad_handle_free(p);
    p = nullptr;
  }
  if (!e && !p) return false;
  set_current_layer(layer);
  g_tc.x = x, g_tc.y = y;
  g_tc.net = g_tc.saved_net, g_tc.code = g_tc.saved_code, g_tc.type = g_tc.saved_type;
  g_tc.connected = trace_at(x, y, grid_get() / 2, layer) || (p && pad_is_connected(p));
  if (e) trc_handle_free(e);
  if (p) pad_handle_free(p);
  keep_net_name();
  return true;
}

void save_end() {
  g_tc.saved_x = g_tc.x, g_tc.saved_y = g_tc.y, g_tc.saved_layer = g_tc.cur_layer;
  g_tc.saved_net = g_tc.net, g_tc.saved_code = g_tc.code, g_tc.saved_type = g_tc.type;
}

int32_t add_element(int32_t x, int32_t y, const GeoArc* arc);

// The outer loop finds a start, the inner one adds sections until the input is ended. Ending the
// start prompt instead leads to move_loop: if nothing was picked there, the command is over,
// otherwise drawing resumes at the saved end without a prompt.
void place_loop(bool resume) {
  for (;;) {
    if (!resume) {
      int32_t x = 0, y = 0;
      if (!pick_point(15, &x, &y)) {
        drawing_keys_remove();
        save_end();
        if (!move_loop()) return;
        // Nothing of the net left at the saved end: a new start is asked.
        if (!start_at_saved()) continue;
      } else {
        trc_start_point(x, y);
      }
    }
    // Skips the prompt once only; the next trace asks for its start again.
    resume = false;
    drawing_keys_install();
    status_info();
    highlight_from(g_tc.x, g_tc.y);
    guide_first();
    for (;;) {
      const int32_t colour = disp_get_layer_color(g_tc.cur_layer);
      void* element = nullptr;
      if (arc_input(g_tc.x, g_tc.y, colour ? colour : disp_get_default_color(), 1, 1, &element, &g_tc.entry_mode,
                    0, 525, 0) == 1)
        break;
      drc_marks_clear();
      int32_t x, y;
      arc_input_last_point(&x, &y);
      // The user may switch between lines and arcs during the input, so the mode is read after
      // arc_input returns. A refused section leaves the current point alone, and the next one
      // starts from the same place.
      add_element(x, y, g_tc.entry_mode == 1 ? static_cast<const GeoArc*>(element) : nullptr);
    }
    drawing_keys_remove();
    stat_reset();
    drc_marks_clear();
    guide_reset();
    save_end();
  }
}

}  // namespace

// ---- mode ----

int32_t trc_mode_begin() {
  const int32_t state = core_interaction_state();
  // Already in this mode counts as success and changes nothing; any other busy state refuses the
  // mode.
  if (state == 1) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(1);
  keypre_set(519, key_full);
  keypre_set(520, key_in);
  keypre_set(521, key_out);
  keypre_set(522, key_pan_cursor);
  // The layer is kept from earlier use, and the board may have fewer layers now.
  if (g_tc.cur_layer < 1 || g_tc.cur_layer > lay_count()) g_tc.cur_layer = 1;
  if (g_tc.cur_layer != disp_get_active_layer1() && g_tc.cur_layer != disp_get_active_layer2())
    disp_set_active_layer1(g_tc.cur_layer);
  const int32_t colour = disp_get_layer_color(g_tc.cur_layer);
  rubber_band_set_color(colour ? colour : disp_get_default_color());
  // Via codes run from 240 to 255, so the initial 0 means that none was chosen.
  g_tc.via_code_valid = g_tc.via_code >= 240;
  edit_mode_set_end(trc_mode_end);
  g_tc.connected = false;
  g_tc.free_start = true;
  g_tc.placed = false;
  highl_memory_clear();
  g_tc.hl_net = TRC_NET_NONE;
  return 1;
}

int32_t trc_mode_end() {
  // The end handler is removed only while it is still this one, so a handler set by another mode
  // survives.
  if (edit_mode_get_end() == trc_mode_end) edit_mode_set_end(nullptr);
  core_interaction_state_set(0);
  key_reset_defaults();
  stat_reset();
  view_mark_reset();
  guide_reset();
  g_tc.guide_on = 0;
  highl_reset();
  highl_show_net(TRC_NET_NONE);
  return 0;
}

// ---- layers ----

int32_t trc_cur_layer() { return g_tc.cur_layer; }
// Sets the field alone; trc_make_layer_current also updates the display state and refreshes the
// layer shown.
void trc_set_cur_layer(int32_t layer) { g_tc.cur_layer = layer; }
void trc_make_layer_current(int32_t layer) { set_current_layer(layer); }

void layer_keys_install() {
  keypre_set(774, key_pick_plus);
  keypre_set(773, key_pick_minus);
  keypre_set(514, key_pick_swap);
}

void layer_keys_remove() {
  keypre_set(774, nullptr);
  keypre_set(773, nullptr);
  keypre_set(514, nullptr);
}

void trc_online_check_set(int32_t on) { g_tc.online = on; }
// The violation mode is the design rule check's rule level of the Options.
void trc_violation_mode_set(int32_t mode) { drc_set_rule_level(mode); }
void trc_snap_to_pad_set(int32_t on) { g_tc.snap_to_pad = on; }

int32_t trc_get_width_code() { return g_tc.code; }
int32_t trc_set_width_code(int32_t code) {
  // Written to the saved code too, so that drawing resumed by start_at_saved uses the new code.
  // Only six bits are kept: 64 becomes 0.
  g_tc.code = g_tc.saved_code = static_cast<uint8_t>(code & 63);
  return g_tc.code;
}
int32_t trc_get_type_variable() { return g_tc.type & TRC_FLAG_VARIABLE ? 1 : 0; }
void trc_set_type_variable(int32_t v) { g_tc.type = g_tc.saved_type = v > 0 ? TRC_FLAG_VARIABLE : 0; }
int32_t trc_get_allow_all_angle() { return g_tc.allow_all_angle ? 1 : 0; }
void trc_set_allow_all_angle(int32_t v) { g_tc.allow_all_angle = v > 0 ? 1 : 0; }
int32_t via_get_rotation() { return g_tc.via_rotation; }
void via_set_rotation(int32_t v) { g_tc.via_rotation = static_cast<int16_t>(v); }

void trc_current(int32_t* x, int32_t* y, uint32_t* net, uint8_t* code, uint8_t* type) {
  *x = g_tc.x, *y = g_tc.y, *net = g_tc.net, *code = g_tc.code, *type = g_tc.type;
}

// Drops the pointers to a running flood or a moving via as well, so it is not for use while a
// command runs.
void trc_cmds_reset() { g_tc = TraceCmdState{}; }

// Leaves connected and free_start alone, unlike trc_start_point, which works them out from the
// copper at the point.
void trc_set_current(int32_t x, int32_t y, uint32_t net, uint8_t code, uint8_t type) {
  g_tc.x = x, g_tc.y = y, g_tc.net = net, g_tc.code = code, g_tc.type = type;
  keep_net_name();
}

// ---- start ----

void trc_start_point(int32_t x, int32_t y) {
  const int32_t dist = pick_distance();
  TrcHandle* e = trc_find_at(x, y, dist, g_tc.cur_layer, TRC_ALL);
  PadHandle* p = pad_find_at(x, y, pad_search_margin(), g_tc.cur_layer);
  // The other layer is tried only when the current one has neither a trace element nor a pad at
  // the point.
  if (!e && !p) {
    e = trc_find_at(x, y, dist, other_layer(), TRC_ALL);
    if (e) set_current_layer(other_layer());
  }
  int64_t pad_d2 = 0;
  if (p) pad_d2 = (int64_t{p->x} - x) * (int64_t{p->x} - x) + (int64_t{p->y} - y) * (int64_t{p->y} - y);
  // The nearer of the two wins, by squared distance, and a tie goes to the trace element: with the
  // trace 3 away (9) and the pad centre 2 away (4) the pad is taken.
  if (e && (!p || trc_pnt_dist2(e, x, y) <= pad_d2)) {
    // In a copper area the point stays where it was picked; moving it to the nearest point is for
    // traces only.
    if (kind_of(e) != TRC_AREA) trc_nearest_point(e, &x, &y);
    g_tc.net = e->rec->net;
    g_tc.code = e->rec->code & 63;
    g_tc.type = e->rec->flags & TRC_FLAG_VARIABLE;
    g_tc.connected = true;
    g_tc.free_start = false;
  } else if (p) {
    if (g_tc.snap_to_pad) {
      // A shifted via stands off the point its traces meet.
      pad_centre(p, &x, &y);
    }
    g_tc.net = p->rec->net;
    // A pad has no trace code of its own, so the code comes from the net's class. Without a net,
    // the code in use stays.
    if (g_tc.net != TRC_NET_NONE)
      if (const NetRec* n = Fndnnet(static_cast<int32_t>(g_tc.net))) g_tc.code = n->net_class & 63;
    g_tc.connected = pad_is_connected(p) != 0;
    g_tc.free_start = !g_tc.connected;
  } else {
    // A start on empty board clears the net but keeps code and type from before.
    g_tc.net = TRC_NET_NONE;
    g_tc.free_start = true;
    g_tc.connected = false;
  }
  if (e) trc_handle_free(e);
  if (p) pad_handle_free(p);
  g_tc.x = x, g_tc.y = y;
  keep_net_name();
}

// ---- sections ----

int32_t trc_check_report() {
  const int32_t mode = drc_get_rule_level();   // 2 accept, 1 ask, other refuse
  if (mode == 2) return 1;
  // A refusal leaves the marks on the screen, for the user to see what is in the way; when the
  // question is asked they go away with the answer. Mode 2 returned above and draws none.
  drc_marks_draw();
  sys_beep();
  const char* err1 = err_get_text(1);
  stat_print(0, err1 ? err1 : "");
  if (mode != 1) return 0;
  std::string text = std::string(err1 ? err1 : "") + "; " + msg_get_text(316) + "?";
  char answer = 'N';
  const int32_t closed = ask_yn(text.c_str(), &answer);
  drc_marks_clear();
  input_hook_enable();
  return closed == 0 && answer == 'Y';
}

int32_t trc_add_section(int32_t x, int32_t y) { return add_element(x, y, nullptr); }

namespace {
// A straight section from the current point to (x, y), or the arc ending
// there; 1 when placed.
int32_t add_element(int32_t x, int32_t y, const GeoArc* arc) {
  // A straight section of no length is turned down before any check; an arc is exempt from this
  // test.
  if (!arc && x == g_tc.x && y == g_tc.y) return 0;
  const uint32_t net_before = g_tc.net;
  if (g_tc.online) {
    // A trial element that is checked against the stored ones and freed again; the store is not
    // touched before the section is accepted.
    TrcHandle* tmp = arc ? trc_arc_elem_new(arc, g_tc.cur_layer, g_tc.net, g_tc.code, g_tc.type)
                         : trc_elem_new(g_tc.x, g_tc.y, x, y, g_tc.cur_layer, g_tc.net, g_tc.code, g_tc.type);
    // Reset first, so that the net read after the check comes from this check and not from an
    // earlier one.
    chk_net_met_set(CHK_NET_NONE_YET);
    const int32_t clean = trc_check_others(tmp);
    trc_elem_free(tmp);
    if (!clean) {
      const int32_t met = chk_net_met();
      bool take = false;
      // The offer is made only to a trace without a net, when pads were among the conflicts and a
      // net was recorded. Accepting it also accepts the section; otherwise trc_check_report
      // decides.
      if (g_tc.net == TRC_NET_NONE && (trc_check_result() & CHK_PADS) && met >= 0) {
        const char* err1 = err_get_text(1);
        std::string text = std::string(err1 ? err1 : "") + "; inherite net?";
        char answer = 'Y';
        take = ask_yn(text.c_str(), &answer) == 0 && answer == 'Y';
        if (take) {
          g_tc.net = static_cast<uint32_t>(met);
          keep_net_name();
        }
      }
      if (!take && !trc_check_report()) return 0;
    }
  }
  crsh_off();
  guide_erase();
  // The highlight follows the copper it was drawn from: it is taken away
  // before the copper changes and drawn again for the net as it ends up.
  const uint32_t shown = highl_shown_net();
  if (shown != TRC_NET_NONE) highl_show_net(TRC_NET_NONE);
  const int32_t x0 = g_tc.x, y0 = g_tc.y;
  TrcHandle* seed = nullptr;
  bool cut;
  if (arc) {
    TrcHandle* h = trc_insert_arc(arc, g_tc.cur_layer, g_tc.net, g_tc.code, g_tc.type);
    cut = h != nullptr;
    if (cut) {
      trc_draw(h, 0);
      // inherit_net frees its seed, so it gets a copy of its own.
      seed = trc_handle_copy(trc_handle_alloc(), h);
    }
  } else {
    cut = trc_cut_line(x0, y0, x, y, g_tc.cur_layer, g_tc.net, g_tc.code, g_tc.type, 1, 0) != 0;
    // trc_cut_line does not hand back an element, so the new copper is looked up along the section
    // just drawn. When none is found, only the spreading of the net is left out.
    if (cut) seed = trc_find_on_segment(x0, y0, x, y, 1, g_tc.cur_layer, TRC_TRACES);
  }
  // The current point moves only after success; after a failure the next section starts again from
  // the old point.
  if (cut) {
    g_tc.x = x, g_tc.y = y;
    g_tc.free_start = false;
    design_mark_modified(0x40);
    g_tc.placed = true;
    if (seed) inherit_net(seed);
  } else {
    err_status(13, 0, 0);
  }
  if (g_tc.net != net_before && g_tc.net != TRC_NET_NONE) g_tc.hl_net = g_tc.net;
  // A highlight the user switched off stays off while the net is the same; a changed net is shown
  // in any case.
  if (shown != TRC_NET_NONE || g_tc.net != net_before) highl_show_net(g_tc.hl_net);
  crsh_on();
  guide_redraw();
  return cut ? 1 : 0;
}
}  // namespace

// ---- layer change ----

int32_t trc_layer_change_via(int32_t x, int32_t y, int32_t from, int32_t to) {
  // The return value says who finishes: 1 means the matter is settled here, also when refused, and
  // 0 tells the caller to switch the layer and start anew at the point.
  const uint32_t both = lay_index_bit(from) | lay_index_bit(to);
  const int span = via_span_for_mask(both);
  if (span < 0) return 1;
  uint32_t design_mask = 0;
  // A span may name layers this board does not have; the mask leaves only the bits of existing
  // ones.
  for (int32_t l = 1; l <= lay_count(); ++l) design_mask |= lay_index_bit(l);
  const uint32_t layers = static_cast<uint32_t>(via_span_layer_mask(span)) & design_mask;
  const uint8_t code = g_tc.via_code_valid ? g_tc.via_code : static_cast<uint8_t>(via_code_of_span(span));
  const int32_t grid = grid_get();
  PadHandle* p = pad_find_at(x, y, pad_search_margin(), 0);
  if (!p) {
    // No trace ends near enough on the old layer, so there is nothing for a via to join. With a
    // grid of 1000 the reach is 750.
    if (!trace_at(x, y, (grid * 3) / 4, from)) return 0;
    int32_t vx = x, vy = y;
    if (g_tc.via_shift) {
      int32_t dx = 0, dy = 0;
      // When this code has no offset for the shift, the setting is dropped with a notice and the
      // via goes on the point itself.
      if (pad_diag_offset(g_tc.via_shift, &dx, &dy, code)) vx += dx, vy += dy;
      else g_tc.via_shift = 0, stat_notice(msg_get_text(315));
    }
    if (g_tc.online && !pad_check_at(vx, vy, g_tc.net, code, g_tc.via_rotation, layers, static_cast<uint8_t>(span), 1) &&
        !trc_check_report())
      return 1;
    PadHandle* v = pad_insert(vx, vy, nullptr, g_tc.net, code, g_tc.via_rotation, static_cast<uint8_t>(g_tc.via_shift),
                              static_cast<uint8_t>(span), layers, PAD_PIN_VIA);
    if (!v) {
      err_status(13, 0, 0);
      return 1;
    }
    draw_pad(v);
    // The current point is not moved to the shifted via: the trace goes on from the point, where
    // the traces of both layers meet.
    set_current_layer(to);
    stat_clear_left();
    std::string text;
    string_format(text, msg_get_text(g_tc.via_code_valid ? 312 : 311), static_cast<int32_t>(code - 240));
    stat_print(0, text.c_str());
    design_mark_modified(0x80);
    g_tc.placed = true;
    return 1;
  }
  int32_t result = 1;
  if (p->rec->comp) {
    // Zero only if the pin covers each layer the change needs: needing 0110, a pin with 0111
    // leaves 0, a pin with 0010 leaves 0100. A pin that covers them does the work of a via;
    // without a trace on the old layer the caller starts afresh at the pin.
    if (!(layers & ~p->rec->layers)) {
      set_current_layer(to);
      result = trace_at(x, y, 1, from) ? 1 : 0;
    } else if (trace_at(x, y, 1, from)) {
      err_box(112, 0, 0);
    } else {
      result = 0;
    }
    pad_handle_free(p);
    return result;
  }
  uint32_t conn = 0;
  pad_conn_layer_mask(p, &conn);
  const int count = __builtin_popcount(conn);
  // The via joins nothing on the layer being left, and at most one other layer. This takes back a
  // via just placed: changing again before drawing removes it and returns to the first layer.
  if (count < 2 && !(conn & lay_index_bit(from))) {
    remove_via(p);
    set_current_layer(to);
  } else if (count >= 2) {
    int first = 0, second = 0;
    // Finds the two lowest connected layers, the first hit filling first and the next second:
    // layers 1, 3 and 4 give 1 and 3. The count above makes sure there are two.
    for (int32_t l = 1; l <= LAY_MAX && !second; ++l)
      if (conn & lay_index_bit(l)) (first ? second : first) = l;
    std::string a = layer_name_of_index(first);
    std::string b = layer_name_of_index(second);
    std::string text;
    string_format(text, msg_get_text(472), a.c_str(), b.c_str());
    char answer = 'N';
    if (ask_yn(text.c_str(), &answer) == 0 && answer == 'Y') {
      remove_via(p);
      set_current_layer(to);
    } else if (trace_at(x, y, 1, from)) {
      // A widened via has to keep what it already joins as well as the layers of this change; if
      // it reaches them all, only the current layer changes.
      const uint32_t want = conn | layers;
      if (!(want & ~p->rec->layers)) {
        set_current_layer(to);
      } else {
        const int wide = via_span_for_mask(want);
        const uint32_t wide_layers = wide >= 0 ? static_cast<uint32_t>(via_span_layer_mask(wide)) & design_mask : 0;
        // A via with a code of its own keeps it when widened; the others take the code that
        // belongs to the new span.
        const uint8_t wide_code = (p->rec->span & PAD_SPAN_OWN_CODE) ? p->rec->code
                                                                     : static_cast<uint8_t>(via_code_of_span(wide));
        // The via leaves the tree for its own check.
        if (wide >= 0 && pad_unlink(p)) {
          const bool fits = !g_tc.online ||
                            pad_check_at(p->x, p->y, p->rec->net, wide_code, p->rec->rotation, wide_layers,
                                         static_cast<uint8_t>(wide), 1) ||
                            trc_check_report();
          // The record changes only after the check passed or was overruled. Either way the via is
          // linked again below, so a refusal leaves it as it was. The flag bits next to the span
          // survive the new span number.
          if (fits) {
            draw_pad_erase(p);
            p->rec->span = static_cast<uint8_t>((p->rec->span & ~PAD_SPAN_MASK) | wide);
            p->rec->code = wide_code;
            p->rec->layers = wide_layers;
          }
          pad_relink(p);
          if (fits) {
            draw_pad(p);
            design_mark_modified(0x80);
            set_current_layer(to);
          }
        }
      }
    } else {
      result = 0;
    }
    status_info();
    input_hook_enable();
  } else {
    // Here the only connection is on the layer being left, so the via is taken out and the current
    // layer stays.
    remove_via(p);
  }
  pad_handle_free(p);
  return result;
}

// ---- commands ----

namespace {
int32_t place_cmd(int32_t mode) {
  input_allow_layer_keys(1);
  g_tc.entry_mode = mode;
  place_loop(false);
  // The highlight served the drawing only, so its targets and the shown net are cleared when the
  // loop ends.
  highl_reset();
  highl_memory_clear();
  highl_show_net(TRC_NET_NONE);
  return 1;
}
}  // namespace

int32_t trc_place_cmd() { return place_cmd(0); }
int32_t trc_arc_cmd() { return place_cmd(1); }

int32_t trc_continue_cmd() {
  // place_loop(true) skips the start prompt for the first trace; net, code, type and layer go on
  // as they stand in the state.
  g_tc.x = g_tc.saved_x, g_tc.y = g_tc.saved_y;
  place_loop(true);
  highl_reset();
  highl_memory_clear();
  highl_show_net(TRC_NET_NONE);
  return 1;
}

int32_t trc_move_cmd() {
  move_loop();
  return 1;
}

int32_t trc_layer_push_cmd() {
  for (;;) {
    int32_t x = 0, y = 0;
    if (!pick_point(493, &x, &y)) break;
    TrcHandle* e = trc_find_at(x, y, grid_get() / 2, g_tc.cur_layer, TRC_TRACES);
    if (!e) {
      err_box(103, 0, 0);
      continue;
    }
    const uint8_t k = kind_of(e);
    // The kind is read before the handle goes; trc_layer_push finds the element again from the
    // point.
    trc_handle_free(e);
    if (k == TRC_VECTOR || k == TRC_ARC) {
      err_box(k == TRC_VECTOR ? 101 : 102, 0, 0);
      continue;
    }
    wait_cursor_begin();
    crsh_off();
    if (!trc_layer_push(x, y, g_tc.cur_layer)) err_status(13, 0, 0);
    crsh_on();
    wait_cursor_end();
  }
  return 1;
}

int32_t trc_delete_segment_cmd() {
  for (;;) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!pick_point(16, &x1, &y1)) break;
    TrcHandle* picked = trc_find_at(x1, y1, pick_distance(), g_tc.cur_layer, TRC_TRACES);
    if (!picked) {
      err_box(103, 0, 0);
      continue;
    }
    crsh_line_start_straight(x1, y1);
    const int32_t r = input_point(17, &x2, &y2);
    crsh_line_end();
    if (r == 1) {
      trc_handle_free(picked);
      continue;
    }
    TrcHandle* target = nullptr;
    uint8_t k = 0;
    // The same point twice means the whole element picked first. The handle moves to target and
    // picked becomes null, so that it is freed once only.
    if (x1 == x2 && y1 == y2) {
      target = picked, picked = nullptr;
    } else {
      // The two points give the direction, and only an element of that kind is taken. (0,0) to
      // (5,5) has equal differences x - y and is TRC_DIAG_UP; (0,5) to (5,0) has equal sums of 5
      // and is TRC_DIAG_DOWN.
      if (x1 == x2) k = TRC_VERT;
      else if (y1 == y2) k = TRC_HORZ;
      else if (int64_t{x1} - y1 == int64_t{x2} - y2) k = TRC_DIAG_UP;
      else if (int64_t{x1} + y1 == int64_t{x2} + y2) k = TRC_DIAG_DOWN;
      if (k) {
        target = trc_find_on_segment(x1, y1, x2, y2, grid_get() / 2, g_tc.cur_layer, k);
        // Two points in line can also lie on one arc, so arcs are tried when no straight element
        // holds both.
        if (!target) target = trc_find_on_segment(x1, y1, x2, y2, grid_get() / 2, g_tc.cur_layer, TRC_ARC);
      } else {
        // At any other angle both points must hit the same record, otherwise nothing is deleted.
        TrcHandle* second = trc_find_at(x2, y2, pick_distance(), g_tc.cur_layer, TRC_TRACES);
        if (second && second->rec == picked->rec) target = picked, picked = nullptr;
        if (second) trc_handle_free(second);
      }
    }
    if (picked) trc_handle_free(picked);
    if (!target) continue;
    if (trc_unlink(target)) {
      trc_erase(target, 0);
      const uint8_t tk = kind_of(target);
      if (tk & TRC_STRAIGHT) {
        int32_t ex1, ey1, ex2, ey2;
        trc_get_ends(target, &ex1, &ey1, &ex2, &ey2);
        // With the element gone, short pieces at right angles to it may be left without purpose.
        // The ends come from the target, whose handle stays usable after the unlink.
        trc_remove_stubs(ex1, ey1, ex2, ey2, g_tc.cur_layer, target->rec->net, target->rec->code,
                         crossing_kind(tk), 1);
      }
      design_mark_modified(0x40);
    }
    trc_handle_free(target);
  }
  return 1;
}

int32_t route_cmd_begin() { return route_mode_begin(); }

// ---- object information and edit ----

namespace {

enum class Found { kNone, kPin, kVia, kTrace, kText, kComponent, kArea };

// What lies at a point: pins and vias on any layer first, then the trace
// element on the current layer within half a grid, then (with texts) the
// nearest board text, then the component and the copper area under the
// point, a choice between the two when both are there (kNone on Cancel).
struct ObjectAt {
  // Owns the pad and trace handles and frees them when it goes out of scope, whichever way the
  // search ended; text and component are borrowed.
  Found what = Found::kNone;
  PadHandle* pad = nullptr;
  TrcHandle* trace = nullptr;  // a trace element or the copper area
  TextRec* text = nullptr;
  CompRec* comp = nullptr;
  bool cancelled = false;      // the choice between component and area was cancelled
  ~ObjectAt() {
    if (pad) pad_handle_free(pad);
    if (trace) trc_handle_free(trace);
  }
};

void object_at(int32_t x, int32_t y, bool texts, ObjectAt* o) {
  // The order of the tests is the priority, and each hit returns at once, so at most one of pad,
  // trace and text is set.
  if ((o->pad = pad_find_at(x, y, pad_search_margin(), 0))) {
    o->what = o->pad->rec->comp ? Found::kPin : Found::kVia;
    return;
  }
  if ((o->trace = trc_find_at(x, y, grid_get() / 2, g_tc.cur_layer, TRC_TRACES))) {
    o->what = Found::kTrace;
    return;
  }
  if (texts && (o->text = txt_find_nearest(x, y, -4))) {
    o->what = Found::kText;
    return;
  }
  o->comp = cmp_find_at(x, y);
  o->trace = area_at_point(x, y, g_tc.cur_layer);
  if (o->comp && o->trace) {
    const int32_t choice = dlg_choose_object("Component", "Copper area");
    if (choice == 0) {
      // Leaves what at kNone, and the flag keeps show_object from reporting that nothing was
      // found.
      o->cancelled = true;
      return;
    }
    o->what = choice == 1 ? Found::kComponent : Found::kArea;
  } else if (o->comp) {
    o->what = Found::kComponent;
  } else if (o->trace) {
    o->what = Found::kArea;
  }
}

// The information dialog of the object at the point, or with edit set the
// dialog that changes it.
void show_object(int32_t x, int32_t y, bool edit) {
  ObjectAt o;
  object_at(x, y, edit, &o);
  // Pins and vias open the same dialog for information and for editing; for the other kinds edit
  // picks the changing dialog. Texts are found only with edit set, so they need no information
  // dialog.
  switch (o.what) {
    case Found::kPin: dlg_pad_info(o.pad); break;
    case Found::kVia: dlg_via_info(o.pad); break;
    case Found::kTrace: edit ? dlg_change_trace(o.trace) : dlg_trace_info(o.trace); break;
    case Found::kText: dlg_change_text(o.text); break;
    case Found::kComponent: edit ? dlg_edit_component(o.comp) : dlg_component_info(o.comp); break;
    case Found::kArea: edit ? dlg_change_copper_area(o.trace) : dlg_copper_area_info(o.trace); break;
    case Found::kNone:
      if (!o.cancelled) msg_report("Item not found", 0, 1, 0);
      break;
  }
}

}  // namespace

int32_t obj_info_cmd() {
  for (;;) {
    int32_t x = 0, y = 0;
    if (!pick_point(448, &x, &y)) break;
    show_object(x, y, false);
  }
  return 1;
}

int32_t obj_edit_at_point(int32_t x, int32_t y) {
  show_object(x, y, true);
  return 1;
}

int32_t trc_via_shift_key(int32_t) {
  if (!grid_is_fine()) {
    via_shift_error();
    return 0;
  }
  with_keys_saved([] {
    int32_t idx = g_tc.via_shift;
    // Takes effect on the next via placed by trc_layer_change_via; vias on the board are not
    // touched. While a via is being moved, the same key runs key_moving_via_shift instead.
    if (dlg_select_code(23, &idx, 3) == 0 && idx >= 0 && idx <= 4) g_tc.via_shift = idx;
  });
  return 0;
}

// ---- helpers ----

int32_t grid_is_fine() { return grid_get() < kCoarseGrid ? 1 : 0; }

void edit_overlays_hide() {
  // Hide and show go in pairs: a second hide before the show would store TRC_NET_NONE over the net
  // to bring back.
  g_tc.hidden_net = highl_shown_net();
  if (g_tc.hidden_net != TRC_NET_NONE) highl_show_net(TRC_NET_NONE);
  trc_sel_hide();
  area_outline_erase();
  drc_marks_clear();
}

// The redraw took the guide line away with everything else.
void edit_overlays_show() {
  if (g_tc.hidden_net != TRC_NET_NONE) highl_show_net(g_tc.hidden_net);
  g_tc.hidden_net = TRC_NET_NONE;
  area_outline_draw();
  g_tc.guide_drawn = false;
  guide_draw();
}

void via_code_set_auto(PadHandle* via, uint8_t code) {
  // A code set for this via alone is not overwritten.
  if (via->rec->span & PAD_SPAN_OWN_CODE) return;
  // The code changes only while the via is out of the store, and a via that cannot be unlinked
  // keeps its old code.
  if (!pad_unlink(via)) return;
  via->rec->code = code;
  pad_relink(via);
}

int32_t via_span_first_layer(const PadHandle* via) {
  // The mask strips the flag bits that share the byte with the span number, leaving the index into
  // the active span table. The table holds stack positions, so the result is turned into a layer
  // number, not an index.
  const ViaSpan& s = via_span_active()[via->rec->span & PAD_SPAN_MASK];
  return lay_pos_to_num(s.first);
}

int32_t via_span_last_layer(const PadHandle* via) {
  const ViaSpan& s = via_span_active()[via->rec->span & PAD_SPAN_MASK];
  return lay_pos_to_num(s.last);
}
