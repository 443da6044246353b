#include "shell/view/vexon_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "core/board/cmplist_import.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/services.h"
#include "shell/display_colours.h"
#include "shell/ui_port.h"

namespace {
constexpr int64_t kEdge = 1000000000;        // the world's edge
constexpr int64_t kScrollEdge = 1100000000;  // the scroll range's edge
constexpr int64_t kMaxExtent = 2000000000;
constexpr int64_t kUnit = 100000;            // nm per scroll unit
constexpr int32_t kRange = 11000;            // scroll units either side
constexpr int32_t kReadyTimerMs = 3000;

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Rounded to the nearest, halves away from zero.
int64_t round_div(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

// Places an extent on a centre inside the world: the low end first, then
// the high end.
void place(int64_t c, int64_t extent, int32_t* low, int32_t* high) {
  int64_t lo = c - extent / 2, hi;
  if (lo < -kEdge) {
    lo = -kEdge;
    hi = lo + extent;
  } else {
    hi = c + extent / 2;
    if (hi > kEdge) {
      hi = kEdge;
      lo = hi - extent;
    }
  }
  *low = clamp32(lo);
  *high = clamp32(hi);
}
}  // namespace

CVexonView::CVexonView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("59648");  // the framework's first pane id
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  canvas_.SetWindow(viewport());
  canvas_.Resize(std::max(1, viewport()->width()), std::max(1, viewport()->height()));
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    b->setObjectName(bar == 0 ? "hscroll" : "vscroll");
    connect(b, &QAbstractSlider::actionTriggered, this, [this, bar](int a) { bar_action(bar, a); });
  }
  scr_set_view_canvas(&canvas_);
  ready_timer_.start(kReadyTimerMs, this);
  ApplyWindow();
  UpdateScrollBars();
}

CVexonView::~CVexonView() {
  scr_set_view_canvas(nullptr);
  scr_select_view();
}

QSize CVexonView::GetClientSize() const { return viewport()->size(); }

void CVexonView::timerEvent(QTimerEvent* e) {
  if (e->timerId() != ready_timer_.timerId()) return QAbstractScrollArea::timerEvent(e);
  ready_ = true;
  ready_timer_.stop();
}

void CVexonView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  canvas_.Resize(std::max(1, viewport()->width()), std::max(1, viewport()->height()));
  ApplyWindow();
  redraw_ = 2;
}

void CVexonView::write_core_window() {
  CoreDisplayState& d = core_display_state_edit();
  d.view_window[0] = window_.left;
  d.view_window[1] = window_.bottom;
  d.view_window[2] = window_.right;
  d.view_window[3] = window_.top;
  d.view_x = window_.left;
  d.view_y = window_.bottom;
  d.view_scale = scale_;
  d.pixel_size = scale_ / 100 + 1;
  d.view_px_w = viewport()->width();
  d.view_px_h = viewport()->height();
}

// The redraw callback runs here, so the bridge never paints outside a
// paint handler; the canvas's own flushes wait until the picture is copied.
void CVexonView::paintEvent(QPaintEvent* e) {
  in_paint_ = true;
  ++paints_;
  write_core_window();
  scr_select_view();
  if (redraw_) {
    if (redraw_ == 2) canvas_.SetFlushDelay(50);
    canvas_.SetWindow(nullptr);
    scr_call_redraw_callback(0, 0, canvas_.width(), canvas_.height());
    canvas_.SetWindow(viewport());
    redraw_ = 0;
  }
  QPainter painter(viewport());
  canvas_.Flush(painter);
  canvas_.Paint(painter, e->rect());
  first_paint_ = false;
  in_paint_ = false;
}

void CVexonView::ApplyWindow() {
  canvas_.SetOrigin(window_.left, window_.bottom);
  canvas_.SetFlipY(1);
  canvas_.SetScale(clamp32(scale_));
  CPoint far = canvas_.GetFarCorner();
  window_.right = static_cast<int32_t>(std::min<int64_t>(far.x, kEdge));
  window_.top = static_cast<int32_t>(std::min<int64_t>(far.y, kEdge));
  write_core_window();
}

void CVexonView::RequestRedraw(int32_t repaint_frame) {
  redraw_ = 1;
  viewport()->repaint();
  if (repaint_frame) ui_port().frame_redraw();
}

void CVexonView::RedrawForEditor() {
  if (shp_edit_active()) Zoom(5);
  else RequestRedraw(0);
}

void CVexonView::SetZoomWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  zoom_x1_ = x1, zoom_y1_ = y1, zoom_x2_ = x2, zoom_y2_ = y2;
}

void CVexonView::Zoom(int32_t type) {
  if (type < 0 || type > 8) return;
  const int64_t ww = int64_t{window_.right} - window_.left;
  const int64_t wh = int64_t{window_.top} - window_.bottom;
  const int64_t mx = (int64_t{window_.left} + window_.right) / 2;
  const int64_t my = (int64_t{window_.bottom} + window_.top) / 2;
  auto doubled = [](int64_t e) { return e > 999999999 || e <= 0 ? kMaxExtent : 2 * e; };
  int64_t cx = mx, cy = my, w = ww, h = wh;
  bool rescale = true;
  switch (type) {
    case 0: {
      int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (shp_edit_active()) shp_edit_extents(&x1, &y1, &x2, &y2);
      else dsg_get_extents(&x1, &y1, &x2, &y2);
      int64_t l = int64_t{x1} - 50, b = int64_t{y1} - 50, r = int64_t{x2} + 50, t = int64_t{y2} + 50;
      cx = (l + r) / 2, cy = (b + t) / 2, w = r - l, h = t - b;
      break;
    }
    case 1: {
      int64_t l = std::min(zoom_x1_, zoom_x2_), r = std::max(zoom_x1_, zoom_x2_);
      int64_t b = std::min(zoom_y1_, zoom_y2_), t = std::max(zoom_y1_, zoom_y2_);
      cx = (l + r) / 2, cy = (b + t) / 2, w = r - l, h = t - b;
      break;
    }
    case 2: cx = cross_x_, cy = cross_y_, w = ww / 2, h = wh / 2; break;
    case 3: cx = cross_x_, cy = cross_y_, w = doubled(ww), h = doubled(wh); break;
    case 4: cx = cross_x_, cy = cross_y_, rescale = false; break;
    case 5: rescale = false; break;
    case 6: break;
    case 7: w = ww / 2, h = wh / 2; break;
    case 8: w = doubled(ww), h = doubled(wh); break;
  }
  const int64_t cw = viewport()->width(), ch = viewport()->height();
  int64_t s = kMaxExtent;
  if (cw > 0) {
    s = w * 100 / cw;
    if (ch > 0) s = std::max(s, std::abs(h * 100 / ch));
  }
  scale_ = std::clamp<int64_t>(s, 10000, kMaxExtent);
  if (rescale) {
    w = std::min(cw * scale_ / 100, kMaxExtent);
    h = std::min(ch * scale_ / 100, kMaxExtent);
  }
  place(cx, w, &window_.left, &window_.right);
  place(cy, h, &window_.bottom, &window_.top);
  ApplyWindow();
  RequestRedraw(0);
  if (type >= 2 && type <= 4) {
    cross_x_ = static_cast<int32_t>((int64_t{window_.left} + window_.right) / 2);
    cross_y_ = static_cast<int32_t>((int64_t{window_.bottom} + window_.top) / 2);
  }
  UpdateScrollBars();
}

void CVexonView::UpdateScrollBars() {
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    const int64_t lo = bar == 0 ? window_.left : -int64_t{window_.top};
    const int64_t hi = bar == 0 ? window_.right : -int64_t{window_.bottom};
    const int32_t page = static_cast<int32_t>(round_div(hi - lo, kUnit));
    const int32_t pos = static_cast<int32_t>(round_div((lo + hi) / 2, kUnit) - page / 2);
    const QSignalBlocker block(b);
    b->setRange(-kRange, std::max(-kRange, kRange - page));
    b->setPageStep(std::max(1, page));
    b->setSingleStep(std::max(1, page / 15));
    b->setValue(pos);
  }
}

// Qt has already moved the slider for the action; the view decides where it
// really goes.
void CVexonView::bar_action(int32_t bar, int action) {
  QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const int32_t thumb = b->sliderPosition();
  const int32_t pos = b->value();
  b->setSliderPosition(pos);
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: Scroll(bar, kLineUp); break;
    case QAbstractSlider::SliderSingleStepAdd: Scroll(bar, kLineDown); break;
    case QAbstractSlider::SliderPageStepSub: Scroll(bar, kPageUp); break;
    case QAbstractSlider::SliderPageStepAdd: Scroll(bar, kPageDown); break;
    case QAbstractSlider::SliderToMinimum: Scroll(bar, kTop); break;
    case QAbstractSlider::SliderToMaximum: Scroll(bar, kBottom); break;
    case QAbstractSlider::SliderMove: Scroll(bar, kThumbTrack, thumb); break;
    default: break;
  }
}

void CVexonView::Scroll(int32_t bar, int32_t code, int32_t thumb) {
  if (code >= kAutoLeft) {
    bar = code >= kAutoUp ? 1 : 0;
    code = code == kAutoLeft || code == kAutoUp ? kAutoLeft : kAutoRight;
  }
  QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const int64_t p = b->pageStep();
  const int64_t line = p / 15 * kUnit, page = p * 4 / 5 * kUnit, pan = p / pan_step_ * kUnit;
  const int64_t pos = b->value();
  int64_t c = (pos + p / 2) * kUnit;
  switch (code) {
    case kLineUp: c -= line; break;
    case kLineDown: c += line; break;
    case kPageUp: c -= page; break;
    case kPageDown: c += page; break;
    case kThumbPosition:
    case kThumbTrack: c = (thumb + p / 2) * kUnit; break;
    case kTop: c = -kScrollEdge; break;
    case kBottom: c = kScrollEdge; break;
    case kEndScroll: break;
    case kAutoLeft: c -= pan; break;
    case kAutoRight: c += pan; break;
    default: return;
  }
  // The centre keeps the page inside the bar's range, so the end of the
  // range is a fixed point.
  c = std::clamp(c, (b->minimum() + p / 2) * kUnit, (b->maximum() + p / 2) * kUnit);
  const int64_t new_pos = round_div(c, kUnit) - p / 2;
  if (new_pos == pos) return;
  {
    const QSignalBlocker block(b);
    b->setValue(static_cast<int32_t>(new_pos));
  }
  const int64_t extent = bar == 0 ? int64_t{window_.right} - window_.left
                                  : int64_t{window_.top} - window_.bottom;
  int64_t start = std::max(c - extent / 2, -kScrollEdge);
  if (start + extent > kScrollEdge) start = kScrollEdge - extent;
  if (bar == 0) {
    window_.left = clamp32(start);
    window_.right = clamp32(start + extent);
  } else {  // the bar runs on the negated y
    window_.top = clamp32(-start);
    window_.bottom = clamp32(-start - extent);
  }
  ApplyWindow();
  redraw_ = 2;
  viewport()->repaint();
}
