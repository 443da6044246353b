// The handler patterns the frame's commands share, the net pick, and the
// router commands still waiting.
#include <QTimer>

#include "core/board/net_table.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/app/pending_services.h"
#include "shell/view/vexon_view.h"

void CMainFrame::Alias(int button, int command) {
  OnButton(button, [this, command] { PostCommand(command); });
}

// Brackets entry between begin and end. When begin refuses, nothing else runs, not even end; once
// it has succeeded, end runs even if the first entry returns 0. With repeat, entry runs again
// after each redraw until it returns 0.
void CMainFrame::ModeLoop(CoreEntry begin, CoreEntry entry, CoreEnd end, bool repeat) {
  if (!begin()) return;
  while (entry()) {
    RedrawNow();
    if (!repeat) break;
  }
  end();
}

// A result of pick_id from run means the dialog closed for a pick on the board; after a successful
// pick, run is called again. A failed pick returns pick_id itself, so callers must expect that
// value too.
int32_t CMainFrame::PickAndReopen(const std::function<int32_t()>& run, int32_t pick_id,
                                  const std::function<bool()>& pick) {
  for (;;) {
    const int32_t r = run();
    if (r != pick_id || !pick()) return r;
  }
}

void CMainFrame::SaveViewWindow() {
  ViewWindow w;
  view_->GetWindow(&w);
  saved_window_[0] = w.left;
  saved_window_[1] = w.top;
  saved_window_[2] = w.right;
  saved_window_[3] = w.bottom;
  window_saved_ = true;
}

void CMainFrame::RestoreViewWindow() {
  if (!window_saved_) return;
  window_saved_ = false;
  // Copied by value into the timer's lambda, so a SaveViewWindow that comes before the timer fires
  // cannot change the window being restored.
  const ViewWindow saved{saved_window_[0], saved_window_[1], saved_window_[2], saved_window_[3]};
  // Once the bars of the menu just switched to have taken their room, so
  // the rescale sees the view's final size.
  QTimer::singleShot(0, this, [this, saved] {
    ViewWindow now;
    view_->GetWindow(&now);
    // Unmoved, it stays exactly as it was (a rescale rounds).
    if (now.left == saved.left && now.top == saved.top && now.right == saved.right &&
        now.bottom == saved.bottom)
      return;
    view_->SetWindow(saved);
    view_->Zoom(6);
  });
}

void CMainFrame::BindFrameCommands() {
  bind_file_commands(*this);
  bind_component_commands(*this);
  bind_shape_commands(*this);
  bind_copper_commands(*this);
  bind_net_commands(*this);
  bind_tool_commands(*this);
}

const std::vector<int>& frame_left_out_commands() {
  static const std::vector<int> kIds = {33108, 32800, 33084, 32802, 32804, 33093,
                                        32805, 33102, 32806, 33073, 32861, 32862};
  return kIds;
}

const std::vector<int>& frame_router_commands() {
  static const std::vector<int> kIds = {32949, 32950, 33107, 33106, 33105,
                                        33019, 33020, 32965, 32966, 33085};
  return kIds;
}

// Runs until the point pick returns 1. Net 0xFFFF means no net was hit, and the prompt comes
// again. act gets Fndnnet's result unchecked, so it must cope with null. Returns whether act ran
// at least once.
bool net_pick(int32_t prompt, bool many, const std::function<void(uint32_t, NetRec*)>& act) {
  cur_layer_refresh();
  layer_keys_install();
  bool picked = false;
  int32_t net = 0xFFFF;
  while (net_pick_by_point(prompt, &net) != 1) {
    if (net == 0xFFFF) continue;
    picked = true;
    act(static_cast<uint32_t>(net), Fndnnet(net));
    if (!many) break;
  }
  layer_keys_remove();
  return picked;
}
