// "&Traces" and "&Copper Area".
#include "core/board/net_table.h"
#include "core/copper/copper_areas.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_select.h"
#include "core/copper/via_ops.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"

namespace {
void end_trc() { trc_mode_end(); }

// Body runs only if the trace mode could be entered. An early return inside it leaves just the
// body, so trc_mode_end still follows.
template <class Body>
void in_trace_mode(Body body) {
  if (!trc_mode_begin()) return;
  body();
  trc_mode_end();
}

// The entry under the wait cursor; its result.
int32_t waiting(CMainFrame::CoreEntry entry) {
  wait_cursor_begin();
  const int32_t r = entry();
  wait_cursor_end();
  return r;
}

// The selection edit is nested in the trace mode and closed in reverse order. One dialog object
// serves all rounds, so its entries survive a net pick; a cancelled pick ends the command, since
// the final result is ignored.
void edit_traces() {
  if (!trc_mode_begin()) return;
  CEditTracesDlg dlg;
  trc_sel_edit_cmd();
  CMainFrame::PickAndReopen([&] { return dlg.DoModal(); }, 1928, [&] {
    return net_pick(167, false, [&](uint32_t, NetRec* net) {
      if (net) dlg.SetNetName(net->name);
    });
  });
  trc_sel_edit_end();
  trc_mode_end();
}

// Result 1830 asks for a net pick, after which the dialog reopens with the name filled in; a
// cancelled pick ends the command. Result 1 places an area and shows the dialog again for the next
// one.
void place_copper_area() {
  CCreateCopperAreaDlg dlg;
  for (;;) {
    const int32_t r = dlg.DoModal();
    if (r == 1830) {
      const bool picked = net_pick(559, false, [&](uint32_t, NetRec* net) {
        if (net) dlg.SetNetName(net->name);
      });
      if (!picked) return;
      continue;
    }
    if (r != 1) return;
    cur_layer_refresh();
    layer_keys_install();
    // Kept in a variable so that the layer keys are removed and the screen flushed before a
    // cancelled outline ends the command.
    const bool entered = area_enter_outline(1) != 0;
    if (entered) {
      wait_cursor_begin();
      area_place(dlg.Net(), dlg.Code(), dlg.Pattern(), dlg.Spacing(), dlg.Clearance(),
                 dlg.Thermal());
      wait_cursor_end();
    }
    layer_keys_remove();
    scr_flush();
    if (!entered) return;
  }
}

void update_single_area() {
  while (area_pick_edit()) {
    wait_cursor_begin();
    if (TrcHandle* area = area_edit_current()) {
      // The outline and the old copper are erased before area_update changes the area; afterwards
      // the old picture could no longer be matched and would stay on the screen.
      area_outline_erase();
      trc_erase(area, 0);
      area_update(area);
      trc_draw(area, 0);
    }
    scr_flush();
    wait_cursor_end();
  }
}
}  // namespace

void bind_copper_commands(CMainFrame& f) {
  struct {
    int id;
    CMainFrame::CoreEntry entry;
  } const kTraces[] = {{32773, trc_place_cmd},          {32774, trc_move_cmd},
                       {32775, trc_delete_segment_cmd}, {32820, trc_continue_cmd},
                       {32836, trc_arc_cmd},            {32981, via_delete_cmd},
                       {32807, trc_layer_push_cmd}};
  // These run one entry per menu choice, as repeat is false.
  for (const auto& t : kTraces)
    f.OnMenu(t.id, [&f, e = t.entry] { f.ModeLoop(trc_mode_begin, e, end_trc, false); });
  f.OnMenu(33004, [] { edit_traces(); });
  // The deletes also run inside the trace mode.
  f.OnMenu(32837, [] { in_trace_mode([] { waiting(trc_delete_open_ends_cmd); }); });
  f.OnMenu(32838, [] {
    in_trace_mode([] {
      // Net after net is deleted as long as the command returns exactly 1.
      while (trc_delete_net_cmd() == 1) {
      }
    });
  });
  f.OnMenu(32839, [&f] {
    in_trace_mode([&f] {
      // The whole view is redrawn only if the command reports a nonzero result, which waiting
      // passes through.
      if (waiting(trc_delete_all_cmd)) f.RedrawView(1);
    });
  });
  f.OnMenu(32840, [] {
    in_trace_mode([] {
      // 6 is the Yes button (IDYES). The wait cursor starts only after the answer.
      if (mbox_yes_no("Remove unused vias ?", nullptr) == 6) waiting(via_delete_unused_cmd);
    });
  });
  f.OnMenu(32971, [] { CMainFrame::RunDialog<CHighlightNetDlg>(); });
  f.OnMenu(32982, [] { CMainFrame::RunDialog<CSetActiveLayersDlg>(); });

  f.OnMenu(32833, [] { place_copper_area(); });
  f.OnMenu(32834, [] { area_delete_cmd(); });
  f.OnMenu(32841, [] {
    if (!area_pick_edit()) return;
    if (TrcHandle* area = area_edit_current()) dlg_change_copper_area(area);
  });
  f.OnMenu(32835, [] { waiting(area_update_all_cmd); });
  f.OnMenu(32892, [] { update_single_area(); });
}
