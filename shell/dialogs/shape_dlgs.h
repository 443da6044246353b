// "Shape list" (192) and "Shape preview" (307) with its viewer: the shapes
// of memory, a library or a design file, one of them drawn to fit; "Shape
// copy" (314); the shape editor's "Preferences (Shape)" (205) and "Shape
// attributes" (299).
//
// Values: 192 none. 307 texts [shape name]; the shape is in the shape-editor
// buffers (ShowShapePreview loads it). 314 texts [source shape, new name
// (normalised after OK)], kept across its "&From screen >>" loop; the copy
// is made before OK ends it. 205 ints [initialised, unit, mouse grid, visual grid, visual grid
// flag, pad code, pad layer mask]: the members, kept in the opener's values
// across its "Set origin >>" loop. 299 none: it edits the shape-editor
// buffers' attribute table.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/dialogs/shape_source.h"
#include "shell/ui_port.h"
#include "shell/view/coord_edit.h"
#include "shell/view/draw_context.h"

class CGridList;

namespace dlg {

// The child window "viewer" (1975) that draws the shape of the buffers.
class CShapeViewer : public QWidget {
 public:
  explicit CShapeViewer(std::string name, QWidget* parent = nullptr);
  // The zoom divisor that fits W by H (1/1200 inch) into w by h pixels at
  // the given dots per inch: one inch of the shape is 100 / divisor inches
  // on the screen; at least 1, at most 5000.
  static int32_t Divisor(int32_t W, int32_t H, int32_t w, int32_t h, int32_t dpi_x, int32_t dpi_y);
  // The view of the buffers' shape: window origin and size in 1/1200 inch;
  // false for a shape without anything to draw.
  bool ComputeView(int32_t* ox, int32_t* oy, int32_t* W, int32_t* H) const;
  int32_t divisor() const { return divisor_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string name_;
  CDrawContext dc_;
  int32_t divisor_ = 1;
};

class CShapePreviewDlg : public ui::Dialog {
 public:
  explicit CShapePreviewDlg(const std::string& name, QWidget* parent = nullptr);
  CShapeViewer* viewer() const { return viewer_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  CShapeViewer* viewer_;
};

class CShapeListDlg : public ui::Dialog, public CShapeSourceList {
 public:
  explicit CShapeListDlg(QWidget* parent = nullptr);
  void SetSourceKind(int32_t kind) override;
  void OnShapeSelectionChanged() override;

 protected:
  bool OnInitDialog() override;

 private:
  void Preview();
};

class CShapeCopyDlg : public ui::Dialog, public CShapeSourceList {
 public:
  CShapeCopyDlg(DialogValues& values, QWidget* parent = nullptr);
  void SetSourceKind(int32_t kind) override;
  void OnShapeSelectionChanged() override;
  void SetSourceShape(const std::string& name) { shape_ = name; }
  const std::string& GetNewShapeName() const { return new_name_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void TakeControls();
  void Keep();
  bool Copy();
  void Preview();
  DialogValues& v_;
  std::string shape_, entry_, new_name_;
};

class CShapeAttributesDlg : public ui::Dialog {
 public:
  explicit CShapeAttributesDlg(QWidget* parent = nullptr);
  void OnAdd();
  void OnRemove();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateButtons();
  void EndKeywordEdit();
  CGridList* grid_ = nullptr;
};

class CShapePreferencesDlg : public ui::Dialog {
 public:
  CShapePreferencesDlg(DialogValues& values, QWidget* parent = nullptr);
  void ToggleLayer();   // the pad-layer grid's double click
  void OnUnit();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void TakeControls();
  void ShowGrids();
  void Keep();   // the members into the values
  DialogValues& v_;
  CGridSizeList mouse_list_, visual_list_;
  int32_t unit_ = 0, mouse_ = 0, visual_ = 0, visual_on_ = 0, pad_code_ = 1;
  uint32_t layers_ = 0xFFFFFFFFu;
  CGridList* grid_ = nullptr;
};

}  // namespace dlg

// Registers 192, 205, 299, 307 and 314.
void register_shape_dialogs();
