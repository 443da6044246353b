// What touches a copper object, and whether an object keeps its clearances.
//
// Contact lists: singly linked ConnNode lists, newest first, each node
// owning a copy of the touching object's handle (a TrcHandle in a
// trace-contact list, a PadHandle in a pad-contact list) and the contact
// point. In a pad-contact list built for a diagonal element (kinds 4 and 8)
// the point is (x - y, x + y) of the pad, the diagonal's own keys.
//
// A copper area added to a contact list is split: the record keeps the
// islands that touch the contact point (CONN_AREA_SPLIT set) and a partner
// record on the same layer holds the rest. Freeing the node or the list
// merges them back (deferred while the ratsnest is built; the build merges
// every split area when it ends).
//
// Clearance checks (1 clean, 0 violation or outside the work area) collect
// violation markers, or stop at the first violation while the router runs
// or an interactive drag or via move is in progress (and for a pad check
// without collect). One marker list, one stop flag: not re-entrant.
#pragma once
#include <cstdint>
#include <vector>

#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"

struct PntNode;
struct TextRec;

struct ConnNode {
  ConnNode* next;   // next (older) node
  int32_t x, y;     // contact point
  TrcHandle* trc;   // trace-contact lists: own copy of the element's handle
  PadHandle* pad;   // pad-contact lists: own copy of the point's handle
};

struct DrcMark {
  DrcMark* next;  // next (older) marker
  int32_t x, y;   // position of the violation
};

// Working bit of a copper area's flag byte: split for a contact search.
inline constexpr uint8_t CONN_AREA_SPLIT = 0x02;
// Result bits of the last trace check.
inline constexpr uint32_t CHK_PADS = 1, CHK_TRACES = 2, CHK_OUTLINE = 4, CHK_TEXTS = 8;
// chk_net_met values besides a net number.
inline constexpr int32_t CHK_NET_NONE_YET = -2, CHK_NET_SEVERAL = -3;

// ---- pools (core start and shut-down) ----
void conn_pools_create();
void conn_pools_destroy();
void drc_pool_create();
void drc_pool_destroy();

// ---- contact lists ----
// Elements of the kinds on the layer connected to the pin or via.
ConnNode* conn_traces_at_pad(const PadHandle* pad, uint8_t kind_mask, int32_t layer);
// Elements of all kinds on the element's layer connected to it, one node per
// contact point.
ConnNode* conn_traces_at_trace(const TrcHandle* element);
// Pins and vias connected to the element.
ConnNode* conn_pads_at_trace(const TrcHandle* element);
// The same contacts gathered without a node per contact: handles in found
// order (a list holds them newest first), one per contact point; copper
// areas still get their node in held, which keeps them split until it is
// freed (conn_list_free). The vectors are the caller's, kept for reuse.
struct ConnFound {
  std::vector<TrcHandle> traces;
  std::vector<PadHandle> pads;
  ConnNode* held = nullptr;
};
void conn_traces_at_trace_into(const TrcHandle* element, ConnFound* into);
void conn_traces_at_pad_into(const PadHandle* pad, uint8_t kind_mask, int32_t layer, ConnFound* into);
void conn_pads_at_trace_into(const TrcHandle* element, ConnFound* into);
// conn_pads_at_trace_into, then conn_traces_at_trace_into, into one ConnFound.
void conn_contacts_at_trace_into(const TrcHandle* element, ConnFound* into);
void conn_list_free(ConnNode* list);
void conn_pad_list_free(ConnNode* list);
void conn_list_remove(ConnNode** head, ConnNode* node);
void conn_list_remove_pad(ConnNode** head, ConnNode* node);
// Pushes a node onto *head with a copy of element (an unsplit area is split
// at the point).
void conn_node_add(ConnNode** head, const TrcHandle* element, int32_t x, int32_t y);
void conn_area_isolate(TrcHandle* area, int32_t x, int32_t y);
void conn_area_merge(TrcHandle* area);
// Contact points of two touching elements (a new list the caller frees).
PntNode* conn_contact_points(const TrcHandle* a, const TrcHandle* b);

// ---- connected layers of a pin or via ----
int32_t pad_conn_layers(const PadHandle* pad, int count_all, uint32_t* mask_out);
int32_t pad_conn_layer_count(const PadHandle* pad);
int32_t pad_conn_layer_mask(const PadHandle* pad, uint32_t* out_mask);
int32_t pad_is_connected(const PadHandle* pad);

// ---- clearance checks ----
int32_t trc_check_others(const TrcHandle* element);
int32_t drc_check_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code);
// Runs trc_check_others and hands its marker list to the caller.
DrcMark* trc_check_marks(const TrcHandle* element);
uint32_t trc_check_result();
// While a design rule check runs, the checks keep what they take again and
// again from tables and stores the run leaves alone: the box of the pin the
// trace checks tested last (for the next element), a code's width and
// clearance, a layer's largest pad, whether a layer holds any element,
// whether a pad code's rows are alike. The run forgets them as it begins
// and ends (all may change between runs).
void conn_run_forget();
// Off: every check takes them anew (the tests compare both ways). Returns
// the old setting.
bool conn_run_keep_enable(bool on);
int32_t pad_check_others(const PadHandle* pad, int collect);
// Off: pad_check_others makes the pad's box and sweeps on every layer of its
// mask, also on those holding no trace (the tests compare both ways).
// Returns the old setting.
bool pad_check_skip_empty_enable(bool on);
// Off: the pair test of two pins or vias of one net runs its drill tests on
// every layer also where neither code has a drill, and that of two nets its
// gap test on every layer also where the pad rows repeat (the tests compare
// both ways). Returns the old setting.
bool pad_pair_shortcut_enable(bool on);
int32_t pad_check_at(int32_t x, int32_t y, uint32_t net, uint8_t pad_code, int16_t rotation, uint32_t layer_mask,
                     uint8_t span, int collect);
// A board text on a copper layer against the pins, vias and traces of its
// layer (markers at the pads, and on the traces nearest the text's anchor);
// a text on no copper layer is clean.
int32_t txt_drc_check(const TextRec* text);
// 1 violation, 0 fine.
int32_t pad_pad_test(const PadHandle* a, const PadHandle* b);
int32_t chk_net_met();
void chk_net_met_set(int32_t value);
// 1 when the last check stopped at its first violation.
int32_t chk_stopped();
// The check state's current marker list (read only).
const DrcMark* drc_marks();

// ---- markers ----
void drc_mark_add(int32_t x, int32_t y);
void drc_marks_draw();
void drc_marks_clear();
void drc_mark_list_free(DrcMark* list);

// ---- work-area tests (1 = would leave the work area) ----
inline constexpr int32_t CONN_NO_CENTRE = -2000000001;
int32_t trc_out_of_area(const TrcHandle* element, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
int32_t pad_out_of_area(const PadHandle* pad, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
int32_t txt_out_of_area(const TextRec* text, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle);
