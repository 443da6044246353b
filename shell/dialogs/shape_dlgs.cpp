#include "shell/dialogs/shape_dlgs.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/display_colours.h"
#include "shell/ui_port.h"

namespace dlg {
namespace {
constexpr int32_t kMaxDivisor = 5000;
constexpr int kSourceRadio[3] = {1724, 1363, 1365};

// nm to 1/1200 inch, halves away from zero.
int32_t to_units(int64_t nm) {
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
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int32_t CShapeViewer::Divisor(int32_t W, int32_t H, int32_t w, int32_t h, int32_t dpi_x, int32_t dpi_y) {
  if (w <= 0 || h <= 0) return kMaxDivisor;
  const int64_t dx = (int64_t{dpi_x} * W + int64_t{w} * 6) / (int64_t{w} * 12);
  const int64_t dy = (int64_t{dpi_y} * H + int64_t{h} * 6) / (int64_t{h} * 12);
  // A shape without extents would give 0, which scales nothing.
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(dx, dy), 1, kMaxDivisor));
}

bool CShapeViewer::ComputeView(int32_t* ox, int32_t* oy, int32_t* W, int32_t* H) const {
  const ShapeEditBuffers& b = shp_edit_buffers();
  if (b.pad_count + b.point_count + b.arc_count == 0) return false;
  int32_t x1, y1, x2, y2;
  shp_extents_with_labels() = 1;
  shp_edit_extents(&x1, &y1, &x2, &y2);
  shp_extents_with_labels() = 0;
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
  p.fillRect(rect(), background);
  int32_t ox, oy, W, H;
  if (!ComputeView(&ox, &oy, &W, &H)) return;
  divisor_ = Divisor(W, H, width(), height(), logicalDpiX(), logicalDpiY());
  // Isotropic: 1200 units across are dpi * 100 / divisor pixels, y upward.
  const double sx = (logicalDpiX() * 100 / divisor_) / 1200.0, sy = (logicalDpiY() * 100 / divisor_) / 1200.0;
  p.setTransform(QTransform(sx, 0, 0, -sy, -ox * sx, oy * sy));
  dc_.SetDC(&p);
  scr_set_target(&dc_);
  shp_edit_draw_shape(name_.c_str());
  scr_select_view();
  dc_.SetDC(nullptr);
}

// ---- "Shape preview" ----

CShapePreviewDlg::CShapePreviewDlg(const std::string& name, QWidget* parent) : ui::Dialog(307, parent) {
  setWindowTitle("Shape preview");
  resize(360, 330);
  viewer_ = new CShapeViewer(name, this);
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 0, 0, 50, 14)->setDefault(true);
}

void CShapePreviewDlg::resizeEvent(QResizeEvent* e) {
  // 13 pixels on the left, top and right, 53 below for the button.
  viewer_->setGeometry(13, 13, std::max(0, width() - 26), std::max(0, height() - 66));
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
  OnShapeSelectionChanged();
}

void CShapeListDlg::OnShapeSelectionChanged() {
  QListWidget* shapes = GetShapeListBox();
  if (QPushButton* show = GetShowButton()) show->setEnabled(shapes && shapes->currentItem());
}

void CShapeListDlg::Preview() {
  QListWidget* shapes = GetShapeListBox();
  if (!shapes || !shapes->currentItem()) return;
  QListWidget* sources = GetSourceListBox();
  const std::string entry = sources && sources->currentItem() ? ui::to_bytes(sources->currentItem()->text()) : "";
  ShowShapePreview(kind(), shapes->currentRow(), FilePath(kind(), entry),
                   ui::to_bytes(shapes->currentItem()->text()));
}

}  // namespace dlg

void register_shape_dialogs() {
  dialog_register(192, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CShapeListDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(307, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CShapePreviewDlg d(v.texts.empty() ? "" : v.texts[0], parent);
    d.DoModal();
    return 1;
  });
}
