// Technology tables: pad shapes and drills per pad code, width and clearance
// per trace code, and the built-in technology a cleared design starts with.
//
// Pad codes are 0..255; 240..255 are the 16 via codes (shown as via code
// 0..15). Entry 256 of every code-indexed table holds the largest values of
// the codes in use (kept by the pin and via store). All lengths are board
// coordinates in nanometres.
//
// The tables are allocated once at core start (tech_tables_alloc), zero
// filled, and live until shut-down (tech_tables_free); the accessors return
// null before allocation. Technology files and the design file overwrite
// them in place.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int TEC_PAD_CODES = 257;   // entries of a code-indexed table
inline constexpr int TEC_VIA_FIRST = 240;   // first via code
inline constexpr int TEC_MAX_ENTRY = 256;   // entry of the largest values
inline constexpr int TEC_PAD_ROWS = 3;      // 0 inner, 1 first outer, 2 last outer
inline constexpr int TEC_TRACE_CODES = 32;
inline constexpr int TEC_FILE_NAME_SIZE = 256;

struct PadStackEntry {
  int32_t x1;           // extent left of the origin (before rotation)
  int32_t x2;           // extent right of the origin
  int32_t y;            // full height; the pad reaches y/2 up and down
  int32_t radius;       // corner radius; radius = x1 = x2 = y/2 is round
  int32_t clearance;    // copper clearance around the pad
  uint8_t aperture[4];  // plot aperture numbers, 0 = none
};

struct TraceSize {
  int32_t width;
  int32_t clearance;
};

// 32 trace codes, then four global words (words 64..67 of the table).
struct TraceSizeTable {
  TraceSize code[TEC_TRACE_CODES];
  int32_t max_width;          // largest width of the codes in use
  int32_t max_clearance;      // largest clearance of the codes in use
  int32_t outline_width;      // width term of the board outline (0)
  int32_t outline_clearance;  // clearance of copper to the board outline
};
static_assert(sizeof(TraceSizeTable) == 68 * sizeof(int32_t));

// Where a new design's technology comes from (edited in the preferences and
// kept with the settings by the shell).
struct TecFileSettings {
  int load_at_defaults;                 // read the files when defaults are set
  int one_file_for_all;                 // one file holds every table
  char one_file[TEC_FILE_NAME_SIZE];    // that file
  // One file per table: drills, trace sizes, pad rows 0, 1, 2.
  char table_file[5][TEC_FILE_NAME_SIZE];
};

// ---- lifetime ----
// Allocates whatever table does not exist yet, zero filled.
void tech_tables_alloc();
// Frees every table that exists.
void tech_tables_free();
// Fills every table with the built-in technology, then reads the configured
// technology files. Does nothing before tech_tables_alloc.
void tech_defaults_set();

// ---- tables (null before tech_tables_alloc) ----
// Drill diameter per pad code (0 = surface pad), TEC_PAD_CODES entries.
int32_t* tec_drill_table();
// Half the drill diameter rounded up, in step with the drill table.
int32_t* tec_drill_radius_table();
// Pad row 0, 1 or 2 (TEC_PAD_CODES entries); null for another row.
PadStackEntry* tec_pad_row(int row);
TraceSizeTable* tec_trace_table();

// Stores a drill diameter and its radius; code outside 0..256 is ignored.
void tec_set_drill(int code, int32_t diameter);
// The radius of a drill diameter: (diameter + 1) / 2, also at the 32-bit limit.
inline int32_t tec_drill_radius_of(int32_t diameter) { return static_cast<int32_t>((int64_t{diameter} + 1) / 2); }
// Recomputes every drill radius from the drill table.
void tec_drill_radius_recalc();
// Added to the drill radius of a drilled pad by the clearance tests.
int32_t tec_drill_clearance();
void tec_set_drill_clearance(int32_t value);

// ---- trace codes ----
// Width or clearance of code 0..31; -1 for any other code.
int32_t tec_trace_width(int code);
int32_t tec_trace_clearance(int code);
// Store the value for code 0..31 (nothing otherwise); return the code.
int tec_set_trace_width(int code, int32_t value);
int tec_set_trace_clearance(int code, int32_t value);

// ---- texts and tests ----
// Describes pad code 0..255 of row 0..2 (-1: the widest row) into out:
// message 300 for a round pad (code, diameter, "", drill), else message 301
// (code, x1, x2, y, drill); via codes are shown as code - 240. An empty text
// for a code or row out of range.
void tec_pad_describe(int row, char* out, size_t size, int code);
// Upper-cases name in place; 1 when it names a production class file
// ("CLASSn.TEC", n = 3..6) and trace code 1's width lies in that class.
int tec_class_dims_by_name(char* name);

// ---- settings ----
TecFileSettings* tec_file_settings();

// Frees the tables and forgets the settings (tests).
void tech_reset();
