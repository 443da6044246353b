/*
 * Shows facts about the board and its objects in dialogs of read-only fields, and lets the user
 * pick one of two objects. The constructors stack rows from top to bottom with a running y
 * position, and Finish closes the layout with the buttons and the final size. OnInitDialog then
 * fills the fields by id, either with texts handed in by the opener or with values looked up at
 * that moment. The runners registered at the end create each dialog from DialogValues and
 * translate its closing button into the result.
 */
#include "shell/dialogs/info_dlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/design_params.h"
#include "core/board/shapes.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_select.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shared/grid_list.h"
#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/dialog_registry.h"

// Two of three connections routed give 2 * 10000 / 3 = 6666, shown as " 66.66 %". The division
// cuts off rather than rounds, so with one unrouted of 20000 the text is 99.99 and not 100.00.
std::string completion_text(int32_t connections, int32_t unrouted) {
  // Above 214,748 connections the product no longer fits 32 bits.
  const int64_t v = connections ? int64_t{connections - unrouted} * 10000 / connections : 10000;
  char text[32];
  std::snprintf(text, sizeof text, "%3d.%02d %c", static_cast<int>(v / 100), static_cast<int>(v % 100), '%');
  return text;
}

namespace dlg {

namespace {
// Widths in dialog units, shared by rows, grids and Finish so that their edges line up.
constexpr int kLabelWidth = 110, kFieldWidth = 110;

std::string length_text(int64_t nm) {
  // The returned string is built before this buffer goes out of scope.
  char b[40];
  return trc_len_format(nm, b);
}
}  // namespace

CInfoDlg::CInfoDlg(int template_id, const char* caption, QWidget* parent) : ui::Dialog(template_id, parent) {
  setWindowTitle(caption);
}

// Each row takes 16 units: a field 13 high and a gap of 3. With a null label only the edit is
// placed, still in the field column at x = 121.
void CInfoDlg::AddField(int id, const char* label) {
  if (label) ui::place(this, new QLabel(label), -1, 7, next_y_ + 2, kLabelWidth, 8);
  auto* e = ui::place(this, new QLineEdit, id, 7 + kLabelWidth + 4, next_y_, kFieldWidth, 13);
  e->setReadOnly(true);
  next_y_ += 16;
}

// The label takes 12 units and the grid starts right below it, 110 + 4 + 110 = 224 wide. No gap is
// added after the grid.
CGridList* CInfoDlg::AddGrid(int id, const char* label, int height) {
  ui::place(this, new QLabel(label), -1, 7, next_y_ + 2, kLabelWidth, 8);
  next_y_ += 12;
  auto* grid = ui::place(this, new CGridList, id, 7, next_y_, kLabelWidth + 4 + kFieldWidth, height);
  next_y_ += height;
  return grid;
}

// The id must belong to an edit that AddField has already placed.
void CInfoDlg::SetField(int id, const std::string& text) {
  ui::control<QLineEdit>(this, id)->setText(ui::to_qstring(text));
}

// Call last, after all rows, since buttons and height follow from next_y_. The width is 238: OK
// alone starts at 94 and is centred, while with a second button OK starts at 65 and the other at
// 123, 8 units apart. The height leaves 7 units below the buttons.
void CInfoDlg::Finish(int extra_id, const char* extra_text) {
  const int width = 7 + kLabelWidth + 4 + kFieldWidth + 7;
  const int ok_x = extra_id ? width / 2 - 54 : width / 2 - 25;
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, ok_x, next_y_ + 4, 50, 14);
  ok->setDefault(true);
  if (extra_id) {
    auto* b = ui::place(this, new QPushButton(extra_text), extra_id, width / 2 + 4, next_y_ + 4, 50, 14);
    // DoModal returns this id, by which the runner tells the button from OK.
    connect(b, &QPushButton::clicked, this, [this, extra_id] { EndDialog(extra_id); });
  }
  setFixedSize(ui::dlu(0, 0, width, next_y_ + 25).size());
}

// fields_ only refers to the table, so the table must outlive the dialog; the constant arrays
// below do. The texts are owned by the dialog.
CInfoTextsDlg::CInfoTextsDlg(int template_id, const char* caption, std::span<const InfoField> fields,
                             InfoTexts texts, QWidget* parent, int extra_id, const char* extra_text)
    : CInfoDlg(template_id, caption, parent), fields_(fields), texts_(std::move(texts)) {
  for (const InfoField& f : fields_) AddField(f.id, f.label);
  Finish(extra_id, extra_text);
}

// Texts missing (no object handed over) leave their fields empty.
bool CInfoTextsDlg::OnInitDialog() {
  // Texts and fields are matched by index, and the shorter of the two ends the loop, so surplus
  // texts are ignored.
  for (size_t i = 0; i < fields_.size() && i < texts_.size(); ++i) SetField(fields_[i].id, texts_[i]);
  return ui::Dialog::OnInitDialog();
}

namespace {
// The order of the rows is also the order of the texts handed in, so moving a row here requires
// the same move where the texts are made. Ids are unique only within one dialog: 1792 is the net
// name here and the pad setting in kPadFields.
constexpr InfoField kTraceFields[] = {{1792, "Net name:"},   {1793, "Trace code:"}, {1794, "Layer:"},
                                      {1795, "Orientation:"}, {1796, "Type:"},      {1797, "Position:"},
                                      {1007, nullptr},        {1798, "Length:"}};
// The row 1823 continues "Extends:" and takes a text of its own, the sixth.
constexpr InfoField kAreaFields[] = {{1816, "Net name:"}, {1817, "Trace code:"},   {1818, "Layer:"},
                                     {1820, "Type:"},     {1822, "Extends:"},      {1823, nullptr},
                                     {1821, "Clearance:"}, {1799, "Fill pattern:"}, {1819, "Fill distance:"}};
constexpr InfoField kPadFields[] = {{1804, "Net name:"}, {1805, "Pad code:"}, {1806, "Component:"},
                                    {1807, "Pin name:"}, {1791, "Rotation:"}, {1808, "X pos:"},
                                    {1809, "Y pos:"},    {1792, "Pad setting:"}};
constexpr InfoField kViaFields[] = {{1810, "Net name:"}, {1811, "Via code:"}, {1812, "Via shift:"},
                                    {1813, "Rotation:"}, {1835, "X pos:"},    {1836, "Y pos:"},
                                    {1814, "Type:"},     {1815, "Pad setting:"}};
}  // namespace

CTraceInfoDlg::CTraceInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(269, "Trace info", kTraceFields, std::move(texts), parent) {}
CCopperAreaInfoDlg::CCopperAreaInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(273, "Copper Area info", kAreaFields, std::move(texts), parent) {}
CPadInfoDlg::CPadInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(271, "Pad info", kPadFields, std::move(texts), parent, 1999, "&Edit code...") {}
CViaInfoDlg::CViaInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(272, "Via info", kViaFields, std::move(texts), parent, 2000, "&Edit code...") {}

// ---- Change object selection ----

CChangeObjectSelectionDlg::CChangeObjectSelectionDlg(QWidget* parent) : ui::Dialog(266, parent) {
  setWindowTitle("Change object selection");
  setFixedSize(ui::dlu(0, 0, 150, 76).size());
  ui::place(this, new QGroupBox("Select object"), -1, 7, 7, 136, 42);
  // These captions are seen only if SetChoices is not called.
  ui::place(this, new QRadioButton("Primary object type"), 1782, 15, 19, 120, 10);
  ui::place(this, new QRadioButton("Secondary object type"), 1783, 15, 32, 120, 10);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 21, 56, 50, 14);
  ok->setDefault(true);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 79, 56, 50, 14);
}

void CChangeObjectSelectionDlg::SetChoices(const std::string& first, const std::string& second) {
  ui::control<QRadioButton>(this, 1782)->setText(ui::to_qstring(first));
  ui::control<QRadioButton>(this, 1783)->setText(ui::to_qstring(second));
}

// The exchange names the first button of the pair; choice counts from 0 from there.
void CChangeObjectSelectionDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(1782, choice); }

// ---- Board status ----

CBoardStatusDlg::CBoardStatusDlg(QWidget* parent) : CInfoDlg(267, "Board status", parent) {
  AddField(1791, "Total number of pins:");
  AddField(1001, "Pins in a net:");
  AddField(1002, "Not connected pins:");
  AddField(1003, "Total number of vias:");
  AddField(1004, "Total number of connections:");
  AddField(1005, "Unrouted connections:");
  AddField(1006, "Completion (in %):");
  grid_ = AddGrid(1886, "Statistics:", 110);
  Finish();
}

// The connections are built anew at each opening, before any count is read. The wait cursor and
// the status timer are both ended before the result is examined, so a failed build does not leave
// them running.
bool CBoardStatusDlg::OnInitDialog() {
  wait_cursor_begin();
  timer_status_start(50);
  const int32_t built = rat_build(0xFFFF);
  timer_status_stop();
  stat_clear_left();
  wait_cursor_end();
  // After a failed build the counts are those of an empty RatCounts. The completion field is then
  // left blank, since zero connections would otherwise read as 100.00 %.
  const RatCounts c = built ? rat_counts() : RatCounts{};
  SetField(1791, std::to_string(c.pins_left_out + c.pins_taken));
  SetField(1001, std::to_string(c.pins_taken));
  SetField(1002, std::to_string(c.pins_left_out));
  SetField(1003, std::to_string(c.vias));
  SetField(1004, std::to_string(c.connections));
  SetField(1005, std::to_string(c.unrouted));
  SetField(1006, built ? completion_text(c.connections, c.unrouted) : "");
  FillStatistics();
  return ui::Dialog::OnInitDialog();
}

void CBoardStatusDlg::FillStatistics() {
  // Rows and columns are removed first, so that filling again does not add a second set.
  grid_->DeleteAllItems();
  while (grid_->GetColumnCount() > 0) grid_->DeleteColumn(0);
  grid_->InsertColumn(0, "Layer", 0, 55);
  grid_->InsertColumn(1, "Traces", 0, 85);
  grid_->InsertColumn(2, "Copper areas", 2, 78);
  grid_->InsertColumn(3, "PowerPlane", 2, 70);
  auto row = [this](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    // Inserting at the current count appends the row; the returned index addresses its other
    // cells.
    const int r = grid_->InsertItem(grid_->GetItemCount(), a);
    grid_->SetItemText(r, 1, b);
    grid_->SetItemText(r, 2, c);
    grid_->SetItemText(r, 3, d);
  };
  int64_t total = 0;
  int32_t areas_total = 0, planes = 0;
  for (int32_t p = 0; p < lay_count(); ++p) {
    const std::string name = layer_position_name(p);
    const int32_t layer = layer_from_position(p);
    const uint32_t plane = dsg_power_net(layer);
    // A layer with a power net shows that net's name in place of a trace length and is counted as
    // a plane. It skips the statistics below and adds nothing to the length and area totals.
    if (plane != DSG_NO_PLANE) {
      ++planes;
      row(name, "-", "0", info_net_name(plane));
      continue;
    }
    int64_t length = 0;
    int32_t areas = 0;
    layer_trace_stats(layer, &length, &areas);
    // The raw lengths are summed and formatted once at the end, so rounding in the single rows
    // does not add up in the summary.
    total += length;
    areas_total += areas;
    row(name, length_text(length), std::to_string(areas), "-");
  }
  row("", "", "", "");
  row("Summary", length_text(total), std::to_string(areas_total), std::to_string(planes));
}

// ---- Net info ----

CNetInfoDlg::CNetInfoDlg(int32_t net, QWidget* parent) : CInfoDlg(270, "Net info", parent), net_(net) {
  AddField(1799, "Net name:");
  AddField(1800, "Horizontal:");
  AddField(1801, "Vertical:");
  AddField(1802, "Diagonal:");
  // The rows follow the reading order and not the ids: the total, 1803, stands below 1804 and
  // 1805.
  AddField(1804, "Vector:");
  AddField(1805, "Arc:");
  AddField(1803, "Total length:");
  AddField(1806, "Copper Areas:");
  Finish();
}

// A number that Fndnnet does not find leaves all fields empty, and the dialog still opens.
bool CNetInfoDlg::OnInitDialog() {
  if (const NetRec* n = Fndnnet(net_)) {
    int64_t h = 0, v = 0, d = 0, any = 0, arc = 0;
    int32_t areas = 0;
    net_lengths_get(static_cast<uint32_t>(net_), &h, &v, &d, &any, &arc, &areas);
    SetField(1799, n->name);
    SetField(1800, length_text(h));
    SetField(1801, length_text(v));
    SetField(1802, length_text(d));
    SetField(1804, length_text(any));
    SetField(1805, length_text(arc));
    // The total is formed from the five unformatted lengths, so it may differ slightly from the
    // sum of the texts above.
    SetField(1803, length_text(h + v + d + any + arc));
    SetField(1806, std::to_string(areas));
  }
  return ui::Dialog::OnInitDialog();
}

// ---- Component info ----

CComponentInfoDlg::CComponentInfoDlg(const CompRec* comp, QWidget* parent)
    : CInfoDlg(268, "Component info", parent), comp_(comp) {
  AddField(1785, "Component number (refdes):");
  AddField(1786, "Component value:");
  AddField(1787, "Shape (footprint):");
  AddField(1788, "Rotation:");
  AddField(1789, "X pos:");
  AddField(1790, "Y pos:");
  grid_ = AddGrid(1784, "Component attributes:", 80);
  Finish();
}

bool CComponentInfoDlg::OnInitDialog() {
  grid_->InsertColumn(0, "Keyword", 0, 96);
  grid_->InsertColumn(1, "Value", 0, 72);
  // Without a component the fields stay empty and the grid shows just its headings.
  if (comp_) {
    SetField(1785, comp_->refdes);
    SetField(1786, comp_->value);
    SetField(1787, comp_->shape ? comp_->shape->name : "");
    SetField(1788, std::to_string(info_degrees(comp_->rotation)));
    SetField(1789, info_board_coord(comp_->x, false));
    SetField(1790, info_board_coord(comp_->y, true));
    for (const AttrNode* a = comp_->attributes; a; a = a->next) {
      // Each attribute goes in at row 0 and pushes the earlier ones down, so a list a, b, c
      // appears as c, b, a.
      grid_->InsertItem(0, att_name(a));
      grid_->SetItemText(0, 1, att_value(a));
    }
  }
  return ui::Dialog::OnInitDialog();
}

}  // namespace dlg

void register_info_dialogs() {
  dialog_register(267, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CBoardStatusDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(268, [](QWidget* parent, DialogValues& v) -> int32_t {
    // Without a position the dialog gets a null component and opens empty.
    dlg::CComponentInfoDlg d(v.ints.empty() ? nullptr : cmp_at_position(v.ints[0]), parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(270, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CNetInfoDlg d(v.ints.empty() ? 0xFFFF : v.ints[0], parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(269, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CTraceInfoDlg d(v.texts, parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(273, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CCopperAreaInfoDlg d(v.texts, parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(271, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CPadInfoDlg d(v.texts, parent);
    const int r = d.DoModal();
    // The id of the edit button is passed through for the opener to act on; closing in another way
    // than by it or OK gives 0.
    return r == 1999 ? 1999 : r == ui::IDOK ? 1 : 0;
  });
  dialog_register(272, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CViaInfoDlg d(v.texts, parent);
    const int r = d.DoModal();
    return r == 2000 ? 2000 : r == ui::IDOK ? 1 : 0;
  });
  dialog_register(266, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CChangeObjectSelectionDlg d(parent);
    // With fewer than two names the general captions of the constructor remain.
    if (v.texts.size() >= 2) d.SetChoices(v.texts[0], v.texts[1]);
    if (d.DoModal() != ui::IDOK) return 0;
    // The choice 0 or 1 is handed back as 1 or 2, replacing the ints. Cancel has returned above
    // and leaves the values as they were.
    v.ints = {d.choice + 1};
    return 1;
  });
}
