// Net and component records: writers and readers.
#include "core/board/net_records.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/record_pool.h"
#include "libs/records/text_stream.h"

namespace {
// An unset coordinate stays unset in both number forms and through the load
// offset.
int32_t to_form(int32_t form, int32_t v) { return v == NET_UNSET ? v : ddf_len(form, v); }
// An unset box coordinate stays unset; false for one no board can hold.
bool box_coord(int32_t v, int32_t convert, int32_t offset, int32_t* out) {
  if (v == NET_UNSET) return *out = v, true;
  return ddf_coord(v, convert, offset, out);
}

// Coordinate sums of a file older than 5.50, as ddf_len_from_old in 64 bits.
int64_t len_from_old64(int64_t units) {
  __int128 d = 1200 * static_cast<__int128>(ddf_old_divisor());
  __int128 p = static_cast<__int128>(units) * 25400000;
  p += p >= 0 ? d / 2 : (1 - d) / 2;
  return static_cast<int64_t>(p / d);
}

int64_t sum_to_form(int32_t form, int64_t v) {
  if (form) return v;
  // As ddf_nm_to_old, in 64 bits.
  __int128 p = static_cast<__int128>(v) * 1200;
  p = p >= 0 ? p + 12700000 : p - 12699999;
  return static_cast<int64_t>(p / 25400000);
}

struct NetWriteCtx {
  FILE* file;      // the design file
  int32_t form;    // 1 current, 0 old
};

// A name as one field of the file: blanks and tabs, which would end it
// early and leave the record unreadable, become '_'; an empty name that
// must not be empty becomes fallback.
std::string one_field(const char* name, const char* fallback) {
  std::string s = name && name[0] ? name : fallback;
  for (char& c : s)
    if (c == ' ' || c == '\t') c = '_';
  return s;
}

// The numbers appended to text, each after sep, as "%d" writes them.
void add_numbers(std::string* text, std::initializer_list<int64_t> values, char sep = ' ') {
  char digits[32];
  for (int64_t v : values) {
    text->push_back(sep);
    text->append(digits, static_cast<size_t>(ddf_format_int_wide(digits, v) - digits));
  }
}

// As "*N \"%s %u %d %d %d %d %ld %ld %d;\n" writes it.
int write_one(NetRec* net, uint16_t, void* p) {
  const NetWriteCtx* c = static_cast<const NetWriteCtx*>(p);
  const int64_t numbers[8] = {static_cast<uint32_t>(net->net_class & NET_CLASS_CODE), to_form(c->form, net->min_x),
                              to_form(c->form, net->max_x), to_form(c->form, net->min_y), to_form(c->form, net->max_y),
                              sum_to_form(c->form, net->sum_x), sum_to_form(c->form, net->sum_y),
                              static_cast<int32_t>(net->pin_count)};
  const size_t len = std::strlen(net->name);
  if (char* const room = ddf_text_room(c->file, len + 8 * 30 + 8)) {
    // The same text straight into the save's buffer, the name as one_field
    // gives it.
    char* q = room;
    std::memcpy(q, "*N \"", 4);
    q += 4;
    for (size_t i = 0; i < len; ++i) {
      const char ch = net->name[i];
      q[i] = ch == ' ' || ch == '\t' ? '_' : ch;
    }
    q += len;
    for (int64_t v : numbers) {
      *q++ = ' ';
      q = ddf_format_int_wide(q, v);
    }
    std::memcpy(q, ";\r\n", 3);
    ddf_text_done(q + 3);
    return 0;
  }
  std::string text = "*N \"";
  text += one_field(net->name, "");
  char digits[24];
  for (int64_t v : numbers) {
    text.push_back(' ');
    text.append(digits, static_cast<size_t>(ddf_format_int(digits, v) - digits));
  }
  text += ";\n";
  ddf_put_text(c->file, text.c_str());
  return 0;
}

// The net's fields once read.
int32_t take_net_fields(NetRec* net, uint32_t net_class, const int32_t* box, int64_t* sum, int16_t count,
                        int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  bool old = ddf_version(major, minor) < DDF_VERSION_CURRENT;
  if (old)
    for (int32_t i = 0; i < 2; ++i) sum[i] = static_cast<int32_t>(len_from_old64(sum[i]));
  net->net_class = static_cast<uint8_t>(net_class);
  if (!box_coord(box[0], old, ox, &net->min_x) || !box_coord(box[1], old, ox, &net->max_x) ||
      !box_coord(box[2], old, oy, &net->min_y) || !box_coord(box[3], old, oy, &net->max_y))
    return DDF_SYNTAX;
  net->sum_x = sum[0], net->sum_y = sum[1];
  net->pin_count = static_cast<uint16_t>(count);
  return 0;
}

int32_t read_net_fields(ScanStream* s, NetRec* net, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  uint32_t net_class;
  int32_t box[4];
  int64_t sum[2];
  int16_t count;
  static const DdfRow kFields = ddf_row({{DDF_BL, DDF_UINT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT},
                                         {DDF_BL, DDF_INT64},
                                         {DDF_BL, DDF_INT64},
                                         {";", DDF_INT16}});
  void* const dst[] = {&net_class, &box[0], &box[1], &box[2], &box[3], &sum[0], &sum[1], &count};
  if (int32_t r = ddf_read_row(s, kFields, dst)) return r;
  return take_net_fields(net, net_class, box, sum, count, major, minor, ox, oy);
}

// A net's fields after its name, as read_net_fields reads them.
struct NetFields {
  uint32_t net_class;
  int32_t box[4];
  int64_t sum[2];
  int16_t count;
};

// The net's name and fields in one scan, as the two rows read them: false
// with nothing moved when they are not in the plain form.
bool read_net_at_once(ScanStream* s, char* token, NetFields* f) {
  static const ScanRecordForm kNet = scan_record_form({{SCAN_ITEM_TEXT, ' ', NET_NAME_LEN + 2},
                                                       {SCAN_ITEM_UDEC32, ' ', 0},
                                                       {SCAN_ITEM_DEC32, ' ', 0},
                                                       {SCAN_ITEM_DEC32, ' ', 0},
                                                       {SCAN_ITEM_DEC32, ' ', 0},
                                                       {SCAN_ITEM_DEC32, ' ', 0},
                                                       {SCAN_ITEM_DEC64, ' ', 0},
                                                       {SCAN_ITEM_DEC64, ' ', 0},
                                                       {SCAN_ITEM_DEC16, ';', 0}},
                                                      1);
  void* const dst[] = {token,       &f->net_class, &f->box[0], &f->box[1], &f->box[2],
                       &f->box[3],  &f->sum[0],    &f->sum[1], &f->count};
  ScanRecord record;
  if (!ddf_read_record(s, kNet, dst, &record)) return false;
  ddf_record_done(s, record);
  return true;
}
}  // namespace

int32_t net_section_write(FILE* f, int32_t form) {
  NetWriteCtx ctx{f, form};
  net_walk(write_one, &ctx);
  return ddf_file_error(f);
}

int32_t net_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  char token[NET_NAME_LEN + 2];
  NetFields f;
  static_assert(sizeof token == NET_NAME_LEN + 2);
  const bool at_once = read_net_at_once(s, token, &f);
  static const DdfRow kName = ddf_row({{DDF_BL, DDF_TEXT, sizeof token}});
  void* const name_dst[] = {token};
  int32_t r = at_once ? 0 : ddf_read_row(s, kName, name_dst);
  if (r != 0) return r;
  const char* name = token[0] == '"' ? token + 1 : token;
  debug_log_printf("\nReading Net  '%s'", token[0] ? token + 1 : token);
  NetRec* net = static_cast<NetRec*>(blkget(net_pool()));
  std::memset(net, 0, sizeof *net);
  size_t len = std::strlen(name);
  if (len > NET_NAME_LEN) len = NET_NAME_LEN;
  std::memcpy(net->name, name, len);
  net->name[len] = '\0';
  net->connections = nullptr;
  r = at_once ? take_net_fields(net, f.net_class, f.box, f.sum, f.count, major, minor, ox, oy)
              : read_net_fields(s, net, major, minor, ox, oy);
  if (r != 0) {
    blk_release(net_pool(), net);
    return r;
  }
  return net_add(net) == NET_NONE ? DDF_SYNTAX : 0;
}

// ---- component records ----
namespace {
struct CmpWriter {
  FILE* file = nullptr;   // the design file
  int32_t form = 1;       // 1 current, 0 old units
  std::string text;       // the record being written
} g_cmpw;

// An unset force target stays unset in both forms and through the offset.
int32_t target_to_form(int32_t v) { return v == CMP_UNSET ? v : ddf_len(g_cmpw.form, v); }

// As "%d,%d,%d,%d,%d,%d%s" writes it.
void write_text_place(std::string* text, const CompText& t, const char* end) {
  int32_t f = g_cmpw.form;
  char digits[32];
  text->append(digits, static_cast<size_t>(ddf_format_int_wide(digits, ddf_len(f, t.dx)) - digits));
  add_numbers(text, {ddf_len(f, t.dy), t.rotation, ddf_len(f, t.width), ddf_len(f, t.height), t.thickness}, ',');
  *text += end;
}

// ";" and "=" end an attribute's fields: inside a name or value they become
// '_', so that the attributes after it are not lost.
std::string attr_field(const char* text) {
  std::string s = text;
  for (char& c : s)
    if (c == ';' || c == '=') c = '_';
  return s;
}

// An attribute without a name would end the list on reading: never written.
// As "%s=%s\n" writes it, to the component's text.
void write_attr(AttrNode* node) {
  if (att_name(node)[0] != '\0' && att_value(node)[0] != '\0') {
    g_cmpw.text += attr_field(att_name(node));
    g_cmpw.text += '=';
    g_cmpw.text += attr_field(att_value(node));
    g_cmpw.text += '\n';
  }
}

// The record pad_of_pin finds for the pin, without a handle.
const PadRec* pin_rec(const CompRec* c, int32_t pin) {
  int32_t dx, dy;
  if (!shp_pad_pos(c->shape, pin, c->rotation, &dx, &dy)) return nullptr;
  const PadRec* r = pad_rec_at(c->x + dx, c->y + dy);
  return r && r->comp == c && r->pin == pin ? r : nullptr;
}

bool g_cmp_direct = true;  // records written straight into the save's buffer

// A name as one_field gives it, line ends as CR LF; the end.
char* put_field(char* q, const char* name, const char* fallback) {
  const char* p = name && name[0] ? name : fallback;
  for (; *p; ++p) {
    const char ch = *p;
    if (ch == '\n') *q++ = '\r';
    *q++ = ch == ' ' || ch == '\t' ? '_' : ch;
  }
  return q;
}

// An attribute's text as attr_field gives it, line ends as CR LF; the end.
char* put_attr_field(char* q, const char* text) {
  for (; *text; ++text) {
    const char ch = *text;
    if (ch == '\n') *q++ = '\r';
    *q++ = ch == ';' || ch == '=' ? '_' : ch;
  }
  return q;
}

// Numbers after sep each, as add_numbers writes them; the end.
char* put_numbers(char* q, std::initializer_list<int64_t> values, char sep) {
  for (int64_t v : values) {
    *q++ = sep;
    q = ddf_format_int_wide(q, v);
  }
  return q;
}

// A text place as write_text_place writes it, without its end.
char* put_text_place(char* q, const CompText& t) {
  const int32_t f = g_cmpw.form;
  q = ddf_format_int_wide(q, ddf_len(f, t.dx));
  return put_numbers(q, {ddf_len(f, t.dy), t.rotation, ddf_len(f, t.width), ddf_len(f, t.height), t.thickness}, ',');
}

size_t name_room(const char* name) { return name ? 2 * std::strlen(name) + 2 : 2; }

// The attribute being written by write_attr_direct, and its text's end.
char* g_attr_at = nullptr;

// As write_attr, into the save's buffer.
void write_attr_direct(AttrNode* node) {
  const char* const name = att_name(node);
  const char* const value = att_value(node);
  if (name[0] == '\0' || value[0] == '\0') return;
  // What is written so far stays; room for this one after it.
  ddf_text_keep(g_attr_at);
  char* q = ddf_text_room(g_cmpw.file, 2 * (std::strlen(name) + std::strlen(value)) + 8);
  q = put_attr_field(q, name);
  *q++ = '=';
  q = put_attr_field(q, value);
  *q++ = '\r';
  *q++ = '\n';
  g_attr_at = q;
}

// What write_component writes, straight into the save's buffer; false,
// with nothing written, when the direct path is closed.
bool write_component_direct(CompRec* c) {
  FILE* const f = g_cmpw.file;
  const int32_t form = g_cmpw.form;
  const int32_t pins = c->shape ? c->shape->pad_count : 0;
  const char* const shape_name = c->shape ? c->shape->name : "";
  char* q = ddf_text_room(f, name_room(c->refdes) + name_room(c->value) + name_room(shape_name) + 512 +
                                 24 * static_cast<size_t>(pins));
  if (!q) return false;
  std::memcpy(q, "*C ", 3);
  q = put_field(q + 3, c->refdes, "?");
  *q++ = ' ';
  *q++ = '/';
  q = put_field(q, c->value, "");
  *q++ = ' ';
  q = put_field(q, shape_name, "?");
  *q++ = '\r';
  *q++ = '\n';
  q = ddf_format_int_wide(q, ddf_len(form, c->x));
  q = put_numbers(q, {ddf_len(form, c->y), c->rotation}, ',');
  *q++ = ',';
  q = put_text_place(q, c->ref_text);
  *q++ = ',';
  q = put_text_place(q, c->value_text);
  *q++ = '\r';
  *q++ = '\n';
  q = ddf_format_int_wide(q, target_to_form(c->target_x));
  q = put_numbers(q, {target_to_form(c->target_y), static_cast<uint32_t>(c->aux_word1),
                      static_cast<uint32_t>(c->aux_word2), c->aux_long}, ',');
  char real[64];
  const int32_t n = ddf_format_real(real, sizeof real, c->aux_real);
  *q++ = ',';
  const size_t real_len = static_cast<size_t>(n < 0 ? 0 : n < static_cast<int32_t>(sizeof real) ? n : sizeof real - 1);
  std::memcpy(q, real, real_len);
  q = put_numbers(q + real_len, {static_cast<int32_t>(c->flags)}, ',');
  // The pins' nets and layers, four to a line, as "%u %x" writes them. The
  // pads' places as pin_rec takes them, for the whole shape at once (which
  // leaves the shapes' current pad as pin_rec leaves it after the last pin).
  const ShapePadPlace* const at = pins > 0 ? shp_pad_places(c->shape, c->rotation) : nullptr;
  for (int32_t i = 0; i < pins; ++i) {
    uint32_t net = NET_NONE, layers = 0;
    const PadRec* const r = pad_rec_at(c->x + at[i].x, c->y + at[i].y);
    if (r && r->comp == c && r->pin == i) net = r->net, layers = r->layers;
    if (i % 4 == 0) *q++ = '\r', *q++ = '\n';
    else *q++ = ' ';
    q = ddf_format_int_wide(q, net);
    *q++ = ' ';
    if (layers < 16) *q++ = "0123456789abcdef"[layers];
    else q = ddf_format_hex(q, layers, 0);
  }
  *q++ = '\r';
  *q++ = '\n';
  g_attr_at = q;
  att_list_walk(&c->attributes, write_attr_direct);
  ddf_text_keep(g_attr_at);
  q = ddf_text_room(f, 3);
  std::memcpy(q, ";\r\n", 3);
  ddf_text_done(q + 3);
  return true;
}

// The record as one text: "*C %s /%s %s\n", "%d,%d,%d,", the two text
// places, "%d,%d,%u,%u,%d,%g,%d", the pins, the attributes and ";\n".
int write_component(CompRec* c) {
  if (g_cmp_direct && write_component_direct(c)) return 0;
  FILE* f = g_cmpw.file;
  int32_t form = g_cmpw.form;
  std::string& text = g_cmpw.text;
  text = "*C ";
  text += one_field(c->refdes, "?");
  text += " /";
  text += one_field(c->value, "");
  text += ' ';
  text += one_field(c->shape ? c->shape->name : "", "?");
  text += '\n';
  char digits[32];
  text.append(digits, static_cast<size_t>(ddf_format_int_wide(digits, ddf_len(form, c->x)) - digits));
  add_numbers(&text, {ddf_len(form, c->y), c->rotation}, ',');
  text += ',';
  write_text_place(&text, c->ref_text, ",");
  write_text_place(&text, c->value_text, "\n");
  text.append(digits, static_cast<size_t>(ddf_format_int_wide(digits, target_to_form(c->target_x)) - digits));
  add_numbers(&text, {target_to_form(c->target_y), static_cast<uint32_t>(c->aux_word1),
                      static_cast<uint32_t>(c->aux_word2), c->aux_long}, ',');
  char real[64];
  const int32_t n = ddf_format_real(real, sizeof real, c->aux_real);
  text += ',';
  text.append(real, static_cast<size_t>(n < 0 ? 0 : n < static_cast<int32_t>(sizeof real) ? n : sizeof real - 1));
  add_numbers(&text, {static_cast<int32_t>(c->flags)}, ',');
  int32_t pins = c->shape ? c->shape->pad_count : 0;
  const bool direct = ddf_text_room(f, 1) != nullptr;
  // The pins' nets and layers, four to a line, as "%u %x" writes them.
  for (int32_t i = 0; i < pins; ++i) {
    uint32_t net = NET_NONE, layers = 0;
    if (direct) {
      if (const PadRec* r = pin_rec(c, i)) net = r->net, layers = r->layers;
    } else if (PadHandle* h = pad_of_pin(c, i)) {
      net = h->rec->net, layers = h->rec->layers;
      pad_handle_free(h);
    }
    char pin[48];
    char* q = pin;
    *q++ = i % 4 == 0 ? '\n' : ' ';
    q = ddf_format_int_wide(q, net);
    *q++ = ' ';
    q = ddf_format_hex(q, layers, 0);
    text.append(pin, static_cast<size_t>(q - pin));
  }
  text += '\n';
  att_list_walk(&c->attributes, write_attr);
  text += ";\n";
  if (char* const room = direct ? ddf_text_room(f, 2 * text.size()) : nullptr) {
    // Into the save's buffer with CR LF line ends, as ddf_put_text writes it.
    char* q = room;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      std::memcpy(q, p, static_cast<size_t>(nl - p));
      q += nl - p;
      *q++ = '\r';
      *q++ = '\n';
      p = nl + 1;
    }
    std::memcpy(q, p, static_cast<size_t>(end - p));
    ddf_text_done(q + (end - p));
  } else {
    ddf_put_text(f, text.c_str());
  }
  return 0;
}

struct CmpFields {
  char refdes[CMP_NAME_LEN + 1];
  char value[CMP_NAME_LEN + 1];
  ShapeRec* shape;
  int32_t x, y, rotation;
  CompText ref, val;
  int32_t tx, ty;
  uint32_t word1, word2;
  int32_t aux_long;
  double real;
  int32_t flags;
};

int32_t conv_len(int32_t major, int32_t minor, int32_t v) {
  return ddf_version(major, minor) < DDF_VERSION_CURRENT ? ddf_len_from_old(v) : v;
}

bool is_old(int32_t major, int32_t minor) { return ddf_version(major, minor) < DDF_VERSION_CURRENT; }

// As snprintf(dst, size, "%.20s", src) leaves dst.
void copy_20(char* dst, size_t size, const char* src) {
  size_t n = 0;
  while (n < 20 && n + 1 < size && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = '\0';
}

// The two text places (with their sizes when sizes is set; the value's
// last field ends its line) and the force target, in one row.
int32_t read_text_places(ScanStream* s, CompText* ref, CompText* val, bool sizes, int32_t* tx, int32_t* ty) {
  static const DdfRow kSized = ddf_row({{DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_EOL, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT}});
  static const DdfRow kPlain = ddf_row({{DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_EOL, DDF_INT},
                                        {DDF_COMMA, DDF_INT},
                                        {DDF_COMMA, DDF_INT}});
  int32_t place[2][3];  // x, y, rotation
  int32_t r;
  if (sizes) {
    void* const dst[] = {&place[0][0], &place[0][1], &place[0][2], &ref->width, &ref->height, &ref->thickness,
                         &place[1][0], &place[1][1], &place[1][2], &val->width, &val->height, &val->thickness,
                         tx,           ty};
    r = ddf_read_row(s, kSized, dst);
  } else {
    void* const dst[] = {&place[0][0], &place[0][1], &place[0][2], &place[1][0], &place[1][1], &place[1][2], tx, ty};
    r = ddf_read_row(s, kPlain, dst);
  }
  if (r != 0) return r;
  ref->dx = place[0][0], ref->dy = place[0][1], ref->rotation = static_cast<int16_t>(place[0][2]);
  val->dx = place[1][0], val->dy = place[1][1], val->rotation = static_cast<int16_t>(place[1][2]);
  return 0;
}

// Sizes taken from the shape are in nm already; only those read are converted.
void convert_text_place(int32_t major, int32_t minor, CompText* t, bool sizes) {
  t->dx = conv_len(major, minor, t->dx), t->dy = conv_len(major, minor, t->dy);
  if (sizes) t->width = conv_len(major, minor, t->width), t->height = conv_len(major, minor, t->height);
}

int32_t read_header(ScanStream* s, CmpFields* c, bool old_layout) {
  static const DdfRow kRefdes = ddf_row({{DDF_BL, DDF_TEXT, sizeof c->refdes}});
  void* const refdes[] = {c->refdes};
  int32_t r = ddf_read_row(s, kRefdes, refdes);
  if (r != 0) return r;
  debug_log_printf("\nReading Component  '%s'%*s ", c->refdes, static_cast<int>(20 - std::strlen(c->refdes)), "");
  char value[SCAN_TOKEN_KEEP];
  static const DdfRow kValue[2] = {ddf_row({{DDF_BL, DDF_TEXT, sizeof value}}),
                                   ddf_row({{DDF_BL_EOL, DDF_TEXT, sizeof value}})};
  void* const value_dst[] = {value};
  r = ddf_read_row(s, kValue[old_layout ? 1 : 0], value_dst);
  if (r != 0) return r;
  if (value[0] != '/') return DDF_SYNTAX;
  copy_20(c->value, sizeof c->value, value + 1);
  return 0;
}

int32_t read_modern(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, CmpFields* c) {
  char shape[SHP_NAME_LEN + 1];
  static const DdfRow kShape = ddf_row({{DDF_BL_EOL, DDF_TEXT, sizeof shape}});
  void* const shape_dst[] = {shape};
  int32_t r = ddf_read_row(s, kShape, shape_dst);
  if (r != 0) return r;
  c->shape = shp_get(shape);
  static const DdfRow kPlace = ddf_row({{DDF_COMMA, DDF_INT}, {DDF_COMMA, DDF_INT}, {DDF_COMMA, DDF_INT}});
  void* const place[] = {&c->x, &c->y, &c->rotation};
  if ((r = ddf_read_row(s, kPlace, place)) != 0) return r;
  if (!ddf_coord(c->x, is_old(major, minor), ox, &c->x) || !ddf_coord(c->y, is_old(major, minor), oy, &c->y))
    return DDF_SYNTAX;
  debug_log_printf("x:%6d y:%6d rot:%6d", c->x, c->y, c->rotation);
  bool sizes = ddf_version(major, minor) >= 402;
  if (!c->shape) return DDF_SYNTAX;
  c->ref = cmp_text_from_label(c->shape, false);
  c->val = cmp_text_from_label(c->shape, true);
  if ((r = read_text_places(s, &c->ref, &c->val, sizes, &c->tx, &c->ty)) != 0) return r;
  if (ddf_version(major, minor) < DDF_VERSION_CURRENT) {
    convert_text_place(major, minor, &c->ref, sizes);
    convert_text_place(major, minor, &c->val, sizes);
  }
  // An unset force target stays unset.
  if (c->tx != CMP_UNSET && !ddf_coord(c->tx, is_old(major, minor), ox, &c->tx)) return DDF_SYNTAX;
  if (c->ty != CMP_UNSET && !ddf_coord(c->ty, is_old(major, minor), oy, &c->ty)) return DDF_SYNTAX;
  if (sizes) {
    // The factors' words, the real (from minor 3 on) and the flags.
    static const DdfRow kTail[2] = {
        ddf_row({{DDF_COMMA, DDF_UINT}, {DDF_COMMA, DDF_UINT}, {DDF_COMMA, DDF_INT}, {DDF_EOL, DDF_INT}}),
        ddf_row({{DDF_COMMA, DDF_UINT},
                 {DDF_COMMA, DDF_UINT},
                 {DDF_COMMA, DDF_INT},
                 {DDF_COMMA, DDF_FLOAT},
                 {DDF_EOL, DDF_INT}})};
    float real;
    void* const tail[] = {&c->word1, &c->word2, &c->aux_long, &real, &c->flags};
    void* const tail_no_real[] = {&c->word1, &c->word2, &c->aux_long, &c->flags};
    c->real = -1.0;
    if (minor >= 3) {
      if ((r = ddf_read_row(s, kTail[1], tail)) != 0) return r;
      c->real = real;
    } else if ((r = ddf_read_row(s, kTail[0], tail_no_real)) != 0) {
      return r;
    }
    return 0;
  }
  float a, b;
  DDF_FIELD(s, &a, DDF_COMMA, DDF_FLOAT);
  DDF_FIELD(s, &b, DDF_COMMA, DDF_FLOAT);
  // A factor whose word would not fit 32 bits (or no number) is no factor.
  for (float f : {a, b})
    if (!(f > -2e7f && f < 2e7f)) return DDF_SYNTAX;
  c->word1 = static_cast<uint32_t>(5000 + static_cast<int32_t>(a * 100));
  c->word2 = static_cast<uint32_t>(5000 + static_cast<int32_t>(b * 100));
  c->aux_long = 0;
  c->real = -1.0;
  if (minor >= 3) {
    float real;
    DDF_FIELD(s, &real, DDF_COMMA, DDF_FLOAT);
    c->real = real;
  }
  DDF_FIELD(s, &c->flags, DDF_EOL, DDF_INT);
  return 0;
}

// A current file's head in one scan (designator, value, shape, place, text
// places, force target and the tail), as read_header and read_modern read
// it when none of their checks fails: false with nothing moved, logged or
// loaded when it is not in the plain form or a check would fail, to be read
// the other way.
bool read_head_at_once(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy, CmpFields* c) {
  if (major < 4 || minor < 3 || ddf_version(major, minor) < DDF_VERSION_CURRENT) return false;
  char value[SCAN_TOKEN_KEEP];
  char shape[SHP_NAME_LEN + 1];
  int32_t rotation[2];
  double real;
  // The designator and shape as their rows cut them.
  static_assert(sizeof c->refdes == CMP_NAME_LEN + 1);
  constexpr ScanItem kNumber{SCAN_ITEM_DEC32, ',', 0}, kLast{SCAN_ITEM_DEC32, '\n', 0};
  static const ScanRecordForm kHead = scan_record_form(
      {{SCAN_ITEM_TEXT, ' ', CMP_NAME_LEN + 1},
       {SCAN_ITEM_TEXT, ' ', SCAN_TOKEN_KEEP},
       {SCAN_ITEM_TEXT, '\n', SHP_NAME_LEN + 1},
       kNumber, kNumber, kNumber,                                   // place
       kNumber, kNumber, kNumber, kNumber, kNumber, kNumber,        // the designator's text
       kNumber, kNumber, kNumber, kNumber, kNumber, kLast,          // the value's
       kNumber, kNumber,                                            // force target
       {SCAN_ITEM_UDEC32, ',', 0}, {SCAN_ITEM_UDEC32, ',', 0}, kNumber, {SCAN_ITEM_REAL, ',', 0}, kLast},
      24);  // the flags are read by a run of their own, after the real
  void* const dst[] = {c->refdes,      value,          shape,          &c->x,          &c->y,
                       &c->rotation,   &c->ref.dx,     &c->ref.dy,     &rotation[0],   &c->ref.width,
                       &c->ref.height, &c->ref.thickness, &c->val.dx,  &c->val.dy,     &rotation[1],
                       &c->val.width,  &c->val.height, &c->val.thickness, &c->tx,      &c->ty,
                       &c->word1,      &c->word2,      &c->aux_long,   &real,          &c->flags};
  ScanRecord record;
  if (!ddf_read_record(s, kHead, dst, &record)) return false;
  // The checks of the row-by-row reading, the shape's look-up last: it
  // alone would load from a library, which is left to that reading.
  const auto coord = [&](int32_t* v, int32_t offset) { return ddf_coord(*v, 0, offset, v); };
  if (value[0] != '/' || !coord(&c->x, ox) || !coord(&c->y, oy)) return false;
  if ((c->tx != CMP_UNSET && !coord(&c->tx, ox)) || (c->ty != CMP_UNSET && !coord(&c->ty, oy))) return false;
  ShapeRec* const found = shp_get_loaded(shape);
  if (!found) return false;
  ddf_record_done(s, record);
  debug_log_printf("\nReading Component  '%s'%*s ", c->refdes, static_cast<int>(20 - std::strlen(c->refdes)), "");
  copy_20(c->value, sizeof c->value, value + 1);
  c->shape = found;
  debug_log_printf("x:%6d y:%6d rot:%6d", c->x, c->y, c->rotation);
  // The labels' texts, every field of them then read.
  CompText ref = cmp_text_from_label(found, false), val = cmp_text_from_label(found, true);
  ref.dx = c->ref.dx, ref.dy = c->ref.dy, ref.rotation = static_cast<int16_t>(rotation[0]);
  ref.width = c->ref.width, ref.height = c->ref.height, ref.thickness = c->ref.thickness;
  val.dx = c->val.dx, val.dy = c->val.dy, val.rotation = static_cast<int16_t>(rotation[1]);
  val.width = c->val.width, val.height = c->val.height, val.thickness = c->val.thickness;
  c->ref = ref, c->val = val;
  c->real = static_cast<float>(real);
  return true;
}

// Files before 4.00: the shape by its number in the file, rotation codes,
// the labels from the shape.
int32_t read_old(ScanStream* s, int32_t ox, int32_t oy, CmpFields* c) {
  int32_t number, code, lx, ly, lcode;
  const char* seps = " ,\n";
  DDF_FIELD(s, &number, seps, DDF_INT);
  DDF_FIELD(s, &c->x, seps, DDF_INT);
  DDF_FIELD(s, &c->y, seps, DDF_INT);
  DDF_FIELD(s, &code, seps, DDF_INT);
  DDF_FIELD(s, &lx, seps, DDF_INT);
  DDF_FIELD(s, &ly, seps, DDF_INT);
  DDF_FIELD(s, &lcode, seps, DDF_INT);
  DDF_FIELD(s, &c->tx, seps, DDF_INT);
  DDF_FIELD(s, &c->ty, DDF_EOL, DDF_INT);
  c->shape = shp_old_nth(number);
  if (!c->shape) return DDF_SYNTAX;
  if (!ddf_coord(c->x, 1, ox, &c->x) || !ddf_coord(c->y, 1, oy, &c->y)) return DDF_SYNTAX;
  c->rotation = rot_code_to_angle(code);
  if (c->tx == -1) c->tx = CMP_UNSET;
  else if (!ddf_coord(c->tx, 1, ox, &c->tx)) return DDF_SYNTAX;
  if (c->ty == -1) c->ty = CMP_UNSET;
  else if (!ddf_coord(c->ty, 1, oy, &c->ty)) return DDF_SYNTAX;
  int32_t cx, cy;
  shp_pad_centroid(c->shape, c->rotation, &cx, &cy);
  c->ref = cmp_text_from_label(c->shape, false);
  c->val = cmp_text_from_label(c->shape, true);
  if (!ddf_coord(lx, 1, cx, &c->ref.dx) || !ddf_coord(ly, 1, cy, &c->ref.dy)) return DDF_SYNTAX;
  c->ref.rotation = static_cast<int16_t>(text_rot_code_to_angle(lcode));
  c->val.dx = c->ref.dx, c->val.dy = c->ref.dy, c->val.rotation = c->ref.rotation;
  c->word1 = c->word2 = 0;
  c->aux_long = 0;
  c->real = -1.0;
  c->flags = 0;
  return 0;
}

// A shape's pad layer words at one angle, as shp_pad_layers_oriented gives
// them, kept for the next component with the same pads: a word depends only
// on the pad's layers and the angle.
struct PadLayerWords {
  int32_t angle = 0;
  int32_t n = -1;
  std::vector<uint32_t> pads;   // the pads' layers they were made from
  std::vector<uint32_t> words;

  const uint32_t* of(const ShapeRec* shape, int32_t a) {
    const ShapePad* p = shp_pads(shape);
    if (a == angle && shape->pad_count == n) {
      int32_t i = 0;
      while (i < n && pads[i] == p[i].layers) ++i;
      if (i == n) return words.data();
    }
    angle = a;
    n = shape->pad_count;
    pads.resize(static_cast<size_t>(n));
    words.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      pads[i] = p[i].layers;
      words[i] = shp_pad_layers_oriented(shape, i, a);
    }
    return words.data();
  }
} g_layer_words;

PadRec* rec_of(PadRec* rec) { return rec; }
PadRec* rec_of(const PinPlaced& pin) { return pin.rec; }

// placed[i]: the record of pin i as pad_of_pin would find it, or null.
template <typename Placed>
int32_t read_pin_nets(ScanStream* s, CompRec* comp, bool old_layout, const Placed* placed) {
  int32_t pins = comp->shape->pad_count;
  uint32_t net, layers;
  static const DdfRow kPin = ddf_row({{DDF_BL, DDF_UINT}, {DDF_BL_EOL, DDF_HEX}});
  void* const pin[] = {&net, &layers};
  const int32_t* const drill = tec_drill_table();
  const uint32_t* words = nullptr;
  int32_t last_drilled = -1;
  int32_t r = 0;
  const uint32_t nets = net_next_number();  // no net comes or goes here
  // Pin i's row read: false for a net past the table.
  const auto take = [&](int32_t i, uint32_t pin_net, uint32_t pin_layers) {
    if (pin_net != NET_NONE && pin_net >= nets) return false;
    if (old_layout) {
      pin_layers = static_cast<uint32_t>(static_cast<int32_t>(pin_layers) >> 12);
      if (pin_layers != 1 && pin_layers != 2) pin_layers |= 0xFFF00000u;
    }
    PadRec* rec = rec_of(placed[i]);
    if (!rec) return true;
    rec->net = pin_net;
    // A drilled pin has copper only where its shape pad has.
    if (drill[rec->code] != 0) {
      if (!words) words = g_layer_words.of(comp->shape, comp->rotation);
      pin_layers &= words[i];
      last_drilled = i;
    }
    rec->layers = pin_layers;
    return true;
  };
  ScanRows rows;
  for (int32_t i = 0; i < pins;) {
    // Most rows many at once; at a bad net the stream stands after its row,
    // as after reading row by row.
    if (const int32_t n = ddf_read_rows(s, kPin, -1, &rows, pins - i)) {
      int32_t k = 0;
      while (k < n && take(i, rows.values[k][0], rows.values[k][1])) ++k, ++i;
      ddf_rows_done(s, rows, k < n ? k : n - 1);
      if (k < n) {
        r = DDF_SYNTAX;
        break;
      }
      continue;
    }
    if ((r = ddf_read_row(s, kPin, pin)) != 0) break;
    if (!take(i, net, layers)) {
      r = DDF_SYNTAX;
      break;
    }
    ++i;
  }
  // The shapes' current pad as a look-up for each drilled pin leaves it
  // (the places of the whole shape left the last pad there already).
  constexpr bool kPlaces = std::is_same_v<Placed, PinPlaced>;
  if (last_drilled >= 0 && !(kPlaces && last_drilled == pins - 1))
    shp_pad_layers_oriented(comp->shape, last_drilled, comp->rotation);
  return r;
}

int32_t read_attributes(ScanStream* s, CompRec* comp) {
  char name[ATT_TEXT_LEN + 1] = "";
  for (;;) {
    char token[SCAN_TOKEN_KEEP];
    static const ScanDelims kEnds = [] {
      ScanDelims d;
      scan_delims_make(&d, ";=\n");
      return d;
    }();
    int32_t length;
    // Mostly cut in the buffer, without the copy; no token holds a NUL.
    const char* text = token;
    if (!scan_token_in_buffer(s, kEnds, sizeof token, &text, &length)) {
      if (scan_get_token_set(s, token, kEnds, sizeof token, &length) != 0) return DDF_EOF;
      text = token;
      length = static_cast<int32_t>(std::strlen(token));
    }
    int end = scan_last_delim(s);
    if (length == 0) return 0;
    // As copy_20 takes it.
    const auto cut = [&](char* dst) {
      const int32_t n = length < ATT_TEXT_LEN ? length : ATT_TEXT_LEN;
      std::memcpy(dst, text, static_cast<size_t>(n));
      dst[n] = '\0';
    };
    if (end == '=') {
      cut(name);
      for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    } else {
      char value[ATT_TEXT_LEN + 1];
      cut(value);
      // A value without a name before it is skipped.
      if (name[0] != '\0') att_set(&comp->attributes, name, value);
    }
    if (end == ';') return 0;
  }
}
}  // namespace

bool cmp_write_direct(bool on) {
  const bool old = g_cmp_direct;
  g_cmp_direct = on;
  return old;
}

int32_t cmp_section_write(FILE* f, int32_t form) {
  g_cmpw.file = f;
  g_cmpw.form = form;
  cmp_walk(write_component);
  return ddf_file_error(f);
}

namespace {
// A component whose shape reaches past the work area is one no board can
// hold; its pads would lie outside the coordinates' range.
bool within_work_area(const CmpFields& c) {
  int32_t x1, y1, x2, y2;
  shp_extent_rotated(c.shape, c.rotation, &x1, &y1, &x2, &y2);
  const auto inside = [](int64_t v) { return v >= -GEO_EXTENT && v <= GEO_EXTENT; };
  return inside(int64_t{c.x} + x1) && inside(int64_t{c.x} + x2) && inside(int64_t{c.y} + y1) &&
         inside(int64_t{c.y} + y2);
}
}  // namespace

int32_t cmp_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  bool old_layout = major < 4;
  CmpFields c{};
  int32_t r = 0;
  if (!read_head_at_once(s, major, minor, ox, oy, &c)) {
    c = CmpFields{};
    r = read_header(s, &c, old_layout);
    if (r == 0) r = old_layout ? read_old(s, ox, oy, &c) : read_modern(s, major, minor, ox, oy, &c);
  }
  if (r != 0) {
    if (r == DDF_SYNTAX && !c.shape) debug_log_printf("\nError cannot create component '%s' if shape not in memory", c.refdes);
    return r;
  }
  if (c.shape && !within_work_area(c)) {
    debug_log_printf("\nError component '%s' reaches past the work area", c.refdes);
    return DDF_SYNTAX;
  }
  // The pins' room in the store asked for now: the component's record and
  // key are made meanwhile.
  const bool shortcuts = cmp_read_shortcuts();
  const PinsAsked asked =
      shortcuts ? cmp_pads_ask_ahead(c.shape, static_cast<int16_t>(c.rotation), c.x, c.y) : PinsAsked{nullptr, 0};
  CompRec* comp = cmp_create(c.x, c.y, static_cast<int16_t>(c.rotation), c.refdes, c.value, c.shape, c.ref, c.val,
                             c.tx, c.ty, static_cast<uint16_t>(c.word1), static_cast<uint16_t>(c.word2), c.aux_long,
                             c.real, static_cast<uint8_t>(c.flags));
  if (!comp) return DDF_SYNTAX;
  // The pins' records as they go in: the nets below need no look-up, nor
  // does the load's recalc of the net extents.
  if (shortcuts) {
    static std::vector<PinPlaced> places;
    if (places.size() < c.shape->pad_count) places.resize(c.shape->pad_count);
    cmp_list_insert_places(comp, c.x, c.y, places.data(), &asked);
    net_extent_note_places(comp, places.data());
    r = read_pin_nets(s, comp, old_layout, places.data());
  } else {
    static std::vector<PadRec*> placed;
    placed.assign(c.shape->pad_count, nullptr);
    cmp_list_insert_placed(comp, c.x, c.y, placed.data());
    net_extent_note_pins(comp, placed.data());
    r = read_pin_nets(s, comp, old_layout, placed.data());
  }
  if (r == 0 && ddf_version(major, minor) >= DDF_VERSION_OLD_FORM) r = read_attributes(s, comp);
  if (r == 0) cmp_att_from_shape(comp, c.shape);
  return r;
}
