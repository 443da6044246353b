#include "shell/view/birds_eye.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/board/cmplist_import.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/display_colours.h"
#include "shell/ui_port.h"
#include "shell/view/vexon_view.h"

namespace {
constexpr int32_t kMaxScale = 105833333, kMinScale = 10000;

// nm to 1/1200 inch, halves away from zero.
int32_t dots(int64_t nm) {
  int64_t p = nm * 1200;
  return static_cast<int32_t>(p >= 0 ? (p + 12700000) / 25400000 : -((-p + 12700000) / 25400000));
}
int32_t nm_of(int64_t dots) { return static_cast<int32_t>(dots * 25400000 / 1200); }

QColor qcolor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void extents(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (shp_edit_active()) shp_edit_extents(x1, y1, x2, y2);
  else dsg_get_extents(x1, y1, x2, y2);
}
}  // namespace

CBirdsEyeViewer::CBirdsEyeViewer(QWidget* parent) : QWidget(parent) {
  ui::set_id(this, 1164);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int32_t CBirdsEyeViewer::ComputeScale() {
  int32_t x1, y1, x2, y2;
  extents(&x1, &y1, &x2, &y2);
  int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  int64_t l = x1 - w / 20, r = x2 + w / 20, b = y1 - h / 20, t = y2 + h / 20;
  left_ = static_cast<int32_t>(std::min(l, r));
  top_ = static_cast<int32_t>(std::max(b, t));
  w = r - l, h = t - b;
  const int64_t cw = width(), ch = height(), dx = logicalDpiX(), dy = logicalDpiY();
  int64_t s = kMaxScale;
  if (cw > 0 && ch > 0)
    s = std::max((w * dx + cw * 6) / (cw * 12), (h * dy + ch * 6) / (ch * 12));
  scale_ = static_cast<int32_t>(std::clamp<int64_t>(s, kMinScale, kMaxScale));
  return scale_;
}

// Isotropic: 1200 logical units are logicalDpi * 100 / u pixels.
double CBirdsEyeViewer::pixels_per_unit() const {
  int64_t u = dots(scale_);
  if (u < 1) u = 1;
  return static_cast<double>(logicalDpiX() * 100 / u) / 1200.0;
}

QPoint CBirdsEyeViewer::logical_of(QPoint d) const {
  const double k = pixels_per_unit();
  return {dots(left_) + static_cast<int>(d.x() / k), dots(top_) - static_cast<int>(d.y() / k)};
}

QPoint CBirdsEyeViewer::device_of(QPoint l) const {
  const double k = pixels_per_unit();
  return {static_cast<int>((l.x() - dots(left_)) * k), static_cast<int>((dots(top_) - l.y()) * k)};
}

void CBirdsEyeViewer::draw_picture() {
  picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture_.fill(qcolor(scr_get_background_color()));
  ComputeScale();
  QPainter p(&picture_);
  const double k = pixels_per_unit();
  p.scale(k, -k);
  p.translate(-dots(left_), -dots(top_));
  adapter_.SetDC(&p);
  scr_set_target(&adapter_);
  int32_t x1, y1, x2, y2;
  extents(&x1, &y1, &x2, &y2);
  if (shp_edit_active()) {
    uint32_t& flags = disp_flags();
    const uint32_t keep = flags;
    flags &= ~0x100u;   // no grid
    shp_edit_draw_all(shp_edit_buffers().name);
    flags = keep;
  } else {
    disp_draw_birdseye(x1, y1, x2, y2);
  }
  scr_select_view();
  adapter_.SetDC(nullptr);
  ++pictures_;
}

QRect CBirdsEyeViewer::marker_device() const {
  const QPoint a = device_of({dots(mark_[0]), dots(mark_[1])});
  const QPoint b = device_of({dots(mark_[2]), dots(mark_[3])});
  return QRect(a, b).normalized();
}

// The marker is an overlay of the paint: erasing and drawing repaint the
// strips of its old and new outline over the kept picture.
void CBirdsEyeViewer::UpdateViewRect(int32_t mode) {
  auto outline = [](QRect r) {
    QRect g = r.adjusted(-1, -1, 1, 1);
    return QRegion(g).subtracted(QRegion(g.adjusted(3, 3, -3, -3)));
  };
  QRegion dirty;
  if (mode != 1 && marked_) {
    dirty |= outline(marker_device());
    marked_ = false;
  }
  if (mode != 2 && view_) {
    ViewWindow w;
    view_->GetWindow(&w);
    mark_[0] = w.left, mark_[1] = w.top, mark_[2] = w.right, mark_[3] = w.bottom;
    marked_ = true;
    dirty |= outline(marker_device());
  }
  update(dirty);
}

void CBirdsEyeViewer::resizeEvent(QResizeEvent*) { RefreshPicture(); }

void CBirdsEyeViewer::paintEvent(QPaintEvent*) {
  if (picture_.size() != size()) {
    draw_picture();
    if (view_) UpdateViewRect(1);
  }
  QPainter p(this);
  p.drawImage(0, 0, picture_);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::NoBrush);
  if (marked_) p.drawRect(marker_device());
  if (tracking_) p.drawRect(QRect(device_of(start_), device_of(last_)).normalized());
}

void CBirdsEyeViewer::mousePressEvent(QMouseEvent* e) {
  const QPoint at = logical_of(e->position().toPoint());
  if (e->button() == Qt::LeftButton) {
    grabMouse();
    start_ = last_ = at;
    moved_ = false;
    tracking_ = true;
    update();
  } else if (e->button() == Qt::RightButton && view_) {
    ViewWindow w;
    view_->GetWindow(&w);
    // The window spans the client area to its last pixel; the box is the
    // whole client area, so that the zoom keeps the scale exactly.
    const QSize c = view_->GetClientSize();
    const int64_t l = std::min(w.left, w.right), b = std::min(w.bottom, w.top);
    const int64_t r = l + c.width() * view_->scale() / 100, t = b + c.height() * view_->scale() / 100;
    const int64_t x = nm_of(at.x()), y = nm_of(at.y());
    const int64_t nl = x - (l + r) / 2 + l, nb = y - (b + t) / 2 + b;
    view_->SetZoomWindow(static_cast<int32_t>(nl), static_cast<int32_t>(nb),
                         static_cast<int32_t>(nl + r - l), static_cast<int32_t>(nb + t - b));
    view_->ZoomBox();
  }
  QWidget::mousePressEvent(e);
}

void CBirdsEyeViewer::mouseMoveEvent(QMouseEvent* e) {
  if (tracking_ && (e->buttons() & Qt::LeftButton)) {
    const QRect old = QRect(device_of(start_), device_of(last_)).normalized();
    last_ = logical_of(e->position().toPoint());
    moved_ = true;
    update(old.adjusted(-1, -1, 1, 1) | QRect(device_of(start_), device_of(last_)).normalized().adjusted(-1, -1, 1, 1));
  }
  QWidget::mouseMoveEvent(e);
}

void CBirdsEyeViewer::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !tracking_) return QWidget::mouseReleaseEvent(e);
  releaseMouse();
  QPoint d = e->position().toPoint();
  d.setX(std::clamp(d.x(), 0, width() - 1));
  d.setY(std::clamp(d.y(), 0, height() - 1));
  const QPoint end = logical_of(d);
  const QRect band = QRect(device_of(start_), device_of(last_)).normalized().adjusted(-1, -1, 1, 1);
  tracking_ = false;
  update(band);
  if (moved_ && view_) {
    view_->SetZoomWindow(nm_of(start_.x()), nm_of(start_.y()), nm_of(end.x()), nm_of(end.y()));
    view_->ZoomBox();
  }
  moved_ = false;
  QWidget::mouseReleaseEvent(e);
}

CBirdsEyeBar::CBirdsEyeBar(QWidget* parent) : QWidget(parent) {
  ui::set_id(this, 136);
  setMinimumSize(180, 140);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 10, 2, 2);
  viewer_ = new CBirdsEyeViewer(this);
  layout->addWidget(viewer_);
}
