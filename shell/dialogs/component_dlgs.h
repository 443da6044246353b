// "Place component" (235) and "Edit component" (124): the component's
// names, shape (from memory, a library or another design file), rotation,
// side and position, and for a placed component its lock and text sizes.
//
// The commands reach them by id with these values:
//   235 texts [reference, value, shape]; ints [rotation in degrees (negative
//       on the bottom, -360 bottom at 0), fixed position, x, y], x and y
//       relative to the board reference point. OK per placement.
//   124 texts [0] the component's reference designator (handed in; after an
//       Apply it names the component again); the dialog's fields travel in
//       the rest while it ends with 1706 ("&Text position>>") and is shown
//       again, so they survive the text move. 1 OK (applied), 0 Cancel.
#pragma once
#include <QComboBox>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/dialogs/shape_source.h"
#include "shell/ui_port.h"

struct CompRec;

namespace dlg {

// Rotation and side as one number of degrees: r on the top, -r on the
// bottom, -360 for the bottom at 0. degrees is brought into 0..359 first.
int32_t encode_rotation(int32_t degrees, bool bottom);
// The leading whole number of a rotation text ("90 Degrees" is 90).
int32_t parse_rotation(const std::string& text);
// The name as the design keeps it: trimmed, blanks '_', ',' '.', upper case.
std::string normalize_name(const std::string& name);

// The rules both dialogs share, over the embedded shape source list.
class CComponentFormDlg : public ui::Dialog, public CShapeSourceList {
 public:
  CComponentFormDlg(int template_id, QWidget* parent);

  QPushButton* GetShowButton() override;
  void SetSourceKind(int32_t kind) override;

 protected:
  // Builds the controls both dialogs have, from the top left at (x, y).
  void BuildCommon(int x, int y);
  // The group "Position" with the X and Y edits, below the common part.
  void BuildPosition();
  void UpdateShowButton();
  void ShowRotation(int32_t stored);   // the combos from a stored rotation
  int32_t ReadRotation();              // the stored rotation from the combos
  // The reference designator check: empty or used by another component
  // than own shows its box; false then.
  bool CheckRefdes(const std::string& ref, const CompRec* own);
  // Loads name from the kind's file entry: false keeps the dialog open.
  // With message, a file that cannot be read says so.
  bool LoadFromFile(const std::string& name, bool message);
  void OnSourceClicked(int32_t kind);
  virtual void OnLibrarySelection();
  // Shows the selected shape in the preview.
  void OnShow();
  QString SelectedText(int id) const;

  int32_t source_ = 0;
  bool show_for_local_ = false;   // "&Show" also for shapes in memory
  std::string lib_entry_, shape_entry_;
};

class CPlaceComponentDlg : public CComponentFormDlg {
 public:
  explicit CPlaceComponentDlg(QWidget* parent = nullptr);
  // Values in and out as listed above.
  void Load(const DialogValues& v);
  void Store(DialogValues& v) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
  void OnLibrarySelection() override;
  void EnablePosition();

 private:
  std::string refdes_, value_, shape_name_, chosen_;
  int32_t rotation_ = 0, fixed_ = 0, x_ = 0, y_ = 0;
};

class CEditComponentDlg : public CComponentFormDlg {
 public:
  CEditComponentDlg(CompRec* comp, QWidget* parent = nullptr);
  void Load(const DialogValues& v);
  void Store(DialogValues& v) const;
  CompRec* component() const { return comp_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
  void OnApply();
  void OnTextPosition();
  bool Validate();
  void Apply();
  void LoadFromRecord();
  void ShowFields();

 private:
  CompRec* comp_;
  std::string refdes_, value_, shape_name_, chosen_;
  int32_t rotation_ = 0, locked_ = 0, x_ = 0, y_ = 0;
  int32_t ref_h_ = 0, ref_w_ = 0, ref_t_ = 0, val_h_ = 0, val_w_ = 0, val_t_ = 0;
  bool initialised_ = false;
};

}  // namespace dlg

// Registers 235 and 124, "Component attributes" (265) and the search, list,
// renumber and text size dialogs (277, 289, 112, 310).
void register_component_dialogs();
