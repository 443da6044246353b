// Small controls of the bars and dialogs: a combo box listing bitmaps, the
// via-shift button (five states chosen by where it is clicked), a framed
// bitmap picture, and the "Warning" dialog with its "Don't ask again for
// this session" box. Bitmaps are resources by id (":/bitmaps/<id>").
#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

// The bitmap resource id; false (bitmap untouched) when there is none.
bool load_bitmap(int32_t id, QPixmap* bitmap);

// 1 once a user checked "Don't ask again for this session" in any warning
// dialog; never cleared while the program runs. Callers show the dialog
// only while it is 0.
extern uint8_t warning_suppressed;

// Compares two zero-terminated names byte by byte as unsigned bytes: -1, 0
// or 1.
int32_t record_name_compare(const char* a, const char* b);

// Items are bitmaps the owner keeps alive; each item is its bitmap's height
// plus 4 high, the bitmap 4 pixels right and 2 below the item's corner.
class CBitmapComboBox : public QComboBox {
 public:
  explicit CBitmapComboBox(QWidget* parent = nullptr);
  int AddBitmap(const QPixmap* bitmap);  // the new item's index
  const QPixmap* bitmap_at(int index) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// State 0 is the centre, 1 to 4 the corners (1 upper right, 2 lower right,
// 3 lower left, 4 upper left); a click picks the state by its zone and then
// clicks as any button does. The owner reads state() after the click.
class CViaShiftButton : public QAbstractButton {
 public:
  explicit CViaShiftButton(QWidget* parent = nullptr);
  // Normal and state 1 to 4 bitmaps; an id of 0 asks for nothing. False when
  // a requested bitmap is missing (the others are kept; a state without its
  // bitmap shows the normal one). Without the normal bitmap nothing loads.
  bool LoadBitmaps(int32_t normal, int32_t s1, int32_t s2, int32_t s3, int32_t s4);
  void SetState(int32_t state);
  int32_t state() const { return state_; }
  // The zones: vertical split x, horizontal split y, centre rectangle.
  int32_t split_x() const { return split_x_; }
  int32_t split_y() const { return split_y_; }
  QRect centre() const { return QRect(QPoint(centre_[0], centre_[1]), QPoint(centre_[2], centre_[3])); }
  // The state a click at (x, y) gives.
  int32_t ZoneAt(int32_t x, int32_t y) const;
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void FitToBitmap();
  void SetZones(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int32_t bw_ = 0, bh_ = 0;
  QPixmap bitmaps_[5];  // normal, states 1 to 4
  int32_t split_x_ = 0, split_y_ = 0;
  int32_t centre_[4] = {0, 0, 0, 0};
  bool focus_drawn_ = false;
  int32_t state_ = 0;
};

// A bitmap in a 3-D frame (highlight showing at the right and bottom).
class CBitmapStatic : public QWidget {
 public:
  explicit CBitmapStatic(QWidget* parent = nullptr);
  // Shows the bitmap resource id (the previous one is freed); the control
  // becomes the bitmap plus 4 pixels each way.
  void ShowBitmap(int32_t id);
  bool has_bitmap() const { return !bitmap_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap bitmap_;
};

// Template 334, "Warning": text 2023 in a frame, check box 2022 "Don't ask
// again for this session", OK. OK with the box checked sets
// warning_suppressed.
class CWarningDlg : public ui::Dialog {
 public:
  CWarningDlg(const std::string& text, QWidget* parent);
  int32_t dont_ask() const { return dont_ask_; }

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string text_;
  int32_t dont_ask_ = 0;
};

// Shows text in a CWarningDlg unless warnings are suppressed; true when it
// was shown.
bool show_warning(const std::string& text, QWidget* parent);
