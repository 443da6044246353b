// The parameter record (P) of the design file: the design's name and
// version, board extents, grid, swap level, layer count, via spans,
// reference point, via and router settings, layer directions and
// power-plane nets. Its reader decides the version the rest of the file is
// read with. The name, the extents and the reference point live with the core's start
// module, the grid and via shift with the shell's units, the router values
// with the router state; the rest is kept here.
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;

inline constexpr uint32_t DSG_NO_PLANE = 0xFFFF;   // power-plane net of a layer without plane

// Writes the record in the form (1 current, 0 old); the file's error state.
int32_t ddf_write_params(FILE* file, int32_t form);
// Reads the record after "*P". 0, -1 or -2 from the field reader; *major is
// -1 when the version is not accepted (nothing more is read then).
int32_t ddf_read_params(ScanStream* stream, int32_t* major, int32_t* minor);
// Reads the two version numbers; accepted are 2.21 to 5.50, others give
// *major = -1. 0, -1 or -2.
int32_t ddf_read_version(ScanStream* stream, int32_t* major, int32_t* minor);

// A new design's values: name "PCB", the work area from the mouse grid with
// the reference point at its lower left corner, swap level 0, default via
// code, via shift and rotation 0, router backup time 30 and search margin
// 1, layer directions 2 (odd) and 1 (even), no power planes, not converted.
void dsg_params_defaults();

uint32_t dsg_swap_level();
void dsg_swap_level_set(uint32_t level);
// 0 or 240..255.
int32_t dsg_default_via_code();
void dsg_default_via_code_set(int32_t code);
int32_t dsg_via_rotation();
void dsg_via_rotation_set(int32_t rotation);
// Power-plane net of internal layer 1..32; DSG_NO_PLANE outside.
uint32_t dsg_power_net(int32_t layer);
void dsg_power_net_set(int32_t layer, uint32_t net);
// Wave soldering of the design: direction 'H' or 'V' and the oversizes of
// the top and bottom sides (nm). Session state: the file has no field for
// them. 'H' and 0 for a new design.
struct WaveSolder {
  char direction = 'H';
  int32_t oversize_top = 0, oversize_bottom = 0;
};
WaveSolder& dsg_wave_solder();
// 1 after reading a file older than 5.50.
int32_t dsg_converted();
