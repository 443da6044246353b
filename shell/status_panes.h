// The status-bar panes the board view keeps current: cursor coordinates,
// the measured distance, the layer pair, the current net, the mode and the
// unit. Each pane is written only when its text changed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Writes one pane at once (the frame's SetPaneTextNow).
using PaneWriter = std::function<void(int32_t pane, const std::string& text)>;
void status_panes_set_writer(PaneWriter writer);
// force rewrites the layer pane.
void status_panes_update(int32_t force);
// Every last-shown value back to unknown, so the next call writes all panes.
void status_panes_reset();
// The trace bar's part of the update, called by each update: force, and
// whether the layer pane was rewritten (the bar's layer list follows it).
using BarRefresh = std::function<void(int32_t force, bool layers)>;
void status_panes_set_bar_refresh(BarRefresh refresh);

// The measuring mode: the cursor's offset from the last point and its
// distance are shown while it is on.
int32_t& measure_mode();
// The current net of each internal layer, 0xFFFF none.
uint32_t& layer_current_net(int32_t index);

// Layer numbers: -1 top, -2 bottom, k inner layer k.
bool layer_exists(int32_t layer);
bool layer_shown(int32_t layer);
// The layer of a layer-toggle command ("Toggle top layer" 33031 ..
// "Toggle inner30 layer" 33063), 0 for another id.
int32_t layer_of_command(int32_t id);

// On idle: when pane 0 shows the idle text and the core's status line
// (without trailing blanks) is not empty, the line to put back in pane 0;
// otherwise empty.
std::string status_line_to_restore(const std::string& pane0, const std::string& idle_text);
