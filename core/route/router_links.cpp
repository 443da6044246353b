/*
 * Runs the outside routers on the current design and brings their results back into it. The VMP
 * pair works through exchange files next to the design, autoroute_place loads one result file in
 * place of the design, and batch_run writes the design once per class and lets the results dialog
 * pick a pass. All of them reach the window through g_port and find the programs through
 * router_dir. Loading and saving go through the current design path, which some steps change for a
 * while, so those functions keep their own copy of it and set the path again afterwards.
 */
#include "core/route/router_links.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/tech_file.h"
#include "core/route/batch_files.h"
#include "core/services.h"
#include "libs/records/paths.h"

namespace {

const char* const kWaitText = "Waiting for results from router . . .";

// These stand in when no window is attached: preparation agrees, the wait box does nothing, and
// the two dialogs answer as if cancelled.
int32_t no_prepare(int32_t) { return 0; }
void no_wait_start(const char*) {}
void no_wait_stop() {}
bool core_save() { return ddf_save(0) == 1; }
bool core_open(const char* path) {
  dsg_delete_contents();
  dsg_set_path(path);
  return ddf_load() == 0;
}
void core_set_modified(bool m) { design_modified_set(m ? 1 : 0); }
bool core_modified() { return design_modified() != 0; }
int32_t no_settings() { return 2; }
int32_t no_results() { return -1; }

// Every field is filled from the start, and router_links_set_port keeps it so, which is why the
// calls through g_port make no null test.
RouterLinkPort g_port = {no_prepare, no_wait_start, no_wait_stop, core_save, core_open,
                         core_set_modified, core_modified, no_settings, no_results};
std::string g_router_dir;
int32_t g_wait_limit_ms = 30000, g_wait_step_ms = 250;

// path_set_ext edits its buffer in place, so the path is copied first; the buffer holds at most
// 599 characters.
std::string with_ext(const std::string& path, const char* ext) {
  char name[600];
  std::snprintf(name, sizeof name, "%s", path.c_str());
  path_set_ext(name, ext);
  return name;
}

// A file's time and size, both 0 when it is missing.
struct Stamp {
  int64_t time = 0, size = 0;
  bool operator==(const Stamp&) const = default;
};
// If either query fails the whole stamp is zero, so a file that is missing before and after a run
// compares as unchanged.
Stamp stamp(const std::string& path) {
  Stamp s;
  if (file_mtime(path.c_str(), &s.time) != 0 || file_size(path.c_str(), &s.size) != 0) return {};
  return s;
}

bool have_design() {
  if (*dsg_path()) return true;
  err_box(49, 0, 0);
  return false;
}

std::string router_program(const char* name) { return batch_dir(router_dir()) + name; }

// Runs one outside program under the wait box; false when it could not start.
bool run_waited(const std::vector<std::string>& argv, const char* work_dir) {
  g_port.wait_start(kWaitText);
  const int32_t started = proc_launch_argv(argv, work_dir, 1);
  // The box is closed before the result is looked at, so a failed launch does not leave it open.
  g_port.wait_stop();
  return started == 1;
}

void sleep_ms(int32_t ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

}  // namespace

void router_links_set_port(const RouterLinkPort& port) {
  RouterLinkPort p = port;
  const RouterLinkPort d = {no_prepare, no_wait_start, no_wait_stop, core_save, core_open,
                            core_set_modified, core_modified, no_settings, no_results};
  // Null fields are filled in a copy and g_port is assigned once at the end, so a port may supply
  // just the functions it needs.
  if (!p.prepare_routing) p.prepare_routing = d.prepare_routing;
  if (!p.wait_start) p.wait_start = d.wait_start;
  if (!p.wait_stop) p.wait_stop = d.wait_stop;
  if (!p.doc_save) p.doc_save = d.doc_save;
  if (!p.doc_open) p.doc_open = d.doc_open;
  if (!p.doc_set_modified) p.doc_set_modified = d.doc_set_modified;
  if (!p.doc_modified) p.doc_modified = d.doc_modified;
  if (!p.settings_dialog) p.settings_dialog = d.settings_dialog;
  if (!p.results_dialog) p.results_dialog = d.results_dialog;
  g_port = p;
}

std::string router_dir() {
  if (!g_router_dir.empty()) return g_router_dir;
  std::string d = core_data_file("");
  // The trailing slash is dropped, but a lone "/" stays, since cutting it would leave an empty
  // path that turns into ".".
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  return d.empty() ? "." : d;
}

// Null or an empty string returns the links to the core's data directory.
void router_dir_set(const char* dir) { g_router_dir = dir ? dir : ""; }

bool batch_router_present() { return file_exists(router_program("zomek.exe").c_str()); }

void vmp_wait_set(int32_t limit_ms, int32_t step_ms) {
  g_wait_limit_ms = limit_ms;
  // A step of at least 1 ms makes the wait loop in vmp_read_back advance and reach its limit.
  g_wait_step_ms = step_ms > 0 ? step_ms : 1;
}

int32_t vmp_send() {
  if (!have_design()) return 1;
  if (g_port.prepare_routing(33099) != 0) return 1;
  const std::string exchange = with_ext(dsg_path(), ".ddo");
  if (ddf_write_exchange(exchange.c_str()) != 1) return 1;
  const std::string dir = router_dir();
  g_port.wait_start(kWaitText);
  if (proc_launch_argv({router_program("SvVmp.EXE"), exchange, "-W"}, dir.c_str(), 1) != 1) {
    g_port.wait_stop();
    return 1;
  }
  const std::string rtf = with_ext(exchange, ".rtf");
  // The stamp is taken after the first program and before the second, so a difference afterwards
  // comes from the time the second one ran.
  const Stamp before = stamp(rtf);
  if (proc_launch_argv({router_program("Vmp.EXE"), rtf}, dir.c_str(), 1) != 1) {
    g_port.wait_stop();
    return 1;
  }
  g_port.wait_stop();
  const Stamp after = stamp(rtf);
  // An unchanged or empty router file means there is nothing to read; that counts as a normal end,
  // without the question.
  if (after == before || after.size == 0) return 0;
  if (mbox_yes_no("Do you want to read the VMP data?", nullptr) == 6) return vmp_read_back();
  return 0;
}

int32_t vmp_read_back() {
  if (!have_design()) return 1;
  const std::string exchange = with_ext(dsg_path(), ".ddo");
  if (ddf_write_exchange(exchange.c_str()) != 1) return 1;
  const Stamp design = stamp(dsg_path());
  if (!run_waited({router_program("SVVMP.EXE"), exchange, "-R"}, router_dir().c_str())) return 1;
  // The loop sleeps before each look. With 30000 ms and steps of 250 ms it looks 120 times, at
  // most, before it gives up.
  for (int32_t waited = 0;; waited += g_wait_step_ms) {
    if (waited >= g_wait_limit_ms) {
      mbox_message("No routed data arrived from the router.", nullptr);
      return 1;
    }
    sleep_ms(g_wait_step_ms);
    const Stamp now = stamp(exchange);
    if (now.time != design.time && now.size != 0) break;
  }
  if (ddf_import_route_result(exchange.c_str()) != 0) return 1;
  // The design is marked only after a successful import, so an early end leaves its modified state
  // alone.
  design_mark_modified(0x40);
  return 0;
}

// A refusal is remembered rather than returned at once: the old class and result files are still
// removed, and a modified design is still saved, before the function ends with 1.
int32_t autoroute_place() {
  int32_t refused = 0;
  if (!*dsg_path()) {
    err_box(49, 0, 0);
    refused = 1;
  } else {
    refused = g_port.prepare_routing(33098);
  }
  const std::string design = dsg_path();
  const std::string prog_dir = batch_dir(router_dir());
  if (!design.empty()) {
    for (int32_t c = 3; c <= 6; ++c) class_design_delete(batch_class_path(prog_dir, c).c_str());
    char project[600];
    // A design path without a directory part gives an empty project, and the current directory is
    // used instead.
    path_split_dir(project, design.c_str());
    std::remove(batch_result_path(*project ? project : "./").c_str());
    for (int32_t c = 3; c <= 6; ++c) std::remove((prog_dir + "Class" + std::to_string(c) + "DRC.err").c_str());
  }
  bool saved = true;
  if (!design.empty() && g_port.doc_modified()) saved = g_port.doc_save();
  if (refused != 0 || !saved) return 1;
  const std::string result = with_ext(design, ".bae");
  // Taken just before the run, so that a result file left from earlier is not mistaken for a new
  // one.
  const Stamp before = stamp(result);
  if (!run_waited({prog_dir + "zomek.exe", "*runzo*", prog_dir, with_ext(design, "")}, nullptr)) return 1;
  for (const char* ext : {".dd1", ".dd2", ".dd3", ".ddb", ".dbb", ".dbo"})
    std::remove(with_ext(design, ext).c_str());
  const Stamp after = stamp(result);
  const std::string ddf = with_ext(design, ".ddf");
  const bool fresh = !(after == before) && after.size != 0;
  if (!fresh || mbox_yes_no("Do you want to read the Quendavar QP data?", nullptr) != 6) {
    std::remove(result.c_str());
    g_port.doc_set_modified(false);
    dsg_set_path(ddf.c_str());
    return 0;
  }
  const bool opened = g_port.doc_open(result.c_str());
  std::remove(result.c_str());
  // Opening the result may have moved the design path to the ".bae" file (core_open does), so the
  // path is set to the ".ddf" before the save below, and also when the open failed.
  dsg_set_path(ddf.c_str());
  if (!opened) return 1;
  g_port.doc_set_modified(true);
  return g_port.doc_save() ? 0 : 1;
}

// The path is copied because opening sets it anew. file_copy_text takes the destination first, so
// the pass's file overwrites the design.
int32_t batch_take_result(const std::string& project_dir, int32_t n) {
  const std::string design = dsg_path();
  const int32_t r = file_copy_text(design.c_str(), batch_routed_path(project_dir, n).c_str());
  g_port.doc_set_modified(false);
  g_port.doc_open(design.c_str());
  return r == 0 ? 0 : 1;
}

int32_t batch_run(const std::string& project_dir) {
  if (!have_design()) return 1;
  const std::string dir = batch_dir(project_dir);
  const std::string design = dsg_path();
  for (int32_t c = 3; c <= 6; ++c) class_design_delete(batch_class_path(dir, c).c_str());
  std::remove(batch_result_path(dir).c_str());
  g_port.doc_set_modified(false);
  g_port.doc_save();
  // For each class its rules are loaded and the design is saved under that class's file name; the
  // path is put back each time, so that the design file itself is not overwritten with class
  // rules.
  for (int32_t c = 3; c <= 6; ++c) {
    const std::string tec = core_data_file(("Class" + std::to_string(c) + ".tec").c_str());
    tec_load_class(tec.c_str());
    dsg_set_path(batch_class_path(dir, c).c_str());
    ddf_save(0);
    dsg_set_path(design.c_str());
  }
  g_port.doc_set_modified(false);
  // Reading the design from disk again replaces the state that the four class loads left in
  // memory.
  g_port.doc_open(design.c_str());
  g_port.doc_save();
  // Without a setup file the settings dialog comes first, and the script is
  // written from the file it saved.
  const std::string setup = batch_setup_path(dir);
  if (!file_exists_ext(setup.c_str(), "") && g_port.settings_dialog() == 2) return 1;
  // Tested again because a dialog that was not cancelled need not have written the file.
  if (!file_exists_ext(setup.c_str(), "")) return 1;
  if (!batch_script_write(batch_script_path(dir), setup, dir)) return 1;
  if (file_copy_text(batch_route_copy_path(dir).c_str(), setup.c_str()) != 0) return 1;
  const std::string prog_dir = batch_dir(router_dir());
  // Old pass results go before the launch, so the results dialog does not offer those of an
  // earlier run.
  batch_results_clear(dir);
  if (!run_waited({prog_dir + "zomek.exe", "*runzo*", prog_dir, "*runscript*", batch_script_path(dir)}, nullptr))
    return 1;
  for (int32_t c = 3; c <= 6; ++c) class_design_delete(batch_class_path(dir, c).c_str());
  const int32_t chosen = g_port.results_dialog();
  if (chosen >= 0) batch_take_result(dir, chosen);
  return 0;
}
