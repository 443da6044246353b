// Trace and via records: writers and readers.
#include "core/board/copper_records.h"

#include <cassert>
#include <cstring>
#include <type_traits>

#include "core/board/components.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/point_index.h"
#include "libs/records/text_stream.h"

namespace {
constexpr int32_t kRoutedViaDistance = 21167;   // a routed via this close to a pad is a duplicate

// The writers' state: the walk visitors take no context.
struct CopperWriter {
  FILE* file = nullptr;       // the design file
  int32_t form = 1;           // 1 current, 0 old units
  int32_t layer = 0;          // layer being written
  TrcKind prev_kind = 0;      // kind of the element written last (0 none)
  int32_t prev_layer = 0;     // its layer
  int32_t prev_key = 0;       // its key, for straight elements
  bool straight_on_layer = false;  // a straight group was written on this layer
  bool group_open = false;    // a straight group waits for its ";"
  bool have_via = false;      // a via group is open
  int32_t via_x = 0;          // x of the open via group
} g_cw;

int32_t L(int32_t v) { return ddf_len(g_cw.form, v); }

bool is_straight(TrcKind k) { return k == TRC_HORZ || k == TRC_VERT || k == TRC_DIAG_UP || k == TRC_DIAG_DOWN; }

void close_group() {
  ddf_printf(g_cw.file, ";\n");
  g_cw.group_open = false;
}

int32_t var_flag(const TrcRec* r) { return r->flags & TRC_FLAG_VARIABLE ? 128 : 0; }

// Key, start and end of a straight element as the form writes them: in the
// old form diagonals go through their converted end points, so that they
// stay exact diagonals.
void straight_fields(const TrcHandle* h, int32_t* key, int32_t* start, int32_t* end) {
  int32_t e = static_cast<const TrcLineRec*>(h->rec)->end;
  if (g_cw.form || h->kind == TRC_HORZ || h->kind == TRC_VERT) {
    *key = L(h->key), *start = L(h->start), *end = L(e);
    return;
  }
  int32_t x1, y1, x2, y2;
  trc_line_point(h->kind, h->key, h->start, &x1, &y1);
  trc_line_point(h->kind, h->key, e, &x2, &y2);
  int32_t ox1 = L(x1), oy1 = L(y1), ox2 = L(x2);
  if (h->kind == TRC_DIAG_UP) {   // key x - y, running x + y
    *key = ox1 - oy1, *start = ox1 + oy1, *end = 2 * ox2 - *key;
  } else {                        // key x + y, running x - y
    *key = ox1 + oy1, *start = ox1 - oy1, *end = 2 * ox2 - *key;
  }
}

// The element as ddf_printf and ddf_put_text write it: the old path, kept
// for the tests that compare it with the direct one.
void write_straight_printed(const TrcHandle* h, bool same_group, int32_t key, int32_t start, int32_t end) {
  char text[160];
  char* p = text;
  if (same_group) {
    *p++ = '\n';
  } else {
    if (g_cw.group_open || (g_cw.prev_kind != 0 && g_cw.prev_kind != TRC_VECTOR)) close_group();
    ddf_printf(g_cw.file, "*LT %d %d\n", h->layer, key);
  }
  // The element's numbers as "%d" writes them, after the line end of the one before.
  const int64_t fields[6] = {start, end, h->rec->net, h->rec->code, var_flag(h->rec), h->kind};
  for (int i = 0; i < 6; ++i) {
    if (i) *p++ = ' ';
    p = ddf_format_int(p, fields[i]);
  }
  *p = '\0';
  ddf_put_text(g_cw.file, text);
}

void write_straight(const TrcHandle* h) {
  bool same_group = is_straight(g_cw.prev_kind) && g_cw.prev_kind == h->kind && g_cw.prev_layer == h->layer &&
                    g_cw.prev_key == h->key;
  int32_t key, start, end;
  straight_fields(h, &key, &start, &end);
  char* const room = ddf_text_room(g_cw.file, 160);
  if (!room) {
    write_straight_printed(h, same_group, key, start, end);
  } else {
    // The same text straight into the save's buffer, CR LF line ends.
    char* p = room;
    if (!same_group) {
      if (g_cw.group_open || (g_cw.prev_kind != 0 && g_cw.prev_kind != TRC_VECTOR)) {
        std::memcpy(p, ";\r\n", 3);
        p += 3;
      }
      std::memcpy(p, "*LT ", 4);
      p = ddf_format_int_wide(p + 4, h->layer);
      *p++ = ' ';
      p = ddf_format_int_wide(p, key);
    }
    *p++ = '\r';
    *p++ = '\n';
    p = ddf_format_int_wide(p, start);
    *p++ = ' ';
    p = ddf_format_int_wide(p, end);
    *p++ = ' ';
    p = ddf_format_int_wide(p, h->rec->net);
    *p++ = ' ';
    p = ddf_format_int_wide(p, h->rec->code);
    *p++ = ' ';
    p = ddf_format_int_wide(p, var_flag(h->rec));
    *p++ = ' ';
    p = ddf_format_int_wide(p, h->kind);
    ddf_text_done(p);
  }
  g_cw.group_open = true;
  g_cw.straight_on_layer = true;
}

void write_points(const PntNode* p) {
  for (int32_t i = 1; p; p = p->next, ++i) {
    if (char* const room = ddf_text_room(g_cw.file, 32)) {
      // As the printf below writes it.
      char* q = room;
      if (i % 6 == 0) *q++ = '\r', *q++ = '\n';
      else *q++ = ' ';
      q = ddf_format_int_wide(q, L(p->x));
      *q++ = ' ';
      ddf_text_done(ddf_format_int_wide(q, L(p->y)));
    } else {
      ddf_printf(g_cw.file, "%s%d %d", i % 6 == 0 ? "\n" : " ", L(p->x), L(p->y));
    }
  }
}

void write_listed(const TrcHandle* h) {
  if (g_cw.group_open || (g_cw.straight_on_layer && g_cw.prev_kind != h->kind)) close_group();
  const TrcRec* r = h->rec;
  FILE* f = g_cw.file;
  if (h->kind == TRC_VECTOR) {
    auto* v = static_cast<const TrcVectorRec*>(r);
    ddf_printf(f, "*LV %d %d %d %d %d %u %d %d\n", h->layer, L(v->x1), L(v->y1), L(v->x2), L(v->y2), r->net,
               r->code, var_flag(r));
  } else if (h->kind == TRC_ARC) {
    const GeoArc* a = static_cast<const TrcArcRec*>(r)->arc;
    ddf_printf(f, "*LA %d %d %d %d %d %d %u %d %d\n", h->layer, L(a->cx), L(a->cy), L(a->r), a->start,
               a->end - a->start, r->net, r->code, var_flag(r));
  } else {
    auto* p = static_cast<const TrcPolyRec*>(r);
    ddf_printf(f, "*LP %d %u %d %d %d %d %d %d\n", h->layer, r->net, p->pattern, L(p->spacing), r->code,
               L(p->clearance), p->thermal, var_flag(r));
    write_points(p->outline ? p->outline->pts : nullptr);
    for (const PolyListNode* n = p->fill; n; n = n->next) {
      if (!n->poly || !n->poly->pts) continue;
      ddf_printf(f, ":\n");
      write_points(n->poly->pts);
    }
    ddf_printf(f, ";\n");
  }
}

int write_element(TrcHandle* h) {
  if (is_straight(h->kind)) write_straight(h);
  else write_listed(h);
  g_cw.prev_kind = h->kind;
  g_cw.prev_layer = h->layer;
  g_cw.prev_key = h->key;
  return 0;
}

int write_via(PadHandle* h) {
  const PadRec* r = h->rec;
  if (r->comp) return 0;
  FILE* f = g_cw.file;
  char text[192];
  char* const room = ddf_text_room(f, sizeof text);
  char* p = room ? room : text;
  auto wide = room ? ddf_format_int_wide : ddf_format_int;
  if (!g_cw.have_via || h->x != g_cw.via_x) {
    if (room) {
      // As the printing below writes it.
      if (g_cw.have_via) std::memcpy(p, ";\r\n", 3), p += 3;
      std::memcpy(p, "*V ", 3);
      p = wide(p + 3, L(h->x));
    } else {
      if (g_cw.have_via) ddf_printf(f, ";\n");
      ddf_printf(f, "*V %d", L(h->x));
    }
    g_cw.have_via = true;
    g_cw.via_x = h->x;
  }
  // As "\n%d %u %d %08x %d %d %d %d" writes it.
  if (room) *p++ = '\r';
  *p++ = '\n';
  p = wide(p, L(h->y));
  *p++ = ' ';
  p = wide(p, r->net);
  *p++ = ' ';
  p = wide(p, r->code);
  *p++ = ' ';
  p = ddf_format_hex(p, r->layers, 8);
  const int64_t rest[4] = {r->rotation, r->shift & PAD_SHIFT_MASK, r->span & PAD_SPAN_MASK,
                           r->span & PAD_SPAN_OWN_CODE ? 1 : 0};
  for (int64_t v : rest) {
    *p++ = ' ';
    p = wide(p, v);
  }
  if (room) {
    ddf_text_done(p);
  } else {
    *p = '\0';
    ddf_put_text(f, text);
  }
  return 0;
}

// ---- reading ----
int32_t conv(int32_t major, int32_t minor, int32_t v) {
  return ddf_version(major, minor) < DDF_VERSION_CURRENT ? ddf_len_from_old(v) : v;
}

bool layer_ok(int32_t layer) { return layer >= 1 && layer <= lay_count(); }

bool net_ok(uint32_t net, uint32_t nets) { return net == NET_NONE || net < nets; }
bool net_ok(uint32_t net) { return net_ok(net, net_next_number()); }

// Flags of older files carry the kind in their low bits; in every file 0x40
// marks a variable trace.
uint32_t translate_flags(uint32_t f, int32_t major, int32_t minor) {
  if (ddf_version(major, minor) < DDF_VERSION_CURRENT && (minor < 4 || major > 4)) {
    static const uint32_t kKinds[16] = {0, 1, 2, 16, 1, 2, 4, 8, 32, 9, 10, 11, 12, 13, 14, 15};
    uint32_t hi = f & 0x30;
    uint32_t out = kKinds[f & 0x0F];
    if (hi == 0x10 || hi == 0x20) out |= 0x80;
    f = hi == 0x30 ? 255 : out;
  }
  if (f & 0x40) f = (f & ~0xC0u) | 0x80u;
  return f;
}

struct ReadMode {
  bool routed;   // import of the routed result: only variable traces
};

int32_t read_vector_or_arc(ScanStream* s, bool arc, int32_t major, int32_t minor, int32_t ox, int32_t oy,
                           ReadMode mode) {
  int32_t layer, x, y, a, b;
  uint32_t radius = 0, net, code, flags;
  static const DdfRow kVector = ddf_row({{DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_UINT},
                                         {DDF_BL, DDF_UINT},
                                         {DDF_BL_EOL, DDF_UINT}});
  static const DdfRow kArc = ddf_row({{DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_UINT},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_UINT},
                                      {DDF_BL, DDF_UINT},
                                      {DDF_BL_EOL, DDF_UINT}});
  void* const vector_dst[] = {&layer, &x, &y, &a, &b, &net, &code, &flags};
  void* const arc_dst[] = {&layer, &x, &y, &radius, &a, &b, &net, &code, &flags};
  if (int32_t r = arc ? ddf_read_row(s, kArc, arc_dst) : ddf_read_row(s, kVector, vector_dst)) return r;
  if (!layer_ok(layer) || !net_ok(net)) return DDF_SYNTAX;
  debug_log_char(arc ? 'A' : 'V');
  flags = translate_flags(flags, major, minor) & TRC_FLAG_VARIABLE;
  if (mode.routed && !flags) return 0;
  int32_t old = ddf_version(major, minor) < DDF_VERSION_CURRENT;
  if (!ddf_coord(x, old, ox, &x) || !ddf_coord(y, old, oy, &y)) return DDF_SYNTAX;
  if (!arc && (!ddf_coord(a, old, ox, &a) || !ddf_coord(b, old, oy, &b))) return DDF_SYNTAX;
  if (arc) {
    int32_t r = conv(major, minor, static_cast<int32_t>(radius));
    GeoArc* g = arc_new(x, y, r, a, b);
    trc_insert_arc(g, layer, net, static_cast<uint8_t>(code), static_cast<uint8_t>(flags));
    arc_free(g);
  } else {
    trc_vector_add(x, y, a, b, layer, net, static_cast<uint8_t>(code), static_cast<uint8_t>(flags));
  }
  return 0;
}

// Points up to a y ended by ":" or ";"; *last is that character.
int32_t read_outline(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, PntNode** head,
                     int32_t* last) {
  PntNode** tail = head;
  for (;;) {
    int32_t x, y;
    static const DdfRow kPoint = ddf_row({{DDF_BL, DDF_INT}, {" \n:;", DDF_INT}});
    void* const dst[] = {&x, &y};
    if (int32_t r = ddf_read_row(s, kPoint, dst)) return r;
    int32_t old = ddf_version(major, minor) < DDF_VERSION_CURRENT;
    if (!ddf_coord(x, old, ox, &x) || !ddf_coord(y, old, oy, &y)) return DDF_SYNTAX;
    *tail = pnt_node_new(x, y);
    tail = &(*tail)->next;
    *last = ddf_last_separator();
    if (*last == ':' || *last == ';') return 0;
  }
}

int32_t read_area_fields(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, PntNode** outline,
                         PolyListNode** fill, int32_t* last) {
  int32_t r = read_outline(s, major, minor, ox, oy, outline, last);
  // Appended in file order (not pushed), so that a save writes them back
  // in the order they were read.
  PolyListNode** tail = fill;
  while (r == 0 && *last == ':') {
    PntNode* pts = nullptr;
    r = read_outline(s, major, minor, ox, oy, &pts, last);
    if (pts) {
      tail = &(*poly_list_append(tail, poly_new_from_list(pts)))->next;
      pnt_list_free(&pts);
    }
  }
  return r;
}

int32_t read_area(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  int32_t layer, pattern, spacing, code, thermal = 1;
  uint32_t net, clearance, flags;
  DDF_FIELD(s, &layer, DDF_BL, DDF_INT);
  DDF_FIELD(s, &net, DDF_BL, DDF_UINT);
  DDF_FIELD(s, &pattern, DDF_BL, DDF_INT);
  DDF_FIELD(s, &spacing, DDF_BL, DDF_INT);
  DDF_FIELD(s, &code, DDF_BL, DDF_INT);
  bool own_clearance = !(major <= 4 && minor <= 11);
  if (own_clearance) DDF_FIELD(s, &clearance, DDF_BL, DDF_UINT);
  else clearance = static_cast<uint32_t>(tec_trace_clearance(code & 31));
  if (ddf_version(major, minor) >= DDF_VERSION_OLD_FORM) DDF_FIELD(s, &thermal, DDF_BL, DDF_INT);
  DDF_FIELD(s, &flags, DDF_BL_EOL, DDF_UINT);
  if (!layer_ok(layer) || !net_ok(net)) return DDF_SYNTAX;
  PntNode* outline = nullptr;
  PolyListNode* fill = nullptr;
  int32_t last;
  int32_t r = read_area_fields(s, major, minor, ox, oy, &outline, &fill, &last);
  if (r != 0) {
    pnt_list_free(&outline);
    poly_list_free(&fill);
    return r;
  }
  debug_log_char('P');
  GeoPoly* poly = poly_new_from_list(outline);
  pnt_list_free(&outline);
  int32_t c = static_cast<int32_t>(clearance);
  if (own_clearance) c = conv(major, minor, c);
  flags = translate_flags(flags, major, minor) & TRC_FLAG_VARIABLE;
  TrcHandle* h = trc_area_add(poly, fill, layer, net, static_cast<uint8_t>(code), static_cast<uint8_t>(flags),
                              static_cast<uint8_t>(pattern), conv(major, minor, spacing), c,
                              static_cast<uint8_t>(thermal));
  if (!h) {
    poly_free(poly);
    poly_list_free(&fill);
  }
  return 0;
}

// A straight element read in old units: key, start and end again from its
// converted end points, diagonals kept exact. False when it would leave 32
// bits.
bool convert_straight(TrcKind kind, int32_t* key, int32_t* start, int32_t* end) {
  if (kind == TRC_HORZ || kind == TRC_VERT)
    return ddf_coord(*key, 1, 0, key) && ddf_coord(*start, 1, 0, start) && ddf_coord(*end, 1, 0, end);
  int32_t x1, y1, x2, y2;
  trc_line_point(kind, *key, *start, &x1, &y1);
  trc_line_point(kind, *key, *end, &x2, &y2);
  int32_t X1, Y1, X2;
  if (!ddf_coord(x1, 1, 0, &X1) || !ddf_coord(y1, 1, 0, &Y1) || !ddf_coord(x2, 1, 0, &X2)) return false;
  int64_t k = kind == TRC_DIAG_UP ? int64_t{X1} - Y1 : int64_t{X1} + Y1;
  int64_t st = kind == TRC_DIAG_UP ? int64_t{X1} + Y1 : int64_t{X1} - Y1;
  return ddf_coord(0, 0, k, key) && ddf_coord(0, 0, st, start) && ddf_coord(0, 0, 2 * int64_t{X2} - k, end);
}

// False when the element would leave 32 bits.
bool move_straight(TrcKind kind, int64_t ox, int64_t oy, int32_t* key, int32_t* start, int32_t* end) {
  int64_t k = 0, r = 0;
  switch (kind) {
    case TRC_HORZ: k = oy, r = ox; break;
    case TRC_VERT: k = ox, r = oy; break;
    case TRC_DIAG_UP: k = ox - oy, r = ox + oy; break;
    case TRC_DIAG_DOWN: k = ox + oy, r = ox - oy; break;
    default: break;
  }
  return ddf_coord(*key, 0, k, key) && ddf_coord(*start, 0, r, start) && ddf_coord(*end, 0, r, end);
}

int32_t read_group(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, ReadMode mode) {
  int32_t layer, key0;
  static const DdfRow kHead = ddf_row({{DDF_BL, DDF_INT}, {DDF_BL_EOL, DDF_INT}});
  void* const head[] = {&layer, &key0};
  if (int32_t r = ddf_read_row(s, kHead, head)) return r;
  if (!layer_ok(layer)) return DDF_SYNTAX;
  bool has_kind = ddf_version(major, minor) > 410;
  bool old_units = ddf_version(major, minor) < DDF_VERSION_CURRENT;
  // The kind follows unless the flags end the record.
  static const DdfRow kElement[2] = {
      ddf_row({{DDF_BL, DDF_INT}, {DDF_BL, DDF_INT}, {DDF_BL, DDF_UINT}, {DDF_BL, DDF_UINT}, {" ;\n", DDF_UINT}}),
      ddf_row({{DDF_BL, DDF_INT},
               {DDF_BL, DDF_INT},
               {DDF_BL, DDF_UINT},
               {DDF_BL, DDF_UINT},
               {" ;\n", DDF_UINT, 0, ';'},
               {" ;\n", DDF_UINT}})};
  const DdfRow& element = kElement[has_kind ? 1 : 0];
  // One element read: its checks and its insert. Without a log its
  // progress mark is kept in marks for the caller to pass on at once
  // (only the log's column moves); nets is the net table's next number
  // (the inserts add no nets).
  char marks[SCAN_ROWS_MAX];
  int32_t marked = 0;
  const bool logging = debug_log_enabled() != 0;
  auto take = [&](int32_t start, int32_t end, uint32_t net, uint32_t code, uint32_t flags, uint32_t kind,
                  uint32_t nets) -> int32_t {
    if (!net_ok(net, nets)) return DDF_SYNTAX;
    flags = translate_flags(flags, major, minor);
    if (!has_kind) kind = flags & 0x3F;
    auto k = static_cast<TrcKind>(kind);
    if (is_straight(k) && (!mode.routed || (flags & TRC_FLAG_VARIABLE))) {
      int32_t key = key0;
      if (old_units && !convert_straight(k, &key, &start, &end)) return DDF_SYNTAX;
      if (!move_straight(k, ox, oy, &key, &start, &end)) return DDF_SYNTAX;
      static const char kMarks[9] = {0, '-', '|', 0, '/', 0, 0, 0, '\\'};
      if (logging) debug_log_char(kMarks[k]);
      else marks[marked++] = kMarks[k];
      trc_insert_line(k, key, start, end, layer, net, static_cast<uint8_t>(code),
                      static_cast<uint8_t>(flags & TRC_FLAG_VARIABLE));
    }
    return 0;
  };
  // Without a log, a run's elements are all checked first and then go to
  // the store in one call, up to the first that fails; the store keeps the
  // order, and the checks do not depend on what it holds.
  const bool batch = !logging && trc_lines_batch_enabled();
  const bool old_flags = ddf_version(major, minor) < DDF_VERSION_CURRENT && (minor < 4 || major > 4);
  // The load offset of each kind's key and running values (by trc_straight_index).
  const int64_t key_shift[4] = {oy, ox, int64_t{ox} - oy, int64_t{ox} + oy};
  const int64_t run_shift[4] = {ox, oy, int64_t{ox} + oy, int64_t{ox} - oy};
  // An element's checks for the batch: 0 with *in filled, kSkipped for one
  // the store does not take (another kind, or fixed in an import), else the
  // reader's error. Plain: a current file read without an offset, so that
  // the flags need no translation and the values no conversion or move.
  constexpr int32_t kSkipped = 1;
  const bool plain = !old_flags && !old_units && ox == 0 && oy == 0;
  auto checked = [&](auto plain_form, const uint32_t* v, bool six, uint32_t nets, TrcLineIn* in) -> int32_t {
    constexpr bool kPlain = decltype(plain_form)::value;
    const uint32_t net = v[2];
    if (!net_ok(net, nets)) return DDF_SYNTAX;
    uint32_t flags = v[4];
    if (!kPlain && old_flags) flags = translate_flags(flags, major, minor);
    else if (flags & 0x40) flags = (flags & ~0xC0u) | 0x80u;
    const auto k = static_cast<TrcKind>(has_kind ? (six ? v[5] : 0) : flags & 0x3F);
    if (k > TRC_DIAG_DOWN || !((0x116u >> k) & 1) || (mode.routed && !(flags & TRC_FLAG_VARIABLE))) return kSkipped;
    int32_t key = key0, start = static_cast<int32_t>(v[0]), end = static_cast<int32_t>(v[1]);
    if constexpr (!kPlain) {
      if (old_units && !convert_straight(k, &key, &start, &end)) return DDF_SYNTAX;
      static const int8_t kIndex[9] = {-1, 0, 1, -1, 2, -1, -1, -1, 3};
      const int ti = kIndex[k];
      if (!ddf_coord(key, 0, key_shift[ti], &key) || !ddf_coord(start, 0, run_shift[ti], &start) ||
          !ddf_coord(end, 0, run_shift[ti], &end))
        return DDF_SYNTAX;
    }
    static const char kMarks[9] = {0, '-', '|', 0, '/', 0, 0, 0, '\\'};
    marks[marked++] = kMarks[k];
    *in = TrcLineIn{key, start, end, net, k, static_cast<uint8_t>(v[3]), static_cast<uint8_t>(flags & TRC_FLAG_VARIABLE)};
    return 0;
  };
  // The run's rows up to the first that fails (its result in *r): the
  // elements to store in in[0..*m).
  auto check_run = [&](auto plain_form, const ScanRows& rows, int32_t n, TrcLineIn* in, int32_t* m, int32_t* r) {
    const uint32_t nets = net_next_number();
    int32_t i = 0;
    for (; i < n; ++i) {
      *r = checked(plain_form, rows.values[i], rows.fields[i] > 5, nets, in + *m);
      if (*r == 0) ++*m;
      else if (*r != kSkipped) break;
    }
    return i;
  };
  int32_t start, end;
  uint32_t net, code, flags, kind;
  void* const dst[] = {&start, &end, &net, &code, &flags, &kind};
  for (;;) {
    // Most rows: many read at once, then taken one by one, the stream
    // left after the last one taken.
    ScanRows rows;
    marked = 0;
    if (const int32_t n = ddf_read_rows(s, element, ';', &rows); n && batch) {
      TrcLineIn in[SCAN_ROWS_MAX];
      int32_t m = 0, r = 0;
      const int32_t i = plain ? check_run(std::true_type{}, rows, n, in, &m, &r)
                              : check_run(std::false_type{}, rows, n, in, &m, &r);
      trc_insert_lines(layer, in, m);
      debug_log_chars(marks, marked);
      if (i < n) {
        ddf_rows_done(s, rows, i);
        return r;
      }
      ddf_rows_done(s, rows, n - 1);
      if (ddf_last_separator() == ';') return 0;
      continue;
    } else if (n) {
      const uint32_t nets = net_next_number();
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t* const v = rows.values[i];
        const int32_t r = take(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), v[2], v[3], v[4],
                               rows.fields[i] > 5 ? v[5] : 0, nets);
        if (r != 0) {
          debug_log_chars(marks, marked);
          ddf_rows_done(s, rows, i);
          return r;
        }
      }
      debug_log_chars(marks, marked);
      ddf_rows_done(s, rows, n - 1);
      if (ddf_last_separator() == ';') return 0;
      continue;
    }
    kind = 0;
    if (int32_t r = ddf_read_row(s, element, dst)) return r;
    const bool last = ddf_last_separator() == ';';
    const int32_t r = take(start, end, net, code, flags, kind, net_next_number());
    debug_log_chars(marks, marked);
    if (r != 0) return r;
    if (last) return 0;
  }
}

// Files before 4.00: "*LH" horizontal, any other letter vertical; the code
// text ends in "V" (fixed), "F" or "B".
int32_t read_old_group(ScanStream* s, int letter, int32_t ox, int32_t oy) {
  int32_t layer, key;
  DDF_FIELD(s, &layer, DDF_BL, DDF_INT);
  DDF_FIELD(s, &key, DDF_BL_EOL, DDF_INT);
  if (!layer_ok(layer)) return DDF_SYNTAX;
  TrcKind kind = letter == 'H' ? TRC_HORZ : TRC_VERT;
  if (!ddf_coord(key, 1, kind == TRC_HORZ ? oy : ox, &key)) return DDF_SYNTAX;
  int32_t run = kind == TRC_HORZ ? ox : oy;
  for (;;) {
    int32_t start, end;
    uint32_t net;
    char code_text[16];
    DDF_FIELD(s, &start, DDF_BL, DDF_INT);
    DDF_FIELD(s, &end, DDF_BL, DDF_INT);
    DDF_FIELD(s, &net, DDF_BL, DDF_UINT);
    int32_t r = ddf_read_field(s, code_text, " ;\n", DDF_TEXT, sizeof code_text);
    if (r != 0) return r;
    bool last = ddf_last_separator() == ';';
    size_t n = std::strlen(code_text);
    char tag = n ? code_text[n - 1] : 0;
    if ((tag != 'V' && tag != 'F' && tag != 'B') || !net_ok(net)) return DDF_SYNTAX;
    code_text[n - 1] = '\0';
    int32_t code = 0;
    for (const char* p = code_text; *p; ++p) {
      if (*p < '0' || *p > '9' || code > 255) return DDF_SYNTAX;
      code = code * 10 + (*p - '0');
    }
    uint8_t flags = tag == 'V' ? 0 : TRC_FLAG_VARIABLE;
    if (!ddf_coord(start, 1, run, &start) || !ddf_coord(end, 1, run, &end)) return DDF_SYNTAX;
    trc_insert_line(kind, key, start, end, layer, net, static_cast<uint8_t>(code), flags);
    if (last) return 0;
  }
}

int32_t read_traces(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, ReadMode mode) {
  int letter = scan_getc(s);
  if (major < 4) {
    if (mode.routed) return 1;
    return read_old_group(s, letter, ox, oy);
  }
  switch (letter) {
    case 'V': return read_vector_or_arc(s, false, major, minor, ox, oy, mode);
    case 'A': return read_vector_or_arc(s, true, major, minor, ox, oy, mode);
    case 'P': return read_area(s, major, minor, ox, oy);
    default: return read_group(s, major, minor, ox, oy, mode);
  }
}

// Old vias: shift from the position when the grid is 0.025 inch.
int32_t old_via_shift(int32_t x, int32_t y) {
  if (grid_get() != 635000) return 0;
  uint32_t a = static_cast<uint32_t>(x) % 635000u, b = static_cast<uint32_t>(y) % 635000u;
  if (a == 0 || b == 0) return 0;
  bool ha = a >= 296334, hb = b >= 296334;
  if (ha && !hb) return 4;
  if (ha && hb) return 3;
  if (!ha && !hb) return 1;
  return 2;
}

bool covered(int32_t x, int32_t y, uint32_t layers) {
  PadHandle* h = pad_find_at(x, y, kRoutedViaDistance, 0);
  bool yes = h && (h->rec->layers & layers) == layers;
  if (h) pad_handle_free(h);
  return yes;
}

int32_t read_vias(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, ReadMode mode) {
  if (mode.routed && major < 4) return 1;
  int32_t x;
  static const DdfRow kColumn = ddf_row({{DDF_BL_EOL, DDF_INT}});
  void* const column[] = {&x};
  if (int32_t r = ddf_read_row(s, kColumn, column)) return r;
  int32_t old = ddf_version(major, minor) < DDF_VERSION_CURRENT;
  if (!ddf_coord(x, old, ox, &x)) return DDF_SYNTAX;
  static const DdfRow kVia = ddf_row({{DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_UINT},
                                      {DDF_BL, DDF_INT},
                                      {" ;\n", DDF_HEX},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_INT},
                                      {DDF_BL, DDF_INT},
                                      {" ;\n", DDF_INT}});
  static const DdfRow kOldVia = ddf_row({{DDF_BL, DDF_INT}, {DDF_BL, DDF_UINT}, {DDF_BL, DDF_INT}, {" ;\n", DDF_HEX}});
  // A via read: its checks and its insert.
  auto take = [&](int32_t y, uint32_t net, int32_t code, uint32_t layers, int32_t rotation, int32_t shift,
                  int32_t span, int32_t own) -> int32_t {
    if (!net_ok(net) || code < 0 || code > 255 || shift < 0 || shift > 3) return DDF_SYNTAX;
    if (!ddf_coord(y, old, oy, &y)) return DDF_SYNTAX;
    if (major < 4) shift = old_via_shift(x, y);
    int32_t spans = via_span_active_count();
    if (span < 0 || span >= spans) {
      int32_t to = spans > 0 ? spans - 1 : 0;
      debug_log_printf("error reading via, converting via_idx from %d to %d\n", span, to);
      span = to;
    }
    if (!(mode.routed && covered(x, y, layers))) {
      PadHandle* h = pad_insert(x, y, nullptr, net, static_cast<uint8_t>(code), static_cast<int16_t>(rotation),
                                static_cast<uint8_t>(shift), static_cast<uint8_t>(span), layers, PAD_PIN_VIA);
      if (h && own == 1) h->rec->span |= PAD_SPAN_OWN_CODE;
    }
    return 0;
  };
  for (;;) {
    int32_t y, code, rotation = 0, shift = 0, span = 0, own = 1;
    uint32_t net, layers;
    bool last;
    // Most rows: many read at once, then taken one by one, the stream
    // left after the last one taken (the inserts do not read it).
    ScanRows rows;
    if (const int32_t n = major >= 4 ? ddf_read_rows(s, kVia, ';', &rows) : 0) {
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t* const v = rows.values[i];
        int32_t c = static_cast<int32_t>(v[2]);
        if (major == 4 && minor <= 15 && c > 32 && c <= 255) c += 207;
        const int32_t r = take(static_cast<int32_t>(v[0]), v[1], c, v[3], static_cast<int32_t>(v[4]),
                               static_cast<int32_t>(v[5]), static_cast<int32_t>(v[6]), static_cast<int32_t>(v[7]));
        if (r != 0) {
          ddf_rows_done(s, rows, i);
          return r;
        }
      }
      ddf_rows_done(s, rows, n - 1);
      if (ddf_last_separator() == ';') return 0;
      continue;
    }
    if (major >= 4) {
      void* const dst[] = {&y, &net, &code, &layers, &rotation, &shift, &span, &own};
      if (int32_t r = ddf_read_row(s, kVia, dst)) return r;
      last = ddf_last_separator() == ';';
      if (major == 4 && minor <= 15 && code > 32 && code <= 255) code += 207;
    } else {
      uint32_t field;
      void* const dst[] = {&y, &net, &code, &field};
      if (int32_t r = ddf_read_row(s, kOldVia, dst)) return r;
      last = ddf_last_separator() == ';';
      if (code < 0 || code > 15) return DDF_SYNTAX;
      code += 240;
      layers = static_cast<uint32_t>(static_cast<int32_t>(field) >> 12) | 0xFFF00000u;
      rotation = rot_code_to_angle(static_cast<int32_t>(field & 7));
    }
    if (const int32_t r = take(y, net, code, layers, rotation, shift, span, own)) return r;
    if (last) return 0;
  }
}
}  // namespace

namespace {
bool g_index_walk = true;  // the writers read the trees' indexes
bool g_leaves_ahead = true;  // each_point asks for the leaf after next

// fn(row, cell, data) for every point of the index in key order, each
// point's data loaded some points ahead. The caller changes no point.
template <class Fn>
void each_point(const PointIndex& ix, Fn fn) {
  constexpr int32_t kAhead = 8;
  const size_t leaves = ix.leaves.size();
  [[maybe_unused]] const uint64_t changes = ix.changes;
  for (size_t l = 0; l < leaves; ++l) {
    const PointIndexLeaf* leaf = ix.leaves[l];
    const PointIndexLeaf* next = l + 1 < leaves ? ix.leaves[l + 1] : nullptr;
    // The leaves lie apart in memory, each read once: the one after next
    // is asked for whole while this one is written.
    if (g_leaves_ahead && l + 2 < leaves) {
      const char* const ahead = reinterpret_cast<const char*>(ix.leaves[l + 2]);
      for (size_t b = 0; b < sizeof(PointIndexLeaf); b += 64) __builtin_prefetch(ahead + b);
    }
    for (int32_t j = 0; j < leaf->n; ++j) {
      const int32_t a = j + kAhead;
      if (a < leaf->n) __builtin_prefetch(leaf->data[a]);
      else if (next && a - leaf->n < next->n) __builtin_prefetch(next->data[a - leaf->n]);
      const int64_t k = leaf->key[j];
      fn(static_cast<int32_t>(k >> 32), static_cast<int32_t>(static_cast<uint32_t>(k) ^ 0x80000000u), leaf->data[j]);
    }
  }
  assert(ix.changes == changes);
}

bool g_rows_direct = true;  // one tree's rows written in one loop (current form)

// What write_element writes for each element of one tree in the current
// form, with the writer's state in locals: the numbers after the net
// (code, flag, kind) are kept formatted while they repeat, as they do along
// most groups. An element without room in the buffer (the path closed by a
// failed write) goes through write_element.
void write_tree_rows(int32_t layer, TrcKind kind, const PointIndex& ix) {
  FILE* const f = g_cw.file;
  bool first = true;
  bool open = g_cw.group_open;
  int32_t prev_key = g_cw.prev_key;
  // " code flag kind" (at most 10 bytes, with the formatting's slack), for
  // the code and flag in tail_of.
  char tail[32] = {};
  size_t tail_len = 0;
  uint32_t tail_of = UINT32_MAX;
  each_point(ix, [&](int32_t key, int32_t start, void* data) {
    const TrcRec* const r = static_cast<const TrcRec*>(data);
    char* p = ddf_text_room(f, 160);
    if (!p) {
      if (!first) {
        g_cw.prev_kind = kind, g_cw.prev_layer = layer, g_cw.prev_key = prev_key;
        g_cw.group_open = g_cw.straight_on_layer = true;
      }
      TrcHandle h{TRC_HANDLE_MARK, kind, 0, layer, key, start, static_cast<TrcRec*>(data)};
      write_element(&h);
      first = false, open = true, prev_key = key;
      return;
    }
    const bool same_group = first ? is_straight(g_cw.prev_kind) && g_cw.prev_kind == kind && g_cw.prev_layer == layer &&
                                        g_cw.prev_key == key
                                  : prev_key == key;
    if (!same_group) {
      if (open || (first && g_cw.prev_kind != 0 && g_cw.prev_kind != TRC_VECTOR)) {
        std::memcpy(p, ";\r\n", 3);
        p += 3;
      }
      std::memcpy(p, "*LT ", 4);
      p = ddf_format_int_wide(p + 4, layer);
      *p++ = ' ';
      p = ddf_format_int_wide(p, key);
    }
    *p++ = '\r';
    *p++ = '\n';
    p = ddf_format_int_wide(p, start);
    *p++ = ' ';
    p = ddf_format_int_wide(p, static_cast<const TrcLineRec*>(r)->end);
    *p++ = ' ';
    p = ddf_format_int_wide(p, r->net);
    const uint32_t of = r->code | static_cast<uint32_t>(var_flag(r)) << 8;
    if (of != tail_of) {
      char* t = tail;
      *t++ = ' ';
      t = ddf_format_int_wide(t, r->code);
      *t++ = ' ';
      t = ddf_format_int_wide(t, var_flag(r));
      *t++ = ' ';
      t = ddf_format_int_wide(t, kind);
      tail_len = static_cast<size_t>(t - tail);
      tail_of = of;
    }
    std::memcpy(p, tail, 16);
    ddf_text_done(p + tail_len);
    first = false, open = true, prev_key = key;
  });
  if (first) return;
  g_cw.prev_kind = kind;
  g_cw.prev_layer = layer;
  g_cw.prev_key = prev_key;
  g_cw.group_open = true;
  g_cw.straight_on_layer = true;
}

// The layer's straight elements as the tree walk visits them (key, then
// start, kind by kind), read from the trees' indexes: their leaves hold the
// keys and records side by side, where the walk follows a node per element.
void write_straight_trees(int32_t layer) {
  static constexpr TrcKind kKinds[4] = {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN};
  const TrcLayerView view = trc_layer_view(layer);
  for (int i = 0; i < 4; ++i) {
    if (g_rows_direct && g_cw.form == 1) {
      write_tree_rows(layer, kKinds[i], view.trees[i].index);
      continue;
    }
    each_point(view.trees[i].index, [&](int32_t key, int32_t start, void* rec) {
      TrcHandle h{TRC_HANDLE_MARK, kKinds[i], 0, layer, key, start, static_cast<TrcRec*>(rec)};
      write_element(&h);
    });
  }
}
}  // namespace

bool trc_write_leaves_ahead(bool on) {
  const bool old = g_leaves_ahead;
  g_leaves_ahead = on;
  return old;
}

bool trc_write_rows_direct(bool on) {
  const bool old = g_rows_direct;
  g_rows_direct = on;
  return old;
}

bool trc_write_by_index(bool on) {
  const bool old = g_index_walk;
  g_index_walk = on;
  return old;
}

int32_t trc_section_write(FILE* f, int32_t form) {
  g_cw = CopperWriter{};
  g_cw.file = f;
  g_cw.form = form;
  for (int32_t layer = 1; layer <= LAY_MAX; ++layer) {
    g_cw.straight_on_layer = false;
    if (g_index_walk) {
      write_straight_trees(layer);
      trc_walk_layer_plain(layer, TRC_VECTOR | TRC_ARC | TRC_AREA, write_element);
    } else {
      trc_walk_layer_plain(layer, TRC_ALL, write_element);
    }
  }
  ddf_printf(f, ";\n");
  return ddf_file_error(f);
}

int32_t via_section_write(FILE* f, int32_t form) {
  g_cw = CopperWriter{};
  g_cw.file = f;
  g_cw.form = form;
  if (g_index_walk) {
    // The pins and vias in the walk's order (x, then y): every pin's record
    // is read to pass it over, and they lie in the order the file gave them.
    each_point(*pad_tree_index(), [](int32_t x, int32_t y, void* rec) {
      PadHandle h{PAD_HANDLE_MARK, x, y, 0, static_cast<PadRec*>(rec)};
      write_via(&h);
    });
  } else {
    pad_walk_plain(write_via);
  }
  if (g_cw.have_via) ddf_printf(f, ";\n");
  return ddf_file_error(f);
}

int32_t trc_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  return read_traces(s, major, minor, ox, oy, ReadMode{false});
}

int32_t trc_record_read_routed(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  return read_traces(s, major, minor, ox, oy, ReadMode{true});
}

int32_t via_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  return read_vias(s, major, minor, ox, oy, ReadMode{false});
}

int32_t via_record_read_routed(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  return read_vias(s, major, minor, ox, oy, ReadMode{true});
}
