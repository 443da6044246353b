/*
 * Keeps the background colour and the 32 palette entries in one static object and hands them out
 * through get and set functions. Both palette functions pass the index through clamp_index, so
 * none can reach outside the table.
 */
#include "shell/display_colours.h"

namespace {
struct DisplayColours {
  COLORREF background = 0;  // black until the settings are loaded
  COLORREF table[32] = {
      rgb(0, 0, 0),       rgb(0, 0, 255),     rgb(0, 255, 0),     rgb(0, 255, 255),
      rgb(255, 0, 0),     rgb(255, 0, 255),   rgb(128, 0, 0),     rgb(192, 192, 192),
      rgb(128, 128, 128), rgb(0, 0, 128),     rgb(0, 128, 0),     rgb(0, 128, 128),
      rgb(128, 128, 0),   rgb(128, 0, 128),   rgb(255, 255, 0),   rgb(255, 255, 255),
      rgb(192, 220, 192), rgb(166, 202, 240), rgb(189, 198, 198), rgb(181, 181, 181),
      rgb(173, 173, 173), rgb(115, 115, 115), rgb(74, 74, 74),    rgb(66, 66, 66),
      rgb(198, 41, 156),  rgb(66, 0, 49),     rgb(214, 74, 173),  rgb(74, 16, 57),
      rgb(140, 24, 107),  rgb(90, 66, 82),    rgb(255, 251, 240), rgb(160, 160, 164),
  };
} g_colours;

// For example, -5 becomes 0 and 40 becomes 31.
int32_t clamp_index(int32_t i) { return i < 0 ? 0 : i > 31 ? 31 : i; }
}  // namespace

COLORREF scr_get_background_color() { return g_colours.background; }
void scr_set_background_color(COLORREF colour) { g_colours.background = colour; }
COLORREF scr_get_palette_color(int32_t index) { return g_colours.table[clamp_index(index)]; }
void scr_set_palette_color(int32_t index, COLORREF colour) {
  // A write with an index that is too high really changes entry 31, which later reads then return.
  g_colours.table[clamp_index(index)] = colour;
}
