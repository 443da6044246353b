// The frame's command handlers by menu family, each bound by its own
// function, and the net pick they share.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/board/component_cmds.h"
#include "shell/app/main_frame.h"

struct NetRec;

void bind_file_commands(CMainFrame& frame);       // file_commands.cpp
void bind_component_commands(CMainFrame& frame);  // component_commands.cpp: components, texts, groups
void bind_shape_commands(CMainFrame& frame);      // shape_commands.cpp
void bind_copper_commands(CMainFrame& frame);     // copper_commands.cpp: traces, copper areas
void bind_net_commands(CMainFrame& frame);        // net_commands.cpp
void bind_tool_commands(CMainFrame& frame);       // tool_commands.cpp

// Menu entries that exist and stay disabled: what is not built (imports and
// exports of other formats, group blocks) and what waits for the router.
const std::vector<int>& frame_left_out_commands();
const std::vector<int>& frame_router_commands();

// The net pick: the layer keys switch the current layer while the user
// picks nets with the prompt until cancelling; act gets each net found
// (number and record). Pick-one stops after the first. True when a net was
// picked.
bool net_pick(int32_t prompt, bool many, const std::function<void(uint32_t, NetRec*)>& act);

// Pick and reopen with a component chosen on the board (typed reference or
// a pick) handed to the dialog; the last result.
template <class Dialog>
int32_t component_pick_and_reopen(Dialog& dlg, int32_t pick_id) {
  return CMainFrame::PickAndReopen([&] { return dlg.DoModal(); }, pick_id, [&] {
    CompRec* c = cmp_select();
    if (c) dlg.SetComponent(c);
    return c != nullptr;
  });
}
