// The board view: the frame's central widget with two scroll bars. It owns
// the canvas the core draws on in world units, keeps the visible world
// window and its scale, and serves redraw requests from its paint handler.
#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRegion>
#include <cstdint>
#include <functional>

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
  void SetWindow(const ViewWindow& w) { window_ = w; }  // Zoom(6) then rescales to it
  void ApplyWindow();
  void UpdateScrollBars();
  void RedrawForEditor();
  // bar 0 horizontal, 1 vertical; thumb for the thumb codes.
  void Scroll(int32_t bar, int32_t code, int32_t thumb = 0);
  QSize GetClientSize() const;

  // ---- cross-hair, mouse and keys ----
  // mode 0 move to the point (null: where it is), 1 show, 2 hide.
  void UpdateCrossHair(int32_t mode, const CPoint* point = nullptr);
  // Both coordinates to the nearest multiple of the cursor step, halves away
  // from zero; 1 when the point was on the step already.
  int32_t SnapToCursorStep(CPoint* point) const;
  void MoveCursorBy(int32_t dx, int32_t dy);
  // Within 10 pixels of an edge: scrolls by the pan step and gives 1.
  int32_t AutoScroll(QPoint client);
  // Flips a layer's visibility (-1 top, -2 bottom, k inner k) and repaints.
  void ToggleLayer(int32_t layer);
  // The function-key commands 32927 to 32935; nothing until the view is ready.
  void FunctionKey(int32_t command);
  // Arrows, layer keys and Ctrl+Q, while the edit bar's value field does
  // not have the focus: true when taken.
  bool PreTranslateKey(QKeyEvent* e);
  // The input pump hands the view its mouse messages: move, press, release.
  void HandleMouse(QMouseEvent* e);
  // 0 normal, 2 the rubber-band zoom window; the secondary mode is cleared.
  void SetMouseMode(int32_t mode);
  void SetSecondaryMode(int32_t mode) { mode2_ = mode; }
  int32_t mouse_mode() const { return mode_; }
  bool crosshair_drawn() const { return drawn_; }
  CPoint crosshair() const { return {cross_x_, cross_y_}; }
  bool mouse_in_view() const { return mouse_in_view_; }
  CPoint world_of(QPoint client) const;
  QPoint client_of(CPoint world) const;
  // The frame's end of the zoom window (it zooms with ZoomBox); the object
  // edit of a double click; the layer toggle of the layer keys.
  std::function<void()> end_zoom_window;
  std::function<int32_t(int32_t, int32_t)> edit_at_point;
  std::function<void(int32_t)> toggle_layer;
  // The edit bar's value field has the focus (keys are left alone).
  std::function<bool()> edit_field_focused;
  // Told when the window's origin or scale changed (the bird's-eye marker).
  std::function<void()> window_changed;

  // The view's commands: 32850 zoom full, 32847 in, 32848 out, 32851
  // redraw, 32959 print (posts 57607), 57607/57608 post processing, 32923
  // drill output. 1 when the id is one of them.
  int32_t Command(int32_t id);
  // Post processing (drill false) or drill output of the design's ".IPF"
  // file through the outside module, run in the program directory.
  void RunPost(bool drill);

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
  bool viewportEvent(QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void bar_action(int32_t bar, int action);
  void write_core_window();
  QRegion figure_region() const;
  void draw_figure(QPainter& p) const;
  void set_position(int32_t x, int32_t y);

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
  bool drawn_ = false;             // the cross-hair is on the screen
  bool anchor_set_ = false;        // the zoom window's first corner was given
  int32_t mode_ = 0, mode2_ = 0;   // mouse mode and the secondary mode
  bool mouse_in_view_ = false;
  QBasicTimer ready_timer_;       // timer 35: the function keys act once it fired
};
