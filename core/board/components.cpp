/*
 * Holds the placed components as pool records in one linked list and keeps that list in step with
 * the pins in the pin and via store. A component gets its record from cmp_create, its place in the
 * order from cmp_list_link and its pins from one of the cmp_pads_insert calls; cmp_delete takes
 * all three back. The order rests on cmp_refdes_key, whose keys compare as plain strings, and
 * g_last_key makes appending in order cheap.
 */
#include "core/board/components.h"

#include <cstring>
#include <string>

#include "core/board/attributes.h"
#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/debug_log.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/wide_math.h"
#include "libs/records/lists.h"
#include "libs/records/record_pool.h"

namespace {

struct Components {
  BlkPool* pool = nullptr;   // CompRec records
  CompRec* head = nullptr;   // the list, in designator order
  CompRec* last = nullptr;   // its last element
} g_cmp;

constexpr int64_t kFar = 9000000000000000000LL;

bool g_read_shortcuts = true;  // cmp_read_shortcuts_enable

// The sort key of the designator last appended: components read in
// designator order each compare with the one before, whose key was made
// the step before. Good while that designator reads the same.
struct LastKey {
  bool set = false;
  char refdes[CMP_NAME_LEN + 1] = {};
  char key[64] = {};
} g_last_key;

int order(const void* element, const void* node) {
  return cmp_refdes_compare(static_cast<const CompRec*>(element), static_cast<const CompRec*>(node));
}

void copy_name(char* dst, const char* src) { string_copy(dst, src ? src : "", CMP_NAME_LEN + 1); }

bool in_box(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Unlinks comp, keeping the last pointer right; false when it is not listed.
bool unlink(CompRec* comp) {
  void** link = list_find_link(reinterpret_cast<void**>(&g_cmp.head), comp);
  if (!link || !comp) return false;
  // next is the first member of CompRec, so the link that points at comp has the same address as
  // the record before it, and the cast relies on that. When the link is the list head there is no
  // record before, and last becomes null.
  if (g_cmp.last == comp)
    g_cmp.last = link == reinterpret_cast<void**>(&g_cmp.head) ? nullptr : reinterpret_cast<CompRec*>(link);
  *link = comp->next;
  comp->next = nullptr;
  return true;
}

// best_d changes meaning during the walk: it is the squared distance to a box edge until a box
// holding the point is found, and to the origin afterwards. The first such box wins even over a
// smaller edge distance, and from then on boxes not holding the point are passed over.
CompRec* nearest(int32_t x, int32_t y, bool need_inside) {
  CompRec* best = nullptr;
  int64_t best_d = kFar;
  bool inside = false;
  GeoBox* box = box_new(0, 0, 0, 0);
  for (CompRec* c = g_cmp.head; c; c = c->next) {
    int32_t x1, y1, x2, y2;
    cmp_bbox(c, &x1, &y1, &x2, &y2);
    if (in_box(x, y, x1, y1, x2, y2)) {
      int64_t d = geo_dist2(x, y, c->x, c->y);
      if (!inside || d < best_d) {
        best = c;
        best_d = d;
        inside = true;
      }
    } else if (!inside) {
      box_set(box, x1, y1, x2, y2);
      int64_t d = box_edge_dist2(x, y, box);
      if (d < best_d) {
        best = c;
        best_d = d;
      }
    }
  }
  box_free(box);
  return need_inside && !inside ? nullptr : best;
}

}  // namespace

// ---- records and list ----

void cmp_pool_create() {
  if (!g_cmp.pool) g_cmp.pool = blk_create(sizeof(CompRec), CMP_PER_BLOCK);
  g_cmp.head = g_cmp.last = nullptr;
}

// Only the records' storage goes here. Pins and attributes are not touched, which is why the
// components have to be deleted first.
void cmp_pool_free() {
  blk_destroy(g_cmp.pool);
  g_cmp.pool = nullptr;
  g_cmp.head = g_cmp.last = nullptr;
}

CompRec* cmp_first() { return g_cmp.head; }
CompRec* cmp_last() { return g_cmp.last; }

CompRec* cmp_create(int32_t x, int32_t y, int16_t rotation, const char* refdes, const char* value, ShapeRec* shape,
                    const CompText& ref, const CompText& val, int32_t target_x, int32_t target_y,
                    uint16_t aux_word1, uint16_t aux_word2, int32_t aux_long, double aux_real, uint8_t flags) {
  if (!shape) {
    debug_log_printf("\nError cannot create component '%s' if shape not in memory", refdes ? refdes : "");
    return nullptr;
  }
  if (!g_cmp.pool) cmp_pool_create();
  auto* c = static_cast<CompRec*>(blkget(g_cmp.pool));
  *c = CompRec{};
  c->shape = shape;
  c->x = x;
  c->y = y;
  c->rotation = rotation;
  copy_name(c->refdes, refdes);
  copy_name(c->value, value);
  c->ref_text = ref;
  c->value_text = val;
  c->target_x = target_x;
  c->target_y = target_y;
  c->aux_word1 = aux_word1;
  c->aux_word2 = aux_word2;
  c->aux_long = aux_long;
  c->aux_real = aux_real;
  c->flags = flags;
  return c;
}

void cmp_list_link(CompRec* comp) {
  comp->next = nullptr;
  if (g_cmp.last) {
    // As cmp_refdes_compare(last, comp) <= 0, the last one's key kept.
    char key[64];
    cmp_refdes_key(comp->refdes, key, sizeof key);
    // The kept key is made again when the last component is another one or was renamed since,
    // because the designator's text is compared and not the pointer. Unlinking the last component
    // therefore needs no reset of g_last_key.
    if (!g_last_key.set || std::strncmp(g_last_key.refdes, g_cmp.last->refdes, sizeof g_last_key.refdes) != 0) {
      cmp_refdes_key(g_cmp.last->refdes, g_last_key.key, sizeof g_last_key.key);
      std::memcpy(g_last_key.refdes, g_cmp.last->refdes, sizeof g_last_key.refdes);
      g_last_key.set = true;
    }
    // An equal key also appends, which keeps equal designators in insertion order. Components that
    // arrive in order are linked without a walk through the list.
    if (std::strcmp(g_last_key.key, key) <= 0) {
      g_cmp.last->next = comp;
      g_cmp.last = comp;
      std::memcpy(g_last_key.refdes, comp->refdes, sizeof g_last_key.refdes);
      std::memcpy(g_last_key.key, key, sizeof key);
      return;
    }
  }
  // Reached with an empty list or with a component that sorts before the last one, so last needs
  // setting only in the first case.
  list_insert_sorted(reinterpret_cast<void**>(&g_cmp.head), comp, order);
  if (!g_cmp.last) g_cmp.last = comp;
}

// The position is written first because the pins are placed from it. The record must not be in the
// list already: linking it again would clear its next and cut off the records after it.
void cmp_list_insert(CompRec* comp, int32_t x, int32_t y) {
  comp->x = x;
  comp->y = y;
  cmp_list_link(comp);
  cmp_pads_insert(comp, nullptr, 1);
}

void cmp_list_insert_placed(CompRec* comp, int32_t x, int32_t y, PadRec** placed) {
  comp->x = x;
  comp->y = y;
  cmp_list_link(comp);
  cmp_pads_insert_placed(comp, placed);
}

void cmp_list_insert_places(CompRec* comp, int32_t x, int32_t y, PinPlaced* placed, const PinsAsked* asked) {
  comp->x = x;
  comp->y = y;
  cmp_list_link(comp);
  cmp_pads_insert_places(comp, placed, asked);
}

CompRec* cmp_create_placed(int32_t x, int32_t y, int16_t rotation, const char* refdes, const char* value,
                           ShapeRec* shape, const CompText& ref, const CompText& val, int32_t target_x,
                           int32_t target_y, uint16_t aux_word1, uint16_t aux_word2, int32_t aux_long,
                           double aux_real, uint8_t flags) {
  CompRec* c = cmp_create(x, y, rotation, refdes, value, shape, ref, val, target_x, target_y, aux_word1, aux_word2,
                          aux_long, aux_real, flags);
  if (c) cmp_list_insert(c, x, y);
  return c;
}

CompText cmp_text_from_label(const ShapeRec* shape, bool alias) {
  const ShapeLabel& l = alias ? shape->alias_label : shape->name_label;
  return CompText{l.x, l.y, l.rotation, l.height, l.width, l.thickness};
}

CompRec* cmp_create_with_shape(int32_t x, int32_t y, ShapeRec* shape, const char* refdes, const char* value,
                               int16_t rotation, uint8_t flags) {
  if (!shape) return cmp_create(x, y, rotation, refdes, value, shape, {}, {}, CMP_UNSET, CMP_UNSET, 0, 0, 0, -1.0, flags);
  return cmp_create_placed(x, y, rotation, refdes, value, shape, cmp_text_from_label(shape, false),
                           cmp_text_from_label(shape, true), CMP_UNSET, CMP_UNSET, 0, 0, 0, -1.0, flags);
}

CompRec* cmp_copy(const CompRec* comp) {
  if (!comp) return nullptr;
  if (!g_cmp.pool) cmp_pool_create();
  auto* c = static_cast<CompRec*>(blkget(g_cmp.pool));
  *c = *comp;
  c->next = nullptr;
  // The original owns the attribute list; if two records shared it, cmp_delete would free it
  // twice. The shape stays shared.
  c->attributes = nullptr;
  c->force_sum_x = c->force_sum_y = 0;
  c->force_count = 0;
  return c;
}

CompRec* cmp_unlink(CompRec* comp) { return unlink(comp) ? comp : nullptr; }

// Unlinking comes first, so a record outside the list is refused before anything is freed. The
// pins go while shape and place are still in the record, since they are found through them, and
// the storage is released last.
int cmp_delete(CompRec* comp) {
  if (!unlink(comp)) return 0;
  cmp_highlight_forget(comp);
  cmp_pads_delete(comp);
  cmp_attrs_free(comp);
  blk_release(g_cmp.pool, comp);
  return 1;
}

// Gives back the storage alone. A record still in the list would leave a link into released
// storage, and its pins and attributes would stay behind.
int cmp_record_free(CompRec* comp) {
  if (!g_cmp.pool || !comp) return -1;
  return blk_release(g_cmp.pool, comp) == 0 ? 0 : -1;
}

void cmp_delete_all() {
  while (g_cmp.head) cmp_delete(g_cmp.head);
}

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key of a designator of a text that does not start with a digit and a
// number at its end with no '/' before it ("U12", "R 7"), as the general
// split gives it: the text, then the digits and start + 2 blanks,
// right-justified in 20 (cut at 20). False for any other designator.
bool text_number_key(const char* refdes, char* key, int32_t size) {
  const size_t len = std::strlen(refdes);
  if (len == 0 || is_digit(refdes[0]) || !is_digit(refdes[len - 1])) return false;
  size_t start = len - 1;
  while (is_digit(refdes[start - 1])) --start;  // refdes[0] is no digit
  if (refdes[start - 1] == '/') return false;
  char joined[CMP_NAME_LEN + 48];
  // The text may be longer than a component's designator. With 48 or more characters before the
  // number, the 20 for the number and the final null no longer fit, and the general path takes
  // over.
  if (start + 20 >= sizeof joined) return false;
  std::memcpy(joined, refdes, start);
  // The number part: len + 2 characters, cut at 20, blanks before it up to 20.
  const size_t part = len + 2 < 20 ? len + 2 : 20;
  char* q = joined + start;
  std::memset(q, ' ', 20 - part);
  q += 20 - part;
  const size_t digits = len - start < part ? len - start : part;
  std::memcpy(q, refdes + start, digits);
  std::memset(q + digits, ' ', part - digits);
  joined[start + 20] = '\0';
  string_copy(key, joined, size);
  return true;
}
}  // namespace

bool cmp_read_shortcuts_enable(bool on) {
  const bool was = g_read_shortcuts;
  g_read_shortcuts = on;
  return was;
}

bool cmp_read_shortcuts() { return g_read_shortcuts; }

void cmp_refdes_key(const char* refdes, char* key, int32_t size) {
  if (g_read_shortcuts && text_number_key(refdes, key, size)) return;
  // The 24 extra characters leave room for a number padded to 20 and its null, as string_pad_left
  // works in place.
  size_t room = std::strlen(refdes) + 24;
  // Designators are short: the parts on the stack (every component read
  // makes a key), a long text on the heap.
  constexpr size_t kRoom = 96;
  char sa[kRoom], sb[kRoom], joined[2 * kRoom];
  std::string ha, hb;
  char* a = sa;
  char* b = sb;
  if (room <= kRoom) {
    std::memset(sa, 0, room);
    std::memset(sb, 0, room);
  } else {
    ha.assign(room, '\0');
    hb.assign(room, '\0');
    a = ha.data();
    b = hb.data();
  }
  string_split_name_number(refdes, a, b);
  char *text, *number;
  string_name_number_part(a, b, &text, &number);
  if (number[0]) string_pad_left(number, 20);
  // Measured only after the padding, which may have lengthened one of the parts.
  const size_t la = std::strlen(a), lb = std::strlen(b);
  if (la + lb < sizeof joined) {
    std::memcpy(joined, a, la);
    std::memcpy(joined + la, b, lb + 1);
    string_copy(key, joined, size);
    return;
  }
  std::string k = std::string(a) + b;
  string_copy(key, k.c_str(), size);
}

int cmp_refdes_compare(const CompRec* a, const CompRec* b) {
  char ka[64], kb[64];
  cmp_refdes_key(a->refdes, ka, sizeof ka);
  cmp_refdes_key(b->refdes, kb, sizeof kb);
  int c = std::strcmp(ka, kb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- walks ----

void cmp_walk(CmpWalkFn fn) {
  // next is read after fn returns, and unlink clears it, so a callback that unlinked its component
  // would end the walk there.
  for (CompRec* c = g_cmp.head; c; c = c->next) fn(c);
}

void cmp_walk_window(CmpWalkFn fn, int poll_break, const GeoBox* window) {
  for (CompRec* c = g_cmp.head; c; c = c->next) {
    // Polled before the window test, so a break is noticed even while no component meets the
    // window.
    if (poll_break && user_break()) return;
    if (cmp_meets_window(c, window)) fn(c);
  }
}

void cmp_walk_box(CmpWalkFn fn, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  GeoBox* box = box_new(x1, y1, x2, y2);
  cmp_walk_window(fn, 1, box);
  box_free(box);
}

CompRec* cmp_walk_until(CmpWalkFn fn) {
  for (CompRec* c = g_cmp.head; c; c = c->next)
    if (fn(c) == 0) return c;
  return nullptr;
}

// ---- lookups ----

CompRec* cmp_find_by_ref(const char* refdes) {
  for (CompRec* c = g_cmp.head; c; c = c->next)
    if (std::strcmp(c->refdes, refdes) == 0) return c;
  return nullptr;
}

int32_t cmp_position_of(const CompRec* comp) {
  int32_t i = 0;
  for (const CompRec* c = g_cmp.head; c; c = c->next, ++i)
    if (c == comp) return i;
  return -1;
}

CompRec* cmp_at_position(int32_t position) {
  CompRec* c = position < 0 ? nullptr : g_cmp.head;
  for (; c && position > 0; --position) c = c->next;
  return c;
}

CompRec* cmp_find_by_shape(const char* name) {
  for (CompRec* c = g_cmp.head; c; c = c->next)
    if (c->shape && std::strcmp(c->shape->name, name) == 0) return c;
  return nullptr;
}

CompRec* cmp_find_nearest(int32_t x, int32_t y) { return nearest(x, y, false); }
CompRec* cmp_find_at(int32_t x, int32_t y) { return nearest(x, y, true); }

void cmp_bbox(const CompRec* comp, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // While its shape is being replaced a component shrinks to its origin, so box tests still find
  // it there.
  if (!comp->shape) {
    *x1 = *x2 = comp->x;
    *y1 = *y2 = comp->y;
    return;
  }
  // The extent is relative to the origin and already turned, so only the position is added, in 64
  // bits: 2147483000 + 1000 is held at 2147483647.
  shp_extent_rotated(comp->shape, comp->rotation, x1, y1, x2, y2);
  // Held to 32 bits: a damaged file may place a component at the range's edge.
  *x1 = geo_sat32(int64_t{*x1} + comp->x);
  *x2 = geo_sat32(int64_t{*x2} + comp->x);
  *y1 = geo_sat32(int64_t{*y1} + comp->y);
  *y2 = geo_sat32(int64_t{*y2} + comp->y);
}

int cmp_meets_window(const CompRec* comp, const GeoBox* window) {
  if (!window) return 1;
  int32_t x1, y1, x2, y2;
  cmp_bbox(comp, &x1, &y1, &x2, &y2);
  return x1 <= window->x2 && x2 >= window->x1 && y1 <= window->y2 && y2 >= window->y1;
}

// ---- placement ----

int cmp_place_check(const ShapeRec* shape, int32_t x, int32_t y, int32_t rotation, int report) {
  if (!shape) return 0;
  for (int32_t i = 0; i < shape->pad_count; ++i) {
    // Each pad is loaded into the shapes' one current pad, which stays changed afterwards. The
    // test is against the whole store, so a component whose own pins are still there is refused at
    // its present place.
    shp_pad_load(shape, i, rotation);
    if (pad_exists_at(x + shp_pad_current().x, y + shp_pad_current().y)) {
      if (report) err_status(13, 0, 0);
      return 0;
    }
  }
  return 1;
}

int cmp_place_ok(const ShapeRec* shape, int32_t x, int32_t y, int32_t rotation) {
  return cmp_place_check(shape, x, y, rotation, 1);
}

void cmp_shape_detach(const ShapeRec* shape) {
  for (CompRec* c = g_cmp.head; c; c = c->next) {
    if (c->shape != shape) continue;
    // Done before the shape is cleared, since the pins are found through it. The pins' records go
    // too, so those that cmp_shape_attach puts back have no nets.
    cmp_pads_delete(c);
    c->shape = nullptr;
  }
}

void cmp_shape_attach(ShapeRec* shape) {
  if (!shape) return;
  for (CompRec* c = g_cmp.head; c; c = c->next) {
    // A null shape is the only mark that cmp_shape_detach leaves. Each detach therefore needs its
    // attach before another shape is detached, or this shape would go to the components of both.
    if (c->shape) continue;
    c->shape = shape;
    cmp_pads_insert(c, nullptr, 1);
  }
}

int32_t rot_code_to_angle(int32_t code) {
  // A full turn is 23040, which is 64 to the degree: code 1 is 270 * 64 = 17280. The bottom side
  // at 0 is written -23040, because 0 cannot carry the sign that marks mirroring.
  static const int32_t kAngles[8] = {0, 17280, 11520, 5760, -23040, -5760, -11520, -17280};
  return code >= 1 && code <= 7 ? kAngles[code] : 0;
}

int32_t text_rot_code_to_angle(int32_t code) {
  // Text angles have no mirrored form here, so codes 4 to 7 give 0, unlike in rot_code_to_angle.
  static const int32_t kAngles[4] = {0, 17280, 11520, 5760};
  return code >= 1 && code <= 3 ? kAngles[code] : 0;
}

void cmp_module_reset() {
  cmp_delete_all();
  g_cmp.head = g_cmp.last = nullptr;
}
