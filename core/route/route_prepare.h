// What the route preparation needs of the core: the production classes with
// their technology files and routing grids, the placement check against a
// class grid, and the per-layer routing directions as the layer page shows
// them (row r is layer index r + 1).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CompRec;

// The class chosen last by the route preparation: 0 class 3, 1 class 4,
// 2 class 5, 3 class 6.
extern int32_t route_prod_class;
// The routing grid of a class index: 508,000 nm for class 4, else
// 1,270,000 nm.
int32_t route_class_grid(int32_t index);
// The program directory's "Class3.tec" .. "Class6.tec" for index 0 .. 3 into
// buffer (cut to size - 1); another index leaves the buffer unchanged.
void tec_class_file_name(int32_t index, char* buffer, size_t size);

// A component off the grid: not locked, inside the board extents, and x or
// y has a remainder of 128 nm or more (truncated toward zero) on the grid.
bool cmp_off_grid(const CompRec* comp, int32_t grid);
// The references of the components off the grid, in designator order.
std::vector<std::string> cmp_off_grid_refs(int32_t grid);

// Direction codes 1, 2, 4, 8 <-> list indexes 0 .. 3; 4 is "not routed".
int32_t route_dir_from_code(int32_t code);
int32_t route_dir_to_code(int32_t index);
// Row's direction index 0 .. 4 with the layer's name in buffer; -1 when the
// design has no layer index row + 1 or the name fails.
int32_t route_layer_dir_get(int32_t row, char* buffer, size_t size);
// Stores the code of index for layer index row + 1 and returns it; for a
// layer the design lacks stores nothing and returns row.
int32_t route_layer_dir_set(int32_t row, int32_t index);
