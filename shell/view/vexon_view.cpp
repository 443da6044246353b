/*
 * Shows the board in a scrolling viewport: the core draws a world window into an off-screen
 * canvas, which is copied to the screen with the cross-hair XORed on top. Zoom and Scroll set
 * window_, ApplyWindow passes it on to the canvas and the core, and a non-zero redraw_ makes the
 * next paintEvent call the core's redraw callback. Mouse moves and arrow keys end in
 * UpdateCrossHair, which snaps the position and reports it to the core. world_of and client_of
 * convert between pixels and world units through window_ and scale_, the world units per 100
 * pixels.
 */
#include "shell/view/vexon_view.h"

#include <unistd.h>

#include <QCursor>
#include <QTimer>
#include <climits>
#include <string>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "core/board/cmplist_import.h"
#include "core/board/core_start.h"
#include "core/copper/trace_cmds.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/services.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "libs/records/paths.h"
#include "platform/sys/config.h"
#include "platform/sys/module.h"
#include "shell/display_colours.h"
#include "shell/status_panes.h"
#include "shell/ui_port.h"

namespace {
constexpr int64_t kEdge = 1000000000;        // the world's edge
constexpr int64_t kScrollEdge = 1100000000;  // the scroll range's edge
// The world from edge to edge; it still fits in an int32_t.
constexpr int64_t kMaxExtent = 2000000000;
constexpr int64_t kUnit = 100000;            // nm per scroll unit
// kRange times kUnit is kScrollEdge (11000 x 100000), so these three have to change together.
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
  // A window that would cross an edge is shifted, not cut: centre 900000000 with extent 400000000
  // gives 600000000 to 1000000000. This holds both ends inside only while the extent is at most
  // kMaxExtent.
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

CVexonView::CVexonView(QWidget* parent)
    : QAbstractScrollArea(parent),
      end_zoom_window([this] { ZoomBox(); }),
      edit_at_point(obj_edit_at_point),
      toggle_layer([this](int32_t layer) {
        if (layer_exists(layer)) ToggleLayer(layer);
      }) {
  setObjectName("59648");  // the framework's first pane id
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves have to arrive with no button held, or the cross-hair would not follow the pointer.
  viewport()->setMouseTracking(true);
  canvas_.SetWindow(viewport());
  canvas_.Resize(std::max(1, viewport()->width()), std::max(1, viewport()->height()));
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    b->setObjectName(bar == 0 ? "hscroll" : "vscroll");
    connect(b, &QAbstractSlider::actionTriggered, this, [this, bar](int a) { bar_action(bar, a); });
  }
  // The core gets a plain pointer to a member here, which the destructor has to withdraw before
  // canvas_ goes.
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
  // The lower left corner and the scale stay, and only the right and top follow the new size, so a
  // larger viewport shows more of the board at the same zoom.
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
  // The world units one pixel covers, rounded down plus one, which keeps it above 0: scale 25000
  // gives 251.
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
    // redraw_ is 2 after a resize or a scroll and 1 after RequestRedraw; only 2 sets this delay.
    if (redraw_ == 2) canvas_.SetFlushDelay(50);
    canvas_.SetWindow(nullptr);
    scr_call_redraw_callback(0, 0, canvas_.width(), canvas_.height());
    canvas_.SetWindow(viewport());
    redraw_ = 0;
  }
  // The figure comes last and never enters the canvas. As the picture is copied afresh under it,
  // the XOR always starts from clean pixels, and hiding the figure takes no more than a repaint of
  // its region.
  QPainter painter(viewport());
  canvas_.Flush(painter);
  canvas_.Paint(painter, e->rect());
  draw_figure(painter);
  first_paint_ = false;
  in_paint_ = false;
}

// Callers set window_'s left and bottom and scale_; the right and top are taken back from the
// canvas, so they match what its pixels really cover, cut at the world's edge. The core's copy is
// written before window_changed runs, so a listener finds both in step.
void CVexonView::ApplyWindow() {
  canvas_.SetOrigin(window_.left, window_.bottom);
  canvas_.SetFlipY(1);
  canvas_.SetScale(clamp32(scale_));
  CPoint far = canvas_.GetFarCorner();
  window_.right = static_cast<int32_t>(std::min<int64_t>(far.x, kEdge));
  window_.top = static_cast<int32_t>(std::min<int64_t>(far.y, kEdge));
  write_core_window();
  if (window_changed) window_changed();
}

void CVexonView::RequestRedraw(int32_t repaint_frame) {
  redraw_ = 1;
  // repaint() paints before it returns, so the caller finds the new picture on the screen. While
  // the view is hidden it does nothing, and redraw_ stays set for the next paint.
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

// Types: 0 fits the shape being edited or the whole design, 1 the zoom box; 2, 3 and 4 zoom in,
// zoom out and recentre at the cross-hair; 5 keeps the window, 6 refits it to the viewport; 7 and
// 8 zoom in and out about the middle. Other values do nothing.
void CVexonView::Zoom(int32_t type) {
  if (type < 0 || type > 8) return;
  const bool was_drawn = drawn_;
  // The figure is hidden while window_ is still the old one, since its region is worked out from
  // it. This clears drawn_, hence the copy above.
  if (was_drawn) UpdateCrossHair(2);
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
      // The margin of 50 keeps an empty or single-point extent from giving a zero size. The sums
      // are 64-bit, as a corner may lie near the int32_t limits.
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
  // The larger of the two axis scales wins, so the whole area fits. A box of 4000000 x 1000000 in
  // 800 x 600 pixels needs 500000 across and 166666 down; 500000 is taken and the height grows to
  // 3000000 below. A viewport without width gets the widest scale.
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
  // The middle is read from the final window, because place() may have shifted it away from the
  // cross-hair near the world's edge. The pointer and the cross-hair both go there, even when the
  // cross-hair was hidden before.
  if (type >= 2 && type <= 4) {
    const CPoint middle{static_cast<int32_t>((int64_t{window_.left} + window_.right) / 2),
                        static_cast<int32_t>((int64_t{window_.bottom} + window_.top) / 2)};
    QCursor::setPos(viewport()->mapToGlobal(viewport()->rect().center()));
    UpdateCrossHair(1, &middle);
  } else if (was_drawn) {
    UpdateCrossHair(1);
  }
  UpdateScrollBars();
}

// A bar's value is the window's low end in scroll units. From -50000000 to 150000000 the page is
// 2000, the centre 500 and the value -500. The vertical bar uses the negated y, so that its top is
// the highest y. The range has to be set before the value, which Qt clamps to it.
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
  // Qt makes the slider position the value once this handler returns. Putting the old value back
  // first leaves the move to Scroll, which may clamp it or refuse it; the dragged position is
  // therefore read beforehand.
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
  // The automatic codes pick their own bar, whatever the caller passed, and up and down then run
  // as left and right: a smaller value on the vertical bar is a higher y.
  if (code >= kAutoLeft) {
    bar = code >= kAutoUp ? 1 : 0;
    code = code == kAutoLeft || code == kAutoUp ? kAutoLeft : kAutoRight;
  }
  QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const int64_t p = b->pageStep();
  // Whole scroll units are taken before scaling up: a page of 2000 gives a line of 133 units and a
  // page move of 1600. pan_step_ must not be 0.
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
  // With a page of 2000, kTop's centre is clamped from -11000 to -10000 units, which gives -11000,
  // the bar's minimum. A second kTop then returns below without a redraw.
  const int64_t new_pos = round_div(c, kUnit) - p / 2;
  if (new_pos == pos) return;
  {
    const QSignalBlocker block(b);
    b->setValue(static_cast<int32_t>(new_pos));
  }
  // The extent comes from the window, not from the rounded page, so scrolling doesn't alter the
  // zoom.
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

// ---- cross-hair, mouse and keys ----

CPoint CVexonView::world_of(QPoint c) const {
  // Rows count downward and y upward, so the bottom row, h - 1, maps to window_.bottom. At scale
  // 50000 a pixel is 500 units, and in a viewport 600 high row 0 lies 299500 above the bottom.
  const int64_t h = viewport()->height();
  return {clamp32(int64_t{c.x()} * scale_ / 100 + window_.left),
          clamp32((h - 1 - c.y()) * scale_ / 100 + window_.bottom)};
}

QPoint CVexonView::client_of(CPoint w) const {
  const int64_t h = viewport()->height();
  return {static_cast<int>((int64_t{w.x} - window_.left) * 100 / scale_),
          static_cast<int>(h - 1 - (int64_t{w.y} - window_.bottom) * 100 / scale_)};
}

// Rounds both coordinates to the nearest multiple of the step, halves away from zero: with step
// 100, 149 becomes 100, 150 becomes 200 and -150 becomes -200. Returns 1 when the point was
// already on the grid; a step of 0 or less leaves it as it is.
int32_t CVexonView::SnapToCursorStep(CPoint* p) const {
  const int64_t step = cursor_get_step();
  if (step <= 0) return 1;
  auto snap = [step](int32_t v) {
    int64_t r = std::llabs(int64_t{v}) % step, a = std::llabs(int64_t{v}) - r;
    if (2 * r >= step) a += step;
    return clamp32(v < 0 ? -a : a);
  };
  CPoint s{snap(p->x), snap(p->y)};
  const int32_t on = s.x == p->x && s.y == p->y ? 1 : 0;
  *p = s;
  return on;
}

// The strips the figure covers: the row and column through the position
// (pan and normal), or the zoom box's edges.
QRegion CVexonView::figure_region() const {
  const QPoint c = client_of({cross_x_, cross_y_});
  const QRect all = viewport()->rect();
  if (mode_ == 2 && anchor_set_) {
    // Only a thin ring along the edges is repainted, not the inside. Growing by one pixel takes in
    // the right and bottom lines, which drawRect puts one pixel past the rectangle.
    QRect box = QRect(client_of({zoom_x1_, zoom_y1_}), c).normalized().adjusted(-1, -1, 1, 1);
    return QRegion(box).subtracted(QRegion(box.adjusted(2, 2, -2, -2)));
  }
  // One more than the 25 pixels draw_figure uses for its arms and arrows. A figure that reaches
  // further needs a larger value here, or traces of it stay behind.
  const int g = 26;
  return QRegion(QRect(all.left(), c.y() - g, all.width(), 2 * g + 1)) |
         QRegion(QRect(c.x() - g, all.top(), 2 * g + 1, all.height()));
}

void CVexonView::draw_figure(QPainter& p) const {
  if (!drawn_) return;
  if (std::llabs(int64_t{cross_x_}) > kEdge || std::llabs(int64_t{cross_y_}) > kEdge) return;
  p.save();
  // XOR with white inverts the picture and XOR with blue flips its blue part, so the lines show on
  // light and dark ground alike.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QPen blue(QColor(0, 0, 255), 0), white(QColor(255, 255, 255), 0);
  const QPoint c = client_of({cross_x_, cross_y_});
  const int x = c.x(), y = c.y(), w = viewport()->width(), h = viewport()->height();
  if (mode_ == 2 && anchor_set_) {
    p.setPen(white);
    p.drawRect(QRect(client_of({zoom_x1_, zoom_y1_}), c).normalized());
    p.restore();
    return;
  }
  const int g = 25;  // a quarter of the scale: 25 pixels
  const bool pan = mode_ == 3 || mode2_ == 3;
  const int small = pan ? g / 2 : g / 4;
  p.setPen(blue);
  p.drawLine(0, y, x - g, y);
  p.drawLine(x + g, y, w - 1, y);
  p.drawLine(x, 0, x, y - g);
  p.drawLine(x, y + g, x, h - 1);
  p.drawLine(x - small, y, x + small, y);
  p.drawLine(x, y - small, x, y + small);
  p.setPen(white);
  p.drawLine(x - g, y, x - small - 1, y);
  p.drawLine(x + small + 1, y, x + g, y);
  p.drawLine(x, y - g, x, y - small - 1);
  p.drawLine(x, y + small + 1, x, y + g);
  if (pan) {
    const int a = g / 4, m = g - a;
    p.drawPolyline(QPolygon({QPoint(x - a, y - m), QPoint(x, y - g), QPoint(x + a, y - m)}));
    p.drawPolyline(QPolygon({QPoint(x - a, y + m), QPoint(x, y + g), QPoint(x + a, y + m)}));
    p.drawPolyline(QPolygon({QPoint(x - m, y - a), QPoint(x - g, y), QPoint(x - m, y + a)}));
    p.drawPolyline(QPolygon({QPoint(x + m, y - a), QPoint(x + g, y), QPoint(x + m, y + a)}));
  }
  p.restore();
}

void CVexonView::set_position(int32_t x, int32_t y) {
  cross_x_ = x, cross_y_ = y;
}

// Mode 0 moves a figure that is shown, 1 shows it and 2 hides it; without a point it stays at its
// place. The zoom box follows the pointer freely, while in the other mouse modes the point is
// snapped.
void CVexonView::UpdateCrossHair(int32_t mode, const CPoint* point) {
  if (!drawn_ && mode != 1) return;
  CPoint t = point ? *point : CPoint{cross_x_, cross_y_};
  if (mode_ != 2) SnapToCursorStep(&t);
  if (t.x != cross_x_ || t.y != cross_y_ || mode != 0) {
    // The old region has to be taken before the position changes; with the new one added, a single
    // repaint erases and draws.
    QRegion dirty = drawn_ ? figure_region() : QRegion();
    if (mode == 2) {
      set_position(t.x, t.y);
      drawn_ = false;
    } else {
      set_position(t.x, t.y);
      drawn_ = true;
      dirty |= figure_region();
    }
    viewport()->update(dirty);
  }
  const CPoint lo = world_of({0, viewport()->height() - 1});
  const CPoint hi = world_of({viewport()->width() - 1, 0});
  if (cross_x_ >= lo.x && cross_x_ <= hi.x && cross_y_ >= lo.y && cross_y_ <= hi.y) {
    cursor_set_pos(cross_x_, cross_y_);
    status_panes_update(0);
  }
}

void CVexonView::SetMouseMode(int32_t mode) {
  mode_ = mode;
  mode2_ = 0;
  // Leaving the zoom box mode forgets its first corner, but the zoom_ coordinates stay for
  // end_zoom_window to use.
  if (mode != 2) anchor_set_ = false;
}

// Pans when the point is within 10 pixels of a viewport edge, on both axes in a corner. Returns 0
// when the window didn't move, as at the end of the range, so that the caller goes on with an
// ordinary move.
int32_t CVexonView::AutoScroll(QPoint c) {
  const int w = viewport()->width(), h = viewport()->height();
  const CPoint before{window_.left, window_.bottom};
  if (c.x() < 10) Scroll(0, kAutoLeft);
  else if (c.x() >= w - 10) Scroll(0, kAutoRight);
  if (c.y() < 10) Scroll(1, kAutoUp);
  else if (c.y() >= h - 10) Scroll(1, kAutoDown);
  if (before.x == window_.left && before.y == window_.bottom) return 0;
  // The board has moved under the pointer, so the pointer is put back on the cross-hair's world
  // position.
  QCursor::setPos(viewport()->mapToGlobal(client_of({cross_x_, cross_y_})));
  UpdateCrossHair(1);
  mouse_in_view_ = true;
  return 1;
}

void CVexonView::MoveCursorBy(int32_t dx, int32_t dy) {
  const QPoint from = client_of({cross_x_, cross_y_});
  // Looks for the smallest multiple of the step that moves more than one pixel. At scale 1000000 a
  // pixel is 10000 units, so a step of 1000, starting on a pixel boundary, is taken 20 times.
  // Keeping to multiples leaves the position on the grid.
  for (int64_t k = 1; k < 1000000; ++k) {
    const CPoint to{clamp32(cross_x_ + k * dx), clamp32(cross_y_ + k * dy)};
    const QPoint c = client_of(to);
    if ((dx && std::abs(c.x() - from.x()) <= 1) || (dy && std::abs(c.y() - from.y()) <= 1)) continue;
    if (AutoScroll(c)) return;
    UpdateCrossHair(0, &to);
    QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    // On the axis that doesn't move, the pointer keeps its own coordinate rather than jumping to
    // the snapped one.
    QCursor::setPos(viewport()->mapToGlobal(QPoint(dx ? c.x() : pointer.x(), dy ? c.y() : pointer.y())));
    return;
  }
}

void CVexonView::FunctionKey(int32_t command) {
  static const struct { int32_t command, code; } kKeys[] = {
      {32928, 514}, {32929, 515}, {32930, 516}, {32931, 517}, {32932, 518},
      {32933, 519}, {32934, 520}, {32935, 521}, {32927, 522}};
  if (!ready_) return;
  for (const auto& k : kKeys)
    if (k.command == command) keypre_dispatch(k.code);
}

bool CVexonView::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Enter && !first_paint_) {
    UpdateCrossHair(1);
    viewport()->setCursor(Qt::BlankCursor);   // the cross-hair is the cursor
    mouse_in_view_ = true;
  } else if (e->type() == QEvent::Leave) {
    UpdateCrossHair(2);
    viewport()->setCursor(Qt::ArrowCursor);
    mouse_in_view_ = false;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void CVexonView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint c = e->position().toPoint();
  if ((e->modifiers() & Qt::ShiftModifier) && AutoScroll(c)) return;
  const CPoint w = world_of(c);
  UpdateCrossHair(0, &w);
}

void CVexonView::mousePressEvent(QMouseEvent* e) {
  viewport()->setFocus();
  if (e->button() != Qt::LeftButton || mode_ != 2) return;
  const CPoint w = world_of(e->position().toPoint());
  if (!anchor_set_) {
    const bool was = drawn_;
    // The figure's region depends on mode_ and anchor_set_, so the cross is hidden before the
    // anchor turns it into a box. The same order holds at the second corner and when the right
    // button cancels.
    UpdateCrossHair(2);
    zoom_x1_ = w.x, zoom_y1_ = w.y;
    anchor_set_ = true;
    set_position(w.x, w.y);
    if (was) UpdateCrossHair(1);
    return;
  }
  zoom_x2_ = w.x, zoom_y2_ = w.y;
  UpdateCrossHair(2);
  SetMouseMode(0);
  if (end_zoom_window) end_zoom_window();
}

void CVexonView::mouseReleaseEvent(QMouseEvent* e) {
  // buttons() leaves out the button just released, so this means the middle one is still held:
  // with it, left zooms out and right zooms in.
  const bool middle = e->buttons() & Qt::MiddleButton;
  if (e->button() == Qt::LeftButton) {
    if (middle) Zoom(3);
  } else if (e->button() == Qt::RightButton) {
    if (middle) {
      Zoom(2);
    } else if (mode_ == 2) {
      const bool was = drawn_;
      UpdateCrossHair(2);
      SetMouseMode(0);
      if (was) UpdateCrossHair(1);
    } else if (!drawn_) {
      UpdateCrossHair(1);
    }
  }
}

void CVexonView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The snapped cross-hair position is used, not the event's own point.
  if (e->button() == Qt::LeftButton && core_interaction_state() == 0 && edit_at_point)
    edit_at_point(cross_x_, cross_y_);
}

void CVexonView::keyPressEvent(QKeyEvent* e) {
  if (!PreTranslateKey(e)) QAbstractScrollArea::keyPressEvent(e);
}

// Returns true when the key was used. While an edit field has the focus nothing is taken, so
// digits and letters reach the field.
bool CVexonView::PreTranslateKey(QKeyEvent* e) {
  if (e->type() != QEvent::KeyPress || (edit_field_focused && edit_field_focused())) return false;
  const int32_t step = cursor_get_step();
  if (e->modifiers() & Qt::ControlModifier) {
    if (e->key() != Qt::Key_Q) return false;
    key_reset_origin(0);
    return true;
  }
  int32_t layer = 0;
  switch (e->key()) {
    case Qt::Key_Left: MoveCursorBy(-step, 0); return true;
    case Qt::Key_Up: MoveCursorBy(0, step); return true;
    case Qt::Key_Right: MoveCursorBy(step, 0); return true;
    case Qt::Key_Down: MoveCursorBy(0, -step); return true;
    case Qt::Key_T: layer = -1; break;
    case Qt::Key_B: layer = -2; break;
    case Qt::Key_0: layer = 10; break;
    // With the mouse grabbed, moves still arrive when the pointer leaves the viewport, so panning
    // with Shift goes on until keyReleaseEvent lets go.
    case Qt::Key_Shift: viewport()->grabMouse(); return true;
    default:
      if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9) layer = e->key() - Qt::Key_0;
      else return false;
  }
  if (toggle_layer) toggle_layer(layer);
  return true;
}

void CVexonView::HandleMouse(QMouseEvent* e) {
  switch (e->type()) {
    case QEvent::MouseMove: mouseMoveEvent(e); break;
    case QEvent::MouseButtonPress: mousePressEvent(e); break;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(e); break;
    case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(e); break;
    default: break;
  }
}

void CVexonView::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift) viewport()->releaseMouse();
  QAbstractScrollArea::keyReleaseEvent(e);
}

void CVexonView::ToggleLayer(int32_t layer) {
  disp_toggle_layer_visible(lay_num_to_index(layer));
  RequestRedraw(1);
}

int32_t CVexonView::Command(int32_t id) {
  switch (id) {
    case 32850: Zoom(0); return 1;
    case 32847: Zoom(7); return 1;
    case 32848: Zoom(8); return 1;
    case 32851: RequestRedraw(0); return 1;
    // Runs the command from the event loop after the current handler has returned; with this as
    // context, it is dropped if the view goes first.
    case 32959: QTimer::singleShot(0, this, [this] { Command(57607); }); return 1;
    case 57607:
    case 57608: RunPost(false); return 1;
    case 32923: RunPost(true); return 1;
    default: return 0;
  }
}

void CVexonView::RunPost(bool drill) {
  const char* path = dsg_path();
  if (!path || !*path) {
    err_box(49, 0, 0);
    return;
  }
  char file[PATH_MAX];
  std::snprintf(file, sizeof file, "%s", path);
  path_set_ext(file, sizeof file, ".IPF");
  char cwd[PATH_MAX];
  // The working directory belongs to the whole process, so it is noted here and put back after the
  // module's call. If the program's directory can't be entered, nothing is loaded.
  const bool saved = getcwd(cwd, sizeof cwd) != nullptr;
  if (chdir(sys::program_dir().c_str()) != 0) return;
  sys::Module post("libTazmirel.so");
  using Instance = void* (*)();
  using Plot = int (*)(const char*, int, void*);
  using Drill = int (*)(const char*, void*);
  auto instance = reinterpret_cast<Instance>(post.symbol("TazmirelGetInstance"));
  auto plot = reinterpret_cast<Plot>(post.symbol("TazmirelPlot"));
  auto drill_fn = reinterpret_cast<Drill>(post.symbol("TazmirelDrill"));
  // The instance call comes before the plot or drill call; a symbol the module lacks is skipped.
  if (instance) instance();   // the module's resources are its own
  if (drill && drill_fn) drill_fn(file, this);
  else if (!drill && plot) plot(file, 0, this);
  if (saved && chdir(cwd) != 0) return;
}
