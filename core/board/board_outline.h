// The board outline: the shape "BOARD" of the design's shape list, built
// from the board extents, a rectangle, a point list or taken from another
// design file. Whenever that shape is stored its lines and arcs are entered
// as the elements of the outline layer (internal layer 33, net 0xFFFE,
// trace code 33), which the searches and checks use, and the board extents
// become the shape's extents.
#pragma once
#include <cstdint>

struct ShapeRec;
struct PntNode;

inline constexpr uint8_t BRD_OUTLINE_CODE = 33;   // trace code of the outline elements
inline constexpr int32_t BRD_OUTLINE_MIN_POINTS = 3;

// The BOARD shape: the one in the shape list, else one built from the
// extents.
ShapeRec* brd_outline_get();
// Builds a closed rectangle on the board extents, stores it as "BOARD" and
// returns the stored shape.
ShapeRec* brd_outline_from_extents();
// Asks message 404 (default Y); on Y makes the extents the rectangle with
// the corners ordered, rebuilds the outline from them and redraws: 1, else
// 0 with nothing changed.
int32_t brd_outline_set_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Define by rectangle: two corners asked with a rubber box; 1 when an
// outline was defined.
int32_t brd_outline_rect_cmd();
// The closed outline through the points in list order: 0 when the BOARD
// shape exists afterwards, 1 when nothing was built (fewer than three
// points, or more than the outline of a shape can hold).
int32_t brd_outline_from_polygon(const PntNode* points);
// Import from file: the BOARD shape of a chosen design file replaces the
// outline (asking message 404, default N, when one exists); a file without
// one gives error 3 and changes nothing. Returns 1.
int32_t brd_outline_import_cmd();
// Enters the shape's outline on the outline layer (what was there goes),
// recomputes the net extents, frees the density-bar arrays and takes the
// board extents from the shape. The shape store calls it for "BOARD".
void brd_outline_to_layer(const ShapeRec* shape);

// Forgets the import dialog's name and directory (tests).
void brd_outline_reset();
