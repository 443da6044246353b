/*
 * Collects the settings of a copper area and starts vertex operations through modal dialogs. The
 * registered runners turn positional DialogValues into dialog members, run the dialog and write
 * the members back. Both settings dialogs share one set of controls and members, and
 * DoDataExchange is the bridge between the two. The lists must be filled before UpdateData(false),
 * since net, code and pattern are shown as entries of those lists. The choice handlers read the
 * controls first, then change members and write everything back.
 */
#include "shell/dialogs/copper_area_dlgs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/copper_areas.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/coord_edit.h"

namespace dlg {
namespace {
constexpr int32_t kCoordMax = 1000000000;
constexpr int32_t kNoNet = 0xFFFF;

// A position past the end reads as 0, so a list without the sixth int makes Load see a first
// showing.
int32_t at(const DialogValues& v, size_t i) { return i < v.ints.size() ? v.ints[i] : 0; }

int add_net_name(NetRec* net, uint16_t, void* ctx) {
  if (net->name[0]) static_cast<std::vector<std::string>*>(ctx)->emplace_back(net->name);
  return 0;
}

// A single blank stands for "no net" and equals the first entry of the net list; an unknown number
// or a nameless net gives it too.
std::string net_name_of(int32_t number) {
  if (number == kNoNet) return " ";
  NetRec* net = Fndnnet(number);
  return net && net->name[0] ? net->name : " ";
}

// The lookup works on a local buffer, which cuts a name after NET_NAME_LEN characters.
int32_t net_number_of(const std::string& name) {
  if (name.empty() || name == " ") return kNoNet;
  char buf[NET_NAME_LEN + 1];
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  return net_number_by_name(buf);
}
}  // namespace

// Standard pads and vias give 2 * (1 + 4) = 10, and no flag gives 0. All three would give 14 by
// the mask but are coded as 1.
int32_t thermal_code(bool standard, bool smd, bool vias) {
  if (standard && smd && vias) return 1;
  return 2 * ((standard ? 1 : 0) + (smd ? 2 : 0) + (vias ? 4 : 0));
}

// Code 10 has the bits 2 and 8 set, so standard and vias come back true and SMD false. Code 1 has
// none of the tested bits and needs its own case.
void thermal_flags(int32_t code, bool* standard, bool* smd, bool* vias) {
  const bool all = code == 1;
  *standard = all || (code & 2);
  *smd = all || (code & 4);
  *vias = all || (code & 8);
}

// The order of kStyles is the order of the pattern list, with solid at 0. A position outside 0 to
// 6 is clamped to the nearest end.
QPixmap fill_pattern_bitmap(int32_t position) {
  static const Qt::BrushStyle kStyles[7] = {Qt::SolidPattern,  Qt::HorPattern,   Qt::VerPattern,
                                            Qt::CrossPattern,  Qt::BDiagPattern, Qt::FDiagPattern,
                                            Qt::DiagCrossPattern};
  QPixmap map(48, 14);
  map.fill(Qt::white);
  QPainter p(&map);
  p.setPen(Qt::black);
  p.setBrush(QBrush(QColor(160, 60, 0), kStyles[std::clamp(position, 0, 6)]));
  // The one-pixel outline reaches one pixel beyond the size given, so 47 by 13 just fills the 48
  // by 14 bitmap.
  p.drawRect(0, 0, map.width() - 1, map.height() - 1);
  return map;
}

// ---- the settings of both dialogs ----

CCopperAreaSettingsDlg::CCopperAreaSettingsDlg(int template_id, QWidget* parent) : ui::Dialog(template_id, parent) {}

// Derived constructors call this before the dialog opens, because the fill and exchange methods
// find the controls by the ids given here.
void CCopperAreaSettingsDlg::BuildSettings() {
  ui::place(this, new QGroupBox("Copper Area settings"), -1, 7, 7, 222, 150);
  const char* labels[5] = {"Netname:", "Tracecode:", "Min. clearance:", "Fill pattern:", "Fill distance:"};
  for (int i = 0; i < 5; ++i) ui::place(this, new QLabel(labels[i]), -1, 14, 21 + 18 * i, 55, 8);
  ui::place(this, new QComboBox, 1710, 70, 19, 152, 12);
  auto* codes = ui::place(this, new QComboBox, 1711, 70, 37, 152, 12);
  // Qt emits activated only for a choice by the user, so the UpdateData(false) inside the handler
  // does not trigger it again.
  connect(codes, &QComboBox::activated, this, [this] { OnCodeChosen(); });
  ui::place(this, new CCoordEdit, 1712, 70, 55, 70, 12)->Setup(32, 0, kCoordMax);
  auto* patterns = ui::place(this, new QComboBox, 1713, 70, 73, 70, 12);
  patterns->setIconSize(QSize(48, 14));
  connect(patterns, &QComboBox::activated, this, [this] { OnPatternChosen(); });
  ui::place(this, new CCoordEdit, 1744, 70, 91, 70, 12)->Setup(32, 0, kCoordMax);
  ui::place(this, new QGroupBox("Thermal reliefs"), -1, 14, 108, 208, 42);
  ui::place(this, new QCheckBox("Standard pads"), 1715, 20, 120, 80, 10);
  ui::place(this, new QCheckBox("SMD pads"), 1714, 105, 120, 80, 10);
  ui::place(this, new QCheckBox("Vias"), 1716, 20, 134, 80, 10);
}

// Fills the pattern list as well as the net list. The names are sorted after the walk, and the
// blank entry for "no net" goes in front of them.
void CCopperAreaSettingsDlg::FillNetList() {
  std::vector<std::string> names;
  net_walk(add_net_name, &names);
  std::sort(names.begin(), names.end());
  auto* list = ui::control<QComboBox>(this, 1710);
  list->clear();
  list->addItem(" ");
  for (const std::string& n : names) list->addItem(ui::to_qstring(n));
  list->setEnabled(true);
  auto* patterns = ui::control<QComboBox>(this, 1713);
  patterns->clear();
  // The entries carry an icon and no text; their index is the value kept in pattern_.
  for (int32_t p = 0; p < 7; ++p) patterns->addItem(QIcon(fill_pattern_bitmap(p)), "");
}

void CCopperAreaSettingsDlg::FillCodeList() {
  codes_ = trace_code_list(1);
  fill_code_combo(ui::control<QComboBox>(this, 1711), codes_);
  // Without any trace code there is nothing to choose, so code and clearance fall back to 0.
  if (!codes_.filled) code_ = clearance_ = 0;
}

// A hatched fill gets twice the trace width of the code: width 200 gives 400. Solid fill (pattern
// 0) or a negative code gives 0.
int32_t CCopperAreaSettingsDlg::DistanceOf(int32_t code) const {
  return pattern_ != 0 && code >= 0 ? 2 * tec_trace_width(code) : 0;
}

void CCopperAreaSettingsDlg::EnableDistance() {
  // BuildSettings places no control 1743, so the result of the lookup has to be tested.
  for (int id : {1744, 1743})
    if (QWidget* w = ui::find_control(this, id)) w->setEnabled(pattern_ != 0);
}

void CCopperAreaSettingsDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.text(1710, net_name_);
  // When loading, the position comes from code_. When saving, combo_index replaces it with the
  // chosen row, which is then turned back into a code; without codes, code_ stays as it was.
  int32_t position = codes_.position_of(code_);
  dx.combo_index(1711, position);
  if (dx.save() && codes_.filled) code_ = codes_.code_at(position);
  DDX_Coord(dx, 1712, clearance_);
  dx.combo_index(1713, pattern_);
  DDX_Coord(dx, 1744, distance_);
  dx.check(1715, standard_);
  dx.check(1714, smd_);
  dx.check(1716, vias_);
}

// Saving first keeps what the user typed in the other fields, which UpdateData(false) would
// otherwise overwrite with old members. A field that fails stops the handler before anything is
// derived.
void CCopperAreaSettingsDlg::OnCodeChosen() {
  if (!UpdateData(true)) return;
  if (code_ >= 0) clearance_ = tec_trace_clearance(code_);
  distance_ = DistanceOf(code_);
  UpdateData(false);
}

void CCopperAreaSettingsDlg::OnPatternChosen() {
  if (!UpdateData(true)) return;
  // Needs the pattern_ just read from the list. The distance is then derived again, replacing a
  // typed one.
  EnableDistance();
  distance_ = DistanceOf(code_);
  UpdateData(false);
}

// ---- "Create Copper Area" ----

CCreateCopperAreaDlg::CCreateCopperAreaDlg(QWidget* parent) : CCopperAreaSettingsDlg(239, parent) {
  setWindowTitle("Create Copper Area");
  setFixedSize(ui::dlu(0, 0, 312, 164).size());
  BuildSettings();
  auto* pick = ui::place(this, new QPushButton("&Select net >>"), 1830, 236, 17, 70, 14);
  connect(pick, &QPushButton::clicked, this, [this] {
    // The fields are read before closing, so Store passes on the settings entered so far and the
    // next showing can resume with them.
    if (UpdateData(true)) EndDialog(1830);
  });
  ui::place(this, new QPushButton("&Place"), ui::IDOK, 246, 120, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 246, 140, 50, 14);
}

// Call before DoModal. On a first showing the members keep their initial values and OnInitDialog
// chooses the defaults.
void CCreateCopperAreaDlg::Load(const DialogValues& v) {
  first_run_ = at(v, 5) == 0;
  if (first_run_) return;
  net_name_ = v.texts.empty() || v.texts[0].empty() ? " " : v.texts[0];
  code_ = at(v, 0);
  clearance_ = at(v, 1);
  pattern_ = area_hatch_index(at(v, 2));
  distance_ = at(v, 3);
  // The members are int32_t, while thermal_flags writes through bool pointers, hence the locals.
  bool s, m, w;
  thermal_flags(at(v, 4), &s, &m, &w);
  standard_ = s;
  smd_ = m;
  vias_ = w;
}

// The runner calls this after every result, Cancel included. The blank net name becomes "" again,
// and a negative clearance is stored as 0.
void CCreateCopperAreaDlg::Store(DialogValues& v) const {
  v.texts = {net_name_ == " " ? "" : net_name_};
  v.ints = {code_, std::max(clearance_, 0), area_hatch_value(pattern_), distance_,
            thermal_code(standard_, smd_, vias_), first_run_ ? 0 : 1};
}

bool CCreateCopperAreaDlg::OnInitDialog() {
  FillNetList();
  if (first_run_) net_name_ = " ";
  FillCodeList();
  if (codes_.filled && first_run_) {
    // Code 1 when it is defined, else the first code that is.
    code_ = codes_.position_of(1) >= 0 ? 1 : codes_.code_at(0);
    clearance_ = tec_trace_clearance(code_);
  }
  if (first_run_) pattern_ = distance_ = 0;
  EnableDistance();
  UpdateData(false);
  // From here on Store writes 1 as the sixth int, which makes the next Load take over the stored
  // values.
  first_run_ = false;
  return true;
}

// ---- "Change Copper Area" ----

CChangeCopperAreaDlg::CChangeCopperAreaDlg(const DialogValues& area, QWidget* parent)
    : CCopperAreaSettingsDlg(240, parent), area_(area) {
  setWindowTitle("Change Copper Area");
  setFixedSize(ui::dlu(0, 0, 312, 164).size());
  BuildSettings();
  const struct { int id, action; const char* text; } actions[] = {{1717, 1, "&Delete islands >>"},
                                                                 {1075, 2, "&Edit vertices >>"}};
  for (const auto& a : actions) {
    auto* b = ui::place(this, new QPushButton(a.text), a.id, 236, 17 + 20 * (a.action - 1), 70, 14);
    // The action is captured by value because the array ends with the constructor. Both buttons
    // close with IDOK, so the opener tells them from "&OK" by the stored action.
    connect(b, &QPushButton::clicked, this, [this, action = a.action] {
      action_ = action;
      if (UpdateData(true)) EndDialog(ui::IDOK);
      else action_ = 0;   // a field failed: the dialog stays open
    });
  }
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 246, 120, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 246, 140, 50, 14);
}

bool CChangeCopperAreaDlg::OnInitDialog() {
  FillNetList();
  net_name_ = net_name_of(at(area_, 1));
  FillCodeList();
  // With no codes defined, the zeros set by FillCodeList stay instead of the area's own code and
  // clearance.
  if (codes_.filled) {
    code_ = at(area_, 2);
    clearance_ = at(area_, 3);
  }
  pattern_ = area_hatch_index(at(area_, 4));
  distance_ = at(area_, 5);
  bool s, m, w;
  thermal_flags(at(area_, 6), &s, &m, &w);
  standard_ = s;
  smd_ = m;
  vias_ = w;
  EnableDistance();
  UpdateData(false);
  return true;
}

// Pattern and fill distance are not compared, so changing only these gives false.
bool CChangeCopperAreaDlg::NeedsUpdate() const {
  return net_number_of(net_name_) != at(area_, 1) || code_ != at(area_, 2) || clearance_ != at(area_, 3) ||
         thermal_code(standard_, smd_, vias_) != at(area_, 6);
}

void CChangeCopperAreaDlg::Store(DialogValues& v) const {
  v.ints = {action_, net_number_of(net_name_), code_, std::max(clearance_, 0), area_hatch_value(pattern_),
            distance_, thermal_code(standard_, smd_, vias_), NeedsUpdate() ? 1 : 0};
}

// ---- "Vertices edit" ----

CVerticesEditDlg::CVerticesEditDlg(QWidget* parent) : ui::Dialog(282, parent) {
  setWindowTitle("Vertices edit");
  setFixedSize(ui::dlu(0, 0, 82, 100).size());
  ui::place(this, new QGroupBox("Vertices"), -1, 7, 4, 68, 68);
  const struct { int id; const char* text; } buttons[] = {
      {1864, "&Move vertex"}, {1075, "&Add vertex"}, {1076, "&Delete vertex"}};
  int y = 16;
  for (const auto& b : buttons) {
    auto* w = ui::place(this, new QPushButton(b.text), b.id, 14, y, 54, 14);
    // The runner ignores the dialog result and asks pressed(); "&Close" leaves that at 0.
    connect(w, &QPushButton::clicked, this, [this, id = b.id] {
      pressed_ = id;
      EndDialog(ui::IDCANCEL);
    });
    y += 18;
  }
  ui::place(this, new QPushButton("&Close"), ui::IDOK, 16, 80, 50, 14);
}

}  // namespace dlg

void register_copper_area_dialogs() {
  dialog_register(239, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CCreateCopperAreaDlg d(parent);
    d.Load(v);
    const int r = d.DoModal();
    d.Store(v);
    return r == ui::IDOK ? 1 : r == 1830 ? 1830 : 0;
  });
  dialog_register(240, [](QWidget* parent, DialogValues& v) -> int32_t {
    // The dialog keeps its own copy of v as the reference for NeedsUpdate. Cancel returns before
    // Store and leaves v unchanged.
    dlg::CChangeCopperAreaDlg d(v, parent);
    if (d.DoModal() != ui::IDOK) return 0;
    d.Store(v);
    return 1;
  });
  dialog_register(282, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CVerticesEditDlg d(parent);
    d.DoModal();
    // A window closed without an operation ends the editing as "&Close" does.
    switch (d.pressed()) {
      case 1864: area_vertex_move_cmd(); return 1864;
      case 1075: area_vertex_insert_cmd(); return 1075;
      case 1076: area_vertex_delete_cmd(); return 1076;
      default: return 1;
    }
  });
}
