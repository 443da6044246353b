// Display colours as the user picks them: the 32-colour array with its
// nearest-entry search, the swatch button of the colour pages, and the
// palette dialog that edits all 32 display colours.
#pragma once
#include <QAbstractButton>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/sys/win_types.h"
#include "platform/ui/dialog.h"

class CPaletteColors {
 public:
  using Array = std::array<COLORREF, 32>;
  static Array& Load(Array& colours);  // the 32 display colours
  // A negative index gives entry 0, one above 31 entry 31.
  static COLORREF GetAt(const Array& colours, int32_t index);
  // |dR| + |dG| + |dB|; the first of equal distances wins.
  static int32_t FindNearest(const Array& colours, COLORREF colour);
};

int32_t palette_color_distance(COLORREF a, COLORREF b);

class CColorSwatch : public QAbstractButton {
 public:
  explicit CColorSwatch(QWidget* parent = nullptr);
  // The swatches that lose their selection when this one is selected.
  void SetGroup(const int32_t* ids, int32_t count);
  bool IsSelected() const { return selected_; }
  void SetSelected(bool flag);
  // 1 when a colour was taken; 0 for Cancel or another kind.
  int32_t EditColor();

  COLORREF colour = 0;
  int32_t edit_kind = 0;            // 0 the palette dialog, 1 the colour dialog, 2 the same, nearest solid
  QWidget* update_window = nullptr; // a ui::Dialog or ui::PropertyPage saved after a change

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void clicked_once();
  bool selected_ = false;
  std::vector<int32_t> group_;
};

class CColorPaletteDlg : public ui::Dialog {
 public:
  explicit CColorPaletteDlg(QWidget* parent = nullptr);
  void SetColor(COLORREF c) { current_ = c; }
  COLORREF GetColor() const { return current_; }
  CColorSwatch* swatch(int32_t i) const { return swatches_[i]; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnEditColor();
  COLORREF current_;
  CColorSwatch* swatches_[32];
};
