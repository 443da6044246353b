// Geometry shortcuts shared by tests and benchmarks.
#pragma once
#include <cstdint>

#include "libs/graph/geo_objects.h"

// A new rectangular outline (counter-clockwise from (x1, y1)); the caller frees it.
inline GeoPoly* square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  PntNode* pts = nullptr;
  pnt_list_append(&pts, x1, y1);
  pnt_list_append(&pts, x2, y1);
  pnt_list_append(&pts, x2, y2);
  pnt_list_append(&pts, x1, y2);
  GeoPoly* p = poly_new_from_list(pts);
  pnt_list_free(&pts);
  return p;
}
