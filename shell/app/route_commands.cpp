/*
 * Runs the menu commands of the built-in router. bind_route_commands() ties menu ids to handlers:
 * window, component and bus routing go straight through route_command(), while route all normally
 * passes PrepareRouting() first, which settles the board class, placement, technology and design
 * rule check. Route net works from a dialog or from nets picked on the board. It tells the router
 * what to route through the RT_NET_SELECTED mark in each net's class byte, so the marks have to be
 * cleared after a run or they would carry over into the next one.
 */
#include "shell/app/route_commands.h"

#include <cstdio>
#include <string>

#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/net_table.h"
#include "core/board/tech_file.h"
#include "core/board/technology.h"
#include "core/copper/drc.h"
#include "core/copper/net_highlight.h"
#include "core/copper/reports.h"
#include "core/copper/trace_cmds.h"
#include "core/route/route_drivers.h"
#include "core/route/route_prepare.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "platform/ui/data_exchange.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/placement_check_dlg.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/dialogs/route_net_dlg.h"
#include "shell/dialogs/router_pages.h"
#include "shell/status_panes.h"
#include "shell/ui_port.h"

namespace {
constexpr int kYes = 6;

// A route command: the router's mode around the body, then a beep; nothing
// when the router is not ready.
void route_command(int32_t (*body)()) {
  if (!route_cmd_begin()) return;
  // The body's result is not used: leaving the mode and the beep follow in either case.
  body();
  edit_mode_end();
  sys_beep();
}

int clear_mark(NetRec* net, uint16_t, void*) {
  net->net_class &= static_cast<uint8_t>(~RT_NET_SELECTED);
  return 0;
}

// Every net's mark, also of nets numbered above the net count.
void clear_route_marks() { net_walk(clear_mark); }

// One router page alone in the "Parameters" sheet, opened on the frame's
// remembered page.
void run_router_sheet(CMainFrame& f, ui::CPropertyPage* page) {
  CMyPropSheet sheet(ui::to_qstring(ui::load_string(61535)), nullptr);
  sheet.AddPage(page);
  sheet.set_page_index(f.GetLastPreferencePage());
  // The page index is remembered only on OK; cancelling keeps the earlier one.
  if (sheet.DoModal() == ui::IDOK) f.SetLastPreferencePage(sheet.page_index());
}

std::string format_int(const std::string& format, int32_t value) {
  // The text comes from a string resource, so only its first "%d" is replaced, without using it as
  // a printf format. "Grid %d" with 25 gives "Grid 25"; a text without "%d" comes back unchanged.
  const size_t at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + std::to_string(value) + format.substr(at + 2);
}
}  // namespace

// Returns 0 when routing may go on, 1 when the class dialog is cancelled or answers outside 0 to
// 3, 2 when the placement is refused, and 3 when the rule check stops it. Any result but 0 puts
// the old grid back, but the chosen class and any technology already loaded stay.
int CMainFrame::PrepareRouting(int message) {
  const int32_t saved_grid = grid_get();
  int result = 0;
  DialogValues choice{{1}, {}};
  if (ui_port().run_dialog(331, choice) != 1 || choice.ints.empty() || choice.ints[0] < 0 ||
      choice.ints[0] > 3) {
    result = 1;
  } else {
    route_prod_class = choice.ints[0];
    char class_file[512] = "";
    tec_class_file_name(route_prod_class, class_file, sizeof class_file);
    const int32_t grid = route_class_grid(route_prod_class);
    // The grid is shown divided by 25400 in whole numbers: 635000 gives 25.
    const std::string text = format_int(ui::load_string(33096), grid / 25400);
    std::vector<std::string> off_grid = cmp_off_grid_refs(grid);
    bool accepted = true;
    // With every component on the grid the dialog is skipped and the placement counts as accepted.
    if (!off_grid.empty()) {
      DialogValues placement{{}, {text}};
      // Dialog 337 gets the message as its first text and the off-grid references after it, so
      // this order matters.
      placement.texts.insert(placement.texts.end(), off_grid.begin(), off_grid.end());
      accepted = ui_port().run_dialog(337, placement) == 1;
    }
    if (!accepted) {
      result = 2;
    } else {
      tec_load_class(class_file);
      if (!*dsg_path()) {
        mbox_message(
            "Warning: Unable to run the DRC check because design does not have a name\n"
            "Please load a design first before proceeding.",
            nullptr);
      } else if (drc_run_all()) {
        std::remove(report_last_name());
      } else {
        const std::string report = report_last_name();
        std::string question;
        string_format(question, msg_get_text(296), report.c_str());
        question += "\n\nDo you want to view the error logfile ?";
        // The report is one argument, blanks and all.
        if (mbox_yes_no(question.c_str(), nullptr) == kYes)
          proc_launch("Notepad", nullptr, nullptr, ("\"" + report + "\"").c_str());
        // Stays 3 unless the caller passed a string id and the user answers yes to that question.
        // Route all passes 0, so there a failed check always stops the command.
        result = 3;
        if (message && mbox_yes_no_def_no(ui::load_string(static_cast<uint32_t>(message)).c_str(),
                                          nullptr) == kYes)
          result = 0;
      }
    }
  }
  if (result != 0) grid_set(saved_grid);
  return result;
}

void route_net_command() {
  for (;;) {
    DialogValues none;
    const int32_t r = ui_port().run_dialog(202, none);
    if (r == 1) {
      if (route_cmd_begin()) {
        route_mode = 2;
        route_keys_bind();
        route_run();
        clear_route_marks();
        edit_mode_end();
        sys_beep();
      }
      return;
    }
    if (r != CRouteNetDlg::kFromScreen) return;
    // Each picked net with what the list marked: the marks are cleared after
    // every route, so later picks route alone.
    const bool routed = net_pick(167, true, [](uint32_t, NetRec* rec) {
      // Without a record the run still routes the nets that the list marked.
      if (rec) rec->net_class |= RT_NET_SELECTED;
      route_mode = 2;
      route_run();
      clear_route_marks();
      edit_mode_end();
    });
    // After a routed pick the loop opens the dialog again; a pick that routed nothing ends the
    // command.
    if (!routed) return;
  }
}

void register_route_dialogs() {
  register_placement_check_dialog();
  register_route_net_dialog();
}

void bind_route_commands(CMainFrame& f) {
  f.OnMenu(32904, [&f] { run_router_sheet(f, new CAutoRouteLayerSetup); });
  f.OnMenu(33100, [&f] { run_router_sheet(f, new CAutoRouteOptions); });
  f.OnMenu(32864, [&f] {
    // With custom technology data in use the preparation is skipped, since it would load a class's
    // data over it.
    const int r = tec_file_settings()->load_at_defaults ? 0 : f.PrepareRouting(0);
    // Refreshed even after a refusal, because the preparation may already have changed the class
    // or the technology.
    status_panes_update(1);
    if (r == 0) route_command(route_cmd_all);
  });
  f.OnMenu(32867, [] { route_command(route_cmd_window); });
  f.OnMenu(32868, [] { route_command(route_cmd_component); });
  f.OnMenu(32869, [] { route_command(route_cmd_bus); });
  f.OnMenu(32894, route_net_command);
  // The schematic host's transfer: refused without a design, nothing more.
  f.OnMenu(33015, [&f] { f.PostCommand(33012); });
  f.OnMenu(33014, [&f] { f.PostCommand(33013); });
  for (int id : {33012, 33013})
    f.OnMenu(id, [] {
      if (!*dsg_path()) err_box(49, 0, 0);
    });
}
