// Net-list import (".net", ".ntl"): gives every listed pin its net, keeps
// the number of an existing net where most of a listed net's pins already
// lie, creates nets for new groups, releases pins that left a net and
// removes the nets the list no longer names. Errors go to "IMPORT.LOG".
//
// The list: a header up to the first '*' (a "=n" there sets the swap
// level), then per net "*NAME", an optional "(KEY=value;...)" option list
// and items "REFDES-PIN" each followed by a blank or a comma; a token that
// begins with '+' ends the list.
//
// A run (net_run_begin .. net_run_end) indexes the design once: components
// by designator, every pin by component and pin index, and the pins of
// every net as the run found them, so no look-up of the run walks the
// design. Working marks during a run: bit 7 of a pin's shift byte marks a
// pin listed in the current net, bit 6 a pin given a net by this run; bit 7
// of a net's class byte marks a net named by the list. None outlives the run.
#pragma once
#include <cstdint>
#include <cstdio>

struct PadHandle;
struct ScanStream;

inline constexpr uint8_t NETLIST_LISTED = 0x80;   // pin mark: in the net being read
inline constexpr uint8_t NETLIST_GIVEN = 0x40;    // pin mark: given a net by this run

// A pin listed in the current net.
struct NetListedPin {
  PadHandle* pin;         // the pin's point (owned by the run)
  const char* refdes;     // as listed (upper case)
  const char* name;       // pin name as listed (upper case)
};

// Asks for the list (1: offer the file dialog, 0: the remembered list
// only) and the default trace code, and imports it. 1.
int32_t net_import_cmd(int32_t dialog);
// Reads and applies the list at path; 1 when it cannot be opened, else 0.
int32_t net_import_file(const char* path, int32_t default_class);
// Reads and applies a list: 1 read to its end, 0 interrupted or no net.
int32_t net_import_read(ScanStream* stream, int32_t default_class);

// The net-list export command only switches a mode: it sets the export
// flag and registers the end handler that clears it when the next command
// needs another mode. 1.
int32_t netlist_export_cmd();
int32_t netlist_export_mode();

// Builds a design from its component list and, when it exists, its net
// list (default trace code 1): what a load does for a missing design file
// whose companion lists exist. 0.
int32_t dsg_import_companions(const char* cmp_path, const char* net_path);

// ---- the steps the import and the compare share ----
// Starts a run: indexes the design; unknown pins go to log (null: reported).
void net_run_begin(FILE* log);
// Clears every mark the run set and frees its indexes.
void net_run_end();
// Reads the header up to the first '*' (the swap level); 1 when a net
// follows, 0 at the end of the file, -1 for a swap level that does not parse.
int32_t net_header_read(ScanStream* stream);
// Reads a net name (40 characters, upper case) ending at a character of
// ends ("(\n" for the import); *options tells whether '(' ended it.
void net_name_read(ScanStream* stream, char* name, int32_t* options, const char* ends = "(\n");
// Reads an option list after '(': the trace code of WIDTH, else default_class.
int32_t net_options_read(ScanStream* stream, int32_t default_class);
// Reads the items of one net, marking and counting every pin found: 1 with
// the next net's name in next_name (41 bytes, read as net_name_read with
// name_ends), 0 at the end of the list.
int32_t net_items_read(ScanStream* stream, char* next_name, int32_t* options, const char* name_ends = "(\n");
// The net that most listed pins lie on and that the list has not named yet
// (ties: the lowest number), or 0xFFFF; empties the pin count.
uint16_t high_match();
// The pins listed in the current net, and the end of that net (bit 7
// cleared, the list emptied).
int32_t net_listed_count();
NetListedPin net_listed_pin(int32_t i);
void net_listed_clear();
// Errors counted by the run (unknown components and pins).
int32_t net_run_errors();
// 1 when the net is marked as named by the list.
int32_t net_named(uint16_t net);
void net_set_named(uint16_t net, uint8_t trace_code);
// Clears the named mark of every net.
void net_named_clear();

// The trace code whose width is nearest to width_nm (lowest code on a tie).
int32_t net_width_code(int32_t width_nm);
// Forgets the dialog directory and ends a run still open (tests).
void net_import_reset();
