/*
 * Holds the shape editor's dialogs: a scaled viewer, a preview window, a list and a copy dialog
 * that browse shapes by source, and editors for attributes and preferences. The list and copy
 * dialogs share the source browsing of CShapeSourceList and show a chosen shape through
 * ShowShapePreview. Copy and preferences keep their entries in the caller's DialogValues, so that
 * they can close for a pick on the screen and later reopen with the same entries. The function at
 * the end registers each dialog under its number and turns its result into the code the caller
 * receives.
 */
#include "shell/dialogs/shape_dlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/board/layers.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/base/strings.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shared/grid_list.h"
#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/display_colours.h"
#include "shell/ui_port.h"

namespace dlg {
namespace {
constexpr int32_t kMaxDivisor = 5000;
constexpr int kSourceRadio[3] = {1724, 1363, 1365};

// nm to 1/1200 inch, halves away from zero.
int32_t to_units(int64_t nm) {
  // One unit is 254000 / 12, about 21167 nm. Integer division cuts toward zero, so half the
  // divisor is added to the magnitude and the sign is put back afterwards. 1 mm gives 12127000 /
  // 254000 = 47, and -1 mm gives -47.
  const int64_t scaled = nm * 12;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + 127000) / 254000 : -((-scaled + 127000) / 254000));
}

QColor qcolor(COLORREF c) {
  return QColor(static_cast<int>(rgb_red(c)), static_cast<int>(rgb_green(c)), static_cast<int>(rgb_blue(c)));
}
}  // namespace

// ---- the viewer ----

CShapeViewer::CShapeViewer(std::string name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
  ui::set_id(this, 1975);
  setAccessibleName("viewer");
  // Tells Qt not to clear the widget before painting, so paintEvent has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Finds the reduction at which W by H, in 1/1200 inch, fits into w by h pixels. Each axis is
// rounded to the nearest whole number and the larger result wins, so that both axes fit. At 96
// dpi, 1200 by 1200 units in 400 by 300 pixels give 24 and 32, so 32 is used. A widget without
// area gets the largest divisor, which also avoids dividing by zero.
int32_t CShapeViewer::Divisor(int32_t W, int32_t H, int32_t w, int32_t h, int32_t dpi_x, int32_t dpi_y) {
  if (w <= 0 || h <= 0) return kMaxDivisor;
  const int64_t dx = (int64_t{dpi_x} * W + int64_t{w} * 6) / (int64_t{w} * 12);
  const int64_t dy = (int64_t{dpi_y} * H + int64_t{h} * 6) / (int64_t{h} * 12);
  // A shape without extents would give 0, which scales nothing.
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(dx, dy), 1, kMaxDivisor));
}

// Gives the top left corner and the size of the area to show, in 1/1200 inch with y upward.
// Returns false and leaves the outputs unset when the edit buffers hold no pads, points or arcs.
bool CShapeViewer::ComputeView(int32_t* ox, int32_t* oy, int32_t* W, int32_t* H) const {
  const ShapeEditBuffers& b = shp_edit_buffers();
  if (b.pad_count + b.point_count + b.arc_count == 0) return false;
  int32_t x1, y1, x2, y2;
  // The switch is shared state, so it is on just for this one query and turned off again straight
  // after it.
  shp_extents_with_labels() = 1;
  shp_edit_extents(&x1, &y1, &x2, &y2);
  shp_extents_with_labels() = 0;
  // Adds a tenth of the size on each side, in 64 bits so that the difference cannot overflow.
  // Extents from 0 to 10 mm become -1 to 11 mm, which is -47 to 520 units and a width of 567.
  const int64_t mx = (int64_t{x2} - x1) / 10, my = (int64_t{y2} - y1) / 10;
  const int32_t left = to_units(x1 - mx), right = to_units(x2 + mx);
  const int32_t bottom = to_units(y1 - my), top = to_units(y2 + my);
  *ox = left;
  *oy = top;
  *W = right - left;
  *H = top - bottom;
  return true;
}

void CShapeViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor background = qcolor(scr_get_background_color());
  // Comes before the early return, so an empty shape still leaves a painted background.
  p.fillRect(rect(), background);
  int32_t ox, oy, W, H;
  if (!ComputeView(&ox, &oy, &W, &H)) return;
  divisor_ = Divisor(W, H, width(), height(), logicalDpiX(), logicalDpiY());
  // Isotropic: 1200 units across are dpi * 100 / divisor pixels, y upward.
  const double sx = (logicalDpiX() * 100 / divisor_) / 1200.0, sy = (logicalDpiY() * 100 / divisor_) / 1200.0;
  // Maps the corner (ox, oy) to pixel (0, 0) and turns y downward for the screen. The scale is
  // built from whole pixels: at 96 dpi the divisor 32 gives 300 pixels for 1200 units, and the
  // largest divisor, 5000, still gives 1 rather than 0.
  p.setTransform(QTransform(sx, 0, 0, -sy, -ox * sx, oy * sy));
  dc_.SetDC(&p);
  scr_set_target(&dc_);
  shp_edit_draw_shape(name_.c_str());
  // Ends the drawing into dc_, which scr_set_target began. The painter is local to this call, so
  // dc_ must let go of it before the function returns.
  scr_select_view();
  dc_.SetDC(nullptr);
}

// ---- "Shape preview" ----

CShapePreviewDlg::CShapePreviewDlg(const std::string& name, QWidget* parent) : ui::Dialog(307, parent) {
  setWindowTitle("Shape preview");
  // The dialog is still hidden here. Qt delivers the resize event when it is shown, and by then
  // viewer_ exists for resizeEvent to place.
  resize(360, 330);
  viewer_ = new CShapeViewer(name, this);
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 0, 0, 50, 14)->setDefault(true);
}

void CShapePreviewDlg::resizeEvent(QResizeEvent* e) {
  // 13 pixels on the left, top and right, 53 below for the button.
  viewer_->setGeometry(13, 13, std::max(0, width() - 26), std::max(0, height() - 66));
  // Centres the button in the bottom strip. At the initial 360 by 330 the viewer is 334 by 264 and
  // the strip starts at y 277.
  if (QWidget* ok = ui::find_control(this, ui::IDOK))
    ok->move((width() - ok->width()) / 2, height() - 53 + (53 - ok->height()) / 2);
  ui::Dialog::resizeEvent(e);
}

// ---- "Shape list" ----

CShapeListDlg::CShapeListDlg(QWidget* parent) : ui::Dialog(192, parent) {
  SetOwner(this);
  setWindowTitle("Shape list");
  setFixedSize(ui::dlu(0, 0, 236, 196).size());
  ui::place(this, new QLabel, 1360, 7, 7, 222, 8);
  auto* sources = ui::place(this, new QListWidget, 1355, 7, 18, 106, 120);
  sources->setSortingEnabled(false);
  auto* shapes = ui::place(this, new QListWidget, 1350, 123, 18, 106, 120);
  ui::place(this, new QLabel("Source type"), -1, 7, 145, 60, 8);
  const char* names[3] = {"Local", "Library", "Design file"};
  for (int k = 0; k < 3; ++k) {
    auto* r = ui::place(this, new QRadioButton(names[k]), kSourceRadio[k], 7 + 48 * k, 156, 46, 10);
    // The button's index is passed on as the source kind, so the order of the names and of
    // kSourceRadio must follow the numbering of the kinds. clicked is sent for user clicks and not
    // for setChecked, so SetSourceKind can set the buttons without calling itself again.
    connect(r, &QRadioButton::clicked, this, [this, k] { SetSourceKind(k); });
  }
  connect(sources, &QListWidget::currentRowChanged, this, [this] { ListShapesOfSelectedFile(); });
  connect(sources, &QListWidget::itemDoubleClicked, this, [this] { DirSelect(); });
  connect(shapes, &QListWidget::currentRowChanged, this, [this] { OnShapeSelectionChanged(); });
  connect(shapes, &QListWidget::itemDoubleClicked, this, [this] { Preview(); });
  auto* show = ui::place(this, new QPushButton("&Show"), 1010, 7, 176, 50, 14);
  connect(show, &QPushButton::clicked, this, [this] { Preview(); });
  ui::place(this, new QPushButton("&Ok"), ui::IDOK, 123, 176, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 179, 176, 50, 14);
}

bool CShapeListDlg::OnInitDialog() {
  SetSourceKind(kLocal);
  return true;
}

void CShapeListDlg::SetSourceKind(int32_t kind) {
  for (int k = 0; k < 3; ++k)
    if (auto* r = ui::control<QRadioButton>(this, kSourceRadio[k])) r->setChecked(k == kind);
  CShapeSourceList::SetSourceKind(kind);
  // Comes after the base class has switched the source, so that "Show" matches the selection left
  // in the list.
  OnShapeSelectionChanged();
}

void CShapeListDlg::OnShapeSelectionChanged() {
  QListWidget* shapes = GetShapeListBox();
  if (QPushButton* show = GetShowButton()) show->setEnabled(shapes && shapes->currentItem());
}

// Without a current shape this does nothing. A source list without a selection is passed on as an
// empty entry, and FilePath turns the kind and the entry into the file to read.
void CShapeListDlg::Preview() {
  QListWidget* shapes = GetShapeListBox();
  if (!shapes || !shapes->currentItem()) return;
  QListWidget* sources = GetSourceListBox();
  const std::string entry = sources && sources->currentItem() ? ui::to_bytes(sources->currentItem()->text()) : "";
  ShowShapePreview(kind(), shapes->currentRow(), FilePath(kind(), entry),
                   ui::to_bytes(shapes->currentItem()->text()));
}

// ---- "Shape copy" ----

namespace {
enum { kFromScreen = 2005, kNewName = 2006 };

std::string selected_text(QListWidget* list) {
  return list && list->currentItem() ? ui::to_bytes(list->currentItem()->text()) : "";
}

// The loaded string is itself the printf format and must hold exactly one %s. The result is cut at
// 199 characters.
std::string filled(int32_t id, const std::string& what) {
  char text[200];
  std::snprintf(text, sizeof text, ui::load_string(id).c_str(), what.c_str());
  return text;
}
}  // namespace

CShapeCopyDlg::CShapeCopyDlg(DialogValues& values, QWidget* parent) : ui::Dialog(314, parent), v_(values) {
  SetOwner(this);
  setWindowTitle("Shape copy");
  setFixedSize(ui::dlu(0, 0, 236, 222).size());
  ui::place(this, new QGroupBox("Shape source"), -1, 7, 4, 222, 160);
  ui::place(this, new QLabel, 1360, 14, 15, 208, 8);
  auto* sources = ui::place(this, new QListWidget, 1355, 14, 26, 100, 90);
  auto* shapes = ui::place(this, new QListWidget, 1350, 122, 26, 100, 90);
  ui::place(this, new QLabel("Source type"), -1, 14, 122, 60, 8);
  const char* names[3] = {"Local", "Library", "Design file"};
  for (int k = 0; k < 3; ++k) {
    auto* r = ui::place(this, new QRadioButton(names[k]), kSourceRadio[k], 14 + 46 * k, 132, k == 2 ? 64 : 44, 10);
    connect(r, &QRadioButton::clicked, this, [this, k] {
      // The selections and the new name are taken before the switch, since the lists may then be
      // filled with other entries.
      TakeControls();
      SetSourceKind(k);
    });
  }
  connect(sources, &QListWidget::currentRowChanged, this, [this] {
    ListShapesOfSelectedFile();
    OnShapeSelectionChanged();
  });
  connect(sources, &QListWidget::itemDoubleClicked, this, [this] {
    if (DirSelect()) OnShapeSelectionChanged();
  });
  connect(shapes, &QListWidget::currentRowChanged, this, [this] { OnShapeSelectionChanged(); });
  connect(shapes, &QListWidget::itemDoubleClicked, this, [this] { Preview(); });
  auto* show = ui::place(this, new QPushButton("&Show"), 1010, 14, 146, 50, 14);
  connect(show, &QPushButton::clicked, this, [this] { Preview(); });
  auto* pick = ui::place(this, new QPushButton("&From screen >>"), kFromScreen, 152, 146, 70, 14);
  // Closes the dialog with its own result code after keeping both names in the caller's values.
  // OnInitDialog reads them from there when the dialog is opened again.
  connect(pick, &QPushButton::clicked, this, [this] {
    TakeControls();
    Keep();
    EndDialog(kFromScreen);
  });
  ui::place(this, new QGroupBox("Shape destination"), -1, 7, 168, 222, 28);
  ui::place(this, new QLabel("New shape name :"), -1, 14, 181, 64, 8);
  ui::place(this, new QLineEdit, kNewName, 80, 179, 142, 12)->setMaxLength(SHP_NAME_LEN);
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 123, 202, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 179, 202, 50, 14);
}

// Restores the names kept by an earlier run; missing entries count as empty. The source starts as
// local, and the kept shape is selected only if the list has exactly that name. SetSourceKind
// leaves shape_ and new_name_ alone, so both can still be used after it.
bool CShapeCopyDlg::OnInitDialog() {
  shape_ = v_.texts.size() > 0 ? v_.texts[0] : "";
  new_name_ = v_.texts.size() > 1 ? v_.texts[1] : "";
  SetSourceKind(kLocal);
  if (QListWidget* shapes = GetShapeListBox()) {
    const auto found = shapes->findItems(ui::to_qstring(shape_), Qt::MatchExactly);
    if (!shape_.empty() && !found.isEmpty()) shapes->setCurrentItem(found.first());
  }
  ui::control<QLineEdit>(this, kNewName)->setText(ui::to_qstring(new_name_));
  OnShapeSelectionChanged();
  return true;
}

void CShapeCopyDlg::SetSourceKind(int32_t kind) {
  for (int k = 0; k < 3; ++k)
    if (auto* r = ui::control<QRadioButton>(this, kSourceRadio[k])) r->setChecked(k == kind);
  CShapeSourceList::SetSourceKind(kind);
  // Picking from the screen is offered for local shapes only.
  if (QWidget* pick = ui::find_control(this, kFromScreen)) pick->setEnabled(kind == kLocal);
  OnShapeSelectionChanged();
}

void CShapeCopyDlg::OnShapeSelectionChanged() {
  QListWidget* shapes = GetShapeListBox();
  if (QPushButton* show = GetShowButton()) show->setEnabled(shapes && shapes->currentItem());
}

void CShapeCopyDlg::TakeControls() {
  shape_ = selected_text(GetShapeListBox());
  entry_ = selected_text(GetSourceListBox());
  new_name_ = ui::to_bytes(ui::control<QLineEdit>(this, kNewName)->text());
}

void CShapeCopyDlg::Keep() {
  // Makes room for both names without cutting off further entries the caller may have.
  v_.texts.resize(std::max<size_t>(v_.texts.size(), 2));
  v_.texts[0] = shape_;
  v_.texts[1] = new_name_;
}

void CShapeCopyDlg::Preview() {
  TakeControls();
  QListWidget* shapes = GetShapeListBox();
  if (shape_.empty() || !shapes) return;
  ShowShapePreview(kind(), shapes->currentRow(), FilePath(kind(), entry_), shape_);
}

// Both names are required. The dialog stays open when the copy is refused or fails, but the names
// are kept in either case, the new one as Copy has normalised it.
void CShapeCopyDlg::OnOK() {
  TakeControls();
  if (shape_.empty() || new_name_.empty()) {
    mbox_message(filled(61584, "source and destination shape name").c_str(), this);
    return;
  }
  const bool copied = Copy();
  Keep();
  if (copied) EndDialog(ui::IDOK);
}

// Copies the chosen shape under the new name and returns false if the user declines or a step
// fails. The questions and checks come before anything is loaded, so a refusal leaves the design's
// shapes as they were.
bool CShapeCopyDlg::Copy() {
  int32_t kind = this->kind();
  char source[SHP_NAME_LEN + 1], target[SHP_NAME_LEN + 1];
  std::snprintf(source, sizeof source, "%s", shape_.c_str());
  // Normalised for a local copy too: a blank would end the name when the
  // design is read again.
  std::snprintf(target, sizeof target, "%s", new_name_.c_str());
  new_name_ = string_normalize_name(target);
  if (kind != kLocal) {
    // The design already has a shape with the source's name. On yes that shape is copied and the
    // file is not read; on any other answer the copy ends.
    if (shp_find(source)) {
      if (mbox_yes_no(filled(61585, source).c_str(), this) != ui::IDYES) return false;
      kind = kLocal;   // copy the shape in memory
    } else if (ShapeRec* existing = shp_find(target)) {
      // A shape that is in use is not replaced. An unused one is replaced only after a 'Y'; a
      // failed question counts as no.
      if (shp_is_used(existing)) {
        err_box(56, 0, 0);
        return false;
      }
      char answer = 'N';
      if (ask_yn_msg(733, &answer) != 0 || answer != 'Y') return false;
    }
  }
  // Storing replaces a shape of the new name without moving its
  // components, which would be left on a freed record.
  if (ShapeRec* existing = shp_find(target); existing && shp_is_used(existing)) {
    err_box(56, 0, 0);
    return false;
  }
  // Only -2 has its own message. If the shape is absent after the load for another reason, the
  // lookup below finds nothing and the copy fails without a message.
  if (kind != kLocal && shp_lib_load(FilePath(kind, entry_).c_str(), source) == -2) {
    mbox_message(ui::load_string(61581).c_str(), this);
    return false;
  }
  ShapeRec* loaded = shp_find(source);
  if (!loaded) return false;
  // The copy passes through the shape editor: the record is loaded there and then stored under the
  // new name.
  shp_edit_load(loaded);
  shp_edit_store(target);
  // A copy under the loaded shape's own name has replaced it: keep it.
  if (kind != kLocal && std::strcmp(source, target) != 0) shp_delete(loaded);
  return true;
}

// ---- "Shape attributes" ----

namespace {
enum { kAttrGrid = 1947, kAdd = 1945, kRemove = 1946 };
constexpr int kMostAdded = 149;   // "&Add" stops one short of the table's 150

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

COLORREF colorref(const QColor& c) {
  return rgb(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}
}  // namespace

CShapeAttributesDlg::CShapeAttributesDlg(QWidget* parent) : ui::Dialog(299, parent) {
  setWindowTitle("Shape attributes");
  setFixedSize(ui::dlu(0, 0, 250, 150).size());
  ui::place(this, new QGroupBox("Attributes"), -1, 7, 4, 180, 139);
  grid_ = ui::place(this, new CGridList, kAttrGrid, 14, 16, 166, 120);
  connect(grid_, &CGridList::command, this, [this] { UpdateButtons(); });
  // Reacts to the stages of a cell edit: the length is limited when the editor opens, in either
  // column, and the keyword is checked when it ends.
  connect(grid_, &CGridList::notify, this, [this](int, int code) {
    if (code == CGridList::kBeginLabelEdit) {
      if (auto* e = qobject_cast<QLineEdit*>(grid_->GetEditWnd())) e->setMaxLength(SHP_NAME_LEN);
    } else if (code == CGridList::kEndLabelEdit) {
      EndKeywordEdit();
    } else if (code == CGridList::kClick) {
      UpdateButtons();
    }
  });
  auto* add = ui::place(this, new QPushButton("&Add"), kAdd, 193, 80, 50, 14);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  auto* remove = ui::place(this, new QPushButton("&Remove"), kRemove, 193, 98, 50, 14);
  connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 193, 10, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 193, 28, 50, 14);
}

bool CShapeAttributesDlg::OnInitDialog() {
  grid_->InsertColumn(0, "Keyword", 0, 96);
  grid_->InsertColumn(1, "Value", 0, 72);
  grid_->SetRasterMode(1, 1);
  const ShapeAttrTable table = shp_edit_attributes();
  // Each entry goes in at row 0 and pushes the earlier ones down, so A, B, C appear as C, B, A.
  // OnOK sorts by name, so this order does not reach the table. Without a table the grid starts
  // empty.
  for (int32_t i = 0; table.entries && i < *table.count; ++i) {
    grid_->InsertItem(0, table.entries[i].name);
    grid_->SetItemText(0, 1, table.entries[i].value);
  }
  grid_->SetEditMode(2);
  UpdateButtons();
  return true;
}

// Must run after each change of rows or selection. An empty grid is disabled and takes the button
// colour as its background; "Remove" needs a selected row.
void CShapeAttributesDlg::UpdateButtons() {
  const bool rows = grid_->GetItemCount() > 0;
  const QPalette pal = QApplication::palette();
  grid_->SetColor(colorref(pal.color(QPalette::ButtonText)),
                  colorref(pal.color(rows ? QPalette::Base : QPalette::Button)));
  grid_->setEnabled(rows);
  ui::find_control(this, kRemove)->setEnabled(grid_->GetFirstSelectedItem() >= 0);
}

// Only column 0 is treated, so values keep their case. The keyword is changed to upper case before
// the comparison: with rows NAME and TYPE, typing "type" over NAME finds TYPE taken and puts NAME
// back.
void CShapeAttributesDlg::EndKeywordEdit() {
  auto* e = qobject_cast<QLineEdit*>(grid_->GetEditWnd());
  const int row = grid_->GetFirstSelectedItem();
  if (!e || row < 0 || grid_->GetSelectedSubItemID() != 0) return;
  const std::string keyword = upper(ui::to_bytes(e->text()));
  bool taken = false;
  for (int r = 0; r < grid_->GetItemCount() && !taken; ++r)
    taken = r != row && grid_->GetItemText(r, 0) == keyword;
  // A keyword another row has already: the edited row keeps its own.
  e->setText(ui::to_qstring(taken ? grid_->GetItemText(row, 0) : keyword));
}

void CShapeAttributesDlg::OnAdd() {
  if (grid_->GetItemCount() >= kMostAdded) return;
  std::string keyword;
  // Takes the lowest free number: with KEYWORD1 and KEYWORD3 present the new row is KEYWORD2. The
  // loop must end, because at most 148 rows exist here and one of the first 149 names is therefore
  // free.
  for (int n = 1; keyword.empty(); ++n) {
    const std::string k = "KEYWORD" + std::to_string(n);
    if (grid_->FindExact(0, 0, k, TRUE) < 0) keyword = k;
  }
  grid_->InsertItem(0, keyword);
  grid_->SetItemText(0, 1, "Value");
  UpdateButtons();
}

void CShapeAttributesDlg::OnRemove() {
  const int row = grid_->GetFirstSelectedItem();
  if (row < 0) return;
  // An open cell edit is ended first, so that it cannot outlive the row it belongs to.
  grid_->EndEditMode(FALSE);
  grid_->DeleteItem(row);
  UpdateButtons();
}

void CShapeAttributesDlg::OnOK() {
  // Text still being typed must reach the grid before the rows are read.
  grid_->EndEditMode(TRUE);
  const ShapeAttrTable table = shp_edit_attributes();
  if (table.entries) {
    const int32_t count = std::min<int32_t>(grid_->GetItemCount(), SHP_MAX_ATTRS);
    for (int32_t i = 0; i < count; ++i) {
      ShapeAttr& a = table.entries[i];
      // snprintf cuts a value or name that is too long for its field and still ends it with a
      // zero.
      std::snprintf(a.value, sizeof a.value, "%s", grid_->GetItemText(i, 1).c_str());
      std::snprintf(a.name, sizeof a.name, "%s", upper(grid_->GetItemText(i, 0)).c_str());
    }
    *table.count = count;
    // Sorted by byte order of the names; entries with equal names stay in the order of the grid.
    std::stable_sort(table.entries, table.entries + count,
                     [](const ShapeAttr& a, const ShapeAttr& b) { return std::strcmp(a.name, b.name) < 0; });
  }
  EndDialog(ui::IDOK);
}

// ---- "Preferences (Shape)" ----

namespace {
enum { kMouseGrid = 1557, kVisualOn = 1888, kVisualGrid = 1556, kMetric = 1912, kInches = 1911,
       kPadCode = 1890, kPadLayers = 1891, kSetOrigin = 1892 };
constexpr uint32_t kVisualFlag = 1u << 8;   // display flags byte 1 bit 0

// The internal layer number of a row: rows run from the bottom layer up.
int row_layer(int row) { return lay_num_to_index(lay_pos_to_num(lay_count() - 1 - row)); }
}  // namespace

CShapePreferencesDlg::CShapePreferencesDlg(DialogValues& values, QWidget* parent)
    : ui::Dialog(205, parent), v_(values) {
  setWindowTitle("Preferences (Shape)");
  setFixedSize(ui::dlu(0, 0, 250, 176).size());
  ui::place(this, new QGroupBox("Grid settings"), -1, 7, 4, 236, 56);
  ui::place(this, new QLabel("Grid size:"), -1, 15, 19, 60, 8);
  for (int id : {kMouseGrid, kVisualGrid}) {
    auto* c = ui::place(this, new QComboBox, id, 90, id == kMouseGrid ? 17 : 37, 90, 12);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
  }
  ui::place(this, new QCheckBox("Visual grid"), kVisualOn, 15, 39, 70, 10);
  ui::place(this, new QGroupBox("Unit"), -1, 7, 63, 236, 26);
  auto* metric = ui::place(this, new QRadioButton("Metric (mm)"), kMetric, 15, 74, 80, 10);
  auto* inches = ui::place(this, new QRadioButton("Inches  (Mil)"), kInches, 110, 74, 80, 10);
  for (QRadioButton* r : {metric, inches}) connect(r, &QRadioButton::clicked, this, [this] { OnUnit(); });
  ui::place(this, new QGroupBox("Pad settings"), -1, 7, 92, 180, 78);
  ui::place(this, new QLabel("Pad code:"), -1, 15, 105, 40, 8);
  ui::place(this, new QComboBox, kPadCode, 60, 103, 120, 12);
  ui::place(this, new QLabel("Pad layers:"), -1, 15, 121, 40, 8);
  grid_ = ui::place(this, new CGridList, kPadLayers, 60, 119, 120, 46);
  connect(grid_, &CGridList::notify, this, [this](int, int code) {
    if (code == CGridList::kDblClick) ToggleLayer();
  });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 193, 98, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 193, 116, 50, 14);
  auto* origin = ui::place(this, new QPushButton("Set origin >>"), kSetOrigin, 193, 156, 50, 14);
  // Takes the controls into the caller's values as OnOK does, but neither checks the grids nor
  // changes any setting. The caller gets the button's own code and can reopen the dialog with
  // these values.
  connect(origin, &QPushButton::clicked, this, [this] {
    TakeControls();
    mouse_ = mouse_list_.GetGrid(unit_);
    visual_ = visual_list_.GetGrid(unit_);
    Keep();
    EndDialog(kSetOrigin);
  });
}

bool CShapePreferencesDlg::OnInitDialog() {
  mouse_list_.Load();
  visual_list_.Load();
  // Reads a kept value, or 0 when the caller's list is shorter. Entry 0 tells whether the rest was
  // filled by an earlier run: if it is 0 the live settings are read, otherwise entries 1 to 6 are
  // used.
  const auto at = [this](size_t i) { return i < v_.ints.size() ? v_.ints[i] : 0; };
  if (!at(0)) {
    unit_ = board_unit_get() == 1 ? 1 : 0;
    pad_code_ = shp_edit_pad_code_get();
    mouse_ = grid_get();
    visual_ = disp_get_visual_grid();
    visual_on_ = (disp_flags() & kVisualFlag) ? 1 : 0;
    layers_ = shp_edit_pad_layers_get();
  } else {
    unit_ = at(1), mouse_ = at(2), visual_ = at(3), visual_on_ = at(4), pad_code_ = at(5);
    layers_ = static_cast<uint32_t>(at(6));
  }
  ShowGrids();
  auto* codes = ui::control<QComboBox>(this, kPadCode);
  fill_pad_code_combo(codes);
  // A pad code beyond the list leaves the combo without a selection.
  codes->setCurrentIndex(pad_code_ < codes->count() ? pad_code_ : -1);
  grid_->InsertColumn(0, "Layer", 0, 96);
  grid_->InsertColumn(1, "State", 0, 72);
  grid_->SetRasterMode(1, 1);
  const std::string on = ui::load_string(61509), off = ui::load_string(61510);
  for (int p = 0; p < lay_count(); ++p) {
    grid_->InsertItem(0, layer_position_name(p));
    grid_->SetItemText(0, 1, (layers_ >> (row_layer(0) - 1)) & 1 ? on : off);
  }
  ui::control<QCheckBox>(this, kVisualOn)->setChecked(visual_on_ != 0);
  ui::control<QRadioButton>(this, unit_ == 1 ? kInches : kMetric)->setChecked(true);
  Keep();
  // Set after Keep, which makes room for the entries but leaves entry 0 alone. From now on the
  // kept values take precedence over the live settings.
  v_.ints[0] = 1;
  return true;
}

void CShapePreferencesDlg::ShowGrids() {
  mouse_list_.FillCombo(ui::control<QComboBox>(this, kMouseGrid), unit_);
  mouse_list_.SetGrid(mouse_, unit_);
  visual_list_.FillCombo(ui::control<QComboBox>(this, kVisualGrid), unit_);
  visual_list_.SetGrid(visual_, unit_);
}

void CShapePreferencesDlg::TakeControls() {
  visual_on_ = ui::control<QCheckBox>(this, kVisualOn)->isChecked() ? 1 : 0;
  unit_ = ui::control<QRadioButton>(this, kInches)->isChecked() ? 1 : 0;
  // A combo without a selection gives -1, which is taken as pad code 0.
  pad_code_ = std::max(0, ui::control<QComboBox>(this, kPadCode)->currentIndex());
}

// The combos still hold text in the previous unit, so they are read with old before ShowGrids
// fills them again in the new one. Reading them with the new unit would give a different grid.
void CShapePreferencesDlg::OnUnit() {
  const int32_t old = unit_;
  TakeControls();
  mouse_ = mouse_list_.GetGrid(old);
  visual_ = visual_list_.GetGrid(old);
  ShowGrids();
}

void CShapePreferencesDlg::ToggleLayer() {
  const int row = grid_->GetFirstSelectedItem();
  const int number = row >= 0 ? row_layer(row) : 0;
  // Without a selected row the number is 0 and nothing changes. The upper bound keeps the shift
  // inside the 32-bit mask.
  if (number < 1 || number > 32) return;
  // Layer n is bit n - 1, so layer 3 flips the bit with value 4. The change stays in layers_ until
  // OnOK stores it.
  layers_ ^= 1u << (number - 1);
  grid_->SetItemText(row, 1, ui::load_string((layers_ >> (number - 1)) & 1 ? 61509 : 61510));
}

void CShapePreferencesDlg::Keep() {
  // Entry 0 marks the values as filled, and entries 1 to 6 must keep the order in which
  // OnInitDialog reads them. The layer mask is stored as a signed number and cast back there,
  // which preserves its bits.
  v_.ints.resize(std::max<size_t>(v_.ints.size(), 7));
  v_.ints[1] = unit_, v_.ints[2] = mouse_, v_.ints[3] = visual_, v_.ints[4] = visual_on_;
  v_.ints[5] = pad_code_, v_.ints[6] = static_cast<int32_t>(layers_);
}

void CShapePreferencesDlg::OnOK() {
  TakeControls();
  mouse_ = mouse_list_.GetGrid(unit_);
  visual_ = visual_list_.GetGrid(unit_);
  Keep();
  // Both grids must be above 0. If both fail, the visual grid gets the focus. Returning here comes
  // before the first setting is stored, so a refused OK changes none of them.
  int failed = 0;
  if (mouse_ <= 0) failed = kMouseGrid;
  if (visual_ <= 0) failed = kVisualGrid;
  if (failed) {
    mbox_message(ui::load_string(61544).c_str(), this);
    auto* c = ui::control<QComboBox>(this, failed);
    c->setFocus();
    if (c->lineEdit()) c->lineEdit()->selectAll();
    return;
  }
  // Changes only the visual grid's bit and leaves the other display flags as they are.
  disp_flags() = visual_on_ ? disp_flags() | kVisualFlag : disp_flags() & ~kVisualFlag;
  grid_set(mouse_);
  disp_set_visual_grid(visual_);
  board_unit_set(unit_);
  shp_edit_pad_code_set(pad_code_);
  shp_edit_pad_layers_set(layers_);
  if (pref_frame().redraw_view) pref_frame().redraw_view(0);
  EndDialog(ui::IDOK);
}

}  // namespace dlg

void register_shape_dialogs() {
  dialog_register(205, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CShapePreferencesDlg d(v, parent);
    const int r = d.DoModal();
    // 1892 is the code of "Set origin >>" and is passed through, so the caller can tell it from OK
    // (1) and from any other way of closing (0). It must stay equal to kSetOrigin.
    return r == ui::IDOK ? 1 : r == 1892 ? 1892 : 0;
  });
  dialog_register(314, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CShapeCopyDlg d(v, parent);
    const int r = d.DoModal();
    // 2005 is kFromScreen, passed through in the same way for a pick on the screen.
    return r == ui::IDOK ? 1 : r == 2005 ? 2005 : 0;
  });
  dialog_register(299, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CShapeAttributesDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(192, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CShapeListDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(307, [](QWidget* parent, DialogValues& v) -> int32_t {
    // The shape's name comes as the first text, or is empty if there is none. The preview has
    // nothing to decide, so the result is 1 however it is closed.
    dlg::CShapePreviewDlg d(v.texts.empty() ? "" : v.texts[0], parent);
    d.DoModal();
    return 1;
  });
}
