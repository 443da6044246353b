// Core start-up and shut-down: brings every core module up and down in one
// fixed order, and a few small entry points the shell calls.
//
// States: down (before core_start and after core_shutdown) and up. Every
// release step of core_shutdown accepts a module that never came up or was
// already released, so a start-up that stopped half-way shuts down safely.
#pragma once
#include <cstdint>
#include <string>

// Directory the data files ("sv_msg.msg", "sv_err.msg", "ibm.fnt") are read
// from; the shell sets the program directory before core_start. Empty: the
// current directory.
void core_set_data_dir(const char* dir);
// The full name of a data file: data dir + "/" + name.
std::string core_data_file(const char* name);

// Brings the core up; returns only when every step succeeded. A missing
// start-up file ends the program with exit status 1 (fatal_bad_file).
void core_start();
// Releases everything in order; a non-zero status then ends the process with it.
void core_shutdown(int32_t status);
void core_init_modules();
void core_start_finish();
int32_t core_is_up();

// The names of the steps run since the last core_trace_clear, in order, for
// tests of the step order. Holds the last 128.
int32_t core_trace_count();
const char* core_trace_step(int32_t i);
void core_trace_clear();

// Interaction state: 0 idle, 1 trace editing, 2 component commands, 3 groups,
// 4 text commands, 5 shape editor, 6 net editing.
int32_t core_interaction_state();
void core_interaction_state_set(int32_t state);

// Design name (up to 20 characters, from the parameter record) and the board
// reference point (nm).
int32_t dsg_get_name(char* buffer, int32_t size);  // 1 copied (length <= size), else 0
void dsg_set_name(const char* name);
void brd_ref_point_get(int32_t* x, int32_t* y);
void brd_ref_point_set(int32_t x, int32_t y);
// Board extents (xmin, ymin, xmax, ymax of the parameter record); the whole
// usable range until a design sets them.
void brd_extents_get(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void brd_extents_set(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t brd_ref_point_cmd();                       // 1 when the point moved

int32_t cmp_cmd_end();   // end handler of the component commands; 0
int32_t swap_mode_end(); // end handler of the pin and gate swap mode; 0
