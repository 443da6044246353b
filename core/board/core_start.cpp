// Core start-up and shut-down in their fixed orders. Steps whose module is
// not built yet are named empty steps; the module's own initialiser or
// destroyer takes their place when it arrives.
#include "core/board/core_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/board_texts.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/force_vectors.h"
#include "core/board/group_entries.h"
#include "core/board/net_table.h"
#include "core/board/netlist_import.h"
#include "core/board/shape_records.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_store.h"
#include "core/route/route_services.h"
#include "core/route/swap_data.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/idle_hooks.h"
#include "libs/records/node_tree.h"

namespace {
// Room for two full cycles: core_start traces 27 steps and core_shutdown 25, so one cycle takes 52
// entries.
constexpr int32_t kTraceMax = 128;

struct CoreStart {
  std::string data_dir;                 // directory of the start-up data files
  bool up = false;                      // core_start finished and no shutdown since
  // Holds pointers, not copies, so each name must outlive the trace; the callers pass string
  // literals.
  const char* trace[kTraceMax] = {};    // names of the steps run, oldest first
  int32_t trace_count = 0;              // entries used in trace
  int32_t interaction = 0;              // interaction state word
  char design_name[21] = "";            // design name of the parameter record
  int32_t ref_x = 0, ref_y = 0;         // board reference point
  // The default span of 2,000,000,000 per axis still fits an int32_t, so subtracting the corners
  // does not overflow.
  int32_t ext_x1 = -1000000000, ext_y1 = -1000000000;  // board extents: lower corner
  int32_t ext_x2 = 1000000000, ext_y2 = 1000000000;    // upper corner
} g_core;

void trace(const char* step) {
  // When full, the oldest name is dropped: the other 127 move down one place and the new one goes
  // in at index 127.
  if (g_core.trace_count == kTraceMax) {
    std::memmove(g_core.trace, g_core.trace + 1, sizeof(g_core.trace[0]) * (kTraceMax - 1));
    --g_core.trace_count;
  }
  g_core.trace[g_core.trace_count++] = step;
}

struct Step {
  const char* name;   // the module's initialiser or destroyer
  void (*run)();      // null: the module is not built yet
};

void run_steps(const Step* steps, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Traced before the call, so a step that never returns is still the last name in the trace.
    // Steps with a null run are traced too.
    trace(steps[i].name);
    if (steps[i].run) steps[i].run();
  }
}

// For openers that return 0 on success. The trace gets the bare name because path is a local
// string whose characters are gone after the return.
void open_or_die(const char* name, int32_t (*open)(const char*)) {
  std::string path = core_data_file(name);
  trace(name);
  if (open(path.c_str()) != 0) fatal_bad_file(path.c_str());
}

void core_services_init() {
  trace("geo_pools_create");
  geo_pools_create();
  trace("evq_set_masks");
  evq_set_masks(-1);
  trace("idle_hooks_init");
  idle_hooks_init();
  trace("keypre_init");
  keypre_init(0);
  trace("scr_set_redraw_callback");
  scr_set_redraw_callback(disp_redraw_cb);
}

void set_router_defaults() {
  // Bit i of the low 13 is set unless character i of the option text is 'X'.
  const char* kOptions = "OOOOOXOXXOOOO";
  // Bits 13 and up keep their present value; the low 13 are rebuilt from nothing. The X characters
  // stand at 5, 7 and 8, so those bits stay clear and the low part becomes 0x1E5F.
  uint32_t word = route_option_flags() & ~0x1FFFu;
  for (int i = 0; i < 13; ++i)
    if (kOptions[i] != 'X') word |= 1u << i;
  route_option_flags_set(word);
}

// Joins both closes into one step of kShutdown, the counterpart of the two opens at the head of
// core_start.
void msg_files_close() {
  msg_file_close();
  err_file_close();
}

// The tree-node pool: 1,024 bytes' worth of nodes per block.
void cnode_pool_start() { cnode_pool_create(1024); }

void net_pool_init() { net_pool_create(); }

void tech_max_recalc_step() { tech_max_recalc(); }

void attr_pool_create() { att_pool_create(); }

// Runs from top to bottom. kShutdown releases these modules in exactly the reverse order, so a
// module added here needs its release at the mirrored place there.
const Step kModuleInit[] = {
    {"cnode_pool_create", cnode_pool_start},   {"trc_pools_create", trc_pools_create},
    {"pad_pools_create", pad_pools_create},    {"cmp_pool_create", cmp_pool_create},
    {"net_pool_create", net_pool_init},     {"txt_pool_create", txt_pool_create},
    {"fv_pool_create", fv_pool_create},      {"rats_pools_create", rat_pools_create},
    {"rt_init_modules", rt_init_modules}, {"conn_pools_create", conn_pools_create},
    {"drc_pool_create", drc_pool_create},     {"shp_pools_create", grp_pools_create},
    {"attr_pool_create", attr_pool_create},
};

// Runs after all of kModuleInit. The tables are allocated before the maxima are recalculated, so
// keep those two in this order.
const Step kFinish[] = {
    {"key_bind_defaults", key_bind_defaults}, {"tech_tables_alloc", tech_tables_alloc},
    {"tech_max_recalc", tech_max_recalc_step},             {"disp_flags_init", disp_flags_init},
    {"route_option_defaults", set_router_defaults},
};

// The design is cleared first, while the module pools still exist; from attr_pool_free to
// cnode_pool_free the pools then go in the reverse of kModuleInit.
const Step kShutdown[] = {
    {"dsg_clear", dsg_clear},
    {"geo_pools_destroy", geo_pools_destroy},
    {"msg_files_close", msg_files_close},
    {"font_free", font_free},
    {"core_end_log", core_end_log},
    {"attr_pool_free", att_pool_free},
    {"shp_pools_free", grp_pools_destroy},
    {"drc_pool_free", drc_pool_destroy},
    {"conn_pools_free", conn_pools_destroy},
    {"rt_line_pool_destroy", rt_line_pool_destroy},
    {"rt_tree_pool_destroy", rt_tree_pool_destroy},
    {"rats_pools_free", rat_pools_destroy},
    {"fv_pool_free", fv_pool_free},
    {"txt_pool_free", txt_pool_destroy},
    {"net_pool_destroy", net_pool_destroy},
    {"cmp_pool_free", cmp_pool_free},
    {"pad_pools_free", pad_pools_destroy},
    {"trc_pools_free", trc_pools_destroy},
    {"cnode_pool_free", cnode_pool_destroy},
    {"tech_tables_free", tech_tables_free},
    {"keypre_exit", keypre_exit},
    {"rt_flood_pool_destroy", rt_flood_pool_destroy},
    {"rt_flood_pool2_destroy", rt_flood_pool2_destroy},
    {"shape_edit_buffers_free", shape_edit_buffers_free},
    {"stat_free", stat_free},
};
}  // namespace

void core_set_data_dir(const char* dir) { g_core.data_dir = dir ? dir : ""; }

std::string core_data_file(const char* name) {
  // With no directory the bare name is returned, without the slash: "/ibm.fnt" would point at the
  // root instead of the current directory.
  return g_core.data_dir.empty() ? name : g_core.data_dir + "/" + name;
}

void core_start() {
  open_or_die("sv_msg.msg", msg_file_open);
  open_or_die("sv_err.msg", err_file_open);
  trace("debug_log_reset");
  debug_log_reset();
  debug_log_printf("\n\nStarting Stravelin on");
  debug_log_stamp();
  std::string font = core_data_file("ibm.fnt");
  trace("font_init_screen");
  // Unlike the two file openers, this call reports failure with 0.
  if (font_init_screen(font.c_str(), 1) == 0) fatal_bad_file(font.c_str());
  core_services_init();
  core_init_modules();
  core_start_finish();
  g_core.interaction = 0;
  // Set last, so core_is_up gives 0 while any start-up step is still running.
  g_core.up = true;
}

void core_init_modules() { run_steps(kModuleInit, sizeof kModuleInit / sizeof kModuleInit[0]); }

void core_start_finish() {
  run_steps(kFinish, sizeof kFinish / sizeof kFinish[0]);
  // Set directly and not through the step table, so it leaves no entry in the trace.
  ddf_set_companion_import(dsg_import_companions);
}

void core_shutdown(int32_t status) {
  run_steps(kShutdown, sizeof kShutdown / sizeof kShutdown[0]);
  // Cleared only after the last release, so the steps themselves still see core_is_up return 1.
  // With status 0 control returns to the caller.
  g_core.up = false;
  if (status != 0) std::exit(status);
}

int32_t core_is_up() { return g_core.up ? 1 : 0; }

int32_t core_trace_count() { return g_core.trace_count; }

const char* core_trace_step(int32_t i) {
  // An index outside the used entries gives null, also for names left over from before a clear.
  return i >= 0 && i < g_core.trace_count ? g_core.trace[i] : nullptr;
}

void core_trace_clear() { g_core.trace_count = 0; }

int32_t core_interaction_state() { return g_core.interaction; }
void core_interaction_state_set(int32_t state) { g_core.interaction = state; }

int32_t dsg_get_name(char* buffer, int32_t size) {
  // size counts characters without the closing zero, so the buffer needs size + 1 bytes: a
  // 20-character name passes with size 20 and writes 21 bytes. On refusal the buffer is left
  // untouched.
  if (static_cast<int32_t>(std::strlen(g_core.design_name)) > size) return 0;
  std::strcpy(buffer, g_core.design_name);
  return 1;
}

void dsg_set_name(const char* name) {
  // Longer names are cut to 20 characters plus the closing zero; null stores an empty name.
  std::snprintf(g_core.design_name, sizeof g_core.design_name, "%s", name ? name : "");
}

void brd_ref_point_get(int32_t* x, int32_t* y) {
  *x = g_core.ref_x;
  *y = g_core.ref_y;
}

void brd_ref_point_set(int32_t x, int32_t y) {
  g_core.ref_x = x;
  g_core.ref_y = y;
}

void brd_extents_get(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  *x1 = g_core.ext_x1;
  *y1 = g_core.ext_y1;
  *x2 = g_core.ext_x2;
  *y2 = g_core.ext_y2;
}

// The corners are stored as given, neither sorted nor checked, so the caller must pass the lower
// one first.
void brd_extents_set(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  g_core.ext_x1 = x1;
  g_core.ext_y1 = y1;
  g_core.ext_x2 = x2;
  g_core.ext_y2 = y2;
}

int32_t brd_ref_point_cmd() {
  int32_t x = g_core.ref_x, y = g_core.ref_y;
  // Read before the input starts, so the decision at the end rests on the state the command was
  // entered with.
  bool numeric = disp_get_numeric_cursor() != 0;
  int32_t moved = 0;
  // A result of 1 leaves the stored point, the screen and the modified mark alone, and the command
  // returns 0.
  if (input_point(364, &x, &y) != 1) {
    // Neither cross call takes coordinates, so the erase comes before the new point is stored and
    // the draw after it.
    disp_erase_ref_cross();
    brd_ref_point_set(x, y);
    disp_draw_ref_cross();
    design_mark_modified(0);
    scr_flush();
    moved = 1;
  }
  if (!numeric) stat_clear_right();
  return moved;
}

int32_t cmp_cmd_end() {
  g_core.interaction = 0;
  view_mark_reset();
  stat_reset();
  key_reset_defaults();
  return 0;
}

int32_t swap_mode_end() {
  swap_data_free(swap_mode_data());
  // The stored pointer is cleared right after the release so that swap_mode_data does not go on
  // handing out freed data.
  swap_mode_data_set(nullptr);
  return 0;
}
