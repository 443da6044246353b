// Report files of the core and the connectivity reports.
#include "core/copper/reports.h"

#include <cstring>
#include <string>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/crosshair.h"
#include "libs/records/paths.h"
#include "shell/dialog_state.h"

namespace {

// Writes text reports beside the design and runs the connectivity check that fills one of them.
// report_open picks the path and keeps it in g_rep, callers send text through report_puts, and
// report_close ends the file. conn_check_report opens the report, parks it in g_rep.file and calls
// conn_check_run, which rebuilds the ratsnest and writes what is left unjoined while drawing each
// connection as a marker. The state is shared and not nested, so one report must be closed before
// the next is opened.
constexpr int kNameSize = 256;
constexpr uint32_t kConnErrorFlag = 0x40u << 8;  // second display byte, bit 0x40

struct ReportState {
  char name[kNameSize];   // report being written
  char last[kNameSize];   // last report opened
  FILE* file;             // the open connectivity report
  int32_t draw_mode;      // marker draw mode of the running walk
  int32_t failed;         // the last open failed
};

ReportState g_rep = {{}, {}, nullptr, 0, 0};

// Cuts src to 255 bytes so that the closing zero still fits in a kNameSize buffer.
void copy_name(char* dst, const char* src) {
  size_t n = std::strlen(src);
  if (n > kNameSize - 1) n = kNameSize - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// The pin or via at the position as report text: "<ref> pin <name>" or "".
bool pin_at(int32_t x, int32_t y, std::string& ref, std::string& pin) {
  PadHandle* p = pad_get_at(x, y);
  bool is_pin = p && p->rec->comp;
  if (is_pin) report_pin_texts(p, ref, pin);
  if (p) pad_handle_free(p);
  return is_pin;
}

// Must be called in pairs: the first end leaves its line open and the second adds the "---" part
// and the line end. Any position without a component pin is reported as a via.
void write_end(FILE* f, bool second, int32_t x, int32_t y) {
  char cx[40], cy[40];
  report_coord(x, 0, cx);
  report_coord(y, 1, cy);
  std::string ref, pin, line;
  if (pin_at(x, y, ref, pin))
    string_format(line, second ? "\t--- %s pin %s (%s, %s)\n" : "\t %s pin %s (%s, %s)", ref.c_str(), pin.c_str(),
                  cx, cy);
  else
    string_format(line, second ? "\t--- via (%s, %s)\n" : "\t via (%s, %s)", cx, cy);
  report_puts(f, line.c_str());
}

// Draws nothing while kConnErrorFlag is clear. A connection of no length would be invisible as a
// line, so it becomes a cross.
void marker_draw(RatConn* c) {
  if (!(disp_flags() & kConnErrorFlag)) return;
  if (c->x1 == c->x2 && c->y1 == c->y2)
    draw_cross(c->x1, c->y1, 15, disp_get_mark_color(), g_rep.draw_mode);
  else
    draw_connection(c->x1, c->y1, c->x2, c->y2, disp_get_mark_color(), g_rep.draw_mode);
}

int write_net(NetRec* n, uint16_t, void*) {
  if (!n->connections) return 0;
  std::string line;
  report_puts(g_rep.file, string_format(line, "  %s\n", n->name).c_str());
  for (RatConn* c = n->connections; c; c = c->next) {
    write_end(g_rep.file, false, c->x1, c->y1);
    write_end(g_rep.file, true, c->x2, c->y2);
    // The erase at the start of conn_check_run left mode 2 here, so drawing has to be selected
    // again.
    g_rep.draw_mode = 0;
    marker_draw(c);
  }
  return 0;
}

int write_unrouted(NetRec* n, uint16_t, void* ctx) {
  if (!n->connections) return 0;
  FILE* f = static_cast<FILE*>(ctx);
  std::string line;
  report_puts(f, string_format(line, "  %s\n", n->name).c_str());
  for (RatConn* c = n->connections; c; c = c->next) {
    char a[40], b[40], d[40], e[40];
    report_coord(c->x1, 0, a);
    report_coord(c->y1, 1, b);
    report_coord(c->x2, 0, d);
    report_coord(c->y2, 1, e);
    report_puts(f, string_format(line, "\t %s, %s\t--- %s, %s\n", a, b, d, e).c_str());
  }
  return 0;
}

struct WalkCtx {
  ConnMarkerFn fn;  // called per connection
};

int walk_net(NetRec* n, uint16_t, void* ctx) {
  // Reads c->next after the call, so fn must not free the connection it is given.
  for (RatConn* c = n->connections; c; c = c->next) static_cast<WalkCtx*>(ctx)->fn(c);
  return 0;
}

}  // namespace

void report_pin_texts(const PadHandle* pad, std::string& ref, std::string& pin) {
  const CompRec* c = pad->rec->comp;
  ref = c ? c->refdes : "";
  const char* name = c && c->shape ? shp_pin_name(c->shape, pad->rec->pin) : nullptr;
  pin = name ? name : "";
}

void report_coord(int32_t value, int axis_y, char* buffer) {
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  // Subtracts in 64 bits because two 32-bit coordinates of opposite sign can overflow; a value of
  // 1500 with the reference at 1000 is formatted as 500.
  coord_format(static_cast<int32_t>(int64_t{value} - (axis_y ? ry : rx)), buffer, 1);
}

FILE* report_open(const char* ext_or_name, const char* title) {
  const char* design = dsg_path();
  if (!design || !*design) {
    g_rep.failed = 1;
    err_box(49, 0, 0);
    return nullptr;
  }
  char path[kNameSize];
  // ".con" has four characters and is taken as an extension, while "a.con" has five and is taken
  // as a file name.
  if (std::strlen(ext_or_name) > 4) {
    copy_name(path, ext_or_name);
  } else {
    copy_name(path, design);
    // An empty path marks the failure: fopen is then skipped and the message below is shown.
    if (path_set_ext(path, ext_or_name) != PATH_OK) path[0] = 0;
  }
  // Binary mode keeps the CR LF pairs of report_puts as they are; text mode on Windows would add a
  // second CR.
  FILE* f = path[0] ? std::fopen(path, "wb") : nullptr;
  g_rep.failed = f ? 0 : 1;
  if (!f) {
    std::string text;
    string_format(text, msg_get_text(199), title, path);
    stat_print(0, text.c_str());
    scr_update();
    return nullptr;
  }
  copy_name(g_rep.name, path);
  copy_name(g_rep.last, path);
  return f;
}

void report_title(FILE*, const char*) {}

void report_puts(FILE* file, const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') std::fputc('\r', file);
    std::fputc(*p, file);
  }
}

// Takes the path from g_rep.name, so file has to be the one the latest successful report_open
// returned.
void report_close(FILE* file) {
  report_end(file, g_rep.name);
  g_rep.name[0] = 0;
}

void report_end(FILE* file, const char* path) {
  if (!file) return;
  std::fputc(26, file);
  // Flushing first brings errors of still buffered text to light before the result is judged;
  // ferror also catches those of earlier writes.
  const bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  stat_reset();
  if (failed || disk_space_low(path)) err_box(62, 0, 0);
  std::fclose(file);
}

const char* report_last_name() { return g_rep.last; }
int32_t report_last_failed() { return g_rep.failed; }

FILE* log_fopen(const char* path, const char* mode, const char*) { return std::fopen(path, mode); }

void log_fclose(FILE* file, const char* path, const char* closing_text) {
  if (!file) return;
  if (closing_text && *closing_text) {
    std::string line;
    report_puts(file, string_format(line, "\n\n\n%s", closing_text).c_str());
  }
  report_end(file, path);
}

int32_t conn_check_report() {
  const bool one = conncheck_get_scope() == 1;
  FILE* f = report_open(".con", one ? "net connectivity" : "connectivity error");
  if (!f) {
    err_box(51, 0, 0);
    return 0;
  }
  g_rep.file = f;
  if (one) crsh_off();
  const int32_t r = conn_check_run(one ? static_cast<uint32_t>(conncheck_get_net()) : NET_NONE);
  // conn_check_run has already closed the file, so only the pointer is dropped; a later direct
  // call then runs without writing text.
  g_rep.file = nullptr;
  return r;
}

// Returns 0 both for missing connections and for a check the user broke off; only the report text
// tells them apart.
int32_t conn_check_run(uint32_t net) {
  FILE* f = g_rep.file;
  timer_status_start(-1);
  // Comes before the rebuild because erasing walks the old connection lists, which rat_build
  // replaces.
  conn_markers_erase(net);
  // Without the stale mark rat_build would have nothing to do and the old result would be
  // reported.
  rat_set_stale();
  int32_t result = 0;
  if (!rat_build(net)) {
    if (f) report_puts(f, "\n+++  Connectivity check interrupted  +++\n");
  } else if (rat_counts().unrouted == 0) {
    if (f) report_puts(f, "\n+++  No connectivity errors  +++\n");
    result = 1;
  } else {
    // Set before the nets are written, since marker_draw tests this flag.
    disp_flags() |= kConnErrorFlag;
    disp_mark_drawn();
    if (f) {
      if (net == NET_NONE) net_walk(write_net);
      else if (NetRec* n = Fndnnet(static_cast<int32_t>(net))) write_net(n, 0, nullptr);
      report_puts(f, "\n+++  Connectivity errors  +++\n");
    }
  }
  timer_status_stop();
  if (f) report_close(f);
  return result;
}

// Lists the connections as they stand, without rebuilding them first.
void con_report_unrouted() {
  FILE* f = report_open(".unc", "'Not routed pins'");
  if (!f) return;
  report_puts(f, " NET\tconnection(s) position-position\n\n");
  net_walk(write_unrouted, f);
  report_close(f);
}

// NET_NONE visits all nets; a number that Fndnnet does not find visits nothing.
void conn_markers_walk(uint32_t net, ConnMarkerFn fn) {
  WalkCtx ctx{fn};
  if (net == NET_NONE) net_walk(walk_net, &ctx);
  else if (NetRec* n = Fndnnet(static_cast<int32_t>(net))) walk_net(n, 0, &ctx);
}

void conn_markers_draw(uint32_t net) {
  g_rep.draw_mode = 0;
  conn_markers_walk(net, marker_draw);
}

// Repeats the drawing of the current lists in mode 2, so it must run before those lists change.
void conn_markers_erase(uint32_t net) {
  g_rep.draw_mode = 2;
  conn_markers_walk(net, marker_draw);
}
