// The trace records (L) and via records (V) of the design file, also read
// in an import mode for the gridless router's routed result.
//
// Trace section layout: layer by layer, each layer's elements in walk order;
// straight elements under a group header "*LT layer key" that a ";" line
// closes; any-angle segments "*LV", arcs "*LA" and copper areas "*LP" with
// their outline and fill outlines. Every straight group is closed before the
// next record, also when it was the last element of its layer.
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;

// Both writers return the file's error state.
int32_t trc_section_write(FILE* file, int32_t form);
int32_t via_section_write(FILE* file, int32_t form);
// Whether the trace and via writers read the points from the trees'
// indexes (the default) or walk the trees, in the same order; returns the
// former setting.
bool trc_write_by_index(bool on);
// Whether the trace writer writes each straight tree's rows in one loop of
// its own in the current form (the default) or element by element; the
// same text. Returns the former setting.
bool trc_write_rows_direct(bool on);
// Whether the trace and via writers' pass over an index asks for the leaf
// after next while they write one (the default); the same text. Returns the
// former setting.
bool trc_write_leaves_ahead(bool on);
// Readers of one record after "*L" / "*V": 0, -1 or -2. A layer, net, pad
// code or via shift the design cannot have is a syntax error; an element the
// store refuses (its place is taken) is dropped.
int32_t trc_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
int32_t via_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
// Import mode: only variable traces are stored (copper areas always), and
// vias only where no pin or via with all their layers stands. Files before
// 4.00 give 1.
int32_t trc_record_read_routed(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
int32_t via_record_read_routed(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
