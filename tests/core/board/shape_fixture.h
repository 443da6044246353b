// Shapes for the board tests, built through the shape-editor buffers as
// every reader builds them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/board/shape_build.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "libs/base/strings.h"

struct PadSpec {
  const char* name;
  int32_t x, y;
  uint8_t code = 1;
  uint32_t layers = 1;
  int16_t rotation = 0;
};

// Fills the buffers; pin1 is an editor pad index or -1.
inline void fill_buffers(const std::vector<PadSpec>& pads, const std::vector<ShapePoint>& points = {},
                         const std::vector<ShapeArc>& arcs = {},
                         const std::vector<std::pair<const char*, const char*>>& attrs = {}, int32_t pin1 = -1) {
  shape_edit_buffers_alloc();
  shp_edit_buffers_clear();
  ShapeEditBuffers& b = shp_edit_buffers();
  for (const PadSpec& p : pads) {
    ShpPad& s = b.pads[b.pad_count];
    s.code = p.code;
    s.layers = p.layers;
    s.rotation = p.rotation;
    s.x = p.x;
    s.y = p.y;
    strpool_set(b.pin_names, p.name, b.pad_count, b.pad_count);
    ++b.pad_count;
  }
  for (const ShapePoint& p : points) b.points[b.point_count++] = p;
  for (const ShapeArc& a : arcs) b.arcs[b.arc_count++] = a;
  for (auto& [n, v] : attrs) {
    ShapeAttr& a = b.attrs[b.attr_count++];
    string_copy(a.name, n, sizeof a.name);
    string_copy(a.value, v, sizeof a.value);
  }
  b.name_label = {1270000, 1058333, 100, 0, 2540000, 0};
  b.alias_label = {1270000, 1058333, 100, 0, 5080000, 0};
  b.pin1 = pin1;
}

// A stored shape of that name with the pads (and outline) given.
inline ShapeRec* make_shape(const char* name, const std::vector<PadSpec>& pads,
                            const std::vector<ShapePoint>& points = {}, const std::vector<ShapeArc>& arcs = {},
                            const std::vector<std::pair<const char*, const char*>>& attrs = {}, int32_t pin1 = -1) {
  fill_buffers(pads, points, arcs, attrs, pin1);
  return shp_edit_store(name);
}

// Names of a shape's pins in pad order.
inline std::vector<std::string> pin_names(const ShapeRec* s) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < s->pad_count; ++i) out.emplace_back(shp_pin_name(s, i));
  return out;
}
