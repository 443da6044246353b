/*
 * Each status_panes_update reads layer, net, cursor, unit and mode from the core, compares them
 * with what was last shown and sends the differences through the installed writer. The shared
 * g_panes holds both callbacks, the last-shown values, the measuring mode and the nets; the last
 * two are handed out by reference, so a caller's change reaches the bar at the next update. The
 * other functions map layer numbers and command ids and choose the line restored on idle.
 */
#include "shell/status_panes.h"

#include <optional>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shape_editor.h"
#include "core/services.h"
#include "libs/graph/angles.h"

namespace {
struct Shown {
  std::optional<uint32_t> net;
  // Stands for unknown: even the empty layer text of a state above 6 differs from it and is
  // written.
  std::string layer_text = "-1";
  std::optional<int32_t> measuring, x, y, distance, unit, state;
};

struct Panes {
  PaneWriter writer;
  BarRefresh bar;
  Shown shown;
  int32_t measuring = 0;
  uint32_t nets[33];
  Panes() {
    for (uint32_t& n : nets) n = 0xFFFF;
  }
} g_panes;

void write(int32_t pane, const std::string& text) {
  // Without a writer the text is dropped, yet callers have already recorded it as shown; a writer
  // installed later needs status_panes_reset to receive unchanged values.
  if (g_panes.writer) g_panes.writer(pane, text);
}

// Records value as shown; true when it differs from what was shown.
template <class T>
bool changed(std::optional<T>& shown, T value) {
  if (shown && *shown == value) return false;
  shown = value;
  return true;
}

std::string coord(int32_t v) {
  char buf[48];
  coord_format(v, buf, 1);
  return buf;
}

const char* mode_text(int32_t state) {
  static const char* const kModes[] = {"", "TRACE", "COMP", "BLOCK", "TEXT", "SHAPE", "NET"};
  return state >= 1 && state <= 6 ? kModes[state] : "";
}
}  // namespace

void status_panes_set_writer(PaneWriter writer) { g_panes.writer = std::move(writer); }
void status_panes_set_bar_refresh(BarRefresh refresh) { g_panes.bar = std::move(refresh); }
void status_panes_reset() { g_panes.shown = Shown{}; }
int32_t& measure_mode() { return g_panes.measuring; }
// An index outside 0..32 shares slot 0, so writing through it changes that slot.
uint32_t& layer_current_net(int32_t index) { return g_panes.nets[index >= 0 && index <= 32 ? index : 0]; }

void status_panes_update(int32_t force) {
  Shown& s = g_panes.shown;
  const int32_t state = core_interaction_state();
  CoreDisplayState& d = core_display_state_edit();

  // The layer text; a current layer outside the pair becomes the pair's second.
  const int32_t l1 = disp_get_active_layer1(), l2 = disp_get_active_layer2();
  if (d.current_layer != l1 && d.current_layer != l2) d.current_layer = l2;
  // Read after the layer correction above, so the net belongs to the layer the pane names.
  const uint32_t net = layer_current_net(d.current_layer) & 0xFFFF;
  if (changed(s.net, net)) {
    const NetRec* rec = net == 0xFFFF ? nullptr : Fndnnet(static_cast<int32_t>(net));
    write(7, rec ? "[" + std::string(rec->name) + "]" : "[-]");
  }
  std::string layer_text;
  if (state == 4) {
    layer_text = layer_name_of_index(d.current_layer);
  } else if (state <= 6) {
    const int32_t other = d.current_layer == l1 ? l2 : l1;
    layer_text = std::string(layer_name_of_index(d.current_layer)) + " (" + layer_name_of_index(other) + ")";
  }
  const bool layers = layer_text != s.layer_text || force;
  if (layers) {
    s.layer_text = layer_text;
    write(5, layer_text);
  }
  if (g_panes.bar) g_panes.bar(force, layers);

  const int32_t measuring = g_panes.measuring ? 1 : 0;
  if (changed(s.measuring, measuring)) write(1, measuring ? "R" : " ");

  int32_t cx, cy;
  cursor_get_pos(&cx, &cy);
  int64_t x, y, dist = 0;
  if (measuring) {
    int32_t ox, oy;
    input_get_last_point(&ox, &oy);
    // Widened before subtracting, because two int32 coordinates can differ by more than an int32
    // holds; i32 clamps the result later.
    x = int64_t{cx} - ox, y = int64_t{cy} - oy;
    // Adding 50 before dividing by 100 rounds to nearest: 549 gives 5, 550 gives 6.
    dist = (geo_sqrt100(x * x + y * y) + 50) / 100;
  } else if (shp_edit_active()) {
    x = cx, y = cy;
  } else {
    int32_t rx, ry;
    brd_ref_point_get(&rx, &ry);
    x = int64_t{cx} - rx, y = int64_t{cy} - ry;
  }
  auto i32 = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
  const int32_t unit = board_unit_get();
  // Taken before s.unit is updated below; afterwards it would be false and unchanged coordinates
  // would keep their old text.
  const bool unit_changed = !s.unit || *s.unit != unit;
  const bool numeric = disp_get_numeric_cursor() != 0;
  // changed() stands first so that the new value is recorded even when the unit alone forces the
  // write.
  if (changed(s.x, i32(x)) || unit_changed) write(2, numeric ? coord(i32(x)) : "");
  if (changed(s.y, i32(y)) || unit_changed) write(3, numeric ? coord(i32(y)) : "");
  if (changed(s.distance, i32(dist)) || unit_changed)
    write(11, measuring ? "Dist : " + coord(i32(dist)) : "");
  if (changed(s.unit, unit)) write(13, unit == 1 ? "[mil]" : unit == 0 ? "[mm]" : "");
  if (changed(s.state, state)) write(9, mode_text(state));
}

bool layer_exists(int32_t layer) { return lay_num_to_index(layer) <= lay_count(); }
bool layer_shown(int32_t layer) { return disp_get_layer_visible(lay_num_to_index(layer)) != 0; }

// 33031 top, 33041 bottom, 33032..33040 inner 1..9, 33042 inner 10 and
// 33044..33063 inner 11..30; 0 for another id.
int32_t layer_of_command(int32_t id) {
  if (id == 33031) return -1;
  if (id == 33041) return -2;
  if (id >= 33032 && id <= 33040) return id - 33031;
  if (id == 33042) return 10;
  // The offset differs from the first inner range because 33041 and 33043 are not inner layers:
  // 33040 - 33031 = 9, but 33044 - 33033 = 11.
  if (id >= 33044 && id <= 33063) return id - 33033;
  return 0;
}

std::string status_line_to_restore(const std::string& pane0, const std::string& idle_text) {
  if (pane0 != idle_text) return {};
  std::string line = stat_line_text() ? stat_line_text() : "";
  // For an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}
