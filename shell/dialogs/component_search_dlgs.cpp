/*
 * Four modal dialogs over the design's components: one finds a component by name, one lists names
 * and values, one chooses a renumbering order and one sets the common text size. Their
 * constructors build the controls, OnInitDialog fills in starting values, and UpdateData(true)
 * runs DoDataExchange to bring the fields into members before these are used. Design data is
 * reached through the global cmp_ functions and the view through the dialog's parent window. The
 * handlers registered at the end create each dialog on the stack, run it, and turn IDOK into 1 and
 * other results into 0.
 */
#include "shell/dialogs/component_search_dlgs.h"

#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <cctype>
#include <cstdio>

#include "core/board/component_draw.h"
#include "core/board/components.h"
#include "core/board/renumber.h"
#include "core/board/attributes.h"
#include "core/services.h"
#include "platform/sys/win_types.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shared/grid_list.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/ui_port.h"
#include "shell/view/coord_edit.h"
#include "shell/view/vexon_view.h"

namespace dlg {
namespace {
constexpr int32_t kCoordMax = 1000000000;

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

COLORREF colorref(const QColor& c) {
  return rgb(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

// The board view of the window the dialog runs over, if any.
CVexonView* view_of(QWidget* dialog) {
  // Null when the dialog has no parent or its window holds no such view, so callers need a
  // fallback.
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  return owner ? owner->findChild<CVexonView*>() : nullptr;
}
}  // namespace

// ---- "Search component" ----

CSearchComponentDlg::CSearchComponentDlg(QWidget* parent) : ui::Dialog(277, parent) {
  setWindowTitle("Search component");
  setFixedSize(ui::dlu(0, 0, 186, 50).size());
  ui::place(this, new QLabel("Component:"), -1, 7, 9, 42, 8);
  auto* combo = ui::place(this, new QComboBox, 1842, 50, 7, 72, 60);
  combo->setEditable(true);
  // Typed text is a search term; NoInsert stops Enter from adding it to the list of names.
  combo->setInsertPolicy(QComboBox::NoInsert);
  auto* apply = ui::place(this, new QPushButton("Apply"), 1553, 129, 26, 50, 14);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (!UpdateData(true)) return;
    Search();
    Show(false);
  });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 129, 7, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 72, 26, 50, 14);
}

bool CSearchComponentDlg::OnInitDialog() {
  auto* combo = ui::control<QComboBox>(this, 1842);
  QStringList refs;
  for (CompRec* c = cmp_first(); c; c = c->next) refs << ui::to_qstring(c->refdes);
  // The sort is by character, so R10 comes before R2.
  refs.sort();
  combo->addItems(refs);
  // Filling an empty combo selects its first entry. Clearing the text means an untouched dialog
  // searches for nothing.
  combo->setEditText("");
  combo->setEnabled(!refs.isEmpty());
  return true;
}

void CSearchComponentDlg::DoDataExchange(ui::DataExchange& dx) { dx.text(1842, text_, CMP_NAME_LEN); }

// A name that isn't found still closes the dialog, after its message; only a failed field exchange
// keeps it open.
void CSearchComponentDlg::OnOK() {
  if (!UpdateData(true)) return;
  Search();
  Show(true);
  EndDialog(ui::IDOK);
}

void CSearchComponentDlg::Search() {
  // Empty text leaves found_ as it was, so a component found by an earlier Apply is shown again.
  if (text_.empty()) return;
  // The lookup uses upper case, so "r12" finds R12, while the message below quotes the text as
  // typed.
  const std::string ref = upper(text_);
  // A miss stores null here, which drops an earlier result and makes Show do nothing.
  found_ = cmp_find_by_ref(ref.c_str());
  if (found_) return;
  QString text = ui::to_qstring(ui::load_string(61545));
  text.replace("%1", ui::to_qstring(text_));
  mbox_message(ui::to_bytes(text).c_str(), this);
}

// ok is true from OK and false from Apply. It decides only whether a component already in the
// window gets the cross-hair and the mouse pointer; the pan and the highlight happen either way.
void CSearchComponentDlg::Show(bool ok) {
  if (!found_) return;
  const int32_t x = found_->x, y = found_->y;
  // Set before the zoom call below, which works from the cursor point.
  cursor_set_pos(x, y);
  bool inside;
  CVexonView* view = view_of(this);
  if (view) {
    ViewWindow w;
    view->GetWindow(&w);
    // Points on the edge count as visible. Y grows upwards, so bottom is the smaller value.
    inside = x >= w.left && x <= w.right && y >= w.bottom && y <= w.top;
  } else {
    const int32_t* w = core_display_state().view_window;   // left, bottom, right, top
    inside = x >= w[0] && x <= w[2] && y >= w[1] && y <= w[3];
  }
  if (view) {
    // The view's cursor point, which a pan centres: a cross-hair on show
    // moves along; OK on a visible component shows it there.
    CPoint at{x, y};
    const bool show = inside && ok;
    if (show || view->crosshair_drawn()) view->UpdateCrossHair(show ? 1 : 0, &at);
    else view->SetCrossHair(x, y);
    if (show) QCursor::setPos(view->viewport()->mapToGlobal(view->client_of(at)));
  }
  // Pans to the cursor point; the mouse pointer stays where it is.
  if (!inside) {
    if (view) view->Zoom(4);
    else ui_port().view_zoom(4);
  }
  // Clearing first leaves the found component as the only one highlighted.
  cmp_highlight_clear();
  cmp_highlight_on(found_, 1);
}

// ---- "Component list" ----

CComponentListDlg::CComponentListDlg(QWidget* parent) : ui::Dialog(289, parent) {
  setWindowTitle("Component list");
  setFixedSize(ui::dlu(0, 0, 120, 170).size());
  ui::place(this, new QLabel("Component list:"), -1, 7, 5, 80, 8);
  ui::place(this, new CGridList, 1887, 7, 15, 106, 130);
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 35, 150, 50, 14)->setDefault(true);
}

bool CComponentListDlg::OnInitDialog() {
  auto* list = ui::control<CGridList>(this, 1887);
  list->InsertColumn(0, "RefDes", 0, 72);
  list->InsertColumn(1, "Value", 0, 72);
  const QPalette pal = QApplication::palette();
  list->SetColor(colorref(pal.color(QPalette::ButtonText)), colorref(pal.color(QPalette::Button)));
  list->SetEditMode(0);
  for (CompRec* c = cmp_first(); c; c = c->next) {
    // The value goes into the new row directly: repainting each row as it
    // comes would place every row anew (a time square in the rows).
    const int row = list->InsertItem(list->GetItemCount(), c->refdes);
    // Text 1 is the "Value" column; InsertItem has already put the name in the first.
    list->GetGridListItem(static_cast<UINT>(row))->m_arrTexts[1] = c->value;
  }
  return true;
}

// ---- "Component renumber" ----

CComponentRenumberDlg::CComponentRenumberDlg(QWidget* parent) : ui::Dialog(112, parent) {
  setWindowTitle("Component renumber");
  setFixedSize(ui::dlu(0, 0, 200, 126).size());
  ui::place(this, new QLabel("Direction"), -1, 7, 7, 60, 8);
  auto* direction = ui::place(this, new QComboBox, 1234, 7, 17, 80, 12);
  direction->addItems({"Horizontal", "Vertical"});
  ui::place(this, new QLabel("Start corner"), -1, 7, 35, 60, 8);
  auto* corner = ui::place(this, new QComboBox, 1235, 7, 45, 80, 12);
  // The item order here and in the direction combo is the stored value: the indexes go unchanged
  // to cmp_renumber and into the preview number.
  corner->addItems({"Upper Left", "Lower Left", "Upper Right", "Lower Right"});
  ui::place(this, new QLabel("Component mask"), -1, 7, 63, 80, 8);
  ui::place(this, new QLineEdit, 1233, 7, 73, 80, 12);
  ui::place(this, new QGroupBox("Preview"), -1, 100, 4, 92, 84);
  preview_ = ui::place(this, new QLabel, 1767, 108, 16, 76, 66);
  preview_->setAlignment(Qt::AlignCenter);
  // Connected only after the items are added, since adding them changes the index and the handler
  // needs preview_ to exist.
  for (QComboBox* c : {direction, corner})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateData(true); });
  auto* apply = ui::place(this, new QPushButton("&Apply"), 1553, 7, 104, 50, 14);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) Renumber();
  });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 86, 104, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 142, 104, 50, 14);
}

QPixmap CComponentRenumberDlg::PreviewBitmap(int32_t id) {
  // Undoes preview_id: 240 gives n = 5, so vertical with corner 1, lower left.
  const int32_t n = id - 235;
  const bool vertical = n >= 4;
  const int32_t corner = n % 4;   // upper left, lower left, upper right, lower right
  const bool from_bottom = corner == 1 || corner == 3, from_right = corner >= 2;
  QPixmap map(120, 100);
  map.fill(Qt::white);
  QPainter p(&map);
  p.setRenderHint(QPainter::Antialiasing);
  // A 3 by 3 board of parts numbered in the order the renumbering takes.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // r and c count from the start corner instead of the upper left. For 240 the bottom left
      // cell (row 2, col 0) has r = 0, c = 0 and shows R1, the cell above it R2, and its right
      // neighbour, with c = 1, R4.
      const int r = from_bottom ? 2 - row : row, c = from_right ? 2 - col : col;
      const int number = vertical ? c * 3 + r + 1 : r * 3 + c + 1;
      // The last cell ends at 8 + 72 + 30 = 110 across and 6 + 62 + 24 = 92 down, inside the 120
      // by 100 map.
      const QRect cell(8 + col * 36, 6 + row * 31, 30, 24);
      p.setPen(Qt::black);
      p.setBrush(number == 1 ? QColor(255, 220, 120) : QColor(230, 230, 230));
      p.drawRect(cell);
      p.drawText(cell, Qt::AlignCenter, QString("R%1").arg(number));
    }
  return map;
}

bool CComponentRenumberDlg::OnInitDialog() {
  // Set before the base call so that the starting mask is in place when the base class initialises
  // the dialog.
  mask_ = "*";
  ui::Dialog::OnInitDialog();
  return true;
}

void CComponentRenumberDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.combo_index(1234, direction_);
  dx.combo_index(1235, corner_);
  dx.text(1233, mask_);
  // Must follow the two combo exchanges, as preview_id is computed from their members: Vertical
  // with Lower Right gives 235 + 3 + 4 = 242.
  preview_->setPixmap(PreviewBitmap(preview_id()));
  preview_->setProperty("bitmap", preview_id());
}

// Cut to 255 bytes, then upper-cased. Apply and the values returned on OK both go through here, so
// they use the same mask.
std::string CComponentRenumberDlg::mask() const { return upper(mask_.substr(0, 255)); }

void CComponentRenumberDlg::Renumber() {
  wait_cursor_begin();
  cmp_renumber(mask().c_str(), direction_, corner_);
  // The view has to be redrawn because the names it shows may have changed.
  ui_port().view_invalidate();
  wait_cursor_end();
}

// ---- "Set global component text size" ----

CComponentTextSizeDlg::CComponentTextSizeDlg(QWidget* parent) : ui::Dialog(310, parent) {
  setWindowTitle("Set global component text size");
  setFixedSize(ui::dlu(0, 0, 170, 78).size());
  const struct { const char* label; int id; } rows[] = {{"Height", 1979}, {"Width", 1981}, {"Thick", 1983}};
  for (int i = 0; i < 3; ++i) {
    ui::place(this, new QLabel(rows[i].label), -1, 7, 9 + 18 * i, 40, 8);
    // Thickness is a plain whole number, so it gets an ordinary edit; height and width are
    // coordinates.
    if (rows[i].id == 1983) ui::place(this, new QLineEdit, 1983, 50, 7 + 18 * i, 40, 12);
    else ui::place(this, new CCoordEdit, rows[i].id, 50, 7 + 18 * i, 60, 12)->Setup(32, 0, kCoordMax);
  }
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 113, 7, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 113, 25, 50, 14);
}

bool CComponentTextSizeDlg::OnInitDialog() {
  // Fetched before the base call, so the dialog starts from the sizes now in force.
  cmp_text_size_get(&height_, &width_, &thickness_);
  return ui::Dialog::OnInitDialog();
}

void CComponentTextSizeDlg::DoDataExchange(ui::DataExchange& dx) {
  DDX_Coord(dx, 1979, height_);
  DDX_Coord(dx, 1981, width_);
  dx.integer(1983, thickness_);
  // Only thickness is range-checked here, 1 to 25; the coordinate edits got their limits in the
  // constructor.
  dx.range(1983, thickness_, 1, 25);
}

void CComponentTextSizeDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  // The members are still valid after EndDialog, because the dialog object lives in the handler
  // that opened it. Cancel never gets here, so the sizes stay as they were.
  cmp_text_size_set(height_, width_, thickness_);
}

}  // namespace dlg

void register_component_search_dialogs() {
  dialog_register(277, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CSearchComponentDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(289, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CComponentListDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(112, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CComponentRenumberDlg d(parent);
    // Cancel leaves v untouched and returns 0, even if Apply has already renumbered; nothing here
    // takes that back.
    if (d.DoModal() != ui::IDOK) return 0;
    v.texts = {d.mask()};
    v.ints = {d.direction(), d.corner()};
    return 1;
  });
  dialog_register(310, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CComponentTextSizeDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
}
