// "T&ools": checks, renumbering, pad stacks, chamfers, the board outline,
// the reference point, relative mode, status and options.
#include "core/board/board_outline.h"
#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/copper/chamfer.h"
#include "core/copper/copper_areas.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/app/pending_services.h"
#include "shell/dialog_state.h"
#include "shell/status_panes.h"

namespace {
// A check dialog; after OK with its pick choice, each picked net checked.
template <class Dialog>
void check_command() {
  Dialog dlg;
  if (dlg.DoModal() != 1 || !dlg.PickNets()) return;
  net_pick(156, true, [&](uint32_t, NetRec* net) { dlg.CheckNet(net); });
}

// A new layer mask for one picked pin or via; a via's span follows it.
void change_pad_layers(PadHandle* h) {
  CSelectLayersDlg sel(h->rec->layers);
  if (sel.DoModal() != 1) return;
  const uint32_t mask = sel.GetLayerMask();
  const bool via = h->rec->comp == nullptr;
  const int span = via ? via_span_for_mask(mask) : 0;
  if (span < 0) return;  // no span holds those layers: the via stays as it is
  draw_pad_erase(h);
  if (via)
    h->rec->span = static_cast<uint8_t>((h->rec->span & ~0x1F) | span);
  h->rec->layers = mask;
  draw_pad(h);
  design_mark_modified(0x40);
  scr_flush();
}

void pad_stack() {
  // "Edit padstack" (278) ends with 1849 for picking on the board.
  if (CLeastDialog(278).DoModal() != 1849) return;
  for (;;) {
    PadHandle* h = nullptr;
    const int32_t r = pad_pick_by_point(592, &h);
    if (r == 1) break;
    if (r != 0 || !h) continue;
    change_pad_layers(h);
    pad_handle_free(h);
  }
}

void outline_by_polygon(CMainFrame& f) {
  if (!area_enter_outline(0)) return;
  char answer = 'Y';
  const bool replace = ask_yn_msg(404, &answer) == 0 && answer == 'Y';
  if (replace) brd_outline_from_polygon(area_outline_get());
  area_edit_end();  // the entered outline off the screen
  if (replace) f.RedrawView(1);
}

void relative_mode() {
  if (measure_mode()) {
    measure_toggle();
    return;
  }
  int32_t x, y;
  if (input_point(731, &x, &y) != 1) measure_toggle();  // the cursor is on the point
}
}  // namespace

void bind_tool_commands(CMainFrame& f) {
  f.OnMenu(32792, [] { check_command<CConnectivityCheckDlg>(); });
  f.OnMenu(32793, [] { check_command<CDesignRuleCheckDlg>(); });
  f.OnMenu(32794, [] {
    if (CMainFrame::RunDialog<CComponentRenumberDlg>() == 1) design_log_add(22);
  });
  // 32795 "&Pin && Gate swap..." is the swap's own command (swap_command.cpp).
  f.OnMenu(32973, [] { pad_stack(); });
  f.OnMenu(32808, [] {
    if (CMainFrame::RunDialog<CChamferCornersDlg>() == 1) chamfer_corners();
  });
  f.OnMenu(32951, [] {
    brd_outline_rect_cmd();
    scr_flush();
  });
  f.OnMenu(32952, [&f] { outline_by_polygon(f); });
  f.OnMenu(32967, [] { brd_outline_import_cmd(); });
  f.OnMenu(32970, [] {
    CBoardReferencePointDlg dlg;
    if (dlg.DoModal() != 1 || !dlg.ByMouse()) return;
    while (brd_ref_point_cmd()) {
    }
  });
  f.OnMenu(32984, [] { relative_mode(); });
  f.commands().on_update(32984, [](ui::CommandState& s) { s.set_check(measure_mode() != 0); });
  f.OnMenu(32878, [] { measure_toggle(); });
  f.OnMenu(32997, [] { obj_info_cmd(); });
  f.OnMenu(32996, [] { dlg_board_status(); });
  f.OnMenu(32999, [] {
    net_pick(156, true, [](uint32_t net, NetRec*) { dlg_net_info(static_cast<int32_t>(net)); });
  });
  f.OnMenu(33068, [&f] { f.ShowPreferences(f.GetLastPreferencePage(), -1); });
}
