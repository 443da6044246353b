#include "shell/dialog_state.h"

#include <algorithm>
#include <cstdio>

#include "core/route/swap.h"
#include "core/services.h"
#include "shell/ui_port.h"

namespace {
struct DialogState {
  int32_t scope = 0;          // connectivity check: 0 entire board, 1 one net
  int32_t net = 0xFFFF;       // its net
  int32_t chamfer_grid = 0;   // nm; 0 until the chamfer dialog first runs
} g_dlg;
}  // namespace

int32_t conncheck_get_net() { return g_dlg.net; }
int32_t conncheck_get_scope() { return g_dlg.scope; }

void conncheck_set(int32_t scope, int32_t net) {
  g_dlg.scope = scope;
  g_dlg.net = net;
}

int32_t chamfer_grid_get() { return g_dlg.chamfer_grid; }
void chamfer_grid_set(int32_t nm) { g_dlg.chamfer_grid = nm; }

// Hundredths of a mil, nearest.
void chamfer_choice_text(int32_t n, char* buffer, int32_t size) {
  int64_t nm = static_cast<int64_t>(grid_get()) * n;
  int64_t h = (nm + 127) / 254;
  std::snprintf(buffer, static_cast<size_t>(size), "%d.%02d mil", static_cast<int>(h / 100),
                static_cast<int>(h % 100));
}

// ints: [chosen entry 0..5], preset 1 (twice the mouse grid).
int32_t CChamferCornersDlg::DoModal() {
  if (g_dlg.chamfer_grid == 0) g_dlg.chamfer_grid = grid_get();
  DialogValues v{{1}, {}};
  for (int32_t n = 1; n <= 6; ++n) {
    char text[32];
    chamfer_choice_text(n, text, sizeof text);
    v.texts.push_back(text);
  }
  if (ui_port().run_dialog(115, v) != 1) return 2;
  int32_t entry = v.ints.empty() ? 1 : v.ints[0];
  if (entry < 0 || entry > 5) entry = 1;
  g_dlg.chamfer_grid = grid_get() * (entry + 1);
  return 1;
}

int32_t pin_gate_swap_dialog(int32_t* method) {
  DialogValues v{{swap_level_get(), 2, swap_gate_iter_get(), swap_pin_iter_get()}, {}};
  if (ui_port().run_dialog(113, v) != 1) return 0;
  v.ints.resize(4, 0);
  swap_level_set(std::clamp(v.ints[0], 0, 4));
  swap_pin_iter_set(std::max(v.ints[3], 0));
  swap_gate_iter_set(std::max(v.ints[2], 0));
  *method = std::clamp(v.ints[1], 0, 2);
  return 1;
}
