// The board view: the frame's central widget with two scroll bars. It owns
// the canvas the core draws on in world units, keeps the visible world
// window and its scale, and serves redraw requests from its paint handler.
#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <cstdint>

#include "shell/view/draw_canvas.h"

// Scroll codes of Scroll(): the bar actions, then the automatic scrolling's
// private codes (63001/63002 horizontal, 63003/63004 vertical).
enum ScrollCode : int32_t {
  kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
  kTop = 6, kBottom = 7, kEndScroll = 8,
  kAutoLeft = 63001, kAutoRight = 63002, kAutoUp = 63003, kAutoDown = 63004,
};

struct ViewWindow {
  int32_t left, top, right, bottom;  // nm; y grows upwards, so top > bottom
};

class CVexonView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CVexonView(QWidget* parent = nullptr);
  ~CVexonView() override;

  // 0 full design, 1 the zoom-window box, 2 in and 3 out about the
  // cross-hair, 4 pan to it, 5 recentre, 6 rescale, 7 in and 8 out about
  // the centre.
  void Zoom(int32_t type);
  void ZoomBox() { Zoom(1); }
  void RequestRedraw(int32_t repaint_frame);
  void GetWindow(ViewWindow* w) const { *w = window_; }
  void ApplyWindow();
  void UpdateScrollBars();
  void RedrawForEditor();
  // bar 0 horizontal, 1 vertical; thumb for the thumb codes.
  void Scroll(int32_t bar, int32_t code, int32_t thumb = 0);
  QSize GetClientSize() const;

  CDrawCanvas& canvas() { return canvas_; }
  int64_t scale() const { return scale_; }
  bool ready() const { return ready_; }
  int32_t redraw_request() const { return redraw_; }
  int32_t paints() const { return paints_; }  // paint events served
  void SetCrossHair(int32_t x, int32_t y) { cross_x_ = x, cross_y_ = y; }
  void SetZoomWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // "Pan step" of the settings: the page is divided by it for the pan step.
  void SetPanStep(int32_t n) { pan_step_ = n > 0 ? n : 4; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void scrollContentsBy(int, int) override {}

 private:
  void bar_action(int32_t bar, int action);
  void write_core_window();

  CDrawCanvas canvas_;
  ViewWindow window_{-1000000, 1000000, 1000000, -1000000};
  int64_t scale_ = 80000;          // world units per 100 pixels
  int32_t redraw_ = 1;             // 0 none, 1 redraw, 2 redraw with the flush held back
  bool in_paint_ = false;
  bool first_paint_ = true;
  bool ready_ = false;
  int32_t cross_x_ = 0, cross_y_ = 0;
  int32_t zoom_x1_ = 0, zoom_y1_ = 0, zoom_x2_ = 0, zoom_y2_ = 0;
  int32_t pan_step_ = 4;
  int32_t paints_ = 0;
  QBasicTimer ready_timer_;       // timer 35: the function keys act once it fired
};
