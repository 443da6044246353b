// The technology records (T) of the design file: default pad layers, trace
// codes, drill tolerance, drills, the three pad rows and the pad side
// settings. The pad-row line reader is shared with the technology files,
// which read it in a restricted mode.
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;

// Writes every T record in the form (1 current, 0 old); the file's error state.
int32_t tech_section_write(FILE* file, int32_t form);
// Reads one T record after "*T": 0, -1 or -2.
int32_t tech_section_read(ScanStream* stream, int32_t major, int32_t minor);
// Reads one pad line of row 0..2 (after its row letter). Restricted mode
// (production-class technology files) gives only codes 1 and 240..255 their
// sizes, may only lower the clearance of a large drilled pad, and reads no
// aperture bytes. *changed is set when a stored value changed. 0, -1 or -2.
int32_t tech_pad_row_read(ScanStream* stream, int32_t row, int32_t major, int32_t minor, int32_t restricted,
                          int32_t* changed);
// Zeroes the trace codes and entries 0..255 of the pad rows and drill
// tables (entry 256 and the constants behind the trace codes stay).
void tech_clear_for_load();
