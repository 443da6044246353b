/*
 * Creates nets and moves pins into or out of the current net by picking them on the board. The
 * current net's name, number and class sit in one shared state that outlives a command; beginning
 * the edit mode looks the name up again and refreshes the other two. Adding and removing pins
 * share one loop, where the mode decides which pads are taken, what is logged and which net is
 * set. The loop needs a current net that exists in the table.
 */
#include "core/board/net_edit.h"

#include <cstring>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"

namespace {

struct NetEdit {
  char name[NET_EDIT_NAME_LEN + 1] = "";  // current net name, kept between commands
  uint32_t net = NET_NONE;                // current net number
  int32_t net_class = 1;                  // trace code of a net created here
  int32_t picking = 0;                    // the pick loop runs
  uint32_t highlighted = NET_NONE;        // net shown while picking
} g_ned;

// Ends the pick loop as Escape does.
int32_t key_end_pick(int32_t) { return 27; }

void status_text(int32_t mode) {
  char text[300];
  if (mode == 1 || mode == 2) {
    const char* msg = msg_get_text(mode == 1 ? 270 : 271);
    string_format(text, msg, g_ned.name);
    // Centres the text. The 2 added back stands for a "%s" in the message, which the name
    // replaces: with 80 columns, a 20-character message and a 4-character name the column is 29
    // and the text is 22 long.
    int32_t col = (stat_line_len() - static_cast<int32_t>(std::strlen(msg)) -
                   static_cast<int32_t>(std::strlen(g_ned.name)) + 2) / 2;
    stat_print_attr(col < 0 ? 0 : col, 1, text);
  } else {
    string_format(text, msg_get_text(272), g_ned.name);
    stat_print(0, text);
  }
}

int32_t create_current() {
  if (net_next_number() > NET_EDIT_MAX_NEXT) {
    err_box(19, 0, 0);
    return 0;
  }
  string_normalize_name(g_ned.name);
  if (!g_ned.name[0]) {
    err_box(16, 0, 0);
    return 0;
  }
  char key[NET_EDIT_NAME_LEN + 1];
  // The lookup gets a copy, so g_ned.name stays as normalised for net_create below.
  string_copy(key, g_ned.name, sizeof key);
  if (net_number_by_name(key) != NET_NONE) {
    err_box(14, 0, 0);
    g_ned.name[0] = 0;
    return 0;
  }
  // The cast keeps the low 8 bits of the class.
  uint16_t n = net_create(g_ned.name, static_cast<uint8_t>(g_ned.net_class));
  if (n == NET_NONE) return 0;   // the table refused it and said why
  g_ned.net = n;
  status_text(0);
  design_mark_modified(0x1000);
  return 1;
}

// Needs a record with a component, which pick_loop checks first. A net or pin without a name is
// logged as empty text.
void log_pin(int32_t code, uint32_t net, const PadRec* rec) {
  const NetRec* n = Fndnnet(static_cast<int32_t>(net));
  const char* pin = shp_pin_name(rec->comp->shape, rec->pin);
  backanno_log_add(code, n ? n->name : "", rec->comp->refdes, pin ? pin : "", static_cast<const char*>(nullptr));
}

// Whether the point is taken in this mode; mode 1 may ask first.
bool take(PadHandle* h, int32_t mode) {
  const PadRec* rec = h->rec;
  // Removing takes just pads of the current net. Adding needs a pad with a component that is not
  // in the net yet, and asks before taking it from another net.
  if (mode == 2) return rec->net == g_ned.net;
  if (!rec->comp || rec->net == g_ned.net) return false;
  if (rec->net == NET_NONE) return true;
  char answer = 'Y';
  ask_yn_msg(713, &answer);
  return answer == 'Y';
}

void pick_loop(int32_t mode) {
  if (!Fndnnet(static_cast<int32_t>(g_ned.net))) {
    err_box(16, 0, 0);
    return;
  }
  status_text(mode);
  highl_set_net(g_ned.net, 0, 0, 0);
  g_ned.highlighted = g_ned.net;
  g_ned.picking = 1;
  int32_t x, y;
  while (input_point(0, &x, &y) != 1) {
    PadHandle* h = pad_find_at(x, y, pad_search_margin(), core_display_state().current_layer);
    if (!h) continue;
    if (take(h, mode)) {
      PadRec* rec = h->rec;
      // The old net is read before pad_set_net replaces it. A pin moved between nets is logged
      // twice, 7 with the net it leaves and 8 with the one it joins; a removed pin gets just the
      // 7.
      uint32_t old = rec->net;
      if (rec->comp) {
        if (mode == 1 && old != NET_NONE) log_pin(7, old, rec);
        log_pin(mode == 1 ? 8 : 7, g_ned.net, rec);
      }
      // Erased while the record still has its old net and drawn after the change, so each drawing
      // matches the record at that moment.
      draw_pad_erase(h);
      pad_set_net(h, mode == 1 ? g_ned.net : NET_NONE, rec->layers);
      draw_pad(h);
      draw_pad_mark(h, 0, 0);
      // The pin's net is design data: the change must be saved.
      design_mark_modified(0x1080);
    }
    // Reached for refused pads too, so every handle found is released.
    pad_handle_free(h);
  }
  g_ned.picking = 0;
  g_ned.highlighted = NET_NONE;
  highl_set_net(NET_NONE, 0, 0, 0);
}

}  // namespace

int32_t net_edit_begin() {
  int32_t state = core_interaction_state();
  // Already in this mode counts as success with nothing set up again; any other state except 0
  // refuses.
  if (state == 6) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(6);
  keypre_set(515, key_end_pick);
  char key[NET_EDIT_NAME_LEN + 1];
  string_copy(key, g_ned.name, sizeof key);
  // The net may have been changed or deleted since the last command, so the kept name is looked up
  // anew; if it is gone, the state falls back to no net and class 1.
  NetRec* rec = g_ned.name[0] ? net_find_by_name(key) : nullptr;
  if (rec) {
    g_ned.net_class = rec->net_class & NET_CLASS_CODE;
    g_ned.net = net_number_by_name(key);
  } else {
    g_ned.net_class = 1;
    g_ned.name[0] = 0;
    g_ned.net = NET_NONE;
  }
  status_text(0);
  edit_mode_set_end(net_edit_end);
  return 1;
}

// Undoes the key set by net_edit_begin and frees the interaction state. g_ned is left alone, so
// the next begin can resume with the same net.
int32_t net_edit_end() {
  core_interaction_state_set(0);
  key_reset_defaults();
  scr_flush();
  return 0;
}

int32_t net_create_named(const char* name, int32_t net_class) {
  string_copy(g_ned.name, name ? name : "", sizeof g_ned.name);
  g_ned.net_class = net_class;
  return create_current();
}

int32_t net_edit_set_current(const char* name) {
  char key[NET_EDIT_NAME_LEN + 1];
  string_copy(key, name ? name : "", sizeof key);
  uint16_t n = net_number_by_name(key);
  if (n == NET_NONE) return 0;
  g_ned.net = n;
  // The name is taken from the net's record, so the spelling is the table's. An unknown name has
  // returned before anything changed.
  string_copy(g_ned.name, Fndnnet(n)->name, sizeof g_ned.name);
  status_text(0);
  return 1;
}

int32_t net_edit_add_pins() {
  pick_loop(1);
  return 1;
}

int32_t net_edit_cmd() {
  pick_loop(2);
  return 1;
}

int32_t net_rats_draw(uint32_t net, int32_t) { return net_highlight(net, 0, 0); }

const char* net_edit_name() { return g_ned.name; }
uint32_t net_edit_current() { return g_ned.net; }
int32_t net_edit_class() { return g_ned.net_class; }
uint32_t net_edit_highlighted() { return g_ned.highlighted; }
void net_edit_reset() { g_ned = NetEdit{}; }
