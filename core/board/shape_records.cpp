/*
 * Reads shape records from a text stream into one shared set of edit buffers, stores them from
 * there, and writes stored shapes back in the current or the old form. A body is read in file
 * order, with the version deciding which parts are expected. The list readers append to the
 * buffers, so these are cleared before a body starts. The first result other than DDF_OK ends the
 * read, and the store step runs only after a complete body. Writing passes its file and form
 * through module state, because the list walk gives its callback only a shape.
 */
#include "core/board/shape_records.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/board/components.h"
#include "core/board/ddf_fields.h"
#include "core/board/design_file.h"
#include "core/board/debug_log.h"
#include "core/board/shape_build.h"
#include "core/board/shape_libraries.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/numbers.h"
#include "libs/base/strings.h"
#include "libs/records/libfile.h"
#include "libs/records/memory.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

struct ShapeRecords {
  ShapeEditBuffers buf{};               // the shape-editor buffers
  std::vector<std::string> old_names;   // shapes of an old file, in reading order
  FILE* out = nullptr;                  // file of the running section write
  int form = 1;                         // its form: 1 current, 0 old
} g_sr;

// What a body reader needs besides the stream.
struct BodyCtx {
  ScanStream* s;
  const char* name;     // for the overflow errors
  int32_t major, minor;
  bool old_units;       // file older than 5.50
  int32_t ox, oy;       // offset added to outline and arcs
};

int32_t from_old(const BodyCtx& c, int32_t v) { return c.old_units ? ddf_len_from_old(v) : v; }

// An outline x with its new-polyline flag kept through conversion and offset.
int32_t outline_x(const BodyCtx& c, int32_t x) {
  // The flag is taken off first, or the unit conversion would scale it as part of the length.
  // Conversion and offset can set the same bit in the sum, so it is cleared again before the flag
  // that was read goes back in.
  int32_t flag = x & SHP_NEW_LINE;
  int32_t v = from_old(c, x & ~SHP_NEW_LINE) + c.ox;
  return (v & ~SHP_NEW_LINE) | flag;
}

// out is written even when the result is false, so the result has to be tested before the value is
// used.
bool parse_int(const char* token, int32_t* out) {
  const char* p = token;
  *out = num_parse(&p, 10, 1);
  return num_parse_complete() && !(num_parse_status() & NUM_NO_NUMBER);
}

// The first field of a list element: "" with 1 for the lone ";" that ends
// a list, 0 with a number ended by ",", or a read error.
int list_head(const BodyCtx& c, int32_t* value, bool* end) {
  char token[SCAN_TOKEN_KEEP];
  int r = ddf_read_field(c.s, token, ",\n", DDF_TEXT, sizeof token);
  if (r != DDF_OK) return r;
  *end = false;
  // A lone ";" line arrives here as a token ended by the newline, since ';' is not one of the
  // separators asked for. value stays unset in that case.
  if (ddf_last_separator() != ',') {
    if (std::strcmp(token, ";") == 0) {
      *end = true;
      return DDF_OK;
    }
    return DDF_SYNTAX;
  }
  return parse_int(token, value) ? DDF_OK : DDF_SYNTAX;
}

// Reads up to and including the next ';' (the rest of an overflowing list).
int skip_list(const BodyCtx& c) {
  // The test for a negative character ends the loop on a list that is cut off before its ';'.
  for (int ch; (ch = scan_getc(c.s)) != ';';)
    if (ch < 0) return DDF_EOF;
  return DDF_OK;
}

void report_overflow(int32_t err, const char* name) {
  // The error text is itself the format and takes the shape name as its argument; the fallback
  // "%s" still prints the name when there is no text.
  const char* text = err_get_text(err);
  char line[160];
  string_format(line, text ? text : "%s", name && name[0] ? name : "UNKNOWN");
  err_report_text(line, 0, 0, 1);
}

// Old rotation codes of pads and labels.
int32_t rot_code(int32_t code) { return rot_code_to_angle(code); }

int read_label(const BodyCtx& c, ShapeLabel* l, bool alias) {
  int32_t x = 0, y = 0;
  uint32_t h = 0, w = 0, pct = 100;
  int16_t rot = 0;
  int r;
  if ((r = ddf_read_field(c.s, &x, " ", DDF_INT, 0)) || (r = ddf_read_field(c.s, &y, " ", DDF_INT, 0)) ||
      (r = ddf_read_field(c.s, &h, " ", DDF_UINT, 0)))
    return r;
  // Major versions 4 and 5 carry their own width, and a percentage from minor version 2 on; below
  // that pct keeps its default of 100. In other versions the line ends after a rotation code.
  if (c.major == 4 || c.major == 5) {
    if ((r = ddf_read_field(c.s, &rot, " ", DDF_INT16, 0))) return r;
    if ((r = ddf_read_field(c.s, &w, " \n", DDF_UINT, 0))) return r;
    if (c.minor >= 2 && (r = ddf_read_field(c.s, &pct, alias ? "\n" : " \n", DDF_UINT, 0))) return r;
    // The real value on the line after the alias label is read to bring the stream to the outline;
    // it is not put into the buffers.
    if (alias && c.minor > 2) {
      float real = 0;
      if ((r = ddf_read_field(c.s, &real, "\n", DDF_FLOAT, 0))) return r;
    }
  } else {
    if ((r = ddf_read_field(c.s, &rot, " \n", DDF_INT16, 0))) return r;
    rot = static_cast<int16_t>(rot_code(rot));
    // The multiplication comes first to keep precision: a height of 10 gives 50 / 7 = 7, while
    // dividing first would give 5. Height and width are both still in file units here and are
    // converted below.
    w = h * 5 / 7;
  }
  l->x = from_old(c, x);
  l->y = from_old(c, y);
  l->height = from_old(c, static_cast<int32_t>(h));
  l->width = from_old(c, static_cast<int32_t>(w));
  l->rotation = rot;
  l->thickness = static_cast<uint8_t>(pct);
  return DDF_OK;
}

int read_points(const BodyCtx& c) {
  ShapeEditBuffers& b = g_sr.buf;
  for (;;) {
    int32_t x = 0, y = 0;
    bool end = false;
    int r = list_head(c, &x, &end);
    if (r != DDF_OK || end) return r;
    // The limit is tested after the next element's x was read, so a list of exactly SHP_MAX_POINTS
    // raises no error. An overflowing list keeps its first points, the rest is skipped, and the
    // record goes on with the pads.
    if (b.point_count == SHP_MAX_POINTS) {
      report_overflow(129, c.name);
      return skip_list(c);
    }
    if ((r = ddf_read_field(c.s, &y, ",;", DDF_INT, 0))) return r;
    b.points[b.point_count++] = {outline_x(c, x), from_old(c, y) + c.oy};
    if (ddf_last_separator() == ';') return DDF_OK;
  }
}

int read_pads(const BodyCtx& c) {
  ShapeEditBuffers& b = g_sr.buf;
  bool current = c.major == 4 || c.major == 5;
  // seq counts the elements read, including empty slots, and gives old pads their names. Codes 1,
  // SHP_PAD_EMPTY, 3 store two pads, named "1" and "3".
  for (int32_t seq = 1;; ++seq) {
    int32_t code = 0, x = 0, y = 0;
    int16_t rot = 0;
    uint32_t layers = 0;
    bool end = false;
    int r = list_head(c, &code, &end);
    if (r != DDF_OK || end) return r;
    if (b.pad_count == SHP_MAX_PADS) {
      report_overflow(130, c.name);
      return skip_list(c);
    }
    if ((r = ddf_read_field(c.s, &rot, ",", DDF_INT16, 0)) || (r = ddf_read_field(c.s, &layers, ",", DDF_HEX, 0)) ||
        (r = ddf_read_field(c.s, &x, ",", DDF_INT, 0)) ||
        (r = ddf_read_field(c.s, &y, current ? "," : ",;", DDF_INT, 0)))
      return r;
    bool last = false;
    char name[SHP_NAME_LEN + 1];
    if (current) {
      // Read directly: a name may be empty, and an empty token must not
      // make the reader run into the next element.
      char token[SCAN_TOKEN_KEEP];
      if (scan_get_token(c.s, token, ",;", sizeof token) != 0) return DDF_EOF;
      int sep = scan_last_delim(c.s);
      if (sep != ',' && sep != ';') return DDF_SYNTAX;
      last = sep == ';';
      string_copy(name, token, sizeof name);
    } else {
      rot = static_cast<int16_t>(rot_code(rot));
      // Old layer masks sit 12 bits higher: 0x3000 becomes 0x3.
      layers >>= 12;
      last = ddf_last_separator() == ';';
      string_format(name, "%d", seq);
    }
    if (code != SHP_PAD_EMPTY) {
      // Only the first stored pad resets the order setting; a body without pads leaves it as it
      // was, because clearing the buffers does not touch it.
      if (b.pad_count == 0) b.pad_order = 0;
      ShpPad& p = b.pads[b.pad_count];
      p.code = static_cast<uint8_t>(code);
      p.rotation = rot;
      p.layers = layers;
      p.x = from_old(c, x);
      p.y = from_old(c, y);
      // With n equal to count, strpool_set appends the name behind the earlier ones. It has to run
      // before pad_count goes up, so that string n keeps naming pad n.
      strpool_set(b.pin_names, name, b.pad_count, b.pad_count);
      ++b.pad_count;
    }
    if (last) return DDF_OK;
  }
}

int read_arcs(const BodyCtx& c) {
  ShapeEditBuffers& b = g_sr.buf;
  for (;;) {
    int32_t x = 0, y = 0, rad = 0;
    int16_t start = 0, sweep = 0;
    bool end = false;
    int r = list_head(c, &x, &end);
    if (r != DDF_OK || end) return r;
    if (b.arc_count == SHP_MAX_ARCS) {
      report_overflow(131, c.name);
      return skip_list(c);
    }
    if ((r = ddf_read_field(c.s, &y, ",", DDF_INT, 0)) || (r = ddf_read_field(c.s, &rad, ",", DDF_INT, 0)) ||
        (r = ddf_read_field(c.s, &start, ",", DDF_INT16, 0)) ||
        (r = ddf_read_field(c.s, &sweep, ",;", DDF_INT16, 0)))
      return r;
    // The centre is converted and moved by the offset, the radius only converted; start and sweep
    // are angles and stay as read.
    b.arcs[b.arc_count++] = {from_old(c, x) + c.ox, from_old(c, y) + c.oy, from_old(c, rad), start, sweep};
    if (ddf_last_separator() == ';') return DDF_OK;
  }
}

int read_attrs(const BodyCtx& c) {
  ShapeEditBuffers& b = g_sr.buf;
  for (int32_t read = 0;; ++read) {
    char name[SCAN_TOKEN_KEEP];
    int r = ddf_read_field(c.s, name, "=\n", DDF_TEXT, sizeof name);
    if (r != DDF_OK) return r;
    // Without a '=' this is accepted only as the first element, where it means an empty list.
    // After an attribute it is an error, because the last value must itself end with ';'.
    if (ddf_last_separator() != '=') return read == 0 ? DDF_OK : DDF_SYNTAX;
    // The value may be empty ("NAME=;"), so it is not read as a field.
    char value[SCAN_TOKEN_KEEP];
    if (scan_get_token(c.s, value, ";\n", sizeof value) != 0) return DDF_EOF;
    bool last = scan_last_delim(c.s) == ';';
    if (b.attr_count == SHP_MAX_ATTRS) {
      report_overflow(132, c.name);
      // Name and value are already consumed here. If this was the last attribute, skipping to
      // another ';' would eat into the text after the list.
      return last ? DDF_OK : skip_list(c);
    }
    ShapeAttr& a = b.attrs[b.attr_count++];
    // Attribute names are stored in upper case, values as they were read.
    string_copy(a.name, string_upper(name), sizeof a.name);
    string_copy(a.value, value, sizeof a.value);
    if (last) return DDF_OK;
  }
}

// ---- writing ----

void put_label(FILE* f, const ShapeLabel& l, bool old) {
  auto len = [old](int32_t v) { return old ? ddf_len_to_old(v) : v; };
  // The field order matches what read_label expects for major versions 4 and 5. Rotation and
  // percentage are not lengths, so they are the same in both forms.
  ddf_printf(f, "%d %d %u %d %u %u\n", len(l.x), len(l.y), static_cast<uint32_t>(len(l.height)), l.rotation,
               static_cast<uint32_t>(len(l.width)), static_cast<uint32_t>(l.thickness));
}

}  // namespace

// ---- buffers ----

ShapeEditBuffers& shp_edit_buffers() { return g_sr.buf; }
// count points at the buffers' own counter, so a change through it is seen by the readers and the
// store. entries is a copy of the pointer and must be fetched again after the buffers were freed
// and allocated anew.
ShapeAttrTable shp_edit_attributes() { return {g_sr.buf.attrs, &g_sr.buf.attr_count}; }

void shape_edit_buffers_alloc() {
  ShapeEditBuffers& b = g_sr.buf;
  // points stands for the whole set: here and in shape_edit_buffers_free it alone tells whether
  // the arrays exist.
  if (b.points) return;
  b.points = static_cast<ShapePoint*>(MEM_ALLOC(SHP_MAX_POINTS * sizeof(ShapePoint)));
  b.pads = static_cast<ShpPad*>(MEM_ALLOC(SHP_MAX_PADS * sizeof(ShpPad)));
  b.arcs = static_cast<ShapeArc*>(MEM_ALLOC(SHP_MAX_ARCS * sizeof(ShapeArc)));
  b.attrs = static_cast<ShapeAttr*>(MEM_ALLOC(SHP_MAX_ATTRS * sizeof(ShapeAttr)));
  b.pin_names = static_cast<char*>(MEM_ALLOC(SHP_POOL_SIZE));
  // The value 0 would name pad 0 as pin 1, so "none" has to be set explicitly.
  b.pin1 = -1;
}

void shape_edit_buffers_free() {
  ShapeEditBuffers& b = g_sr.buf;
  if (!b.points) return;
  mem_free(b.points);
  mem_free(b.pads);
  mem_free(b.arcs);
  mem_free(b.attrs);
  mem_free(b.pin_names);
  // Nulling the pointers makes a second free harmless and lets a later allocation start afresh.
  b = ShapeEditBuffers{};
}

void shp_edit_buffers_clear() {
  ShapeEditBuffers& b = g_sr.buf;
  // Labels, name, pad order and the shifts of a running edit are left alone.
  b.point_count = b.pad_count = b.arc_count = b.attr_count = 0;
  if (b.pin_names) b.pin_names[0] = '\0';
  b.pin1 = -1;
}

// ---- reading ----

int shp_edit_read(ScanStream* stream, const char* name, int32_t major, int32_t minor, int32_t offset_x,
                  int32_t offset_y) {
  shape_edit_buffers_alloc();
  shp_edit_buffers_clear();
  ShapeEditBuffers& b = g_sr.buf;
  BodyCtx c{stream, name, major, minor, ddf_version(major, minor) < DDF_VERSION_CURRENT, offset_x, offset_y};
  // Drops an overflow noted by earlier conversions, so that the test after the lists speaks for
  // this body alone.
  ddf_len_overflow_take();
  int r = read_label(c, &b.name_label, false);
  if (r == DDF_OK) {
    // Other versions have one label line, which then serves for both labels.
    if (major == 4 || major == 5) r = read_label(c, &b.alias_label, true);
    else b.alias_label = b.name_label;
  }
  if (r == DDF_OK) r = read_points(c);
  if (r == DDF_OK) r = read_pads(c);
  if (r == DDF_OK && (major == 4 || major == 5)) r = read_arcs(c);
  if (r == DDF_OK && ddf_version(major, minor) >= DDF_VERSION_OLD_FORM) r = read_attrs(c);
  // The buffers may hold part of a body after an error, but no stored shape has been touched yet.
  if (r != DDF_OK) return r;
  // A length whose conversion from old units does not fit 32 bits.
  if (ddf_len_overflow_take()) return DDF_SYNTAX;
  if (major < 4) {
    // Labels of old files are relative to the centre of the shape; a label
    // the centring moves out of 32 bits makes the record unreadable.
    int32_t x1, y1, x2, y2;
    shp_edit_extents(&x1, &y1, &x2, &y2);
    // The sums are made in 64 bits, since two large extents may not fit in 32. Extents 100 and 300
    // give a centre of 200, so a label at 10 moves to 210.
    int64_t cx = (int64_t{x1} + x2) >> 1, cy = (int64_t{y1} + y2) >> 1;
    for (ShapeLabel* l : {&b.name_label, &b.alias_label}) {
      int64_t x = l->x + cx, y = l->y + cy;
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return DDF_SYNTAX;
      l->x = static_cast<int32_t>(x);
      l->y = static_cast<int32_t>(y);
    }
  }
  // The name is set last, so a failed read leaves the buffers' previous name in place.
  string_copy(b.name, name, sizeof b.name);
  return DDF_OK;
}

int shp_read_and_store(ScanStream* stream, char* name, int32_t major, int32_t minor, int32_t offset_x,
                       int32_t offset_y) {
  int r = shp_edit_read(stream, name, major, minor, offset_x, offset_y);
  if (r != DDF_OK) return r;
  shp_edit_store(name);
  // A name read twice is listed twice, which keeps the positions in step with the reading order.
  if (major < 4) g_sr.old_names.emplace_back(name);
  return DDF_OK;
}

int shp_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t offset_x, int32_t offset_y) {
  char name[SHP_NAME_LEN + 1];
  int r = ddf_read_field(stream, name, " \n", DDF_TEXT, sizeof name);
  if (r != DDF_OK) return r;
  // shp_find normalizes the names in the list but not its argument, so this has to come before the
  // lookup.
  string_normalize_name(name);
  debug_log_printf("\nReading Shape  '%s'", name);
  if (std::strcmp(name, SHP_BOARD) == 0) return shp_read_and_store(stream, name, major, minor, offset_x, offset_y);
  ShapeRec* old = shp_find(name);
  if (!old) return shp_read_and_store(stream, name, major, minor, 0, 0);
  // The components of the old record move only once the new body was read:
  // a broken record leaves them on the shape they had.
  r = shp_edit_read(stream, name, major, minor, 0, 0);
  if (r != DDF_OK) return r;
  // Detaching works on the old record while it is still in the list; after the store the name is
  // looked up again to reach the replacement.
  cmp_shape_detach(old);
  shp_edit_store(name);
  if (major < 4) g_sr.old_names.emplace_back(name);
  cmp_shape_attach(shp_find(name));
  return DDF_OK;
}

// The head is fetched anew in each round, because shp_delete frees the record it is given.
void shp_delete_all() {
  while (ShapeRec* s = shp_first()) shp_delete(s);
}

ShapeRec* shp_old_nth(int32_t n) {
  if (n < 0 || n >= static_cast<int32_t>(g_sr.old_names.size())) return nullptr;
  // The list holds names rather than pointers: a shape deleted since gives null, and a replaced
  // one gives its current record.
  return shp_find(g_sr.old_names[static_cast<size_t>(n)].c_str());
}

void shp_old_list_free() { g_sr.old_names.clear(); }

// ---- writing ----

void shp_record_write(ShapeRec* s) {
  FILE* f = g_sr.out;
  if (!f) return;
  bool old = g_sr.form == 0;
  auto len = [old](int32_t v) { return old ? ddf_len_to_old(v) : v; };
  ddf_printf(f, "*%c%s\n", 'S', s->name);
  put_label(f, s->name_label, old);
  put_label(f, s->alias_label, old);
  ddf_printf(f, "%f\n", s->aux_real);
  const ShapePoint* pt = shp_points(s);
  for (int32_t i = 0; i < s->point_count; ++i) {
    int32_t x = pt[i].x;
    // As in outline_x, the new-polyline flag is kept out of the conversion, and any such bit the
    // conversion yields is cleared.
    if (old) x = (ddf_len_to_old(x & ~SHP_NEW_LINE) & ~SHP_NEW_LINE) | (x & SHP_NEW_LINE);
    // Separators go before an item, not after it. Points 0 to 5 share a line, and the one before
    // point 6 breaks it.
    if (i > 0) ddf_printf(f, "%s", i % 6 == 0 ? ",\n" : ",");
    ddf_printf(f, "%d,%d", x, len(pt[i].y));
  }
  // For a shape without points this leaves the lone ";" that list_head takes as an empty list;
  // pads and arcs end the same way.
  ddf_printf(f, ";\n");
  const ShapePad* pd = shp_pads(s);
  for (int32_t i = 0; i < s->pad_count; ++i) {
    if (i > 0) ddf_printf(f, "%s", ",\n");
    ddf_printf(f, "%d,%d,%x,%d,%d,%s", pd[i].code, pd[i].rotation, pd[i].layers, len(pd[i].x), len(pd[i].y),
                 shp_pin_name(s, i));
  }
  ddf_printf(f, ";\n");
  const ShapeArc* a = shp_arcs(s);
  for (int32_t i = 0; i < s->arc_count; ++i) {
    if (i > 0) ddf_printf(f, "%s", ",\n");
    ddf_printf(f, "%d,%d,%d,%d,%d", len(a[i].cx), len(a[i].cy), len(a[i].r), a[i].start, a[i].sweep);
  }
  ddf_printf(f, ";\n");
  const ShapeAttr* at = shp_attrs(s);
  // The index cannot decide on the newline: if attribute 0 has no name and is skipped, attribute 1
  // is the first one written.
  bool first = true;
  for (int32_t i = 0; i < s->attr_count; ++i) {
    if (at[i].name[0] == '\0') continue;  // would not read back
    ddf_printf(f, "%s%s=%s", first ? "" : "\n", at[i].name, at[i].value);
    first = false;
  }
  ddf_printf(f, ";\n");
}

int shp_section_write(FILE* file, int form) {
  g_sr.out = file;
  g_sr.form = form;
  shp_walk(shp_record_write);
  g_sr.out = nullptr;
  g_sr.form = 1;
  // The stream's error flag is sticky, so one test after the walk covers the write errors raised
  // up to here.
  return std::ferror(file);
}

// ---- libraries ----

void lib_open_any(const char* name, ScanStream** stream, LibFile** lib) {
  *stream = nullptr;
  *lib = nullptr;
  char path[SHP_LIB_PATH_LEN + 1];
  // A copy is needed because the extension is added in place.
  string_copy(path, name, sizeof path);
  if (path_default_ext(path, sizeof path, ".L55") != PATH_OK) return;
  ScanStream* s = scan_open_mode(path, 1);
  if (!s) return;
  LibFile* l = lib_open_stream(s);
  if (l) {
    *stream = s;
    *lib = l;
    return;
  }
  // The file opened but is not a library, so the binary stream is closed here before the same path
  // is opened as text. If that fails too, both results are null.
  scan_close(s);
  *stream = scan_open_mode(path, 0);
}

void shp_records_reset() {
  shape_edit_buffers_free();
  g_sr.old_names.clear();
  g_sr.out = nullptr;
  g_sr.form = 1;
}
