/*
 * Runs the router from a command down to a single pass. A command sets route_mode, plus a window
 * or component where it has one, and calls route_run, which picks the strategy from route_letter
 * and restores the via shift and the crosshair afterwards. The orthogonal pass leads on to the
 * all-direction pass, and that one to the via reduction, as long as no pass is stopped and the
 * mode and options allow it. The reduction rips up and reroutes one net at a time, holding a copy
 * of the old copper in case the result is worse.
 */
#include "core/route/route_drivers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/board/component_cmds.h"
#include "core/board/component_draw.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/reports.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/route/route_lines.h"
#include "core/route/route_order.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/route/route_tree.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"

namespace {

constexpr int32_t kHuggingGrid = 635000;  // coarser grids route without hugging

// The bit is cleared together with the drawing, so a second walk passes over the same connection.
void erase_failed(RatConn* c) {
  if (!(c->layer1 & RT_END_FAILED)) return;
  c->layer1 &= static_cast<uint16_t>(~RT_END_FAILED);
  draw_line(c->x1, c->y1, c->x2, c->y2, 0, 1, 3, 1, 1);
}

bool selected(const NetRec* n) { return (n->net_class & RT_NET_SELECTED) != 0; }

// The pass's temporary file, created in one step so that no other file can
// take its name; nothing is written to it.
struct PassFile {
  std::string path;
  int fd = -1;
  PassFile() {
    const char* dir = dsg_project_dir();
    std::string tmpl = (dir && *dir ? std::string(dir) : std::string(".")) + "/SVXXXXXX";
    // mkstemp writes the final name into this buffer. The path is set only on success, so after a
    // failure the destructor finds fd at -1 and removes nothing.
    fd = mkstemp(tmpl.data());
    if (fd >= 0) path = tmpl;
  }
  ~PassFile() {
    if (fd < 0) return;
    close(fd);
    unlink(path.c_str());
  }
};

// A net's copper as the via reduction found it: its variable lines and its
// vias, put back when the net's new routing leaves a connection open.
struct NetCopper {
  struct Line {
    int32_t x1, y1, x2, y2, layer;
    uint8_t code, flags;
  };
  struct Via {
    int32_t x, y;
    uint8_t code, span, shift;
    int16_t rotation;
    uint32_t layers;
  };
  uint32_t net = 0;
  std::vector<Line> lines;
  std::vector<Via> vias;
  bool arcs = false;  // arcs are not kept: such a net keeps its new routing
};
// The walk callbacks capture nothing, so they leave their finds here. Each call of net_copper
// resets it and returns a copy, which the next net does not disturb.
NetCopper g_copper;

int32_t open_count(const NetRec* n) {
  int32_t k = 0;
  for (const RatConn* c = n->connections; c; c = c->next) ++k;
  return k;
}

NetCopper net_copper(uint32_t net) {
  g_copper = NetCopper{};
  g_copper.net = net;
  trc_walk(0, TRC_TRACES, [](TrcHandle* h) {
    // The recorded lines are picked by the same flag the deletion filters on, so the copy holds
    // just what a rip-up takes away.
    if (h->rec->net != g_copper.net || !(h->rec->flags & TRC_FLAG_VARIABLE)) return 0;
    if ((h->kind & 0x7F) == TRC_ARC) {
      g_copper.arcs = true;
      return 0;
    }
    NetCopper::Line l{};
    trc_get_ends(h, &l.x1, &l.y1, &l.x2, &l.y2);
    l.layer = h->layer, l.code = h->rec->code, l.flags = h->rec->flags;
    g_copper.lines.push_back(l);
    return 0;
  });
  pad_walk_plain([](PadHandle* p) {
    const PadRec* r = p->rec;
    // A pad of the net that belongs to no component counts as a via.
    if (!r->comp && r->net == g_copper.net)
      g_copper.vias.push_back({p->x, p->y, r->code, r->span, r->shift, r->rotation, r->layers});
    return 0;
  });
  return g_copper;
}

// The new variable lines go first, so that old and new do not end up on top of each other. A via
// is inserted only where no pad exists, which keeps a surviving one from being doubled. The
// connections no longer match the copper afterwards, hence the stale mark.
void net_copper_restore(const NetCopper& c) {
  trc_delete_filtered(c.net, SEL_ANY, TRC_FLAG_VARIABLE, 0xFFFFFFFFu, SEL_NO_WINDOW, 0, 0, 0, 1);
  for (const NetCopper::Via& v : c.vias)
    if (!pad_exists_at(v.x, v.y)) pad_insert(v.x, v.y, nullptr, c.net, v.code, v.rotation, v.shift, v.span, v.layers, PAD_PIN_VIA);
  for (const NetCopper::Line& l : c.lines) trc_insert(l.x1, l.y1, l.x2, l.y2, l.layer, c.net, l.code, l.flags);
  rat_set_stale();
}

}  // namespace

int32_t route_cmd_all() {
  route_mode = 1;
  route_run();
  return 1;
}

int32_t route_cmd_window() {
  if (route_letter == 'N') {
    err_box(98, 0, 0);
    return 1;
  }
  std::fill(route_window, route_window + 4, 0);
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (input_point(117, &x1, &y1) != 1) {
    rubber_band_set_color(7);
    crsh_box_start(x1, y1);
    if (input_point(118, &x2, &y2) != 1) {
      // The corners may be picked in any order: (500, 200) and then (100, 900) give the window
      // 100, 200, 500, 900.
      route_window[0] = std::min(x1, x2), route_window[1] = std::min(y1, y2);
      route_window[2] = std::max(x1, x2), route_window[3] = std::max(y1, y2);
      // route_run now finds the crosshair off and leaves it off; it comes back here, after the box
      // has been drawn the second time.
      const int crosshair = crsh_off();
      const int32_t* w = route_window;
      draw_box(w[0], w[1], w[2], w[3], disp_get_mark_color(), 0, 0, 1);
      scr_update();
      route_mode = 4;
      route_run();
      draw_box(w[0], w[1], w[2], w[3], disp_get_mark_color(), 0, 0, 3);
      if (crosshair) crsh_on();
    }
    crsh_box_end();
  }
  key_reset_defaults();
  return 1;
}

int32_t route_cmd_component() {
  if (route_letter == 'N') {
    err_box(99, 0, 0);
    return 1;
  }
  CompRec* comp = cmp_select();
  if (!comp) return 1;
  route_component = comp;
  cmp_draw_parts(comp, 1, 1);
  route_mode = 8;
  route_run();
  cmp_draw(comp);
  route_component = nullptr;
  scr_flush();
  stat_reset();
  return 1;
}

int32_t route_cmd_bus() {
  // 33 is 32 + 1. Bit 0x20 keeps route_orthogonal from going on to all directions, and as 33 is
  // not 1, route_run calls rat_build with 0xFFFE and no via reduction follows.
  route_mode = 33;
  route_run();
  return 1;
}

void route_run() {
  wait_cursor_begin();
  user_break_peek();
  const int crosshair = crsh_off();  // on again after the run, as the command found it
  stat_route_labels();
  route_via_levels_k = route_via_levels();
  const int32_t saved_shift = via_get_shift();
  if (!route_get_allow_shift()) via_set_shift(0);
  rt_set_active(1);
  if (grid_get() > kHuggingGrid) route_set_hugging(0);
  if (disp_flags() & 0x40) {
    conn_markers_erase(0xFFFF);
    if (route_mode != 2) {
      disp_flags() &= ~0x40u;
      disp_mark_drawn();
    }
  }
  route_lines_free();
  route_trees_reset();
  // The reduction builds the connections net by net, so only the other strategies build them here;
  // a zero from rat_build skips the routing.
  if (route_letter == 'N') {
    route_via_reduction();
  } else {
    route_strategy_show('C');
    if (rat_build(route_mode == 1 ? 0xFFFF : 0xFFFE)) {
      route_strategy_show(route_letter);
      stat_route_count(0, 0);
      if (route_letter == 'O') route_orthogonal();
      else route_all_direction();
    }
  }
  input_flush();
  stat_route_time();
  via_set_shift(saved_shift);
  rt_set_active(0);
  route_strategy_show(route_letter);
  if (crosshair) crsh_on();
  wait_cursor_end();
}

int32_t route_orthogonal() {
  route_reducing = 0;
  route_strategy_set('O');
  if (route_pass() == 0) return 1;
  conn_markers_walk(0xFFFF, erase_failed);
  if (!(route_mode & 0x20)) return route_all_direction();
  return 0;
}

int32_t route_all_direction() {
  route_reducing = 0;
  route_strategy_set('A');
  if (route_pass() == 0) return 2;
  if (rat_counts().unrouted != 0) {
    stat_clear_left();
    con_report_unrouted();
    return 0;
  }
  // Reached only with nothing left unrouted, since the reduction rips up finished nets.
  if (route_get_reduce_after() && !route_get_no_vias() && route_mode == 1) return route_via_reduction();
  return 0;
}

int32_t route_via_reduction() {
  route_reducing = 1;
  route_strategy_set('N');
  // Only a stop between nets (2) gives 3 here; a completed round (-1) and a broken-off pass (3)
  // both go on to the report.
  if (route_rip_up_nets() == 2) return 3;
  if (route_mode == 1) con_report_unrouted();
  return 0;
}

int32_t route_rip_up_nets() {
  const int32_t mode = route_mode;
  route_more_nets = 1;
  // Every number up to the highest: a gap in the numbering ends nothing.
  const uint32_t last = net_next_number();
  uint32_t i = 0;
  for (; i < last && i < NET_ALL; ++i) {
    NetRec* rec = Fndnnet(static_cast<int32_t>(i));
    if (!rec) continue;
    if (!(rec->net_class & RT_NET_DONE) && (mode != 2 || selected(rec))) {
      // Copper and open count must be taken before the deletion. With 2 open connections before, 3
      // afterwards bring the old copper back, while 2 keep the new routing.
      const NetCopper before = net_copper(i);
      const int32_t open_before = open_count(rec);
      trc_delete_filtered(i, SEL_ANY, TRC_FLAG_VARIABLE, 0xFFFFFFFFu, SEL_NO_WINDOW, 0, 0, 0, 1);
      // The single net is routed in mode 1; the caller's mode is put back before the loop can be
      // left.
      route_mode = 1;
      route_more_nets = rat_build(i);
      // Without a pass the result is 1, so that it does not read as a stop.
      const int32_t pass = route_more_nets == 1 ? route_pass() : 1;
      // A net left worse than before (routed with more open, or not rebuilt
      // at all after a break) gets its copper back.
      if ((route_more_nets == 0 || open_count(rec) > open_before) && !before.arcs) net_copper_restore(before);
      route_mode = mode;
      if (pass == 0) return 3;
    }
    if (route_more_nets == 0) break;
  }
  // The loop went through every number, so the done bits are cleared and the next reduction begins
  // with all nets again.
  if (i >= last || i >= NET_ALL) {
    for (uint32_t n = 0; n < last && n < NET_ALL; ++n)
      if (NetRec* rec = Fndnnet(static_cast<int32_t>(n))) rec->net_class &= static_cast<uint8_t>(~RT_NET_DONE);
    return -1;
  }
  // Stopped early: after a stop at net 3, nets 0 to 3 are marked and the next reduction resumes at
  // 4. Outside mode 1 only selected nets get the mark.
  for (uint32_t n = 0; n <= i; ++n) {
    NetRec* rec = Fndnnet(static_cast<int32_t>(n));
    if (rec && (mode == 1 || selected(rec))) rec->net_class |= RT_NET_DONE;
  }
  return 2;
}

int32_t route_pass() {
  PassFile file;  // a failed creation does not stop the pass
  const int32_t result = route_all();
  // The routed flag is taken off after a stopped pass too, so the next pass does not meet marks of
  // this one.
  trc_walk(0, 0x7F, [](TrcHandle* h) {
    h->rec->flags &= static_cast<uint8_t>(~TRC_FLAG_ROUTED);
    return 0;
  });
  return result;
}
