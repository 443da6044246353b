// The net records (N) and component records (C) of the design file. All
// nets are written before all components, so that a component's pins name
// nets that exist when the file is read back.
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;

// One "*N" line per net in number order, unused numbers with an empty name;
// the file's error state.
int32_t net_section_write(FILE* file, int32_t form);
// Reads one net record after "*N"; the net gets the next number. 0, -1 or -2.
int32_t net_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);

// One "*C" record per component in designator order: header, placement,
// labels, force target and the carried values, each pin's net and layers,
// and the attributes with a value; the file's error state.
int32_t cmp_section_write(FILE* file, int32_t form);
// Whether the component writer writes each record straight into the save's
// buffer (the default) or gathers it as a text first; the same text.
// Returns the former setting.
bool cmp_write_direct(bool on);
// Reads one component record after "*C"; its shape is taken from memory or
// the shape libraries. A pin net the design does not have is a syntax
// error. 0, -1 or -2.
int32_t cmp_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
