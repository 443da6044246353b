// Design rule check: passes over traces, copper areas and pins and vias,
// the report body, the error points and the result.
#include "core/copper/drc.h"

#include <cstring>
#include <string>

#include "core/board/debug_log.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/reports.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"

namespace {

constexpr uint32_t kDrcErrorFlag = 0x80u << 8;  // second display byte, bit 0x80

// The walks hand their visitors nothing but an element, so the filter, the report and all counts
// travel through this one global object. Only one check can therefore run at a time, and net and
// report must be set before drc_check_layers starts.
struct DrcState {
  uint32_t net;           // net filter, NET_ALL for all nets
  // Stays 1 through the pin and via pass as well and drops to 0 once the report is closed.
  int32_t running;        // the layer passes run
  CNODE* points;          // error points (two-level point tree, no data)
  int32_t point_count;    // points in the tree
  FILE* report;           // the open report
  int32_t pass_errors;    // errors of the current pass on the current layer
  int32_t total_errors;   // errors of the run
  int32_t pad_errors;     // pin and via errors of the run
  int32_t layer;          // layer of the current pass
  int32_t counter;        // elements checked (progress)
  int32_t progress_col;   // status column of the progress number
  int64_t last_shown;     // clock of the last progress display
  int32_t result;         // 0 clean, 1 errors
  int32_t broken;         // a user break was seen
};

DrcState g_drc = {NET_ALL, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void put(const std::string& s) { report_puts(g_drc.report, s.c_str()); }

// A place already in the tree is skipped, so point_count equals the number of distinct places: two
// elements with a mark at the same x and y give one point. enter2d may hand back another root, so
// its result has to be stored.
void add_point(int32_t x, int32_t y) {
  if (pnt2d_find(g_drc.points, x, y)) return;
  g_drc.points = enter2d(g_drc.points, nullptr, x, y);
  ++g_drc.point_count;
}

// Two throttles work together: only counts divisible by 64 look at the clock, and of these only
// one at least 500 ms after the last display prints. The number shown is thus a multiple of 64.
void progress() {
  // Elements come by the hundred thousand: the clock is read every 64th.
  if (++g_drc.counter % 64 != 0) return;
  const int64_t now = svc_clock_ms();
  if (now - g_drc.last_shown >= 500) {
    g_drc.last_shown = now;
    stat_printf_at(0, g_drc.progress_col, "%ld", static_cast<long>(g_drc.counter));
  }
}

char kind_letter(const TrcHandle* h) {
  switch (h->kind & 0x7F) {
    case TRC_HORZ: return '-';
    case TRC_VERT: return '|';
    case TRC_DIAG_UP: return '/';
    case TRC_DIAG_DOWN: return '\\';
    case TRC_VECTOR: return 'v';
    case TRC_ARC: return 'a';
    default: return 'p';
  }
}

// An element counts as one error however many marks it has: three marks at new places add three
// points but one report line and one to each counter. drc_error_point_count and drc_error_count
// can therefore differ. A nonzero return is kept for the user break.
int elem_visit(TrcHandle* h) {
  if (g_drc.net != NET_ALL && h->rec->net != g_drc.net) return 0;
  if (user_break()) {
    g_drc.broken = 1;
    return 1;
  }
  progress();
  DrcMark* marks = trc_check_marks(h);
  if (!marks) return 0;
  for (DrcMark* m = marks; m; m = m->next) add_point(m->x, m->y);
  drc_mark_list_free(marks);
  std::string line;
  // The heading waits for the first error of the pass, so a layer without errors leaves no text.
  // This test has to come before pass_errors is raised below.
  if (g_drc.pass_errors == 0)
    put(string_format(line, "\n\nErrors in layer %s:\n", layer_name(lay_index_to_num(g_drc.layer))));
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (h->kind & TRC_AREA) {
    GeoPoly* o = static_cast<TrcPolyRec*>(h->rec)->outline;
    // An outline may not have its box yet; it must be built before the corners are read.
    if (!o->box) poly_update_box(o);
    x1 = o->box->x1, y1 = o->box->y1, x2 = o->box->x2, y2 = o->box->y2;
  } else {
    trc_get_ends(h, &x1, &y1, &x2, &y2);
  }
  char a[40], b[40], c[40], d[40];
  report_coord(x1, 0, a);
  report_coord(y1, 1, b);
  report_coord(x2, 0, c);
  report_coord(y2, 1, d);
  const char letter[2] = {kind_letter(h), 0};
  put(string_format(line, "\n%s  %s, %s :: %s, %s", letter, a, b, c, d));
  ++g_drc.pass_errors;
  ++g_drc.total_errors;
  return 0;
}

int pad_visit(PadHandle* p) {
  if (g_drc.net != NET_ALL && p->rec->net != g_drc.net) return 0;
  if (user_break()) {
    g_drc.broken = 1;
    return 1;
  }
  progress();
  // Here nonzero means the pin or via passed, the reverse of trc_check_marks, where a non-null
  // list means errors.
  if (pad_check_others(p, 0)) return 0;
  add_point(p->x, p->y);
  std::string line;
  if (g_drc.pad_errors == 0) put("\n\nErrors in pins\n\n");
  char x[40], y[40];
  report_coord(p->x, 0, x);
  report_coord(p->y, 1, y);
  // A record without a component is reported as a via, with its position only.
  if (p->rec->comp) {
    std::string ref, pin;
    report_pin_texts(p, ref, pin);
    put(string_format(line, "%s pin %s, X: %s, Y: %s\n", ref.c_str(), pin.c_str(), x, y));
  } else {
    put(string_format(line, "VIA X: %s, Y: %s\n", x, y));
  }
  ++g_drc.pad_errors;
  ++g_drc.total_errors;
  return 0;
}

// Layer of loop index i: 1, 2, then the inner pairs swapped (4, 3, 6, 5, ...).
int32_t pass_layer(int32_t i) {
  if (i <= 2) return i;
  return i % 2 ? i + 1 : i - 1;
}

// on_layer and failed are format strings that must each take one integer, while what is printed as
// plain text. The log shows the loop index i, but the walk and the report heading use the layer
// from pass_layer: at i = 3 the log says 3 and layer 4 is checked. After a break the loop ends
// before the next layer, and a later call does nothing.
void layer_passes(uint8_t kinds, const char* on_layer, const char* what, const char* failed) {
  for (int32_t i = 1; i <= lay_count() && !g_drc.broken; ++i) {
    debug_log_printf(on_layer, i);
    g_drc.layer = pass_layer(i);
    g_drc.pass_errors = 0;
    debug_log_printf("%s", what);
    debug_log_newline();
    trc_walk_layer(g_drc.layer, kinds, elem_visit, 0, 1);
    if (g_drc.pass_errors) debug_log_printf(failed, i);
  }
}

// Must run before the pass it announces, since the progress number is placed behind this text: a
// text of 10 characters gives column 11.
void stage(int32_t msg) {
  stat_reset();
  const char* text = msg_get_text(msg);
  stat_print(0, text);
  g_drc.progress_col = static_cast<int32_t>(std::strlen(text)) + 1;
}

// The radius follows the zoom, about 7 pixels in board units: with a pixel_size of 10 the outer
// circle gets 70 and the inner one 210 / 4 = 52. The lower limit keeps a radius when pixel_size is
// 0, the upper one keeps the value within 32 bits.
int point_draw(int32_t x, CNODE* ynode) {
  int64_t r = 7 * core_display_state().pixel_size;
  if (r < 7) r = 7;
  if (r > 1000000000) r = 1000000000;
  const int32_t big = static_cast<int32_t>(r), small = static_cast<int32_t>(r * 3 / 4);
  draw_circle(x, ynode->key, small, disp_get_mark_color(), 0, 0, 2);
  draw_circle(x, ynode->key, big, disp_get_mark_color(), 0, 0, 0);
  return 0;
}

}  // namespace

int32_t drc_is_running() { return g_drc.running; }
int32_t drc_result_flag() { return g_drc.result; }
int32_t drc_was_interrupted() { return g_drc.broken; }
int32_t drc_error_point_count() { return g_drc.point_count; }
int32_t drc_error_count() { return g_drc.total_errors; }

void drc_markers_clear() {
  g_drc.points = pnt2d_free_all(g_drc.points, nullptr);
  g_drc.point_count = 0;
}

void drc_markers_draw() { pnt2d_walk(g_drc.points, point_draw); }

// Takes over the open report: it is closed and its pointer cleared here, so callers must not use
// it afterwards. Answers 1 only when the run was completed without an error.
int32_t drc_check_layers(int32_t no_redraw) {
  user_break_peek();
  drc_markers_clear();
  std::string title = "Design rule errors";
  if (g_drc.net != NET_ALL)
    if (NetRec* n = Fndnnet(static_cast<int32_t>(g_drc.net)))
      string_format(title, "Design rule errors for net %s", n->name);
  report_title(g_drc.report, title.c_str());
  // Cleared before the passes, because layer_passes would skip every layer otherwise. It is not
  // reset at the end, so callers and drc_was_interrupted can still read it.
  g_drc.broken = 0;
  g_drc.total_errors = g_drc.pad_errors = 0;
  stage(294);
  g_drc.counter = 0;
  g_drc.last_shown = svc_clock_ms();
  conn_run_forget();
  g_drc.running = 1;

  layer_passes(TRC_TRACES, "\nDRC-Check on layer %d", "\nDRC-Check traces", "\nDRC-Check on layer %d failed");
  if (!g_drc.broken) stage(721);
  layer_passes(TRC_AREA, "\nDRC-Poly-Check on layer %d", "\nDRC-Poly-Check traces",
               "\nDRC-Poly-Check on layer %d failed");
  if (!g_drc.broken) {
    stage(293);
    debug_log_printf("\nDRC-Check pads");
    pad_walk(pad_visit);
  }

  // The break is tested first: an interrupted run may have counted no errors yet and must not be
  // reported as free of them.
  if (g_drc.broken) put("\n\n\n +++ Design rule check INTERRUPTED +++\n");
  else if (g_drc.total_errors == 0) put("\n\n\n+++  No design rule errors  +++\n");
  report_close(g_drc.report);
  g_drc.report = nullptr;
  g_drc.running = 0;
  conn_run_forget();
  if (!no_redraw) view_redraw();
  return g_drc.total_errors == 0 && !g_drc.broken ? 1 : 0;
}

int32_t drc_run_all() { return drc_run_net(NET_ALL); }

int32_t drc_run_net(uint32_t net) {
  g_drc.net = net;
  debug_log_printf("\n\nStarting DRC-Check");
  debug_log_stamp();
  disp_flags() |= kDrcErrorFlag;
  g_drc.report = report_open(".err", "Design rule check");
  // Without a report nothing is checked, and the error points and the result of the previous run
  // stay as they were.
  if (!g_drc.report) {
    err_box(51, 0, 0);
    return 0;
  }
  const int32_t clean = drc_check_layers(0);
  if (clean) {
    g_drc.result = 0;
    debug_log_printf("\nDRC-Check OK");
    stat_print(0, msg_get_text(295));
    snd_signal(2);
  } else {
    g_drc.result = 1;
    debug_log_printf("\nDRC-Check ERROR");
    disp_mark_drawn();
    std::string text;
    stat_print(0, string_format(text, msg_get_text(296), report_last_name()).c_str());
    snd_signal(0);
  }
  debug_log_printf("\n\nEnded DRC-Check");
  debug_log_stamp();
  return clean;
}

// The class number goes only into the log and the report name, for example Class3DRC.err for 3;
// the net filter is open to all nets. The view is not redrawn here.
int32_t drc_run_class(int32_t cls) {
  g_drc.net = NET_ALL;
  g_drc.total_errors = 0;
  debug_log_printf("\n\nStarting DRC-Check for Class %d", cls);
  char name[40];
  string_format(name, "Class%dDRC.err", cls);
  g_drc.report = report_open(name, "Design rule check");
  if (!g_drc.report) return DRC_NO_REPORT;
  const int32_t clean = drc_check_layers(1);
  // An interrupted run also sets the result to 1, even with no error counted.
  g_drc.result = clean ? 0 : 1;
  debug_log_printf(clean ? "\nDRC-Check OK" : "\nDRC-Check ERROR");
  debug_log_printf("\n\nEnded DRC-Check");
  // A break takes precedence over the count, which would cover only the part checked so far.
  if (g_drc.broken) return DRC_INTERRUPTED;
  return g_drc.total_errors;
}
