// State the core reads from the dialogs: the connectivity-check choice and
// the chamfer grid.
#pragma once
#include <cstdint>

int32_t conncheck_get_net();             // net of a single-net check
int32_t conncheck_get_scope();           // 0 entire board, 1 one net
void conncheck_set(int32_t scope, int32_t net);

// "Chamfer corners" (dialog 115): the chamfer grid, 0 until first shown.
int32_t chamfer_grid_get();
void chamfer_grid_set(int32_t nm);
// The six choices, 1 to 6 times the mouse grid, as "%d.%02d mil".
void chamfer_choice_text(int32_t n, char* buffer, int32_t size);
// Modal dialog 115 "Chamfer corners": six chamfer grids, 1 to 6 times the
// mouse grid, the second preselected. DoModal: 1 (OK, the chamfer grid then
// n times the mouse grid for the n-th entry) or 2 (Cancel); the command runs
// the chamfer itself after OK.
class CChamferCornersDlg {
 public:
  int32_t DoModal();
};

// "Pin & Gate swap" (dialog 113): swap level, method (0 manual gates, 1
// manual pins, 2 automatic, preset) and the gate and pin iteration counts,
// as ints {level, method, gate iterations, pin iterations}. 1 on OK (level
// and both counts stored, *method the choice), 0 on Cancel.
int32_t pin_gate_swap_dialog(int32_t* method);
