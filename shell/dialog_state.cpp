/*
 * Keeps the values that outlive a single dialog and turns dialog results into board actions. The
 * dialog classes fill values_, the base DoModal runs the dialog, and the overrides here act on the
 * returned button code and the edited values. Net checks from a dialog or a picked net meet in
 * net_check_run, which runs the check, then reports the result and offers the report file. Chamfer
 * grid, connectivity scope and net live in one file-local state, while the component placement
 * values have their own static record.
 */
#include "shell/dialog_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/net_edit.h"
#include "core/board/net_table.h"
#include "core/board/renumber.h"
#include "core/copper/drc.h"
#include "core/copper/reports.h"
#include "libs/base/name_numbers.h"
#include "core/route/swap.h"
#include "core/services.h"
#include "platform/sys/process.h"
#include "shell/info_texts.h"
#include "shell/ui_port.h"

namespace {
struct DialogState {
  int32_t scope = 0;          // connectivity check: 0 entire board, 1 one net
  int32_t net = 0xFFFF;       // its net
  int32_t chamfer_grid = 0;   // nm; 0 until the chamfer dialog first runs
} g_dlg;
}  // namespace

int32_t conncheck_get_net() { return g_dlg.net; }
int32_t conncheck_get_scope() { return g_dlg.scope; }

// The net is stored even when scope is 0, so a later one-net check can start from it.
void conncheck_set(int32_t scope, int32_t net) {
  g_dlg.scope = scope;
  g_dlg.net = net;
}

int32_t chamfer_grid_get() { return g_dlg.chamfer_grid; }
void chamfer_grid_set(int32_t nm) { g_dlg.chamfer_grid = nm; }

// Hundredths of a mil, nearest.
void chamfer_choice_text(int32_t n, char* buffer, int32_t size) {
  // Widened to 64 bits before multiplying, so a large grid times n cannot overflow.
  int64_t nm = static_cast<int64_t>(grid_get()) * n;
  // One hundredth of a mil is 254 nm, and adding 127 rounds to the nearest. A 100000 nm grid with
  // n = 1 gives 100127 / 254 = 394, shown as "3.94 mil".
  int64_t h = (nm + 127) / 254;
  std::snprintf(buffer, static_cast<size_t>(size), "%d.%02d mil", static_cast<int>(h / 100),
                static_cast<int>(h % 100));
}

// ints: [chosen entry 0..5], preset 1 (twice the mouse grid).
int32_t CChamferCornersDlg::DoModal() {
  // Set before the dialog runs, so even a cancelled first run leaves the plain mouse grid as the
  // chamfer grid.
  if (g_dlg.chamfer_grid == 0) g_dlg.chamfer_grid = grid_get();
  DialogValues v{{1}, {}};
  for (int32_t n = 1; n <= 6; ++n) {
    char text[32];
    chamfer_choice_text(n, text, sizeof text);
    v.texts.push_back(text);
  }
  if (ui_port().run_dialog(115, v) != 1) return 2;
  int32_t entry = v.ints.empty() ? 1 : v.ints[0];
  if (entry < 0 || entry > 5) entry = 1;
  // Entries count from 0 but multiples from 1: entry 1 stores twice the grid, matching the second
  // text in the list.
  g_dlg.chamfer_grid = grid_get() * (entry + 1);
  return 1;
}

void CLeastDialog::set_int(size_t i, int32_t v) {
  // Grows the list on demand. Skipped positions become 0, so values can be set in any order.
  if (values_.ints.size() <= i) values_.ints.resize(i + 1);
  values_.ints[i] = v;
}

void CLeastDialog::set_text(size_t i, const std::string& s) {
  if (values_.texts.size() <= i) values_.texts.resize(i + 1);
  values_.texts[i] = s;
}

namespace {
// The number of the net named name, 0xFFFF for none.
uint32_t net_of_name(const std::string& name) {
  char buf[NET_NAME_LEN + 1];
  // Names longer than NET_NAME_LEN are cut to that length before the lookup.
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  return name.empty() ? 0xFFFF : net_number_by_name(buf);
}
}  // namespace

CShapePadInfoDlg::CShapePadInfoDlg(ShpPad* pad) : CLeastDialog(291), pad(pad) {
  values_.texts = shape_pad_info_texts(pad);
}

CShapeArcInfoDlg::CShapeArcInfoDlg(ShapeArc* arc) : CLeastDialog(313), arc(arc) {
  values_.texts = shape_arc_info_texts(arc);
}

CShapeVertexInfoDlg::CShapeVertexInfoDlg(void* element, int32_t x, int32_t y)
    : CLeastDialog(292), element(element) {
  values_.texts = shape_vertex_info_texts(static_cast<ShapePoint*>(element), x, y);
}

CShapeNameInfoDlg::CShapeNameInfoDlg(int32_t id, int32_t name) : CLeastDialog(id), name(name) {
  values_.texts = shape_label_info_texts(name != 0);
}

PlaceRemembered& place_remembered() {
  static PlaceRemembered r;
  return r;
}

CPlaceComponentDlg::CPlaceComponentDlg() : CLeastDialog(235) {
  const PlaceRemembered& r = place_remembered();
  values_.texts = {r.refdes, r.value, r.shape};
  values_.ints = {r.rotation, 0, 0, 0};
}

// Prepares the next reference after a placement. If the increment fails or the result outgrows
// CMP_NAME_LEN, as an added digit can cause, both the dialog text and the remembered reference
// stay as they were.
void CPlaceComponentDlg::IncrementRefdes() {
  char ref[64];
  std::snprintf(ref, sizeof ref, "%s", Reference().substr(0, CMP_NAME_LEN).c_str());
  if (string_name_increment(ref) != 0 || std::strlen(ref) > static_cast<size_t>(CMP_NAME_LEN)) return;
  set_text(0, ref);
  place_remembered().refdes = ref;
}

void CComponentAttributesDlg::SetComponent(CompRec* comp) { set_text(0, comp ? comp->refdes : ""); }
void CNetlistListsDlg::SetComponent(CompRec* comp) { set_text(0, comp ? comp->refdes : ""); }

void CNetPropertiesDlg::SetNet(NetRec* net) { set_text(0, net ? net->name : ""); }

int32_t CCreateNewNetDlg::DoModal() {
  int32_t r = CLeastDialog::DoModal();
  // net_edit_set_current is tried first; a net is created only when that returns 0 for the name.
  if (r == 1916 && !text_at(0).empty() && !net_edit_set_current(text_at(0).c_str()))
    net_create_named(text_at(0).c_str(), 0);
  return r;
}

int32_t CEditNetDlg::DoModal() {
  int32_t r = CLeastDialog::DoModal();
  if ((r == 1918 || r == 1919) && !NetName().empty()) net_edit_set_current(NetName().c_str());
  return r;
}

CCreateCopperAreaDlg::CCreateCopperAreaDlg() : CNetNameDlg(239) {
  values_.texts = {""};
  values_.ints = {1, 254000, 0, 0, 0};
}

uint32_t CCreateCopperAreaDlg::Net() const { return net_of_name(NetName()); }

namespace {
// The report's path in a message holding one "%s"; the message text is
// never taken as a format.
std::string with_path(int32_t msg, const std::string& path) {
  std::string text = msg_get_text(msg);
  // Only the first "%s" is replaced. A message without one comes back unchanged, with no path in
  // it.
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// The result box of a check: clean, or the errors with the offer to view
// the report. Nothing when this run wrote no report (its error is shown).
void check_result(int32_t clean, int32_t scope, const std::string& net_name, bool conn) {
  if (report_last_failed()) return;
  if (clean) {
    if (scope == 1) {
      mbox_message(((conn ? "--- Connectivity OK for net " : "--- No design rule errors in net ") +
                    net_name + " ---").c_str(),
                   nullptr);
    } else {
      mbox_message(msg_get_text(conn ? 297 : 295), nullptr);
      // Only a clean check of the entire board is logged; a clean single net just shows its
      // message.
      design_log_add(conn ? 13 : 12);
    }
    return;
  }
  const std::string path = report_last_name();
  std::string text = scope == 1 ? std::string(conn ? "Connectivity" : "Design rule") + " ERROR(S) in net " +
                                      net_name + ",\nReport File : " + path + "\n\n"
                                : with_path(conn ? 298 : 296, path) + "\n\n";
  report_offer_view(text + "Do you want to view the error logfile ?", path);
}
}  // namespace

void report_offer_view(const std::string& question, const std::string& path) {
  // 6 is the Yes button. The path is quoted so that one with spaces reaches Notepad as a single
  // argument.
  if (mbox_yes_no(question.c_str(), nullptr) == 6)
    proc_launch("Notepad", nullptr, nullptr, sys::quote_command_arg(path).c_str());
}

void net_check_run(int32_t id, int32_t scope, const std::string& net_name) {
  const uint32_t net = scope == 1 ? net_of_name(net_name) : 0xFFFF;
  wait_cursor_begin();
  int32_t clean;
  if (id == 110) {
    // conn_check_report takes no arguments, so scope and net are stored before the call. A
    // whole-board check keeps the net remembered earlier.
    conncheck_set(scope, scope == 1 ? static_cast<int32_t>(net) : conncheck_get_net());
    clean = conn_check_report();
    disp_redraw_request();
  } else {
    clean = scope == 1 ? drc_run_net(net) : drc_run_all();
  }
  wait_cursor_end();
  if (id == 110) sys_beep();
  check_result(clean, scope, net_name, id == 110);
}

int32_t CNetCheckDlg::DoModal() {
  int32_t r = CLeastDialog::DoModal();
  // When nets are to be picked, OK starts no check here; CheckNet takes a picked net instead.
  if (r == 1 && !PickNets()) CheckNet(nullptr);
  return r;
}

// A given net overrides the dialog's name and forces scope 1; null checks with the values already
// in the dialog.
void CNetCheckDlg::CheckNet(NetRec* net) {
  if (net) {
    SetNetName(net->name);
    set_int(0, 1);
  }
  net_check_run(id_, int_at(0), NetName());
}

int32_t CComponentRenumberDlg::DoModal() {
  int32_t r = CLeastDialog::DoModal();
  if (r == 1)
    cmp_renumber(text_at(0).c_str(), int_at(0), int_at(1));
  return r;
}

int32_t CBoardReferencePointDlg::DoModal() {
  int32_t x, y;
  brd_ref_point_get(&x, &y);
  set_int(0, x);
  set_int(1, y);
  int32_t r = CLeastDialog::DoModal();
  if (r == 1 && !ByMouse()) {
    // The cross is erased while the old reference point still holds, then drawn again at the new
    // one.
    disp_erase_ref_cross();
    brd_ref_point_set(int_at(0), int_at(1));
    disp_draw_ref_cross();
    scr_flush();
  }
  return r;
}

// The values are level, method, gate iterations and pin iterations. Method is preset to 2 whatever
// the caller passes in, and *method is written only on OK.
int32_t pin_gate_swap_dialog(int32_t* method) {
  DialogValues v{{swap_level_get(), 2, swap_gate_iter_get(), swap_pin_iter_get()}, {}};
  if (ui_port().run_dialog(113, v) != 1) return 0;
  // A short answer is padded with zeros, so the four reads below stay in range.
  v.ints.resize(4, 0);
  swap_level_set(std::clamp(v.ints[0], 0, 4));
  swap_pin_iter_set(std::max(v.ints[3], 0));
  swap_gate_iter_set(std::max(v.ints[2], 0));
  *method = std::clamp(v.ints[1], 0, 2);
  return 1;
}
