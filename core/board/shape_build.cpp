/*
 * Turns the contents of the edit buffers into a shape record, measures it and puts it into the
 * shape list. shp_edit_store runs the whole path: it builds the record with its pads sorted by
 * pin, takes the extents from the same buffers, removes a record of the same name and inserts the
 * new one. Pads are compared through their position in the buffers, because the pin names sit in a
 * separate pool, so the buffers must not change until the store is finished.
 */
#include "core/board/shape_build.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board/board_outline.h"
#include "core/board/debug_log.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"

namespace {

// Numbers of up to five digits compare by value; a longer one is not padded and compares as text,
// so 100000 would sort before 99999.
constexpr int32_t kKeyWidth = 5;
constexpr int32_t kEmptyExtent = 2116667;
constexpr int32_t kEditorMargin = 211667;   // around the shape in the editor

// Right-justified in at least width characters; longer texts stay whole.
std::string pad_left(const char* s, int32_t width) {
  size_t n = std::strlen(s);
  return n >= static_cast<size_t>(width) ? std::string(s) : std::string(width - n, ' ') + s;
}

// Padding makes a plain text comparison follow the numbers: A2 becomes A, four spaces and 2, while
// A10 becomes A, three spaces and 10, and a space sorts ahead of a digit, so A2 comes first. When
// the split fills just one part, the key comes from that part.
std::string pin_key(const char* name) {
  size_t room = std::strlen(name) + 3;
  std::string a(room, '\0'), b(room, '\0');
  string_split_name_number(name, a.data(), b.data());
  const char* pa = a.c_str();
  const char* pb = b.c_str();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (pa[0]) return digit(pa[0]) ? pad_left(pa, kKeyWidth) + pb : std::string(pa) + pad_left(pb, kKeyWidth);
  return digit(pb[0]) ? pad_left(pb, kKeyWidth) : std::string(pb);
}

// Valid for pads inside the edit buffers alone, since the index is the distance from the start of
// that array; a pad of a finished record must not be passed.
int32_t editor_index(const ShapePad* p) {
  return static_cast<int32_t>(static_cast<const ShpPad*>(p) - shp_edit_buffers().pads);
}

int by_pin(const void* a, const void* b) {
  return shp_pin_compare(*static_cast<const ShapePad* const*>(a), *static_cast<const ShapePad* const*>(b));
}

void report_coinciding(const ShapeRec* s, int32_t i, int32_t j) {
  char text[160];
  string_format(text, "Shape %s: pins %s and %s at the same place", s->name, shp_pin_name(s, i),
                shp_pin_name(s, j));
  debug_log_printf("\n%s", text);
  err_report_text(text, 0, 0, 0);
}

// Starts inside out, so the first point added sets all four sides.
struct Extent {
  int32_t x1 = GEO_EXTENT, y1 = GEO_EXTENT, x2 = -GEO_EXTENT, y2 = -GEO_EXTENT;
  void add(int32_t x, int32_t y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
};

}  // namespace

int shp_pin_compare(const ShapePad* a, const ShapePad* b) {
  const ShapeEditBuffers& buf = shp_edit_buffers();
  int32_t ia = editor_index(a), ib = editor_index(b);
  if (buf.pin1 >= 0) {
    if (ia == buf.pin1) return ib == buf.pin1 ? 0 : -1;
    if (ib == buf.pin1) return 1;
  }
  std::string ka = pin_key(strpool_nth(static_cast<const char*>(buf.pin_names), ia));
  std::string kb = pin_key(strpool_nth(static_cast<const char*>(buf.pin_names), ib));
  int c = std::strcmp(ka.c_str(), kb.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ShapeRec* shape_build_record(const char* name) {
  const ShapeEditBuffers& b = shp_edit_buffers();
  int32_t pads = b.pads ? b.pad_count : 0;
  auto* s = static_cast<ShapeRec*>(MEM_ALLOC(shp_record_size(b.point_count, pads, b.arc_count, b.attr_count)));
  string_copy(s->name, name, sizeof s->name);
  s->point_count = static_cast<uint16_t>(b.point_count);
  s->pad_count = static_cast<uint16_t>(pads);
  s->arc_count = static_cast<uint16_t>(b.arc_count);
  s->attr_count = static_cast<uint16_t>(b.attr_count);
  if (b.point_count) std::memcpy(shp_points(s), b.points, b.point_count * sizeof(ShapePoint));
  if (b.arc_count) std::memcpy(shp_arcs(s), b.arcs, b.arc_count * sizeof(ShapeArc));
  if (b.attr_count) std::memcpy(shp_attrs(s), b.attrs, b.attr_count * sizeof(ShapeAttr));
  s->name_label = b.name_label;
  s->alias_label = b.alias_label;
  if (pads == 0) return s;
  // Pointers are sorted instead of the pads, because the comparison finds a pad's name from its
  // address in the buffers; moving the pads would pair them with other names.
  auto** order = static_cast<const ShapePad**>(MEM_ALLOC(pads * sizeof(ShapePad*)));
  for (int32_t i = 0; i < pads; ++i) order[i] = &b.pads[i];
  std::qsort(order, static_cast<size_t>(pads), sizeof *order, by_pin);
  int32_t pool_size = strpool_size(b.pin_names, pads);
  s->pin_names = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(pool_size)));
  char* out = s->pin_names;
  // Pad and name are written in one pass, so name i belongs to pad i. The assignment copies just
  // the ShapePad part of the editor's pad.
  for (int32_t i = 0; i < pads; ++i) {
    shp_pads(s)[i] = *order[i];
    const char* pin = strpool_nth(static_cast<const char*>(b.pin_names), editor_index(order[i]));
    size_t len = std::strlen(pin) + 1;
    std::memcpy(out, pin, len);
    out += len;
  }
  mem_free(order);
  return s;
}

// The margin of a pad in the editor: the largest X1, X2 and half Y of its
// code over the three pad rows.
static int32_t pad_margin(uint8_t code) {
  // y is a full size and is halved, x1 and x2 are taken as they are: 300, 500 and a y of 800 give
  // 500. A missing row is skipped.
  int32_t m = 0;
  for (int row = 0; row < 3; ++row)
    if (const PadStackEntry* e = tec_pad_row(row)) m = std::max({m, e[code].x1, e[code].x2, e[code].y / 2});
  return m;
}

int32_t& shp_extents_with_labels() {
  static int32_t with_labels = 0;
  return with_labels;
}

void shp_edit_extents(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const ShapeEditBuffers& b = shp_edit_buffers();
  bool editor = shp_edit_active() != 0;
  Extent e;
  if (editor || shp_extents_with_labels()) {
    for (const ShapeLabel* l : {&b.name_label, &b.alias_label}) {
      int32_t bx1, by1, bx2, by2;
      shp_label_box(*l, l == &b.name_label ? shp_name_label_text() : shp_alias_label_text(), &bx1, &by1, &bx2, &by2);
      e.add(bx1, by1);
      e.add(bx2, by2);
    }
  }
  for (int32_t i = 0; i < b.pad_count; ++i) {
    int32_t m = editor ? pad_margin(b.pads[i].code) : 0;
    e.add(b.pads[i].x - m, b.pads[i].y - m);
    e.add(b.pads[i].x + m, b.pads[i].y + m);
  }
  for (int32_t i = 0; i < b.point_count; ++i) e.add(b.points[i].x, b.points[i].y);
  if (b.arc_count) {
    GeoArc* arc = arc_new(0, 0, 0, 0, 0);
    for (int32_t i = 0; i < b.arc_count; ++i) {
      const ShapeArc& a = b.arcs[i];
      arc_set(arc, a.cx, a.cy, a.r, a.start, a.sweep);
      e.add(arc->box->x1, arc->box->y1);
      e.add(arc->box->x2, arc->box->y2);
    }
    arc_free(arc);
  }
  bool empty = b.pad_count + b.point_count + b.arc_count == 0;
  // Labels do not count as content, so outside the editor the fixed box also replaces one made of
  // label boxes alone.
  if (empty && !editor) e = {0, 0, kEmptyExtent, kEmptyExtent};
  if (!empty && editor) e = {e.x1 - kEditorMargin, e.y1 - kEditorMargin, e.x2 + kEditorMargin, e.y2 + kEditorMargin};
  *x1 = e.x1;
  *y1 = e.y1;
  *x2 = e.x2;
  *y2 = e.y2;
}

ShapeRec* shp_edit_store(const char* name) {
  ShapeRec* s = shape_build_record(name);
  shp_edit_extents(&s->x_min, &s->y_min, &s->x_max, &s->y_max);
  if (std::strcmp(s->name, SHP_BOARD) == 0) brd_outline_to_layer(s);
  // The record has its own copy of the name by now, so name may point into the record deleted
  // here.
  if (ShapeRec* old = shp_find(s->name)) shp_delete(old);
  shp_insert(s);
  shp_pads_coinciding(s, report_coinciding);
  design_mark_modified(0x2000);
  return s;
}
