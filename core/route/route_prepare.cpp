/*
 * Supplies the route preparation with class files and grids, finds components off a grid, and
 * translates layer directions between stored codes and list indexes. The grid check hands its grid
 * and result list to the walk callback through file-level variables, so two checks must not
 * overlap.
 */
#include "core/route/route_prepare.h"

#include <cstdio>
#include <cstdlib>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/route/route_services.h"

int32_t route_prod_class = 1;

int32_t route_class_grid(int32_t index) { return index == 1 ? 508000 : 1270000; }

void tec_class_file_name(int32_t index, char* buffer, size_t size) {
  static const char* const kFiles[4] = {"Class3.tec", "Class4.tec", "Class5.tec", "Class6.tec"};
  if (index < 0 || index > 3 || size == 0) return;
  std::snprintf(buffer, size, "%s", core_data_file(kFiles[index]).c_str());
}

bool cmp_off_grid(const CompRec* comp, int32_t grid) {
  // Rejecting a grid of 0 or less also keeps the remainders below from dividing by zero.
  if (comp->flags & CMP_LOCKED || grid <= 0) return false;
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  if (comp->x < x1 || comp->x > x2 || comp->y < y1 || comp->y > y2) return false;
  // On a 1,270,000 grid, x 1,270,100 leaves 100 and passes, while -1,270,200 leaves -200 and
  // counts as off.
  return std::abs(comp->x % grid) >= 128 || std::abs(comp->y % grid) >= 128;
}

namespace {
int32_t g_check_grid = 0;
std::vector<std::string>* g_refs = nullptr;

int collect_off_grid(CompRec* comp) {
  if (cmp_off_grid(comp, g_check_grid)) g_refs->push_back(comp->refdes);
  return 0;
}
}  // namespace

std::vector<std::string> cmp_off_grid_refs(int32_t grid) {
  std::vector<std::string> refs;
  g_check_grid = grid;
  // Points at a local vector, so it is valid only during the walk and is cleared afterwards.
  g_refs = &refs;
  cmp_walk(collect_off_grid);
  g_refs = nullptr;
  return refs;
}

int32_t route_dir_from_code(int32_t code) {
  switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 4;
  }
}

int32_t route_dir_to_code(int32_t index) {
  static const int32_t kCodes[4] = {1, 2, 4, 8};
  return index >= 0 && index < 4 ? kCodes[index] : 0;
}

int32_t route_layer_dir_get(int32_t row, char* buffer, size_t size) {
  const int32_t index = row + 1;
  if (index < 1 || index > lay_count()) return -1;
  const int pos = lay_num_to_pos(lay_index_to_num(index));
  if (pos < 0 || lay_pos_name(pos, buffer, size) < 0) return -1;
  return route_dir_from_code(route_get_direction(row));
}

int32_t route_layer_dir_set(int32_t row, int32_t index) {
  if (row + 1 < 1 || row + 1 > lay_count()) return row;
  // Index 4 or any other unlisted index becomes code 0, which route_dir_from_code turns back into
  // 4.
  const int32_t code = route_dir_to_code(index);
  route_set_direction(row, code);
  return code;
}
