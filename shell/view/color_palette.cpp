#include "shell/view/color_palette.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <cstdlib>

#include "platform/ui/control_ids.h"
#include "shell/display_colours.h"

namespace {
constexpr int32_t kFirstSwatch = 1765, kEditButton = 2007;

QColor qcolor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
COLORREF colorref(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }
}  // namespace

CPaletteColors::Array& CPaletteColors::Load(Array& colours) {
  for (int32_t i = 0; i < 32; ++i) colours[i] = scr_get_palette_color(i);
  return colours;
}

COLORREF CPaletteColors::GetAt(const Array& colours, int32_t index) {
  return colours[index < 0 ? 0 : index > 31 ? 31 : index];
}

int32_t palette_color_distance(COLORREF a, COLORREF b) {
  int32_t d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d += std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF));
  return d;
}

int32_t CPaletteColors::FindNearest(const Array& colours, COLORREF colour) {
  int32_t best = 0, best_d = palette_color_distance(colours[0], colour);
  for (int32_t i = 1; i < 32 && best_d != 0; ++i) {
    int32_t d = palette_color_distance(colours[i], colour);
    if (d < best_d) best = i, best_d = d;
  }
  return best;
}

CColorSwatch::CColorSwatch(QWidget* parent) : QAbstractButton(parent) {
  setMinimumSize(28, 20);
  connect(this, &QAbstractButton::clicked, this, [this] { clicked_once(); });
}

void CColorSwatch::SetGroup(const int32_t* ids, int32_t count) { group_.assign(ids, ids + count); }

void CColorSwatch::SetSelected(bool flag) {
  selected_ = flag;
  update();
}

void CColorSwatch::clicked_once() {
  if (selected_) return;
  QWidget* parent = parentWidget();
  for (int32_t id : group_) {
    auto* s = parent ? dynamic_cast<CColorSwatch*>(ui::find_control(parent, id)) : nullptr;
    if (s && s != this && s->IsSelected()) s->SetSelected(false);
  }
  SetSelected(true);
}

void CColorSwatch::mouseDoubleClickEvent(QMouseEvent* e) {
  QAbstractButton::mouseDoubleClickEvent(e);
  EditColor();
}

int32_t CColorSwatch::EditColor() {
  COLORREF taken;
  if (edit_kind == 1 || edit_kind == 2) {
    // The display is true colour: the nearest solid colour is the colour.
    QColor c = QColorDialog::getColor(qcolor(colour), this);
    if (!c.isValid()) return 0;
    taken = colorref(c);
  } else if (edit_kind == 0) {
    CColorPaletteDlg dlg(this);
    dlg.SetColor(colour);
    if (dlg.DoModal() != 1) return 0;
    taken = dlg.GetColor();
  } else {
    return 0;
  }
  colour = taken;
  repaint();
  if (auto* d = dynamic_cast<ui::Dialog*>(update_window)) d->UpdateData(true);
  else if (auto* p = dynamic_cast<ui::PropertyPage*>(update_window)) p->UpdateData(true);
  return 1;
}

void CColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  QRect r = rect().adjusted(2, 2, -3, -3);
  p.setPen(Qt::black);
  p.setBrush(qcolor(colour));
  p.drawRect(r);
  auto frame = [&p](QRect f, const QColor& top_left, const QColor& bottom_right) {
    p.setPen(top_left);
    p.drawLine(f.topLeft(), f.topRight());
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.setPen(bottom_right);
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());
  };
  frame(r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
  frame(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
  if (selected_) {
    QPen dots(Qt::black, 1, Qt::DotLine);
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

CColorPaletteDlg::CColorPaletteDlg(QWidget* parent)
    : ui::Dialog(260, parent), current_(scr_get_palette_color(0)) {
  setWindowTitle("Color");
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox("Color setings", this);
  auto* grid = new QGridLayout(group);
  for (int32_t i = 0; i < 32; ++i) {
    auto* s = new CColorSwatch(this);
    ui::set_id(s, kFirstSwatch + i);
    swatches_[i] = s;
    int col = i / 8, row = i % 8;
    grid->addWidget(new QLabel(QString("Color %1").arg(i + 1), group), row, 2 * col);
    grid->addWidget(s, row, 2 * col + 1);
  }
  outer->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* edit = new QPushButton("&Edit color", this);
  ui::set_id(edit, kEditButton);
  auto* ok = new QPushButton("&OK", this);
  ui::set_id(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  ui::set_id(cancel, 2);
  buttons->addWidget(edit);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(edit, &QPushButton::clicked, this, [this] { OnEditColor(); });
}

bool CColorPaletteDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  int32_t ids[32];
  for (int32_t i = 0; i < 32; ++i) ids[i] = kFirstSwatch + i;
  CPaletteColors::Array colours;
  CPaletteColors::Load(colours);
  for (int32_t i = 0; i < 32; ++i) {
    swatches_[i]->edit_kind = 2;
    swatches_[i]->colour = colours[i];
    swatches_[i]->SetGroup(ids, 32);
  }
  CColorSwatch* nearest = swatches_[CPaletteColors::FindNearest(colours, current_)];
  nearest->SetSelected(true);
  nearest->setFocus();
  return false;
}

void CColorPaletteDlg::OnEditColor() {
  for (CColorSwatch* s : swatches_)
    if (s->IsSelected()) s->EditColor();
}

void CColorPaletteDlg::OnOK() {
  for (int32_t i = 0; i < 32; ++i) {
    scr_set_palette_color(i, swatches_[i]->colour);
    if (swatches_[i]->IsSelected()) current_ = swatches_[i]->colour;
  }
  ui::Dialog::OnOK();
}
