// Message boxes, questions, file dialogs, process launch, the wait cursor,
// sounds and the few settings the core reads through the shell.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/services.h"
#include "shell/log_writers.h"
#include "platform/sys/process.h"
#include "shell/ui_port.h"

namespace {
struct ShellServices {
  int32_t board_unit = 1;          // 1 mil, other values mm
  int32_t wait_depth = 0;          // nesting of the wait cursor
  int32_t sounds_on = 1;           // the sounds switch
  int32_t followup = 3;            // net-list import follow-up setting
  std::string text_viewer = "xdg-open";  // what runs where the core starts "Notepad"
} g_svc;

// Tone sequences: up to four (Hz, duration) pairs, 0 Hz ends early. Only the
// number of tones is heard; each is one system beep.
constexpr int32_t kTones[6][4][2] = {
    {{880, 4}, {440, 8}, {1175, 8}, {0, 0}}, {{440, 12}, {0, 0}, {0, 0}, {0, 0}},
    {{1760, 3}, {880, 3}, {0, 0}, {0, 0}},   {{880, 6}, {880, 6}, {880, 6}, {0, 0}},
    {{880, 12}, {0, 0}, {0, 0}, {0, 0}},     {{880, 3}, {0, 0}, {0, 0}, {0, 0}},
};

int32_t box(const char* text, const char* title, int32_t style, int32_t icon) {
  return ui_port().message_box(text ? text : "", title, style, icon);
}

int32_t ask_with(const char* text, char* answer) {
  int32_t r = mbox_yes_no(text, nullptr);
  if (r == 6 || r == 7) {
    *answer = r == 6 ? 'Y' : 'N';
    return 0;
  }
  return 1;
}

// A program name holding ':', '\' or '/' is used as it is; otherwise it is
// joined to the directory with one separator.
std::string program_path(const char* program, const char* dir) {
  std::string p = program ? program : "";
  if (!dir || !*dir || p.find_first_of(":\\/") != std::string::npos) return p.substr(0, 259);
  std::string d = dir;
  if (d.back() != '\\' && d.back() != '/') d += '/';
  return (d + p).substr(0, 259);
}

int32_t launch(const char* program, const char* dir, const char* params, bool wait) {
  bool viewer = program && (strcasecmp(program, "Notepad") == 0 || strcasecmp(program, "NotePad.exe") == 0);
  std::string path = viewer ? g_svc.text_viewer : program_path(program, dir);
  std::vector<std::string> argv{path};
  for (std::string& a : sys::split_command_line(params ? params : "")) argv.push_back(std::move(a));
  int32_t err = ui_port().launch(argv, wait);
  if (err == 0) return 1;
  char text[1024];
  std::snprintf(text, sizeof text, "Failed to execute : %s \n\nParameters : %s\nError code %d",
                path.c_str(), params ? params : "", err);
  mbox_error(text, nullptr);
  return 0;
}
}  // namespace

int32_t mbox_message(const char* text, void*) { return box(text, "Stravelin message", 0, 0); }
int32_t mbox_yes_no(const char* text, void*) { return box(text, "Stravelin question", 1, 1); }
int32_t mbox_yes_no_def_no(const char* text, void*) { return box(text, "Stravelin question", 2, 1); }
int32_t mbox_yes_no_cancel(const char* text, void*) { return box(text, "Stravelin question", 3, 1); }
int32_t mbox_error(const char* text, void*) { return box(text, "Stravelin error", 0, 2); }

int32_t ask_yn(const char* text, char* answer) { return ask_with(text, answer); }
int32_t ask_yn_msg(int32_t msg, char* answer) { return ask_with(msg_get_text(msg), answer); }

// The original handed "program parameters" to the system's command-line
// parser; here the program runs from an argument vector, never through a shell.
int32_t proc_launch(const char* program, const char* dir, const char*, const char* params) {
  return launch(program, dir, params, false);
}

int32_t proc_launch_wait(const char* program, const char* dir, const char*, const char* params,
                         int32_t wait) {
  return launch(program, dir, params, wait != 0);
}

int32_t proc_launch_argv(const std::vector<std::string>& argv, const char* work_dir, int32_t wait) {
  int32_t err = argv.empty() ? -1 : ui_port().launch_in(argv, work_dir ? work_dir : "", wait != 0);
  if (err == 0) return 1;
  std::string params;
  for (size_t i = 1; i < argv.size(); ++i) params += (i > 1 ? " " : "") + argv[i];
  char text[1024];
  std::snprintf(text, sizeof text, "Failed to execute : %s \n\nParameters : %s\nError code %d",
                argv.empty() ? "" : argv[0].c_str(), params.c_str(), err);
  mbox_error(text, nullptr);
  return 0;
}

void wait_cursor_begin() { ui_port().wait_cursor(++g_svc.wait_depth); }

void wait_cursor_end() {
  if (g_svc.wait_depth > 0) --g_svc.wait_depth;
  ui_port().wait_cursor(g_svc.wait_depth);
}

void frame_redraw() { ui_port().frame_redraw(); }

void snd_play(int32_t seq) {
  if (seq < 0 || seq > 5) return;
  for (int i = 0; i < 4 && kTones[seq][i][0] != 0; ++i) sys_beep();
}

void snd_signal(int32_t seq) {
  if (g_svc.sounds_on) snd_play(seq);
}

void snd_set_on(int32_t on) { g_svc.sounds_on = on != 0; }

void fatal_bad_file(const char* path) {
  snd_signal(0);
  // The whole name is shown: a box cut at 80 characters would hide which
  // file is missing under a long program directory.
  std::string text = std::string("Bad or missing file: ") + (path ? path : "");
  mbox_message(text.c_str(), nullptr);
  core_shutdown(1);
  std::exit(1);  // core_shutdown(1) does not return
}

// Filter entries for the dialog from an extension list such as "ddf|.net".
static std::string file_filter(const char* exts, std::string& last_pattern) {
  static const struct {
    const char* pattern;
    const char* entry;
  } kKinds[] = {
      {"*.ddf", "Stravelin design files (%s)|%s|"}, {"*.ntl", "Netlist file (%s)|%s|"},
      {"*.net", "Netlist file (%s)|%s|"},           {"*.plc", "Component file (%s)|%s|"},
      {"*.cmp", "Component file (%s)|%s|"},         {"*.csv", "Component file (%s)|%s|"},
      {"*.blk", "Block file (%s)|%s|"},             {"*.tec", "Technology file (%s)|%s|"},
      {"*.edf", "External Data File (%s)|%s|"},     {"*.ipf", "Intermediate Plot File (%s)|%s|"},
  };
  std::string filter, list = exts ? exts : "";
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    std::string item = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    start = bar == std::string::npos ? list.size() + 1 : bar + 1;
    if (item.empty()) continue;
    std::string pattern = item.find('*') != std::string::npos ? item
                          : item.find('.') != std::string::npos ? "*" + item
                                                                : "*." + item;
    const char* entry = "%s|%s|";
    for (const auto& k : kKinds)
      if (strcasecmp(k.pattern, pattern.c_str()) == 0) entry = k.entry;
    char buf[512];
    std::snprintf(buf, sizeof buf, entry, pattern.c_str(), pattern.c_str());
    filter += buf;
    last_pattern = pattern;
  }
  return filter + "All files (*.*)|*.*||";
}

int32_t file_dialog_run(int32_t title_msg, char* path, const char* initial_dir, const char* exts) {
  std::string last;
  std::string filter = file_filter(exts, last);
  std::string title = std::string(msg_get_text(title_msg)).substr(0, 127);
  size_t semi = title.find(';');
  if (semi != std::string::npos) title = title.substr(0, semi) + " file ?";
  std::string chosen;
  if (ui_port().file_dialog(title.c_str(), filter.c_str(), initial_dir ? initial_dir : "",
                            last.c_str(), chosen) != 0)
    return 1;
  std::snprintf(path, 255, "%s", chosen.c_str());
  return 0;
}

int32_t file_select(int32_t, int32_t title_msg, char* path, const char* initial_dir,
                    const char* exts) {
  return file_dialog_run(title_msg, path, initial_dir, exts);
}

int32_t file_select_dialog(char* path, char* initial_dir, const char* exts, int32_t,
                           int32_t title_msg) {
  return file_dialog_run(title_msg, path, initial_dir, exts);
}

int32_t board_unit_get() { return g_svc.board_unit; }
void board_unit_set(int32_t unit) { g_svc.board_unit = unit; }

// The design-manager and back-annotation logs are written by the writers the
// program installed; an entry is one call. The UI port hears of
// back-annotation entries too (tests record them).
namespace {
LogWriters g_log_writers;  // installed writers; null members drop entries
}  // namespace

void log_writers_set(const LogWriters& writers) { g_log_writers = writers; }

void design_log_add(int32_t code) {
  if (g_log_writers.design) g_log_writers.design(dsg_path(), code);
}

void backanno_log_add(int32_t code, ...) {
  std::vector<std::string> texts;
  va_list ap;
  va_start(ap, code);
  for (int i = 0; i < 4; ++i) {
    const char* t = va_arg(ap, const char*);
    if (!t) break;
    texts.emplace_back(t);
  }
  va_end(ap);
  ui_port().backanno_entry(code, texts);
  const char* path = dsg_path();
  if (!path || !*path || !g_log_writers.backanno) return;
  g_log_writers.backanno(path, code, texts);
}

int32_t netimport_followup() { return g_svc.followup; }
void netimport_followup_set(int32_t v) { g_svc.followup = v; }

const char* text_viewer() { return g_svc.text_viewer.c_str(); }
void text_viewer_set(const char* program) { g_svc.text_viewer = program && *program ? program : "xdg-open"; }
