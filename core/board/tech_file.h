// Technology files (".tec"): drills, trace sizes, the snap grid and the three
// pad rows as text records. Text up to a '*' is ignored; '*' starts a record
// whose kind is the next character; fields are separated by commas or blanks
// and a record ends with its line:
//   *V major minor        file version (absent: 3.00, pad rows 4.04)
//   *C value              drill clearance, never converted
//   *D code, drill        drill of pad code 0..255
//   *G grid               snap grid, never converted
//   *T code, w, c         trace code 0..31
//   *P entry              pad entry for every row; *P0, *P1, *P2 one row
// Files older than 5.50 hold lengths in 1/1200 inch. There is no writer.
//
// Restricted reading (production-class files) takes only the via drills
// (240..255), trace code 1, the grid and what the pad-row reader's
// restricted mode allows, so a class file sets the via pads and the standard
// track of its class and leaves the rest of the technology as it was.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the records of one kind ('D': *C and *D, 'T': *T, 'G': *G; *V in
// every pass). 1 read; 0 when the path is empty or the file cannot be
// opened ("Unable to find technology file %s." unless quiet). Marks the
// design modified (traces and pads) when a value changed.
int32_t tec_read_records(const char* path, int32_t kind, int32_t restricted);
// Reads the *P records that apply to pad row 0, 1 or 2; 1 or 0 as above.
int32_t tec_read_pad_row(const char* path, int32_t row, int32_t restricted);
// Drills; when they could be read, trace sizes, grid and pad rows 0, 1, 2;
// the largest sizes are recomputed in every case.
void tec_load_file(const char* path);
// The same, restricted; the result of the largest-size recomputation.
int32_t tec_load_class(const char* path);
// Drills, trace sizes and pad rows 0, 1, 2 (not the grid) of a file chosen
// in the file dialog, then the largest sizes. 1, also on Cancel.
int32_t tec_import_all();
// One part of a chosen file, unrestricted, without recomputing the largest
// sizes. Each returns 1, also on Cancel.
int32_t tec_import_pad_row0();
int32_t tec_import_pad_row1();
int32_t tec_import_pad_row2();
int32_t tec_import_trace_sizes();
int32_t tec_import_drills();

// While set, a missing file is not reported (start-up, new designs).
void tec_set_quiet(int32_t quiet);
int32_t tec_quiet();

// The directory above the project directory (the current directory when
// none is set), where the importers' file dialogs start; empty when it does
// not fit.
void dsg_project_parent(char* out, size_t size);

// Forgets the importers' path and directory and the quiet flag (tests).
void tec_file_reset();
