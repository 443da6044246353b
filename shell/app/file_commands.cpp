// "&File": the imports and exports of the board, and "Production class...".
#include "core/board/cmplist_import.h"
#include "core/board/design_file.h"
#include "core/board/netlist_import.h"
#include "core/route/route_prepare.h"
#include "core/services.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"
#include "shell/status_panes.h"

void bind_file_commands(CMainFrame& f) {
  f.OnMenu(32797, [] {
    cmp_import_cmd();
    net_import_cmd(0);  // offers the design's known net list again
  });
  for (int id : {32798, 32809}) f.OnMenu(id, [] { net_import_cmd(1); });
  f.OnMenu(32799, [] {
    CLeastDialog(167).DoModal();  // "Import design rules" imports them itself
    status_panes_update(1);
  });
  f.OnMenu(32803, [] { netlist_export_cmd(); });
  f.OnMenu(33101, [] {
    if (!*dsg_path()) err_box(49, 0, 0);
  });
  f.OnMenu(33091, [&f] {
    f.PrepareRouting(0);
    status_panes_update(1);
    grid_set(route_class_grid(route_prod_class));
  });
}
