// The batch router's files: the pass list "QPsetup.dat" (and its copy
// "QProute.dat"), the script "QPscript.dat", the result lines of
// "QPresult.dat" and the routed designs "QProut%d.bae", all in the project
// directory. Headless: the settings and results dialogs and the run build on
// these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One pass of the batch router, the 15 fields in setup-file order; the
// initial values are those at program start.
struct BatchPass {
  int32_t cls = 3;             // production class 3 to 6
  int32_t autoplace = 1;
  int32_t route = 1;
  int32_t optimize = 1;        // optimise after 100 %
  int32_t mirroring = 0;       // 0 no SMD, 1 SMD, 2 two-pin SMD
  int32_t rotation = 0;        // 0 "0-90", 1 "0-270", 2 "0", 3 "90", 4 "0 xor 90"
  int32_t expansion = 0;       // part expansion, mil, 0 to 1000
  int32_t subgrid = 1;         // 0 standard, 1 half grid
  int32_t gridless = 1;
  int32_t ongrid = 1;          // traces on grid
  int32_t pin_corners = 1;     // 0 lock pin corners, 1 use pin corners
  int32_t router_cleanup = 1;  // 0 off, 1 standard, 2 net
  int32_t optimizer_cleanup = 1;
  int32_t smd_via = 1;         // SMD via preplace
  int32_t passes = 3;          // optimiser passes 1 to 99

  int32_t& field(int i);       // 0 to 14
  int32_t field(int i) const;
  bool operator==(const BatchPass&) const = default;
};

// The program-wide current pass of the settings dialog and the pass the
// results dialog shows.
BatchPass& batch_current();
BatchPass& batch_shown();

// "%d, " x 15 with a newline.
std::string batch_format_line(const BatchPass& p);
// True when the line yields the 15 numbers of the setup pattern.
bool batch_parse_line(const char* line, BatchPass& p);
// The valid lines of a setup file, each read with at most 99 characters;
// empty when the file cannot be opened.
std::vector<BatchPass> batch_setup_load(const std::string& path);
// Writes one line per pass; false when the file cannot be written (a part
// written file is removed).
bool batch_setup_save(const std::string& path, const std::vector<BatchPass>& passes);

// The directory with a trailing separator.
std::string batch_dir(const std::string& dir);
// "<dir>QPsetup.dat" and the other project files.
std::string batch_setup_path(const std::string& project_dir);
std::string batch_route_copy_path(const std::string& project_dir);
std::string batch_script_path(const std::string& project_dir);
std::string batch_result_path(const std::string& project_dir);
std::string batch_routed_path(const std::string& project_dir, int32_t n);
std::string batch_class_path(const std::string& project_dir, int32_t cls);

// The settings list's row for pass n (0-based): 16 cells, "%d" of n + 1 and
// the list texts of the 15 fields. A value outside its column's list shows
// as its number.
std::vector<std::string> batch_settings_row(int32_t n, const BatchPass& p);
// The pass read back from a settings row's cells 1 to 15.
BatchPass batch_pass_from_row(const std::vector<std::string>& cells);

// The script for the passes: one block per pass, then the closing lines.
std::string batch_script(const std::vector<BatchPass>& passes, const std::string& project_dir);
// Writes the script for the setup file's valid lines. False after the message
// "Error reading QProute.dat." when either file cannot be opened (a created
// script stays empty).
bool batch_script_write(const std::string& script_path, const std::string& setup_path,
                        const std::string& project_dir);

// The results list: one 19-cell row per valid line i of "QProute.dat" whose
// routed design "QProut%d.bae" exists, with placement, routing and vias from
// the last matching line of "QPresult.dat" ("n/a" without one).
std::vector<std::vector<std::string>> batch_results_rows(const std::string& project_dir);
// The pass number a results row stands for: its first cell, 0 when it does
// not parse.
int32_t batch_row_pass(const std::vector<std::string>& row);

// Copies src to dst line by line as text: 0; 1 or 2 after "ERROR: Unable to
// open %s" with src (not readable) or dst (not writable).
int32_t file_copy_text(const char* dst, const char* src);
// Deletes the path with each of ".DDF", ".DD1", ".DD2", ".DD3", ".DDB",
// ".DBB" and ".BAE" (also in lower case, as files here are named).
void class_design_delete(const char* path);
// Deletes "QPresult.dat", then "QProut%d.bae" for 1, 2, ... while it exists.
void batch_results_clear(const std::string& project_dir);
// 1 when path, its extension replaced by ext (untouched for an empty ext),
// names an existing file or directory.
int32_t file_exists_ext(const char* path, const char* ext);
