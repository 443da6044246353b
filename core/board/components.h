// Placed components: one CompRec per component, in one list sorted by
// reference designator in natural order (C9, R1, R2, R10, U2A, U10).
//
// A component's pins are not in its record: they are points of the pin and
// via store (core/copper/pad_store.h) at the shape's pad positions turned
// by the component's rotation, found with pad_of_pin and moved in and out
// of the store by the pad arrays (core/board/component_pads.h).
//
// Invariants:
//  (1) the list ascends by cmp_refdes_compare; equal designators keep their
//      insertion order; a record is in the list at most once;
//  (2) the last pointer names the last element (null for an empty list);
//  (3) refdes and value hold at most CMP_NAME_LEN characters;
//  (4) a component in the list has a shape, except while that shape is
//      being replaced (cmp_shape_detach .. cmp_shape_attach).
//
// Walk callbacks must not unlink or delete the component they are given.
#pragma once
#include <cstdint>

struct AttrNode;
struct GeoBox;
struct PadRec;
struct ShapeRec;

inline constexpr int32_t CMP_NAME_LEN = 20;        // characters of a designator or value
inline constexpr int32_t CMP_PER_BLOCK = 5;        // records per pool block
inline constexpr int32_t CMP_UNSET = -2000000001;  // unset force target
inline constexpr uint8_t CMP_LOCKED = 0x40;        // flags: move and drag refuse the component

// Placement of a component's reference or value text, in the component's
// own frame (turned and mirrored with it when drawn).
struct CompText {
  int32_t dx, dy;      // position relative to the origin
  int16_t rotation;    // angle relative to the component
  int32_t height;      // character height
  int32_t width;       // character width
  int32_t thickness;   // pen in tenths of a percent of the height (100 = 10 %)
};

struct CompRec {
  CompRec* next;                   // next component in designator order
  ShapeRec* shape;                 // footprint; null only while it is replaced
  AttrNode* attributes;            // own attributes, sorted by name
  int32_t x, y;                    // placement origin
  int16_t rotation;                // angle; negative: mirrored to the bottom (-23040 = bottom at 0)
  char refdes[CMP_NAME_LEN + 1];   // reference designator
  CompText ref_text;               // placement of the reference text
  char value[CMP_NAME_LEN + 1];    // value text
  CompText value_text;             // placement of the value text
  int32_t target_x, target_y;      // end of the force vector; CMP_UNSET when unset
  uint16_t aux_word2;              // carried by the design file; 0 for a new component
  uint16_t aux_word1;              // as aux_word2
  double aux_real;                 // carried by the design file; -1.0 for a new component
  int32_t aux_long;                // carried by the design file; 0 for a new component
  uint8_t flags;                   // CMP_LOCKED; other bits stored and copied unchanged
  int64_t force_sum_x, force_sum_y;  // sums of the force-vector points
  int16_t force_count;             // points in the sums
};

// ---- records and list ----
// The pool (a second create keeps the first) with the list emptied; free
// after cmp_delete_all.
void cmp_pool_create();
void cmp_pool_free();
CompRec* cmp_first();
CompRec* cmp_last();
// A record filled from the arguments, not yet in the list; refdes and value
// are cut to 20 characters. Null without a shape (a debug-log line names the
// designator) and the pool is untouched.
CompRec* cmp_create(int32_t x, int32_t y, int16_t rotation, const char* refdes, const char* value, ShapeRec* shape,
                    const CompText& ref, const CompText& val, int32_t target_x, int32_t target_y,
                    uint16_t aux_word1, uint16_t aux_word2, int32_t aux_long, double aux_real, uint8_t flags);
// Sets the position, inserts the record in designator order and puts its
// pins into the store without nets.
void cmp_list_insert(CompRec* comp, int32_t x, int32_t y);
// The same, keeping in placed[i] the record of pin i or null (as
// cmp_pads_insert_placed), for the design-file reader.
void cmp_list_insert_placed(CompRec* comp, int32_t x, int32_t y, PadRec** placed);
// The same through cmp_pads_insert_places: records and places in placed[i].
void cmp_list_insert_places(CompRec* comp, int32_t x, int32_t y, struct PinPlaced* placed,
                            const struct PinsAsked* asked = nullptr);
CompRec* cmp_create_placed(int32_t x, int32_t y, int16_t rotation, const char* refdes, const char* value,
                           ShapeRec* shape, const CompText& ref, const CompText& val, int32_t target_x,
                           int32_t target_y, uint16_t aux_word1, uint16_t aux_word2, int32_t aux_long,
                           double aux_real, uint8_t flags);
// Placed with the text placements of the shape's two labels, no force
// target, aux values 0 and -1.0.
CompRec* cmp_create_with_shape(int32_t x, int32_t y, ShapeRec* shape, const char* refdes, const char* value,
                               int16_t rotation, uint8_t flags);
// The text placement a shape label gives.
CompText cmp_text_from_label(const ShapeRec* shape, bool alias);
// A copy in no list, without attributes and force sums; null for null.
CompRec* cmp_copy(const CompRec* comp);
// Takes the record out of the list, its pins stay where they are; null when
// it is not in the list.
CompRec* cmp_unlink(CompRec* comp);
// Puts a record that is in no list back in designator order, its pins left
// as they are (the way back of cmp_unlink).
void cmp_list_link(CompRec* comp);
// Unlinks the record, deletes every one of its pins from the store, frees
// its attributes and gives it back: 1, or 0 when it is not in the list.
int cmp_delete(CompRec* comp);
// 0, or -1 for a record that is not a record of the pool in use.
int cmp_record_free(CompRec* comp);
void cmp_delete_all();
int cmp_refdes_compare(const CompRec* a, const CompRec* b);   // -1, 0, 1
// The sort key of a designator (number right-justified in 20 blanks).
void cmp_refdes_key(const char* refdes, char* key, int32_t size);

// ---- walks ----
using CmpWalkFn = int (*)(CompRec* comp);
void cmp_walk(CmpWalkFn fn);
// Only components whose box meets the window (null: all); with poll_break
// a user break ends the walk.
void cmp_walk_window(CmpWalkFn fn, int poll_break, const GeoBox* window);
void cmp_walk_box(CmpWalkFn fn, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// fn in list order until it returns 0: that component, else null.
CompRec* cmp_walk_until(CmpWalkFn fn);

// ---- lookups ----
CompRec* cmp_find_by_ref(const char* refdes);
CompRec* cmp_find_by_shape(const char* name);
// Position in the list (0 first) and back, to name a component where only
// numbers pass; -1 and null when there is none.
int32_t cmp_position_of(const CompRec* comp);
CompRec* cmp_at_position(int32_t position);
// The component whose box holds the point and whose origin is nearest, else
// the one whose box edge is nearest; ties go to the first. Null only for an
// empty list.
CompRec* cmp_find_nearest(int32_t x, int32_t y);
// As cmp_find_nearest, but null unless a box holds the point (edges count).
CompRec* cmp_find_at(int32_t x, int32_t y);
void cmp_bbox(const CompRec* comp, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int cmp_meets_window(const CompRec* comp, const GeoBox* window);

// ---- placement checks ----
// 0 when a pad of the shape placed so would stand exactly on a pin or via
// (error 13 on the status line when report is set), else 1; 0 for no shape.
int cmp_place_check(const ShapeRec* shape, int32_t x, int32_t y, int32_t rotation, int report);
int cmp_place_ok(const ShapeRec* shape, int32_t x, int32_t y, int32_t rotation);

// ---- shapes replaced while a design loads ----
// Every component of the record loses its pins and its shape.
void cmp_shape_detach(const ShapeRec* shape);
// Every component without a shape gets this one with its pins put back.
void cmp_shape_attach(ShapeRec* shape);

// Old rotation codes of files before version 4: 1 270, 2 180, 3 90
// degrees, 4 bottom side at 0, 5 -90, 6 -180, 7 -270 degrees (negative:
// mirrored to the bottom side); anything else 0.
int32_t rot_code_to_angle(int32_t code);
// Old text rotation codes: 1 270, 2 180, 3 90 degrees, anything else 0.
int32_t text_rot_code_to_angle(int32_t code);

// Back to the state at program start (tests): every component deleted.
void cmp_module_reset();

// The component reader's shortcuts (pads placed from a shape's kept places,
// designator keys and attribute texts made directly, the shape found
// without copies) on or off; off gives the general paths, which the tests
// compare them with. The previous setting.
bool cmp_read_shortcuts_enable(bool on);
bool cmp_read_shortcuts();
