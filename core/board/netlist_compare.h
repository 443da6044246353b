// Net-list compare: reads a net list and, without changing the design,
// writes how it differs from the design's nets into a ".dif" file beside
// the list: nets matched under another name, pins on another net, design
// nets the list no longer names, unknown components and pins.
#pragma once
#include <cstdint>

// Chooses a ".net" file and compares it: 1 when the dialog was cancelled,
// 0 after a compare, -1 when the list could not be opened (error 68) or the
// result file not created (error 73).
int32_t netlist_compare_cmd();
// Compares the list at path, writing the result beside it; 0 or -1 as above.
int32_t netlist_compare_file(const char* path);
// The result file of the last compare (the list with ".dif").
const char* netlist_compare_result_path();
// 1 when the last compare ran to its end and found nothing.
int32_t netlist_compare_identical();
// Forgets the last compare (tests).
void netlist_compare_reset();
