/*
 * Keeps the loaded shapes in one list sorted by name and gives access to their contents. A shape
 * is one memory block, a header followed by points, pads, arcs and attributes at offsets computed
 * from the counts, plus a separate pool of pin names. Pad and outline functions work through
 * module state: a pad load overwrites the current pad, and shp_outline_begin sets the position
 * that the two outline steps advance. Lookups compare normalized names, and shp_get turns to the
 * shape libraries when the list has no match.
 */
#include "core/board/shapes.h"

#include <cstring>
#include <vector>

#include "core/board/components.h"
#include "core/board/shape_libraries.h"
#include "core/copper/pad_store.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/records/lists.h"
#include "libs/records/memory.h"

namespace {

struct OutlineIter {
  const ShapeRec* shape = nullptr;  // shape being iterated
  int32_t angle = 0;                // component angle
  int32_t next_point = 0;           // index of the next start point
  int32_t last_point = -1;          // index of the last point
  int32_t next_arc = 0;             // index of the next arc
  int32_t arcs_left = 0;            // arcs not yet given
  ShapeLine line{};                 // the current line
  ShapeArc arc{};                   // the current arc
};

struct ShapeModule {
  ShapeRec* head = nullptr;   // the shape list, ascending by name
  ShapePadPlace pad{};        // current pad of shp_pad_load
  OutlineIter outline;        // outline iterator
} g_shp;

// Rounds n up to a multiple of a: 13 with a = 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
constexpr size_t align_up(size_t n, size_t a) { return (n + a - 1) / a * a; }

size_t points_offset() { return align_up(sizeof(ShapeRec), alignof(ShapePoint)); }
// Each offset builds on the one before, so changing a count in an existing record moves the place
// where the later lists are looked for. The counts must be set before the lists are filled.
size_t pads_offset(const ShapeRec* s) {
  return align_up(points_offset() + s->point_count * sizeof(ShapePoint), alignof(ShapePad));
}
size_t arcs_offset(const ShapeRec* s) {
  return align_up(pads_offset(s) + s->pad_count * sizeof(ShapePad), alignof(ShapeArc));
}
size_t attrs_offset(const ShapeRec* s) {
  return align_up(arcs_offset(s) + s->arc_count * sizeof(ShapeArc), alignof(ShapeAttr));
}

char* base(const ShapeRec* s) { return reinterpret_cast<char*>(const_cast<ShapeRec*>(s)); }

int order(const void* element, const void* node) {
  return shp_compare(static_cast<const ShapeRec*>(element), static_cast<const ShapeRec*>(node));
}

const ShapeRec* g_used_probe = nullptr;  // shape shp_is_used looks for

// The pads of the last shp_pad_places call and their places: a place
// depends only on the pad's fields and the angle, so equal pads at an equal
// angle give equal places.
struct PadPlaces {
  int32_t angle = 0;
  std::vector<ShapePad> pads;
  std::vector<ShapePadPlace> at;
} g_places;

// Compares field by field, so any padding bytes in the struct play no part.
bool same_pad(const ShapePad& a, const ShapePad& b) {
  return a.code == b.code && a.rotation == b.rotation && a.layers == b.layers && a.x == b.x && a.y == b.y;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// name as string_normalize_name leaves a copy of it cut to SHP_NAME_LEN,
// compared with a normalized text, without the copy.
bool normalized_equal(const char* name, const char* normalized) {
  size_t end = strnlen(name, SHP_NAME_LEN);
  while (end > 0 && is_blank(name[end - 1])) --end;
  size_t i = 0;
  while (i < end && is_blank(name[i])) ++i;
  // Trimmed and converted on the fly, " r 1,5 " equals "R_1.5". A tab inside the name stays a tab;
  // only leading and trailing ones are dropped.
  for (; i < end; ++i, ++normalized) {
    char c = name[i];
    if (c == ' ') c = '_';
    else if (c == ',') c = '.';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // This also stops at the end of a shorter normalized text, since its '\0' differs from the
    // characters of name.
    if (c != *normalized) return false;
  }
  return *normalized == '\0';
}

// A 0 marks a component that uses the probe shape.
int not_of_probe(CompRec* c) { return c->shape == g_used_probe ? 0 : 1; }

}  // namespace

size_t shp_record_size(int32_t points, int32_t pads, int32_t arcs, int32_t attrs) {
  // An empty record with the wanted counts goes through the same offset functions as the
  // accessors, so size and layout cannot drift apart. Points, pads and arcs must fit 16 bits:
  // 70000 would wrap to 4464.
  ShapeRec probe{};
  probe.point_count = static_cast<uint16_t>(points);
  probe.pad_count = static_cast<uint16_t>(pads);
  probe.arc_count = static_cast<uint16_t>(arcs);
  return attrs_offset(&probe) + static_cast<size_t>(attrs) * sizeof(ShapeAttr);
}

ShapePoint* shp_points(const ShapeRec* s) { return reinterpret_cast<ShapePoint*>(base(s) + points_offset()); }
ShapePad* shp_pads(const ShapeRec* s) { return reinterpret_cast<ShapePad*>(base(s) + pads_offset(s)); }
ShapeArc* shp_arcs(const ShapeRec* s) { return reinterpret_cast<ShapeArc*>(base(s) + arcs_offset(s)); }
ShapeAttr* shp_attrs(const ShapeRec* s) { return reinterpret_cast<ShapeAttr*>(base(s) + attrs_offset(s)); }

// ---- list ----

ShapeRec* shp_first() { return g_shp.head; }

// Plain byte order, in which "R10" comes before "R2".
int shp_compare(const ShapeRec* a, const ShapeRec* b) {
  int c = std::strcmp(a->name, b->name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void shp_insert(ShapeRec* shape) {
  list_insert_sorted(reinterpret_cast<void**>(&g_shp.head), shape, order);
}

ShapeRec* shp_find(const char* name) {
  // Both branches expect name to be normalized already and differ only in whether each list name
  // is copied first. Neither stops early by sort order, because the list is sorted by the names as
  // stored, not by their normalized form.
  if (cmp_read_shortcuts()) {
    for (ShapeRec* s = g_shp.head; s; s = s->next)
      if (normalized_equal(s->name, name)) return s;
    return nullptr;
  }
  for (ShapeRec* s = g_shp.head; s; s = s->next) {
    char copy[SHP_NAME_LEN + 1];
    string_copy(copy, s->name, sizeof copy);
    string_normalize_name(copy);
    if (std::strcmp(copy, name) == 0) return s;
  }
  return nullptr;
}

// As string_normalize_name, in one pass over the text.
static void normalize_name(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && is_blank(s[n - 1])) --n;
  s[n] = '\0';
  size_t i = 0;
  while (i < n && is_blank(s[i])) ++i;
  // The loop includes the terminator at n. Writing in place works because the target k - i is
  // never ahead of the character being read.
  for (size_t k = i; k <= n; ++k) {
    char c = s[k];
    if (c == ' ') c = '_';
    else if (c == ',') c = '.';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    s[k - i] = c;
  }
}

ShapeRec* shp_get_loaded(char* name) {
  // Cuts the caller's own buffer, which must be writable; the caller sees the cut and normalized
  // name afterwards.
  name[strnlen(name, SHP_NAME_LEN)] = '\0';
  if (cmp_read_shortcuts()) normalize_name(name);
  else string_normalize_name(name);
  return shp_find(name);
}

ShapeRec* shp_get(char* name) {
  ShapeRec* s = shp_get_loaded(name);
  // The slots are tried in order, so the lowest one holding the shape wins. A slot without a path
  // or with a failed load is passed over.
  for (int32_t slot = 0; !s && slot < SHP_LIB_SLOTS; ++slot) {
    const char* path = shp_lib_path(slot);
    if (path && shp_lib_load(path, name) == 0) s = shp_find(name);
  }
  return s;
}

void shp_record_free(ShapeRec* shape) {
  if (!shape) return;
  // The pin names are a separate allocation; the other lists lie inside the record's block. The
  // shape must already be out of the list, as shp_delete sees to.
  if (shape->pin_names) mem_free(shape->pin_names);
  mem_free(shape);
}

int shp_delete(ShapeRec* shape) {
  void** link = list_find_link(reinterpret_cast<void**>(&g_shp.head), shape);
  // A null shape or one not in the list frees nothing. Components still pointing at the shape are
  // not checked here; shp_is_used answers that.
  if (!link || !shape) return 0;
  *link = shape->next;
  shp_record_free(shape);
  return 1;
}

void shp_walk(void (*fn)(ShapeRec* shape)) {
  for (ShapeRec* s = g_shp.head; s;) {
    // The next pointer is taken first, so fn may delete the shape it is given, but not the one
    // after it.
    ShapeRec* next = s->next;
    fn(s);
    s = next;
  }
}

int shp_is_used(const ShapeRec* shape) {
  // The callback receives only a component, so the shape to look for is passed through this
  // variable for the length of the walk.
  g_used_probe = shape;
  int used = cmp_walk_until(not_of_probe) ? 1 : 0;
  g_used_probe = nullptr;
  return used;
}

// The cache in g_places is not cleared. It holds copies and is matched by content, so it stays
// valid without the shapes.
void shp_module_reset() {
  while (g_shp.head) shp_delete(g_shp.head);
  g_shp.pad = {};
  g_shp.outline = {};
}

// ---- accessors ----

const ShapePadPlace& shp_pad_current() { return g_shp.pad; }

int shp_pad_load(const ShapeRec* shape, int32_t i, int32_t angle) {
  // A null shape or a bad index leaves the current pad unchanged.
  if (!shape || i < 0 || i >= shape->pad_count) return 0;
  const ShapePad& p = shp_pads(shape)[i];
  ShapePadPlace& c = g_shp.pad;
  c.x = p.x;
  c.y = p.y;
  c.code = p.code;
  c.rotation = p.rotation;
  c.layers = p.layers;
  // A negative angle stands for a mirrored component. Only then are the layers handed to
  // rot_add_orient; otherwise they stay as stored.
  if (angle >= 0) {
    // Not mirrored: rot_add_orient only adds the angle, done here without
    // its division when the sum needs no wrapping (every pin of a load).
    if (angle != 0) geo_rotate(c.x, c.y, angle);
    const int32_t r = c.rotation + angle;
    c.rotation = r >= 0 && r < ANGLE_FULL ? r : r % ANGLE_FULL;
    return 1;
  }
  geo_rotate(c.x, c.y, angle);
  rot_add_orient(&c.rotation, &c.layers, angle);
  return 1;
}

int shp_pad_pos(const ShapeRec* shape, int32_t i, int32_t angle, int32_t* x, int32_t* y) {
  // On a 0 result the outputs are not written.
  if (!shp_pad_load(shape, i, angle)) return 0;
  *x = g_shp.pad.x;
  *y = g_shp.pad.y;
  return 1;
}

int shp_pad_get(const ShapeRec* shape, int32_t i, int32_t angle, int32_t* x, int32_t* y, uint32_t* layers,
                uint8_t* code, int32_t* rotation) {
  if (!shp_pad_load(shape, i, angle)) return 0;
  *x = g_shp.pad.x;
  *y = g_shp.pad.y;
  *layers = g_shp.pad.layers;
  *code = g_shp.pad.code;
  *rotation = g_shp.pad.rotation;
  return 1;
}

const ShapePadPlace* shp_pad_places(const ShapeRec* shape, int32_t angle) {
  const int32_t n = shape ? shape->pad_count : 0;
  if (n == 0) return nullptr;
  const ShapePad* p = shp_pads(shape);
  PadPlaces& c = g_places;
  // The match goes by pad contents, not by the shape's address: a different shape with equal pads
  // can share the result, and a new record at a reused address cannot pick up a stale one.
  bool same = angle == c.angle && c.pads.size() == static_cast<size_t>(n);
  for (int32_t i = 0; same && i < n; ++i) same = same_pad(p[i], c.pads[i]);
  if (!same) {
    c.angle = angle;
    c.pads.assign(p, p + n);
    c.at.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      shp_pad_load(shape, i, angle);
      c.at[i] = g_shp.pad;
    }
  }
  // Leaves the current pad as loading the last pad would, whether or not the places were cached.
  // The returned array is shared, so its contents hold only until a call with other pads or
  // another angle.
  g_shp.pad = c.at[n - 1];
  return c.at.data();
}

uint32_t shp_pad_layers_oriented(const ShapeRec* shape, int32_t i, int32_t angle) {
  return shp_pad_load(shape, i, angle) ? g_shp.pad.layers : 0;
}

void shp_pad_centroid(const ShapeRec* shape, int32_t angle, int32_t* x, int32_t* y) {
  // The sums are 64-bit because many large coordinates would overflow 32. The division truncates
  // towards zero, so -3 over 2 pads gives -1; a shape without pads gives (0, 0).
  int64_t sx = 0, sy = 0;
  int32_t n = shape ? shape->pad_count : 0;
  for (int32_t i = 0; i < n; ++i) {
    shp_pad_load(shape, i, angle);
    sx += g_shp.pad.x;
    sy += g_shp.pad.y;
  }
  *x = n ? static_cast<int32_t>(sx / n) : 0;
  *y = n ? static_cast<int32_t>(sy / n) : 0;
}

void shp_extent_rotated(const ShapeRec* shape, int32_t angle, int32_t* x1, int32_t* y1, int32_t* x2,
                        int32_t* y2) {
  int32_t ax = shape->x_min, ay = shape->y_min, bx = shape->x_max, by = shape->y_max;
  if (angle == 0) {
    // As box_rotate at angle 0 (no turn): the corners ordered.
    *x1 = ax < bx ? ax : bx;
    *x2 = ax < bx ? bx : ax;
    *y1 = ay < by ? ay : by;
    *y2 = ay < by ? by : ay;
    return;
  }
  // box_rotate takes both x values before both y values and changes them in place.
  box_rotate(ax, bx, ay, by, angle);
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
}

const char* shp_pin_name(const ShapeRec* shape, int32_t i) {
  // The result points into the shape's pool, so it must not be kept beyond a change to the pool or
  // the end of the shape.
  if (!shape || !shape->pin_names || i < 0 || i >= shape->pad_count) return nullptr;
  return strpool_nth(static_cast<const char*>(shape->pin_names), i);
}

int32_t shp_pin_index(const ShapeRec* shape, const char* name) {
  if (!shape || !shape->pin_names) return -1;
  return strpool_find(shape->pin_names, name, shape->pad_count);
}

int32_t shp_pads_coinciding(const ShapeRec* shape, void (*fn)(const ShapeRec*, int32_t, int32_t)) {
  const ShapePad* pads = shp_pads(shape);
  int32_t found = 0;
  // Each pad is matched against earlier ones and counted once at most because of the break. Three
  // pads on one spot give 2, with calls for (0, 1) and (0, 2).
  for (int32_t j = 1; j < shape->pad_count; ++j) {
    for (int32_t i = 0; i < j; ++i) {
      if (pads[i].x == pads[j].x && pads[i].y == pads[j].y) {
        ++found;
        if (fn) fn(shape, i, j);
        break;
      }
    }
  }
  return found;
}

// ---- outline ----

void shp_outline_begin(const ShapeRec* shape, int32_t angle) {
  OutlineIter& it = g_shp.outline;
  // Only the pointer is kept, so the shape must stay alive and unchanged while its outline is
  // walked. Lines and arcs have separate positions and may be fetched in any mix.
  it.shape = shape;
  it.angle = angle;
  it.next_point = 0;
  it.last_point = shape->point_count - 1;
  it.next_arc = 0;
  it.arcs_left = shape->arc_count;
}

int shp_outline_next_line() {
  OutlineIter& it = g_shp.outline;
  if (!it.shape) return 0;
  const ShapePoint* p = shp_points(it.shape);
  // Points A, B, C with the flag, D give the lines A-B and C-D. The step from B to C is dropped,
  // but it still advances, so C becomes the next start point.
  while (it.next_point < it.last_point) {
    const ShapePoint& a = p[it.next_point];
    const ShapePoint& b = p[++it.next_point];
    if (b.x & SHP_NEW_LINE) continue;  // b starts the next polyline
    it.line = {a.x & ~SHP_NEW_LINE, a.y, b.x & ~SHP_NEW_LINE, b.y};
    geo_rotate(it.line.x1, it.line.y1, it.angle);
    geo_rotate(it.line.x2, it.line.y2, it.angle);
    return 1;
  }
  return 0;
}

int shp_outline_next_arc() {
  OutlineIter& it = g_shp.outline;
  if (!it.shape || it.arcs_left <= 0) return 0;
  // Works on a copy, so turning the arc does not alter the stored shape.
  ShapeArc a = shp_arcs(it.shape)[it.next_arc++];
  --it.arcs_left;
  geo_rotate(a.cx, a.cy, it.angle);
  int32_t start = a.start;
  angle_rotate(start, it.angle);
  a.start = static_cast<int16_t>(start);
  // Mirroring reverses the direction of travel, so the sweep changes sign.
  if (it.angle < 0) a.sweep = static_cast<int16_t>(-a.sweep);
  it.arc = a;
  return 1;
}

const ShapeLine& shp_outline_line() { return g_shp.outline.line; }
const ShapeArc& shp_outline_arc() { return g_shp.outline.arc; }

// ---- string pools ----

const char* strpool_nth(const char* pool, int32_t n) {
  while (n-- > 0) pool += std::strlen(pool) + 1;
  // Strings lie back to back, each with its '\0': in "A", "B10", "C", string 2 starts at byte 2 +
  // 4 = 6. n is not checked; n equal to the number of strings gives the first byte after them,
  // which strpool_size and appending rely on.
  return pool;
}

char* strpool_nth(char* pool, int32_t n) {
  return const_cast<char*>(strpool_nth(static_cast<const char*>(pool), n));
}

int32_t strpool_find(const char* pool, const char* name, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The comparison is exact, and with duplicate names the first index is returned.
    if (std::strcmp(pool, name) == 0) return i;
    pool += std::strlen(pool) + 1;
  }
  return -1;
}

int32_t strpool_size(const char* pool, int32_t count) {
  return static_cast<int32_t>(strpool_nth(pool, count) - pool);
}

void strpool_move(char* destination, const char* source, int32_t count) {
  if (count <= 0) return;
  mem_move(destination, source, static_cast<size_t>(strpool_size(source, count)));
}

void strpool_set(char* pool, const char* text, int32_t n, int32_t count) {
  size_t len = strnlen(text, SHP_NAME_LEN);
  char* at = strpool_nth(pool, n);
  // The tail moves before the text is written, or a longer name would overwrite its neighbour.
  // Setting string 0 of "1", "2", "3" to "10" shifts the last two by one byte. With n equal to
  // count there is no tail and the text is appended. The pool must have room, and text must not
  // lie inside it.
  if (n < count) {
    char* tail = strpool_nth(pool, n + 1);
    strpool_move(at + len + 1, tail, count - n - 1);
  }
  std::memcpy(at, text, len);
  at[len] = '\0';
}

int32_t strpool_delete(char* pool, int32_t n, int32_t count) {
  char* at = strpool_nth(pool, n);
  strpool_move(at, strpool_nth(pool, n + 1), count - n - 1);
  // The pool itself stores no count, so the caller has to take over the returned one.
  return count - 1;
}

int shp_name_add(char* name, int32_t value) {
  // string_name_add may lengthen the name ("R9" to "R10"): work on a copy
  // with room to spare and take the result only when it fits.
  char work[2 * SHP_NAME_LEN + 16];
  string_copy(work, name, sizeof work);
  // On failure name keeps its old text; on success the caller's buffer needs room for SHP_NAME_LEN
  // characters and the terminator.
  if (string_name_add(work, value) != 0 || std::strlen(work) > static_cast<size_t>(SHP_NAME_LEN)) return -1;
  std::strcpy(name, work);
  return 0;
}
