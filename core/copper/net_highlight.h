// Net highlight, net pick, net extents, and the drag state the checks read.
//
// Highlight state: the marked net (its pins carry pad marks while "Pin
// highlight" is on), the highlighted net with its mode (0 marks only, 1
// targets are the net's connected pins, 2 its unconnected pins) and the
// distance array of the net's pins, nearest first to the point where the
// highlight was set. The array lives until the highlighted net changes with
// a mode, or until highl_reset.
#pragma once
#include <cstdint>

struct NetViewNode;

inline constexpr uint32_t NET_ASK_NO_NET = 0xFFFD;  // net_ask: the "no net" text typed
inline constexpr int32_t HIGHL_UNSET = -2000000001;  // highl_next_point: no target

// 1 while an interactive trace drag or a via move runs.
int32_t drag_in_progress();
// Set by the drag driver and the via move around their interaction.
void drag_set_in_progress(int32_t on);

// ---- drawing nets ----
// Joins every pin of the net that is connected on no layer to the nearest
// pin of the net visited before it (ratsnest colour, XOR unless the
// ratsnest draw-mode bit is set) and, with with_traces, draws the net's
// traces highlighted. 1 when done; 0 after a user break, or for no net
// (0xFFFF: error 16).
int32_t net_highlight(uint32_t net, int32_t draw_mode, int32_t with_traces);
int32_t net_highlight_toggle(uint32_t net, int32_t draw_mode);
// The connection lines of every net of a shown-net list; of every net in
// number order (one pending key is discarded first; a user break stops).
void net_rats_draw_list(const NetViewNode* list, int32_t draw_mode);
void net_rats_draw_all(int32_t draw_mode);

// ---- highlighted net ----
void highl_set_net(uint32_t net, int32_t mode, int32_t x, int32_t y);
// Frees the distance array and the pin tree; the array's net becomes 0xFFFF.
void highl_reset();
// The n-th (0 or 1) target pin of the highlighted net beyond the reach of
// the reference point: 1 with its position, else 0 with both HIGHL_UNSET.
int32_t highl_next_point(int32_t* x_out, int32_t* y_out, int32_t n);
uint32_t highl_net();        // the highlighted net, 0xFFFF none
uint32_t highl_array_net();  // the net of the distance array

// ---- highlight memory ----
// The parameters the next highl_show_net highlights with: the target mode
// (1 connected, 2 unconnected targets), the reference point of the distance
// array and whether the net's traces are drawn highlighted too.
void highl_memory_set(int32_t mode, int32_t x, int32_t y, int32_t with_traces);
// Takes the highlight shown away (its lines drawn again to erase them, the
// pin marks removed), then, for a net other than 0xFFFF, highlights that net
// with the remembered parameters.
void highl_show_net(uint32_t net);
// The net whose highlight is on the screen, 0xFFFF none.
uint32_t highl_shown_net();
// Highlight switched off, memory back to net 0xFFFF and mode 1 at (0, 0).
void highl_memory_clear();

// ---- asking a net ----
// The net of the copper under a point on the current layer: a trace element
// within half its width, else a pin or via; false when there is none.
bool net_at_point(int32_t x, int32_t y, uint32_t* net);
// Asks a net on the edit bar (prompt: a message number, 0 none): a name, or
// a point clicked on copper. name: at least 41 characters, shown as the
// preset and left holding the normalised text ("ESC" after Escape).
// Returns the net, 0xFFFF for none or an unknown name (error 2), 0xFFFD for
// the "no net" text; an empty text gives 0xFFFF with empty_gives_none, else
// net_pick_sorted. A point on no copper asks again (error 70).
uint32_t net_ask(int32_t prompt, char* name, int32_t empty_gives_none);
// A net chosen from the nets in name order, 0xFFFF when none is chosen or
// there are no nets (message 279).
uint32_t net_pick_sorted();
// The net after (next 1) or before (next 0) the net in name order; 0xFFFF
// past either end or without nets. Nets with empty names come last.
uint32_t net_neighbour_by_name(uint32_t net, int32_t next);
// The name of the index-th net in name order (at most size - 1 characters
// and a terminating zero): index, or -1 when there is none.
int32_t net_list_item_text(int32_t index, char* buffer, int32_t size);

// Every ratsnest list and net freed, the next net number 0, no layer with a
// power plane.
void net_clear_all();
