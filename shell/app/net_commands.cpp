// "&Netlist" (its "&Load..." is a file command) and the selective net view.
#include <string>

#include "core/board/component_cmds.h"
#include "core/board/components.h"
#include "core/board/edit_mode.h"
#include "core/board/net_edit.h"
#include "core/board/net_table.h"
#include "core/board/netlist_compare.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"

namespace {
// Pick-and-reopen of a dialog whose pick button takes one net by name.
template <class Dialog>
void net_name_dialog(int32_t pick_id) {
  Dialog dlg;
  CMainFrame::PickAndReopen([&] { return dlg.DoModal(); }, pick_id, [&] {
    return net_pick(156, false, [&](uint32_t, NetRec* net) {
      if (net) dlg.SetNetName(net->name);
    });
  });
}

// Pins into or out of the current net; false when the input was aborted.
bool edit_current_net(int32_t (*entry)()) {
  if (!net_edit_begin()) return false;
  entry();
  edit_mode_end();
  return !input_get_abort();
}

void edit_nets() {
  CEditNetDlg dlg;
  for (;;) {
    const int32_t r = dlg.DoModal();
    if (r == 1918 || r == 1919) {
      if (!edit_current_net(r == 1918 ? net_edit_add_pins : net_edit_cmd)) return;
    } else if (r == 1921) {
      const bool picked = net_pick(156, false, [&](uint32_t, NetRec* net) {
        if (net) dlg.SetNetName(net->name);
      });
      if (!picked) return;
    } else {
      return;
    }
  }
}

void compare_netlist() {
  if (netlist_compare_cmd() != 0) return;
  if (netlist_compare_identical()) {
    mbox_message(msg_get_text(281), nullptr);
    return;
  }
  const std::string path = netlist_compare_result_path();
  // The message's "%s" takes the path; the message text is never a format.
  std::string text = msg_get_text(280);
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  text += "\n\nDo you want to view the error logfile ?";
  // Quoted, so a path with blanks stays one argument.
  const std::string param = "\"" + path + "\"";
  if (mbox_yes_no(text.c_str(), nullptr) == 6) proc_launch("Notepad", nullptr, nullptr, param.c_str());
}
}  // namespace

void bind_net_commands(CMainFrame& f) {
  f.OnMenu(32814, [] {
    CCreateNewNetDlg dlg;
    while (dlg.DoModal() == 1916 && edit_current_net(net_edit_add_pins)) {
    }
  });
  f.OnMenu(33001, [] { edit_nets(); });
  f.OnMenu(32811, [] {
    CNetPropertiesDlg dlg;
    CMainFrame::PickAndReopen([&] { return dlg.DoModal(); }, 1853, [&] {
      return net_pick(156, false, [&](uint32_t, NetRec* net) { dlg.SetNet(net); });
    });
  });
  f.OnMenu(32816, [] { net_name_dialog<CPowerplanesDlg>(1869); });
  f.OnMenu(32972, [] { net_name_dialog<CViewSelectiveNetDlg>(1838); });
  f.OnMenu(32813, [] {
    CNetlistListsDlg dlg;
    component_pick_and_reopen(dlg, 1831);
  });
  f.OnMenu(32817, [] { compare_netlist(); });
}
