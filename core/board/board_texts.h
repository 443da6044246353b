// Board texts: free texts on a copper layer or on the two special layers 0
// and -3, kept in one singly linked list (new texts at its head), and their
// design-file records (X). The layer of a text reads as -3 when its layer
// byte is 0 and its rotation negative, else as its layer byte (an internal
// layer index).
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;

inline constexpr int32_t TXT_LEN = 26;          // characters of a text
inline constexpr int32_t TXT_FULL_TURN = 23040; // 360 degrees in 1/64 degree

struct TextRec {
  TextRec* next;          // next text of the list
  int32_t x, y;           // position (nm)
  int32_t height;         // character height (nm)
  int32_t width;          // character width (nm)
  int16_t thickness;      // pen width in per mille of the height (0..250)
  int16_t rotation;       // 1/64 degree, 0..23039; on layer -3 angle - 23040
  uint8_t layer;          // internal layer index 1..32, or 0
  char text[TXT_LEN + 1]; // the text
  uint8_t flags;          // working marks of copper-area voiding (bits 4..7)
};

// ---- records ----
void txt_pool_create();
void txt_pool_destroy();
// Puts a record at the head of the list; returns it.
TextRec* txt_insert(TextRec* text);
// 1 when text was unlinked and given back to the pool, 0 when not in the list.
int32_t txt_delete(TextRec* text);
// Deletes every text.
void txt_delete_all();
// Calls fn for every text in list order.
void txt_walk(void (*fn)(TextRec* text));
// The first text of the list (null when none).
TextRec* txt_first();
// A new record from the pool (in no list) with every field zero.
TextRec* txt_new();
// A copy from the pool (in no list); null for null.
TextRec* txt_clone(const TextRec* text);
// The layer as texts read it: -3, 0 or an internal index.
int32_t txt_layer(const TextRec* text);
// Drawing angle: mirrored (-rotation, -23040 for 0) on layer -3 and on
// layers of even internal index, else the rotation.
int32_t txt_draw_angle(const TextRec* text);
// Pen width: thickness x height / 1000.
int32_t txt_pen_width(const TextRec* text);
// The text of the layer whose position lies nearest to (0, 0); null when none.
TextRec* txt_find_on_layer(int32_t layer);
// The text of the layer (-4: any) whose position is nearest to (x, y), when
// (x, y) lies within its box; else null.
TextRec* txt_find_nearest(int32_t x, int32_t y, int32_t layer);

// ---- design file ----
// One "*X" line per text; the file's error state. The list is written from
// its tail, so that reading (which puts each text at the head) gives the
// list back in the same order.
int32_t txt_section_write(FILE* file, int32_t form);
// Reads one text record after "*X": 0, -1 or -2 (a layer the design does
// not have is a syntax error).
int32_t txt_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);

// ---- text commands (interaction state 4) ----
// A clearance test of a text about to be placed: 1 clear, 0 too close. The
// online check mode decides what a failed test does: 2 accept, 1 ask, other
// refuse. Until a test is set every placement passes.
using TxtClearanceTest = int32_t (*)(const TextRec* text);
void txt_set_clearance_test(TxtClearanceTest test, int32_t (*online_mode)());
// 1 when state 4 is active already, 0 when another state is; else state 4
// with the command defaults.
int32_t txt_cmd_begin();
void txt_cmd_end();
// The Texts menu: 1 when a text was placed / changed / picked.
int32_t txt_place_cmd();
int32_t txt_edit_cmd();
int32_t txt_move_cmd();
int32_t txt_delete_cmd();
// The layer after / before this one in the text-layer cycle: 0, the first
// outer layer, the inner layers, the last outer layer, -3, 0 again
// (internal indexes).
int32_t txt_layer_next(int32_t layer);
int32_t txt_layer_prev(int32_t layer);
// The command settings' layer (internal index, 0 or -3).
int32_t txt_cmd_layer();
void txt_cmd_layer_set(int32_t layer);
