// Trace drawing and copper-area update: one drawing routine for every trace
// element (straight, any-angle, arc, copper area), the per-layer draws of the
// board redraw and the layer toggles, and the refill of copper areas.
//
// Draw modes: 0 draw, 2 erase; bit 0 adds exclusive-or. Element modes: 0 in
// the layer's colour, 1 highlighted (colour 15, XOR), 2 in a given colour.
#pragma once
#include <cstdint>

#include "core/copper/trace_store.h"

struct NetViewNode;

inline constexpr int32_t TRC_NO_CENTRE = -2000000001;  // no rotation centre
inline constexpr int32_t TRC_COLOUR_LAYER = -2;        // the layer's colour

// Copper-area display modes.
inline constexpr int32_t AREA_SHOW_HATCH = 0;    // the display hatch
inline constexpr int32_t AREA_SHOW_OWN = 1;      // each area's own pattern
inline constexpr int32_t AREA_SHOW_NONE = 2;     // not drawn
inline constexpr int32_t AREA_SHOW_OUTLINE = 3;  // outlines of the fill only

void trc_draw(const TrcHandle* h, int32_t mode);
void trc_erase(const TrcHandle* h, int32_t mode);
// The element moved by (dx, dy) and rotated by angle about (cx, cy) (no
// rotation when cx is TRC_NO_CENTRE or angle is 0), in mode 2.
void trc_draw_placed(const TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                     int32_t colour, int32_t kind, int32_t fill, int32_t draw_mode);
// The general form behind the three above.
void trc_draw_general(const TrcHandle* h, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle,
                      int32_t colour, int32_t mode, int32_t kind, int32_t fill, int32_t draw_mode);
void trc_highlight_on(const TrcHandle* h);
void trc_highlight_off(const TrcHandle* h);

// Layer draws of the board redraw and the layer toggles.
void disp_draw_layer_traces(int32_t layer, const NetViewNode* shown_nets, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2);
void disp_redraw_layer_traces(int32_t layer);
void trc_draw_layer_window(int32_t layer);
// The margin of a layer draw.
int32_t trc_layer_margin();

// Copper-area display mode (a display setting; AREA_SHOW_HATCH at start).
void area_display_mode_set(int32_t mode);
int32_t area_display_mode();

// Recomputes the fill of one copper area from its outline and settings.
void area_update(const TrcHandle* area);
// The Update All command; 1.
int32_t area_update_all_cmd();
// A new handle of the first copper area of the layer whose outline holds the
// point, or null.
TrcHandle* area_at_point(int32_t x, int32_t y, int32_t layer);
