#include "core/board/shape_editor.h"

#include <cstring>

#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "libs/base/strings.h"

namespace {

struct ShapeEditor {
  int32_t temporary = 0;       // the shape is in use and edited as a copy
  int32_t all_components = 0;  // started by name: every component takes the result
  int32_t active = 0;          // 1 from shp_edit_begin to shp_edit_close
} g_ed;

}  // namespace

void shp_edit_load(const ShapeRec* s) {
  shape_edit_buffers_alloc();
  ShapeEditBuffers& b = shp_edit_buffers();
  b.point_count = s->point_count;
  b.pad_count = s->pad_count;
  b.arc_count = s->arc_count;
  b.attr_count = s->attr_count;
  b.name_label = s->name_label;
  b.alias_label = s->alias_label;
  string_copy(b.name, s->name, sizeof b.name);
  if (b.point_count) std::memcpy(b.points, shp_points(s), b.point_count * sizeof(ShapePoint));
  for (int32_t i = 0; i < b.pad_count; ++i) static_cast<ShapePad&>(b.pads[i]) = shp_pads(s)[i];
  if (b.arc_count) std::memcpy(b.arcs, shp_arcs(s), b.arc_count * sizeof(ShapeArc));
  if (b.attr_count) std::memcpy(b.attrs, shp_attrs(s), b.attr_count * sizeof(ShapeAttr));
  b.pin_names[0] = '\0';
  if (b.pad_count) strpool_move(b.pin_names, s->pin_names, b.pad_count);
  b.pin1 = b.pad_count ? 0 : -1;
}

void shp_edit_flags_set(int32_t temporary, int32_t all_components) {
  g_ed.temporary = temporary;
  g_ed.all_components = all_components;
}

int32_t shp_edit_temporary() { return g_ed.temporary; }
int32_t shp_edit_all_components() { return g_ed.all_components; }
int32_t shp_edit_active() { return g_ed.active; }

void shp_editor_reset() { g_ed = ShapeEditor{}; }
