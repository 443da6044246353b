// Copper layers of the design and via spans.
//
// A copper layer has three numbers (n = layer count, even, 2..32):
//  - layer number (files, texts, dialogs): -1 first outer (top), -2 last
//    outer (bottom), 1..n-2 inner layers; 0 and -3 are two non-copper layers
//    of texts and layer lists (they have names but no copper index);
//  - stack position: 0 first outer .. n-1 last outer, inner layer k at k;
//  - internal index (per-layer stores, layer masks): 1 first outer, 2 last
//    outer, inner k at k+3 when k is odd and k+1 when k is even, so the inner
//    layers come in swapped pairs (1 -> 4, 2 -> 3, ..., 30 -> 31).
// A layer mask has bit i-1 for internal index i.
//
// A via span is a pair of stack positions {first, last} that a via may join.
// The via-span expression ("(|+|)" and the like, one "|" per layer pair,
// parentheses group pairs into spans) is parsed into the pending span table;
// only via_span_commit makes it the active table that vias refer to by index.
// Invariants:
//  (1) the active table changes only through via_span_commit;
//  (2) a table ends at the first entry whose first is 255, after at most 32
//      entries (the active table has a 33rd entry that is always the end);
//  (3) the previous layer count is the count the expression was last rebuilt
//      for.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t LAY_MAX = 32;           // most copper layers
inline constexpr int32_t LAY_OUTLINE_INDEX = 33; // internal index of the board outline
inline constexpr int VIA_SPAN_MAX = 32;          // spans in a table
inline constexpr uint8_t VIA_SPAN_END = 255;     // first of an end entry
inline constexpr int VIA_SPAN_EXPR_SIZE = 256;   // bytes of the expression buffer

struct ViaSpan {
  uint8_t first;  // first stack position (255: end of table)
  uint8_t last;   // last stack position, inclusive
};

// ---- layer count ----
int32_t lay_count();
// Index of the count in the choice list: count/2 - 1.
int lay_count_choice();
// The 16 four-character texts "  2 " .. " 32 "; null for i outside 0..15.
const char* lay_count_choice_text(int i);
// Interactive change to 2i+2 layers: marks the design modified (0x8C0), asks
// message 358 (more) or 359 (fewer), and on Yes renumbers the board
// (layers_renumber, which commits the spans); otherwise the count is put back
// and the expression rebuilt. i outside 0..15 is ignored.
void lay_count_set(int i);
// Sets the count without asking or renumbering (design clear, design file);
// 0 and nothing changed when count is not even within 2..32, else 1.
int lay_count_assign(int32_t count);

// ---- numbering ----
// -1 -> 1, -2 -> 2, 0 -> 0, inner k (1..30) -> its index; 0 for any other value.
int lay_num_to_index(int number);
// 1 -> -1, 2 -> -2, 3..32 -> the inner layer number; 0 for any other value.
int lay_index_to_num(int index);
// Stack position -> layer number (0 -> -1, n-1 -> -2, else pos); 0 when pos is
// outside 0..n-1.
int lay_pos_to_num(int pos);
// Layer number -> stack position (-1 -> 0, -2 -> n-1, inner k -> k); -1 for a
// number that is no copper layer of the design.
int lay_num_to_pos(int number);
// Mask bit of an internal index 1..32, 0 for any other index.
uint32_t lay_index_bit(int index);

// ---- names ----
// -1, -2, 0, -3: messages 360, 361, 48, 120 (cut to 15 characters, loaded on
// first use); any other number: message 362 formatted with the number. The
// text lives in the module and stays valid until the next call for an inner
// layer.
const char* layer_name(int number);
// As layer_name, the argument an internal index (0 and -3 passed as they are).
const char* layer_name_of_index(int index);
// Name of the layer at a stack position, formatted once more with pos, into
// buffer (at most size-1 characters, always terminated). pos, or -1 when pos
// is outside 0..n-1 (buffer untouched).
int lay_pos_name(int pos, char* buffer, size_t size);
// Text-layer choice list of n+2 entries: 0 = layer 0, 1..n = stack positions
// 0..n-1, n+1 = layer -3. i, or -1 when i is outside the list.
int lay_choice_name(int i, char* buffer, size_t size);

// ---- via spans ----
// Parses text (null: one span over all layers) into the pending table. 1 when
// valid; 0 with *error an error-file number (85, 86, 87, 90, 109, 110) and
// *column the offset of the offending character plus 2.
int via_span_parse(const char* text, int* error, int* column);
// Copies the pending table into the active table.
void via_span_commit();
// Writes the expression that fits the current count (carrying the active
// spans over where the count grew), parses it, sets the previous count.
// Does not commit. Returns 2.
int via_span_rebuild();
// The rebuilt expression for 2i+2 layers into buffer; the counts are put
// back, the expression and pending table keep the text for 2i+2 layers.
void via_span_default_text(int i, char* buffer, size_t size);
// Parses text for 2i+2 layers; when invalid shows the error text formatted
// with the column in a box. 1 valid, 0 invalid.
int via_span_check_text(const char* text, int i);
// Layer mask of active span n; -1 when the entry is empty or inverted (note
// that -1 is also the full mask of a 32-layer span, and callers use it so).
int32_t via_span_layer_mask(int n);
// Off: every call works the mask out anew, else a span's mask is kept while
// the layer count and the span's ends stay (the tests compare both ways).
// Returns the old setting.
bool via_span_mask_keep_enable(bool on);
// Index of the narrowest active span covering every layer of mask (first on
// ties), -1 when none.
int via_span_for_mask(uint32_t mask);

// ---- state access (design file, preferences, via store) ----
// The expression buffer (VIA_SPAN_EXPR_SIZE bytes, terminated).
const char* via_span_expr();
// Stores text as the expression (at most 254 characters kept); no parse.
void via_span_expr_set(const char* text);
// Active table: VIA_SPAN_MAX + 1 entries, the last always an end entry.
const ViaSpan* via_span_active();
// Number of active spans before the end entry (0..32).
int via_span_active_count();
// Pending table: VIA_SPAN_MAX entries.
const ViaSpan* via_span_pending();
// "(" characters read by the last parse.
int via_span_group_count();
int32_t via_span_prev_count();

// Back to the start state: 2 layers, "(|)", active {0,1},{0,1}, names unloaded.
void lay_reset();
