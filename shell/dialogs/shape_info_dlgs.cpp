/*
 * Pairs the control ids of the shape editor's information templates with label texts, and
 * registers a launcher for each template. A launcher passes the caller's field texts to its dialog
 * class, which hands them with the matching table to the shared base class. It runs the dialog
 * modally and returns 1 after OK, otherwise 0.
 */
#include "shell/dialogs/shape_info_dlgs.h"

#include "platform/ui/control_ids.h"
#include "shell/dialogs/dialog_registry.h"

namespace dlg {

namespace {
constexpr InfoField kPadFields[] = {{1896, "Pad name:"},    {1805, "Orientation:"}, {1806, "Pad code:"},
                                    {1897, "Pad setting:"}, {1898, "X pos:"},       {1899, "Y pos:"}};
// The second field has no label text, only its control id.
constexpr InfoField kVertexFields[] = {{1900, "Position:"}, {1901, nullptr}};
constexpr InfoField kArcFields[] = {
    {1993, "Center point:"}, {1994, "Radius:"}, {1995, "Start angle:"}, {1996, "Included angle:"}};
constexpr InfoField kNameFields[] = {{1902, "Shape name:"},  {1903, "Width:"}, {1807, "Height:"},
                                     {1808, "Orientation:"}, {1904, "X pos:"}, {1905, "Y pos:"}};
// Uses the ids of kNameFields in the same order, so one class can serve both templates.
constexpr InfoField kAliasFields[] = {{1902, "Shape alias:"}, {1903, "Width:"}, {1807, "Height:"},
                                      {1808, "Orientation:"}, {1904, "X pos:"}, {1905, "Y pos:"}};
}  // namespace

CShapePadInfoDlg::CShapePadInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(291, "Shape pad info", kPadFields, std::move(texts), parent) {}
CShapeVertexInfoDlg::CShapeVertexInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(292, "Shape vertex info", kVertexFields, std::move(texts), parent) {}
CShapeArcInfoDlg::CShapeArcInfoDlg(InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(313, "Shape arc info", kArcFields, std::move(texts), parent) {}
// The flag alone picks title and labels and is not compared with template_id, so callers must pass
// a matching pair.
CShapeNameInfoDlg::CShapeNameInfoDlg(int template_id, int name, InfoTexts texts, QWidget* parent)
    : CInfoTextsDlg(template_id, name ? "Shape name info" : "Shape alias info", name ? kNameFields : kAliasFields,
                    std::move(texts), parent) {}

}  // namespace dlg

void register_shape_info_dialogs() {
  // Takes an rvalue reference so that each launcher can run a temporary dialog, which lives until
  // the call returns.
  auto shown = [](ui::Dialog&& d) { return d.DoModal() == ui::IDOK ? 1 : 0; };
  dialog_register(291, [shown](QWidget* parent, DialogValues& v) -> int32_t {
    return shown(dlg::CShapePadInfoDlg(v.texts, parent));
  });
  dialog_register(292, [shown](QWidget* parent, DialogValues& v) -> int32_t {
    return shown(dlg::CShapeVertexInfoDlg(v.texts, parent));
  });
  dialog_register(313, [shown](QWidget* parent, DialogValues& v) -> int32_t {
    return shown(dlg::CShapeArcInfoDlg(v.texts, parent));
  });
  // The id is captured by value because the launcher runs long after this loop has ended.
  for (int id : {293, 294})
    dialog_register(id, [shown, id](QWidget* parent, DialogValues& v) -> int32_t {
      return shown(dlg::CShapeNameInfoDlg(id, id == 293, v.texts, parent));
    });
}
