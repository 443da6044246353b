// The bird's-eye bar: the whole board small, with a rectangle marking what
// the board view shows. A left drag zooms the view to the box, a right
// click recentres it. The picture is kept in an image drawn through the
// adapter, so moving the marker never draws the board again.
#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "shell/view/draw_context.h"

class CVexonView;

class CBirdsEyeViewer : public QWidget {
 public:
  explicit CBirdsEyeViewer(QWidget* parent = nullptr);
  void SetView(CVexonView* view) { view_ = view; }
  // World units per 100 pixels that fit the grown extents into the client
  // area, 10,000 .. 105,833,333.
  int32_t ComputeScale();
  // 0 erase the old marker and draw the current one, 1 draw, 2 erase.
  void UpdateViewRect(int32_t mode);
  // The picture is drawn again at the next paint.
  void RefreshPicture() { picture_ = QImage(); }
  int32_t pictures() const { return pictures_; }  // board drawings so far
  int32_t scale() const { return scale_; }
  QPoint logical_of(QPoint device) const;           // 1/1200 inch
  QPoint device_of(QPoint logical) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void draw_picture();
  double pixels_per_unit() const;
  QRect marker_device() const;
  CVexonView* view_ = nullptr;
  CDrawContext adapter_;
  QImage picture_;
  int32_t scale_ = 105833333;
  int32_t left_ = 0, top_ = 0;          // nm: the picture's left and top
  QPoint start_, last_;                 // rubber band, logical units
  bool moved_ = false, tracking_ = false;
  bool marked_ = false;                 // the marker is on the screen
  int32_t mark_[4] = {0, 0, 0, 0};      // view window marked: left, top, right, bottom
  int32_t pictures_ = 0;
};

// The bar's body (dialog 136): the frame puts it into its dock.
class CBirdsEyeBar : public QWidget {
 public:
  explicit CBirdsEyeBar(QWidget* parent = nullptr);
  CBirdsEyeViewer* viewer() const { return viewer_; }

 private:
  CBirdsEyeViewer* viewer_;
};
