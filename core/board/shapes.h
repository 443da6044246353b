// Shapes in memory: footprints with their pads and pin names, outline
// polylines and arcs, two text labels and default attributes, kept as one
// list sorted by name; the accessors that give pads and outline turned by a
// component's angle; the string pools that hold pin names.
//
// A ShapeRec is one heap block: the fixed part below followed by four
// arrays (outline points, pads, arcs, attributes) of the lengths in the
// counts; shp_points(), shp_pads(), shp_arcs() and shp_attrs() find them.
// The pin-name pool is a second block owned by the record. Records are built
// whole (core/board/shape_build.h) and never changed in place: an edit
// stores a new record under the same name.
//
// Invariants:
//  (1) the list ascends by name (unsigned bytes) and holds each record once;
//  (2) pad i is pin i; the pool holds exactly pad count names, pad order,
//      and is null when the shape has no pads;
//  (3) names hold at most SHP_NAME_LEN characters.
//
// Angles are 1/64 degree; a negative component angle mirrors (the pad's
// side bits swap). Outline x coordinates carry a flag in bit 0 (the point
// starts a new polyline), so outline coordinates are even.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t SHP_NAME_LEN = 20;        // characters of a shape or pin name
inline constexpr int32_t SHP_MAX_POINTS = 1000;
inline constexpr int32_t SHP_MAX_PADS = 1000;
inline constexpr int32_t SHP_MAX_ARCS = 350;
inline constexpr int32_t SHP_MAX_ATTRS = 150;
inline constexpr int32_t SHP_POOL_SIZE = 21000;     // editor pin-name pool: 1000 names of 20 + NUL
inline constexpr int32_t SHP_NEW_LINE = 1;          // bit 0 of an outline x: starts a polyline
inline constexpr const char* SHP_BOARD = "BOARD";   // holds the board outline, never a footprint

// A text label: where a component's reference (name label) or value
// (alias label) text goes, relative to the shape origin.
struct ShapeLabel {
  int32_t height, width;   // character size
  uint8_t thickness;       // pen width in tenths of a percent of the height
  int32_t x, y;            // position
  int16_t rotation;        // angle
};

struct ShapePoint {
  int32_t x, y;            // x bit 0: SHP_NEW_LINE
};

struct ShapePad {
  uint8_t code;            // pad code of the technology tables
  int16_t rotation;        // angle
  uint32_t layers;         // bit n-1 for layer n: bit 0 top, bit 1 bottom
  int32_t x, y;            // relative to the shape origin
};

struct ShapeArc {
  int32_t cx, cy, r;       // centre and radius
  int16_t start, sweep;    // angles; the sweep may be negative
};

struct ShapeAttr {
  char name[SHP_NAME_LEN + 1];
  char value[SHP_NAME_LEN + 1];
};

struct ShapeRec {
  ShapeRec* next;          // next shape, ascending by name
  uint16_t point_count;    // outline points (at most 1000)
  uint16_t pad_count;      // pads = pins (at most 1000)
  uint16_t arc_count;      // outline arcs (at most 350)
  uint16_t attr_count;     // default attributes (at most 150)
  int32_t x_min, x_max, y_min, y_max;  // extents, set when the record is stored
  char name[SHP_NAME_LEN + 1];         // normalised name
  ShapeLabel name_label;   // places a component's reference text
  ShapeLabel alias_label;  // places a component's value text
  char* pin_names;         // one NUL-ended name per pad, back to back; null without pads
  double aux_real;         // always 0.0; carried by the design file
};

// The four arrays behind the fixed part.
ShapePoint* shp_points(const ShapeRec* shape);
ShapePad* shp_pads(const ShapeRec* shape);
ShapeArc* shp_arcs(const ShapeRec* shape);
ShapeAttr* shp_attrs(const ShapeRec* shape);
// Bytes of a record with these counts (fixed part and arrays).
size_t shp_record_size(int32_t points, int32_t pads, int32_t arcs, int32_t attrs);

// ---- the list ----
// The first shape (null when none), in name order.
ShapeRec* shp_first();
void shp_insert(ShapeRec* shape);
int shp_compare(const ShapeRec* a, const ShapeRec* b);   // -1, 0, 1
// The shape whose normalised name equals name byte for byte (name itself is
// not normalised); null when none.
ShapeRec* shp_find(const char* name);
// Normalises name in place (the buffer must hold SHP_NAME_LEN + 1), then
// shp_find; a shape not in memory is looked for in the library slots 0..30
// in order (shp_lib_load). Null when none has it.
ShapeRec* shp_get(char* name);
// As shp_get, with name left as it leaves it, but never from a library:
// null when no shape of the design has the name.
ShapeRec* shp_get_loaded(char* name);
// 1 when the shape was unlinked and freed with its pin names; 0 when it is
// not in the list. Components that point at it are not looked at.
int shp_delete(ShapeRec* shape);
// Frees a record (and its pin names) that is in no list.
void shp_record_free(ShapeRec* shape);
void shp_walk(void (*fn)(ShapeRec* shape));
// 1 when at least one placed component points at this record.
int shp_is_used(const ShapeRec* shape);

// ---- accessors (angle = a component's rotation) ----
// The current pad of shp_pad_load: read it before the next load.
struct ShapePadPlace {
  int32_t x, y;            // rotated position
  uint8_t code;
  int32_t rotation;        // pad rotation with the angle added (0..23039)
  uint32_t layers;         // side bits swapped for a mirrored angle
};
const ShapePadPlace& shp_pad_current();
// 1 with pad i as the current pad; 0 (nothing changed) when i is out of range.
int shp_pad_load(const ShapeRec* shape, int32_t i, int32_t angle);
int shp_pad_pos(const ShapeRec* shape, int32_t i, int32_t angle, int32_t* x, int32_t* y);
int shp_pad_get(const ShapeRec* shape, int32_t i, int32_t angle, int32_t* x, int32_t* y, uint32_t* layers,
                uint8_t* code, int32_t* rotation);
// Layer word of pad i for the angle; 0 when i is out of range.
uint32_t shp_pad_layers_oriented(const ShapeRec* shape, int32_t i, int32_t angle);
// Every pad of the shape at the angle, as shp_pad_load gives them one by
// one (pad_count entries), kept for the next call with equal pads and angle;
// the current pad is left as loading the last pad leaves it. Null, with
// nothing changed, for a shape without pads. Good until the next call.
const ShapePadPlace* shp_pad_places(const ShapeRec* shape, int32_t angle);
// Mean of the rotated pad positions (truncating); (0, 0) without pads.
void shp_pad_centroid(const ShapeRec* shape, int32_t angle, int32_t* x, int32_t* y);
// The extents turned by the angle, as x1 <= x2, y1 <= y2.
void shp_extent_rotated(const ShapeRec* shape, int32_t angle, int32_t* x1, int32_t* y1, int32_t* x2,
                        int32_t* y2);
// Name of pin i, null when i is out of range.
const char* shp_pin_name(const ShapeRec* shape, int32_t i);
// Index of the first pin of that name, -1 when none.
int32_t shp_pin_index(const ShapeRec* shape, const char* name);
// Pairs of pads that stand at the same place: calls fn(shape, i, j) with
// i < j for each pad j whose position equals that of an earlier pad i (the
// first of them). Returns the number of such pads.
int32_t shp_pads_coinciding(const ShapeRec* shape, void (*fn)(const ShapeRec*, int32_t, int32_t));

// Outline iteration: every line before every arc. After a step that gave 1
// the current element is in shp_outline_line() / shp_outline_arc().
struct ShapeLine {
  int32_t x1, y1, x2, y2;
};
void shp_outline_begin(const ShapeRec* shape, int32_t angle);
int shp_outline_next_line();
int shp_outline_next_arc();
const ShapeLine& shp_outline_line();
const ShapeArc& shp_outline_arc();   // start turned, sweep negated when mirrored

// ---- pin-name pools: runs of NUL-ended strings, counted from 0 ----
char* strpool_nth(char* pool, int32_t n);
const char* strpool_nth(const char* pool, int32_t n);
int32_t strpool_find(const char* pool, const char* name, int32_t count);
int32_t strpool_size(const char* pool, int32_t count);
// Moves count strings from source to destination (overlap allowed).
void strpool_move(char* destination, const char* source, int32_t count);
// Makes string n of a pool of count strings equal to text (cut to
// SHP_NAME_LEN); the strings after it move first, so none is overwritten.
// n == count appends. The pool must have room for the result.
void strpool_set(char* pool, const char* text, int32_t n, int32_t count);
// Removes string n; returns count - 1.
int32_t strpool_delete(char* pool, int32_t n, int32_t count);

// Adds value to the number in a shape or pin name (string_name_add) only
// when the result still fits SHP_NAME_LEN characters: 0 done; -1 with the
// name unchanged when it would not fit or the number overflows.
int shp_name_add(char* name, int32_t value);

// Back to the state at program start: the list is emptied (records freed).
void shp_module_reset();
