// "&Components", "T&exts" and "&Group".
#include <string>

#include "core/board/component_cmds.h"
#include "core/board/component_draw.h"
#include "core/board/component_texts.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/group_entries.h"
#include "core/board/groups.h"
#include "core/board/board_texts.h"
#include "core/board/shape_editor.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "platform/sys/resources.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"

namespace {
// The typed position's steps to the right stop here (the edge of the
// board's coordinate range).
constexpr int32_t kPlaceLimitX = 1000000000;

void end_cmp() { cmp_cmd_end(); }

// Where the component goes: 1 with (x, y) and the rotation set, 0 when the
// point prompt was cancelled.
int place_position(CPlaceComponentDlg& dlg, ShapeRec* shape, int32_t* x, int32_t* y,
                   int32_t* rotation) {
  // The typed values are offsets from the board's reference point: with the reference at 1000 and
  // 200 typed, x becomes 1200.
  if (dlg.AtTypedPosition()) {
    int32_t rx, ry;
    brd_ref_point_get(&rx, &ry);
    *x = rx + dlg.X();
    *y = ry + dlg.Y();
    if (cmp_place_ok(shape, *x, *y, *rotation)) return 1;
    char answer = 'Y';
    // Only a clear yes starts the search; a failed prompt or another answer places the component
    // at the typed point although the check refused it.
    if (ask_yn_msg(648, &answer) != 0 || answer != 'Y') return 1;
    // 1 nm steps to the first free place; at the range's edge or a break
    // key the typed point is taken as it is.
    for (int32_t tx = *x; tx < kPlaceLimitX && !user_break_peek();) {
      ++tx;
      stat_reset();
      if (cmp_place_ok(shape, tx, *y, *rotation)) {
        *x = tx;
        break;
      }
    }
    return 1;
  }
  // Set before the ghost starts and read back after each point, so a rotation changed during the
  // prompt reaches both the check and the caller.
  cmp_rotation_set(*rotation);
  cursor_get_pos(x, y);
  cmp_ghost_begin(shape, *x, *y);
  for (;;) {
    cmp_place_status_show(dlg.Reference().c_str());
    if (input_point(0, x, y) == 1) {
      cmp_ghost_end();
      return 0;
    }
    *rotation = cmp_rotation_get();
    if (cmp_place_ok(shape, *x, *y, *rotation)) break;
    // Unlike the typed case, a refused point is tried only one step to the right, and any other
    // outcome prompts for a new point with the ghost still shown.
    char answer = 'Y';
    if (ask_yn_msg(648, &answer) == 0 && answer == 'Y' &&
        cmp_place_ok(shape, *x + 1, *y, *rotation)) {
      ++*x;
      break;
    }
  }
  cmp_ghost_end();
  return 1;
}

// Reopens the same dialog after each placement, so its entries carry over to the next component.
// Closing the dialog or cancelling the point prompt leaves the loop, and both ways reach
// cmp_cmd_end.
void place_component(CMainFrame& f) {
  if (!cmp_cmd_begin()) return;
  CPlaceComponentDlg dlg;
  while (dlg.DoModal() == 1) {
    std::string name = dlg.ShapeName();
    ShapeRec* shape = shp_get(name.data());
    if (!shape) {
      err_box(3, 0, 0);
      continue;
    }
    // Rotations are held in 1/64 units: 90 becomes 5760. The product must fit the int16_t cast
    // below, which holds up to 511 (32704).
    int32_t x = 0, y = 0, rotation = dlg.Rotation() * 64;
    if (!place_position(dlg, shape, &x, &y, &rotation)) {
      stat_reset();
      scr_flush();
      break;
    }
    design_mark_modified(0x200);
    const std::string ref = dlg.Reference(), value = dlg.Value();
    // Only a component that was really created is logged, drawn and counted; otherwise the
    // reference is not advanced and the next dialog offers it again.
    if (CompRec* c = cmp_create_with_shape(x, y, shape, ref.c_str(), value.c_str(),
                                           static_cast<int16_t>(rotation), 0)) {
      backanno_log_add(2, ref.c_str(), value.c_str(), name.c_str(), nullptr);
      cmp_draw(c);
      dlg.IncrementRefdes();
      f.RedrawNow();
    }
    scr_flush();
  }
  cmp_cmd_end();
}

// Lock or unlock the components of outline after outline until cancelled.
void lock_components(bool lock) {
  for (;;) {
    grp_reset_state();
    // Null also stands for an outline that took nothing, so the result alone cannot end the loop.
    // entered tells the two apart and is read before grp_end closes the group.
    GroupRec* g = grp_select(17, 1, msg_get_text(599));
    // An outline that took nothing leaves its outline; a cancelled one none.
    const bool entered = g || (grp_current() && grp_current()->outline);
    if (g) {
      grp_list_walk(g->components, lock ? grp_entry_lock : grp_entry_unlock);
      grp_outline_erase();
      design_mark_modified(0x200);
    }
    grp_end();
    scr_flush();
    if (!entered) break;
  }
}

// The edit mode in progress is recognised by its end function, so no separate flag has to be kept
// in step with it.
bool group_running() { return edit_mode_get_end() == grp_end; }

void end_running_group() {
  if (group_running()) edit_mode_end();
}

void show_string(uint32_t id) {
  std::string text;
  sys::app_module_state().load_string(id, &text);
  mbox_message(text.c_str(), nullptr);
}

// Leaves the group open on return, so that 32858 can continue it and 32860 can undo it. The next
// group command ends it first through end_running_group, which leaves other edit modes alone.
// Without repeat, entry runs exactly once.
void group_command(CMainFrame& f, CMainFrame::CoreEntry entry, bool repeat) {
  end_running_group();
  if (!grp_begin()) return;
  while (entry() && repeat) f.RedrawNow();
  f.RedrawNow();
}
}  // namespace

// Many handlers keep a reference to f, so the frame must outlive them.
void bind_component_commands(CMainFrame& f) {
  f.OnMenu(32821, [&f] { place_component(f); });
  f.OnMenu(32822, [&f] { f.ModeLoop(cmp_cmd_begin, cmp_move_cmd, end_cmp, false); });
  f.OnMenu(32823, [&f] { f.ModeLoop(cmp_cmd_begin, cmp_delete_cmd, end_cmp, true); });
  f.OnMenu(32825, [&f] { f.ModeLoop(cmp_cmd_begin, cmp_drag_cmd, end_cmp, false); });
  f.OnMenu(32824, [&f] {
    for (CompRec* c = cmp_select(); c; c = cmp_select()) {
      dlg_edit_component(c);
      f.RedrawNow();
    }
  });
  f.OnMenu(32969, [] {
    CComponentAttributesDlg dlg;
    component_pick_and_reopen(dlg, 1774);
  });
  f.OnMenu(32991, [] { cmp_text_move_cmd(); });
  f.OnMenu(33023, [] { CMainFrame::RunDialog<CComponentTextSizeDlg>(); });
  f.OnMenu(32827, [&f] {
    while (grp_cmd_move_components()) f.RedrawNow();
  });
  f.OnMenu(32828, [] { lock_components(true); });
  f.OnMenu(32900, [] { lock_components(false); });
  // The work is done in the condition: shapes are deleted one after another until the command
  // returns 0.
  f.OnMenu(32784, [] {
    while (shp_delete_cmd()) {
    }
  });
  f.OnMenu(32786, [] { CMainFrame::RunDialog<CShapeListDlg>(); });
  f.OnMenu(32974, [] { CMainFrame::RunDialog<CSearchComponentDlg>(); });
  f.OnMenu(33000, [] { CMainFrame::RunDialog<CComponentListDlg>(); });

  struct {
    int id;
    CMainFrame::CoreEntry entry;
  } const kTexts[] = {{32829, txt_place_cmd}, {32830, txt_move_cmd}, {32831, txt_delete_cmd},
                      {32832, txt_edit_cmd}};
  // The entry is copied into the handler because kTexts is a local array, gone by the time the
  // menu is used.
  for (const auto& t : kTexts)
    f.OnMenu(t.id, [&f, e = t.entry] { f.ModeLoop(txt_cmd_begin, e, edit_mode_end, true); });

  f.OnMenu(32859, [&f] { f.ShowPreferences(3, -1); });
  f.OnMenu(32855, [&f] { group_command(f, grp_cmd_move, true); });
  f.OnMenu(32856, [&f] { group_command(f, grp_cmd_delete, false); });
  f.OnMenu(32857, [&f] { group_command(f, grp_cmd_copy, false); });
  f.OnMenu(32858, [] {
    if (!group_running()) show_string(61547);
    if (grp_begin()) grp_cmd_continue();
  });
  // The undo works on the group left open by an earlier command, so without one only the message
  // appears. Afterwards the group is ended, and a second undo finds nothing to take back.
  f.OnMenu(32860, [&f] {
    if (!group_running()) {
      show_string(61548);
      return;
    }
    grp_cmd_undo();
    end_running_group();
    f.RedrawNow();
  });
  for (int id : {32858, 32860})
    f.commands().on_update(id, [](ui::CommandState& s) { s.enable(grp_check() != 0); });
}
