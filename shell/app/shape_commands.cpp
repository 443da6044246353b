// The shape editor's commands: entering it from the board menu, its own
// menu 191 and its tool bar.
#include <string>

#include "core/board/component_cmds.h"
#include "core/board/components.h"
#include "core/board/edit_mode.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"

namespace {
// Saves the view first, because the editor changes it. A nonzero shp_edit_cmd leaves the editor
// open under its own menu; zero means no shape was opened, so the mode ends and the saved view
// comes back.
void edit_shape(CMainFrame& f) {
  f.SaveViewWindow();
  if (!shp_edit_begin()) return;
  if (shp_edit_cmd()) {
    f.SwitchMenu(191);
    return;
  }
  edit_mode_end();
  f.RestoreViewWindow();
  f.RedrawNow();
}

// Edits the board outline as an ordinary shape named BOARD, which shp_get is asked for only when
// shp_find does not know the name.
void edit_board_outline(CMainFrame& f) {
  f.SaveViewWindow();
  if (!shp_edit_begin()) return;
  shp_edit_flags_set(0, shp_edit_all_components());
  char name[] = "BOARD";
  if (!shp_find(name)) shp_get(name);
  shp_edit_open(name);
  f.SwitchMenu(191);
}

// The source shape may come from the dialog or from a component picked on the board. A pick
// without a component or without a shape reports false and leaves the source name alone. Only
// result 1 goes on to the editor.
void copy_shape(CMainFrame& f) {
  CShapeCopyDlg dlg;
  const int32_t r = CMainFrame::PickAndReopen([&] { return dlg.DoModal(); }, 2005, [&] {
    CompRec* c = cmp_select();
    if (!c || !c->shape) return false;
    dlg.SetSourceShape(c->shape->name);
    return true;
  });
  if (r != 1) return;
  f.SaveViewWindow();
  if (!shp_edit_begin()) return;
  shp_edit_open(dlg.GetNewShapeName().c_str());
  f.SwitchMenu(191);
}

// The element under each point, its dialog shown with the element marked.
void info_object() {
  // Runs until input_point returns 1. Marks are set before each modal dialog and cleared after it,
  // so no element stays marked when the next point is asked for.
  for (;;) {
    int32_t x, y, kind = 0;
    if (input_point(384, &x, &y) == 1) return;
    // The kind decides what the untyped pointer is cast to, so each case must match the type
    // belonging to its kind. The two label cases need no pointer.
    void* e = shp_edit_find_element(x, y, 31, &kind);
    switch (kind) {
      case SHP_EL_ARC: {
        auto* arc = static_cast<ShapeArc*>(e);
        shp_arc_mark(arc, 1);
        CShapeArcInfoDlg(arc).DoModal();
        shp_arc_mark(arc, 0);
        break;
      }
      case SHP_EL_POINT: {
        auto* point = static_cast<ShapePoint*>(e);
        shp_info_object(point, 1);
        CShapeVertexInfoDlg(point, x, y).DoModal();
        shp_info_object(point, 0);
        break;
      }
      case SHP_EL_PAD: {
        auto* pad = static_cast<ShpPad*>(e);
        shp_pad_mark(pad, 1);
        CShapePadInfoDlg(pad).DoModal();
        shp_pad_mark(pad, 0);
        break;
      }
      case SHP_EL_NAME:
        shp_name_label_mark(1);
        CShapeNameInfoDlg(293, 1).DoModal();
        shp_name_label_mark(0);
        break;
      case SHP_EL_ALIAS:
        shp_alias_label_mark(1);
        CShapeNameInfoDlg(294, 0).DoModal();
        shp_alias_label_mark(0);
        break;
      default:
        break;  // nothing there: the next point
    }
  }
}
}  // namespace

void bind_shape_commands(CMainFrame& f) {
  f.OnMenu(32780, [&f] { edit_shape(f); });
  f.OnMenu(32990, [&f] { edit_board_outline(f); });
  f.OnMenu(32782, [&f] { copy_shape(f); });
  f.OnMenu(32908, [] {
    CShapePreferencesDlg dlg;
    // Result 1892 asks for a new origin on the board; the same dialog object then opens again,
    // unless the input was aborted.
    while (dlg.DoModal() == 1892) {
      shp_edit_set_origin();
      if (input_get_abort()) break;
    }
  });
  f.OnMenu(32898, [] { info_object(); });
  struct {
    int id;
    CMainFrame::CoreEntry entry;
  } const kEntries[] = {{32910, shp_place_line_cmd}, {32911, shp_place_arc_cmd},
                        {32919, shp_edit_move_cmd},  {32920, shp_edit_delete_cmd},
                        {32921, shp_edit_change_cmd}};
  // The entry is copied into the handler, since the table is gone once this function returns.
  for (const auto& e : kEntries) f.OnMenu(e.id, [fn = e.entry] { fn(); });
  f.OnMenu(32912, [] { CMainFrame::RunDialog<CPlacePadsDlg>(); });
  f.OnMenu(32902, [] {
    if (CMainFrame::RunDialog<CShapeAttributesDlg>() == 1) shp_edit_set_changed();
  });
}
