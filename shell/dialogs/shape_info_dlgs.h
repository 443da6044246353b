// The shape editor's element information dialogs: "Shape pad info" (291),
// "Shape vertex info" (292), "Shape arc info" (313), "Shape name info"
// (293) and "Shape alias info" (294). They show the texts the editor's
// "Info object" computed (shell/info_texts.h); OK is their only action.
#pragma once
#include "shell/dialogs/info_dlgs.h"

namespace dlg {

class CShapePadInfoDlg : public CInfoTextsDlg {
 public:
  CShapePadInfoDlg(InfoTexts texts, QWidget* parent);
};
class CShapeVertexInfoDlg : public CInfoTextsDlg {
 public:
  CShapeVertexInfoDlg(InfoTexts texts, QWidget* parent);
};
class CShapeArcInfoDlg : public CInfoTextsDlg {
 public:
  CShapeArcInfoDlg(InfoTexts texts, QWidget* parent);
};
// Template 293 with the name flag 1 (the name label), 294 with 0 (the alias).
class CShapeNameInfoDlg : public CInfoTextsDlg {
 public:
  CShapeNameInfoDlg(int template_id, int name, InfoTexts texts, QWidget* parent);
};

}  // namespace dlg

// Dialogs 291, 292, 313, 293 and 294 (texts: the fields) for the port.
void register_shape_info_dialogs();
