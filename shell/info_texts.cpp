/*
 * Turns records of the board and of the shape editor's buffers into lists of display strings. Each
 * builder reads a record through its handle or pointer, formats the values with the small helpers
 * and returns them in a fixed order that callers match to dialog fields by position. A null
 * handle, record or element gives an empty list, not a list of blank texts. Board positions have
 * the reference point subtracted; shape positions are formatted as stored.
 */
#include "shell/info_texts.h"

#include <algorithm>
#include <cstdio>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_records.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/angles.h"

// Adding half a degree (32) before the shift rounds to nearest, with halves going up: 96 gives 2,
// and -23040 gives -23008 >> 6 = -360.
int32_t info_degrees(int32_t angle) { return (angle + 32) >> 6; }

std::string info_net_name(uint32_t net) {
  const NetRec* n = Fndnnet(static_cast<int32_t>(net));
  return n ? n->name : "";
}

namespace {
std::string coord_text(int32_t value) {
  char b[48];
  coord_format(value, b, 1);
  return b;
}

// A length is shown without sign; none on a board comes near 32 bits.
std::string length_text(int64_t nm) {
  // The clamp comes before the narrowing cast, so a negative length shows as 0 and one above
  // INT32_MAX stays at that limit instead of wrapping.
  char b[48];
  coord_format(static_cast<int32_t>(std::clamp<int64_t>(nm, 0, INT32_MAX)), b, 0);
  return b;
}

std::string pair_text(int32_t x, int32_t y) {
  char b[112];
  // The width 8 only pads on the left; longer texts are kept whole. Two texts of up to 47
  // characters, two commas' worth of room and the terminator fit in 112.
  std::snprintf(b, sizeof b, "%8s,%8s", coord_text(x).c_str(), coord_text(y).c_str());
  return b;
}

// Board positions are shown from the reference point.
void relative(int32_t* x, int32_t* y) {
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  *x -= rx;
  *y -= ry;
}

std::string board_pair_text(int32_t x, int32_t y) {
  // Shifts this function's own copies in place, so the caller's values stay as they were.
  relative(&x, &y);
  return pair_text(x, y);
}

std::string mask_text(uint32_t mask) {
  // The call passes no buffer size, so the mask's text must fit in 40 characters including the
  // terminator.
  char b[40];
  layer_mask_to_text(mask, b);
  return b;
}

// msg_get_text reuses one static buffer, so returning a std::string copies the text before the
// next message overwrites it.
std::string type_text(const TrcRec* rec) { return msg_get_text(rec->flags & TRC_FLAG_VARIABLE ? 437 : 436); }

std::string orientation_text(uint8_t kind) {
  switch (kind) {
    case TRC_HORZ: return msg_get_text(431);
    case TRC_VERT: return msg_get_text(432);
    case TRC_DIAG_UP: return msg_get_text(433);
    case TRC_DIAG_DOWN: return msg_get_text(434);
    case TRC_VECTOR: return msg_get_text(429);
    case TRC_ARC: return msg_get_text(430);
    case TRC_AREA: return msg_get_text(571);
    default: return "??";
  }
}

std::string fill_pattern_text(uint8_t pattern) {
  switch (pattern) {
    case 0: return "";
    case 1: return " DDDDDD";
    case 2: return " 333333";
    case 3: return " EEEEEE";
    case 4: return " //////";
    case 8: return " \\\\\\";
    case 12: return " XXXXXX";
    default: return "";
  }
}

// A message with up to two layer names ("Top to %s", "%s to %s").
std::string format_names(int32_t msg, const std::string& a, const std::string& b = {}) {
  char out[160];
  // The message itself is the format string, so it may hold at most two %s and no other
  // conversions. With fewer, the surplus names are ignored: "MSG : 461" comes out unchanged.
  std::snprintf(out, sizeof out, msg_get_text(msg), a.c_str(), b.c_str());
  return out;
}

std::string via_type_text(const PadHandle* via) {
  // A first layer of -1 and a last layer of -2 mark open ends that have no name to look up. The
  // order of the tests keeps these two values from reaching layer_name.
  const int32_t first = via_span_first_layer(via), last = via_span_last_layer(via);
  // layer_name keeps one inner name at a time: copy each before the next.
  if (first == -1 && last == -2) return msg_get_text(460);
  if (first == -1) return format_names(461, layer_name(last));
  const std::string c = layer_name(first);
  if (last == -2) return format_names(462, c);
  return format_names(463, c, layer_name(last));
}
}  // namespace

std::string info_board_coord(int32_t value, bool y) {
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  return coord_text(value - (y ? ry : rx));
}

InfoTexts trace_info_texts(const TrcHandle* h) {
  if (!h || !h->rec) return {};
  // The mask drops other bits of the handle's kind, so the comparisons below see the kind alone.
  const uint8_t kind = h->kind & TRC_ALL;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (kind == TRC_AREA)
    trc_get_ends_or_box(h, &x1, &y1, &x2, &y2);
  else
    trc_get_ends(h, &x1, &y1, &x2, &y2);
  // The cast to TrcArcRec holds only for arcs, whose length follows the curve. Other kinds get the
  // distance between the two points, which for an area are its box corners.
  const int64_t length = kind == TRC_ARC ? arc_length(static_cast<const TrcArcRec*>(h->rec)->arc)
                                         : geo_dist(x1, y1, x2, y2);
  // Only the low six bits of the code are shown, so 70 appears as 6.
  return {info_net_name(h->rec->net),
          std::to_string(h->rec->code & 63),
          layer_name_of_index(h->layer),
          orientation_text(kind),
          type_text(h->rec),
          board_pair_text(x1, y1),
          board_pair_text(x2, y2),
          length_text(length)};
}

InfoTexts area_info_texts(const TrcHandle* h) {
  // The kind is checked before the record is cast to TrcPolyRec, so any other kind of trace gives
  // an empty list.
  if (!h || !h->rec || (h->kind & TRC_ALL) != TRC_AREA) return {};
  const auto* rec = static_cast<const TrcPolyRec*>(h->rec);
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  trc_get_ends_or_box(h, &x1, &y1, &x2, &y2);
  // Pattern 0 leaves the pattern text blank and puts "Filled" in place of the spacing; pattern 1
  // gives " DDDDDD" and the spacing.
  return {info_net_name(rec->net),
          std::to_string(rec->code & 63),
          layer_name_of_index(h->layer),
          type_text(rec),
          board_pair_text(x1, y1),
          board_pair_text(x2, y2),
          length_text(rec->clearance),
          fill_pattern_text(rec->pattern),
          rec->pattern == 0 ? "Filled" : length_text(rec->spacing)};
}

InfoTexts pad_info_texts(const PadHandle* h) {
  if (!h || !h->rec) return {};
  const PadRec* rec = h->rec;
  // Both the pin name and the component may be null; each then gives a blank text, so the later
  // fields keep their places.
  const char* pin = pad_pin_name(h);
  return {info_net_name(rec->net),
          std::to_string(rec->code),
          rec->comp ? rec->comp->refdes : "",
          pin ? pin : "",
          std::to_string(info_degrees(rec->rotation)),
          info_board_coord(h->x, false),
          info_board_coord(h->y, true),
          mask_text(rec->layers)};
}

InfoTexts via_info_texts(const PadHandle* h) {
  if (!h || !h->rec) return {};
  const PadRec* rec = h->rec;
  // Via codes are shown counted from 240, so a stored 243 appears as 3.
  return {info_net_name(rec->net),
          std::to_string(rec->code - 240),
          std::to_string(rec->shift & PAD_SHIFT_MASK),
          std::to_string(info_degrees(rec->rotation)),
          info_board_coord(h->x, false),
          info_board_coord(h->y, true),
          via_type_text(h),
          mask_text(rec->layers)};
}

InfoTexts shape_pad_info_texts(const ShpPad* pad) {
  if (!pad) return {};
  const ShapeEditBuffers& b = shp_edit_buffers();
  // The pad's place in the buffer selects its name in the pin name pool, so the pointer must be an
  // element of b.pads. Without a pad buffer the index is -1 and the name stays blank.
  const int32_t index = b.pads ? static_cast<int32_t>(pad - b.pads) : -1;
  const char* name = index >= 0 && b.pin_names ? strpool_nth(static_cast<const char*>(b.pin_names), index) : nullptr;
  return {name ? name : "",
          std::to_string(info_degrees(pad->rotation)),
          std::to_string(pad->code),
          mask_text(pad->layers),
          coord_text(pad->x),
          coord_text(pad->y)};
}

InfoTexts shape_vertex_info_texts(ShapePoint* point, int32_t x, int32_t y) {
  if (!point) return {};
  const ShapePoint* other = shp_outline_nearer_neighbour(point, x, y);
  // The x value also carries the SHP_NEW_LINE flag, which must be cleared before formatting; y is
  // used as it is.
  return {pair_text(point->x & ~SHP_NEW_LINE, point->y),
          other ? pair_text(other->x & ~SHP_NEW_LINE, other->y) : ""};
}

InfoTexts shape_arc_info_texts(const ShapeArc* arc) {
  if (!arc) return {};
  // Start and sweep are rounded separately, so their shown sum can be off: 96 and 96 (1.5 degrees
  // each) show as 2 and 2.
  return {pair_text(arc->cx, arc->cy), std::to_string(arc->r), std::to_string(info_degrees(arc->start)),
          std::to_string(info_degrees(arc->sweep))};
}

// The label's rotation is cut to whole degrees toward minus infinity.
InfoTexts shape_label_info_texts(bool name) {
  const ShapeEditBuffers& b = shp_edit_buffers();
  const ShapeLabel& l = name ? b.name_label : b.alias_label;
  // The shift has no rounding term, unlike info_degrees: a rotation of 96 shows as 1 here, not 2.
  return {name ? b.name : "Alias",   coord_text(l.width), coord_text(l.height),
          std::to_string(l.rotation >> 6), coord_text(l.x),    coord_text(l.y)};
}
