// The status line: one line of at most 254 characters, addressed by column
// as on a text screen, shown in pane 0 of the main frame's status bar.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/copper/ratsnest.h"
#include "core/route/route_state.h"
#include "core/services.h"
#include "shell/ui_port.h"

namespace {
constexpr int kMax = 254;  // characters a placed text reaches; fills reach 255

struct StatusState {
  char line[kMax + 2] = "";           // the status line
  bool debug = false;                 // debug output switched on (/XP)
  int32_t attr = 0;                   // display attribute; passed along, not shown
  char* held = nullptr;               // four 260-byte held buffers, allocated on first use
} g_status;

char* held(int i) {
  if (!g_status.held) g_status.held = new char[4 * 260]();
  return g_status.held + 260 * i;
}

void show() {
  if (ui_port().has_frame()) ui_port().status_pane(g_status.line);
}


// Places text at col (-1 appends; above 254 means 0), dropping what stood
// behind col, and shows the line.
void place(int32_t col, const char* text) {
  size_t len = std::strlen(g_status.line);
  if (col == -1) {
    col = static_cast<int32_t>(len);
  } else {
    if (col > kMax || col < 0) col = 0;
    while (len < static_cast<size_t>(col)) g_status.line[len++] = ' ';
  }
  size_t room = static_cast<size_t>(kMax - col);
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(g_status.line + col, text, n);
  g_status.line[col + n] = '\0';
  show();
}

void fill_at(int32_t col, int32_t n, char ch) {
  if (col > kMax || col < 0) col = 0;
  size_t len = std::strlen(g_status.line);
  while (len < static_cast<size_t>(col)) g_status.line[len++] = ' ';
  if (n > kMax + 1 - col) n = kMax + 1 - col;
  if (n < 0) n = 0;
  std::memset(g_status.line + col, ch, static_cast<size_t>(n));
  if (static_cast<size_t>(col + n) >= len) g_status.line[col + n] = '\0';
  show();
}
}  // namespace

// The engine of every writer: formats once, then shows the text in the
// error box (err) or places it as plain text at col.
static void vstat_output(int32_t err, int32_t col, const char* fmt, va_list ap) {
  char buf[kMax + 1];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (err) mbox_error(buf, nullptr);
  else place(col, buf);
}

void stat_output(int32_t err, int32_t col, int32_t, int32_t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vstat_output(err, col, fmt, ap);
  va_end(ap);
}

void stat_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vstat_output(0, 0, fmt, ap);
  va_end(ap);
}

void stat_debug_printf(const char* fmt, ...) {
  if (!g_status.debug) return;
  va_list ap;
  va_start(ap, fmt);
  vstat_output(0, 0, fmt, ap);
  va_end(ap);
}

void stat_debug_enable(int32_t on) { g_status.debug = on != 0; }

int32_t stat_debug_on() { return g_status.debug ? 1 : 0; }

void stat_printf_at(int32_t err, int32_t col, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vstat_output(err, col, fmt, ap);
  va_end(ap);
}

void stat_print_at(int32_t err, int32_t col, int32_t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vstat_output(err, col, fmt, ap);
  va_end(ap);
}

void stat_append(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vstat_output(0, -1, fmt, ap);
  va_end(ap);
}

void stat_print(int32_t col, const char* text) { stat_output(0, col, 0, g_status.attr, "%s", text ? text : ""); }

void stat_print_attr(int32_t col, int32_t attr, const char* text) {
  int32_t old = stat_set_attr(attr);
  stat_print(col, text);
  stat_set_attr(old);
}

void stat_fill_at(int32_t err, int32_t col, int32_t n, int32_t, int32_t ch) {
  if (!err) fill_at(col, n, static_cast<char>(ch));
}

void stat_fill(int32_t err, int32_t col, int32_t n, int32_t ch) { stat_fill_at(err, col, n, g_status.attr, ch); }

void stat_clear(int32_t err) { stat_output(err, 0, 0, g_status.attr, "%s", ""); }

int32_t stat_set_attr(int32_t attr) {
  int32_t old = g_status.attr;
  g_status.attr = attr;
  return old;
}

void stat_text(const char* text) { stat_print(0, text); }

void stat_alert(const char* text) {
  stat_output(0, 0, 0, g_status.attr, "+++ %s +++   ", text);
  scr_update();
}

void stat_notice(const char* text) {
  stat_output(0, stat_line_len() - 62, 0, g_status.attr, "^r %-40s ^r", text);
  scr_update();
}

void stat_clear_line() {
  std::memset(held(0), ' ', 259);
  held(0)[0] = '\0';
  stat_print(0, "");
}

void stat_blank_line() {
  std::strcpy(held(1), " ");
  stat_print(0, held(1));
}

void stat_reset() {
  stat_print(0, "");
  std::strcpy(held(0), " ");
  std::strcpy(held(1), " ");
  stat_print(0, " ");
}

void stat_show_blank() { stat_print(0, " "); }

void stat_show_held() {
  if (held(1)[0]) stat_print(0, held(1));
}

int32_t stat_blank_prompt(int32_t n) {
  fill_at(0, n, ' ');
  return n;
}

void stat_clear_left() { fill_at(0, stat_line_len() - 175, ' '); }

void stat_clear_right() { fill_at(232, 23, ' '); }

void stat_end_col(char** text, int32_t* col) {
  if (text) *text = nullptr;
  if (col) *col = static_cast<int32_t>(std::strlen(g_status.line)) + 1;
}

const char* stat_line_text() { return g_status.line; }

void stat_free() {
  delete[] g_status.held;
  g_status.held = nullptr;
}

int32_t stat_line_len() { return 255; }
int32_t stat_screen_rows() { return 24; }
int32_t stub_two(int32_t, int32_t) { return 2; }
int32_t stub_zero() { return 0; }

void sys_beep() { ui_port().beep(); }

// Takes one key from the queue; Escape breaks. The scripted shell and the
// window layer post Ctrl+Break as Escape.
int32_t user_break_peek() {
  ui_port().poll();
  core_event ev;
  while (evq_peek(&ev) > 0) {
    evq_drop_head();
    if (ev.kind == 0) return ev.value1 == 27 ? 1 : 0;
  }
  int32_t key = input_take_key();
  return key == 27 ? 1 : 0;
}

int32_t user_break() { return user_break_peek(); }

int32_t disk_space_low(const char* path) {
  // The file system that holds the path's directory; a drive prefix names
  // nothing here, so it counts as the current directory.
  std::string root = path ? path : "";
  if (root.size() >= 2 && root[1] == ':') root = root.substr(2);
  size_t cut = root.find_last_of("\\/");
  root = cut == std::string::npos ? "." : (cut == 0 ? "/" : root.substr(0, cut));
  for (char& c : root) if (c == '\\') c = '/';
  int64_t free_bytes = ui_port().free_bytes(root.c_str());
  return free_bytes < 0 || free_bytes <= 262144 ? 1 : 0;
}

// ---- the router's progress line ----
namespace {
int32_t g_route_cols[3] = {0, 0, 0};  // the columns after the three labels

const char* route_mode_text() {
  switch (route_mode & 0xF) {
    case 1: return msg_get_text(246);
    case 2: return msg_get_text(449);
    case 4: return msg_get_text(450);
    case 8: return msg_get_text(451);
    default: return "";
  }
}

int32_t label_at(int32_t col, const char* text) {
  stat_print(col, text);
  int32_t end;
  stat_end_col(nullptr, &end);
  return end + 1;
}
}  // namespace

void stat_route_labels() {
  stat_clear_line();
  g_route_cols[0] = label_at(0, route_mode_text());
  g_route_cols[1] = label_at(19, msg_get_text(244));
  g_route_cols[2] = label_at(37, msg_get_text(245));
  timer_status_start(50);
}

void stat_route_count(int32_t done, int32_t added) {
  RatCounts& c = rat_counts_edit();
  c.unrouted -= done;
  c.unrouted_rt2 -= done;
  c.vias += added;
  stat_route_progress();
}

void stat_route_progress() {
  const RatCounts& c = rat_counts();
  const int32_t mode = route_mode & 0xF;
  stat_clear_line();
  stat_print(0, route_mode_text());
  if (mode == 1) {
    const int64_t total = c.connections;
    const int64_t p = total == 0 ? 10000 : (total - c.unrouted) * 10000 / total;
    stat_printf_at(0, g_route_cols[0], "%3d.%02d%%", static_cast<int>(p / 100), static_cast<int>(p % 100));
  }
  stat_print(19, msg_get_text(244));
  stat_printf_at(0, g_route_cols[1], "%5d", mode == 2 ? c.unrouted_rt2 : c.unrouted);
  stat_print(37, msg_get_text(245));
  stat_printf_at(0, g_route_cols[2], "%4d", c.vias);
  stat_print(50, msg_get_text(247));
  timer_status_show();
}

void stat_route_time() {
  stat_clear_line();
  const int32_t s = timer_status_stop();
  stat_print(0, msg_get_text(259));
  stat_append(" %2d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}
