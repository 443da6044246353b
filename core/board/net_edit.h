// Net editing: a net created by name, and pins moved into or out of the
// current net by clicking them on the board (interaction state 6). Every
// pin that changes net is reported to the back-annotation log.
#pragma once
#include <cstdint>

inline constexpr int32_t NET_EDIT_NAME_LEN = 43;   // characters of the remembered name
inline constexpr uint32_t NET_EDIT_MAX_NEXT = 65000;  // highest next net number for a new net

// 1 when state 6 is entered or already active, 0 while another state is.
int32_t net_edit_begin();
int32_t net_edit_end();
// 1 when the net was created and became the current net; 0 refused.
int32_t net_create_named(const char* name, int32_t net_class);
// 1 when a net of that name became the current net, else 0.
int32_t net_edit_set_current(const char* name);
int32_t net_edit_add_pins();   // mode 1: pins into the current net; 1
int32_t net_edit_cmd();        // mode 2: pins and vias out of the current net; 1
// One net's connection lines; error 16 for 0xFFFF. The colour is the
// ratsnest's own.
int32_t net_rats_draw(uint32_t net, int32_t colour);

const char* net_edit_name();
uint32_t net_edit_current();
int32_t net_edit_class();
// The net shown highlighted while picking, 0xFFFF otherwise.
uint32_t net_edit_highlighted();
// Back to the start state (tests).
void net_edit_reset();
