/*
 * Stores name = value texts for components in lists sorted by name and manages the size and shape
 * changes of placed components. Node records come from one shared pool, while their texts are
 * separate heap blocks, so deleting a node has to release both. The list functions feed the
 * component half: shape attributes pass through a copying helper into att_set, which replaces or
 * inserts. Placement updates take the pins off the board, test the new place, and then either
 * restore the pins or commit shape, texts, attributes and drawing. The default text sizes are
 * shared state that stays until set or reset.
 */
#include "core/board/attributes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/graph/angles.h"

#include "libs/base/strings.h"
#include "libs/graph/crossings.h"
#include "libs/records/lists.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

namespace {

struct AttrModule {
  BlkPool* pool = nullptr;  // AttrNode records
} g_att;

size_t bounded_len(const char* s) { return strnlen(s, ATT_TEXT_LEN); }

// Trims s in place and cuts it to the stored length.
void trim_bound(char* s) {
  string_trim(s);
  // bounded_len stops at ATT_TEXT_LEN, so a shorter text only has its own terminator rewritten,
  // and a longer one is cut after 20 characters.
  s[bounded_len(s)] = '\0';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// As trim_bound: s trimmed in place as string_trim leaves it, then cut to
// the stored length; the length.
size_t trim_bound_len(char* s) {
  // The end is trimmed before the start, so a text of blanks alone reaches n = 0 and the second
  // loop does not run. For "  AB " n falls from 5 to 4, i becomes 2, three bytes move (A, B and
  // the terminator) and the result is 2.
  size_t n = std::strlen(s);
  while (n > 0 && is_blank(s[n - 1])) --n;
  s[n] = '\0';
  size_t i = 0;
  while (i < n && is_blank(s[i])) ++i;
  if (i != 0) std::memmove(s, s + i, n - i + 1);
  n -= i;
  if (n > static_cast<size_t>(ATT_TEXT_LEN)) s[n = ATT_TEXT_LEN] = '\0';
  return n;
}

// A text as trim_bound left it, as att_text_set stores it: the blanks a
// cut left at its end dropped (it has none at its start).
size_t stored_len(const char* s, size_t n) {
  while (n > 0 && is_blank(s[n - 1])) --n;
  return n;
}

// The node's text block: name and value of the given lengths.
uint8_t* text_block(const char* name, size_t l, const char* value, size_t vl) {
  // The 4 extra bytes are two length bytes and two terminators. "AB" and "C" take 7 bytes: 2, A,
  // B, 0, 1, C, 0. Both lengths must fit in a byte, which the cut to ATT_TEXT_LEN ensures.
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(l + vl + 4));
  block[0] = static_cast<uint8_t>(l);
  std::memcpy(block + 1, name, l);
  block[l + 1] = '\0';
  block[l + 2] = static_cast<uint8_t>(vl);
  std::memcpy(block + l + 3, value, vl);
  block[l + 3 + vl] = '\0';
  return block;
}

int node_order(const void* element, const void* node) {
  return att_compare(static_cast<const AttrNode*>(element), static_cast<const AttrNode*>(node));
}

}  // namespace

BlkPool* att_pool_create() {
  if (!g_att.pool) g_att.pool = blk_create(sizeof(AttrNode), ATT_PER_BLOCK);
  return g_att.pool;
}

// Destroying the pool does not free the text blocks, which are separate allocations, so lists must
// be emptied with att_list_free first. The null pointer lets a later att_pool_create make a new
// pool.
void att_pool_free() {
  blk_destroy(g_att.pool);
  g_att.pool = nullptr;
}

const char* att_name(const AttrNode* node) {
  if (!node || !node->text) return "";
  return reinterpret_cast<const char*>(node->text + 1);
}

const char* att_value(const AttrNode* node) {
  if (!node || !node->text) return "";
  // The value starts after the length byte, the name, its terminator and the second length byte:
  // for a name of 2 characters at offset 2 + 3 = 5.
  return reinterpret_cast<const char*>(node->text + node->text[0] + 3);
}

int att_compare(const AttrNode* a, const AttrNode* b) {
  int c = std::strcmp(att_name(a), att_name(b));  // strcmp compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

AttrNode* att_find(AttrNode** head, const char* name) {
  for (AttrNode* n = *head; n; n = n->next)
    if (std::strcmp(att_name(n), name) == 0) return n;
  return nullptr;
}

void att_text_set(AttrNode* node, const char* name, const char* value) {
  if (!node) return;
  char n[ATT_TEXT_LEN + 1], v[ATT_TEXT_LEN + 1];
  // Trim before cutting so blanks never take the place of characters.
  char tn[256], tv[256];
  string_copy(tn, name ? name : "", sizeof tn);
  string_copy(tv, value ? value : "", sizeof tv);
  string_trim(tn);
  string_trim(tv);
  string_copy(n, tn, sizeof n);
  string_copy(v, tv, sizeof v);
  // The new block is complete before the old one is freed, and it is built from local copies, so
  // name and value may point into this node's own old text.
  uint8_t* block = text_block(n, std::strlen(n), v, std::strlen(v));
  att_text_free(node);
  node->text = block;
}

void att_text_free(AttrNode* node) {
  if (node && node->text) {
    mem_free(node->text);
    node->text = nullptr;
  }
}

AttrNode* att_set(AttrNode** head, char* name, char* value) {
  if (cmp_read_shortcuts()) {
    // As below, with the texts trimmed and measured once.
    const size_t l = stored_len(name, trim_bound_len(name));
    const size_t vl = value ? stored_len(value, trim_bound_len(value)) : 0;
    AttrNode* node = att_find(head, name);
    if (node) {
      uint8_t* block = text_block(name, l, value ? value : "", vl);
      att_text_free(node);
      node->text = block;
      return node;
    }
    node = static_cast<AttrNode*>(blkget(att_pool_create()));
    node->next = nullptr;
    // The text must be in place before the insertion, because node_order compares the names to
    // find the position.
    node->text = text_block(name, l, value ? value : "", vl);
    list_insert_sorted(reinterpret_cast<void**>(head), node, node_order);
    return node;
  }
  trim_bound(name);
  if (value) trim_bound(value);
  AttrNode* node = att_find(head, name);
  if (node) {
    att_text_set(node, name, value);
    return node;
  }
  node = static_cast<AttrNode*>(blkget(att_pool_create()));
  node->next = nullptr;
  // att_text_set frees whatever text the node holds, so a record fresh from the pool needs a null
  // pointer here first.
  node->text = nullptr;
  att_text_set(node, name, value);
  list_insert_sorted(reinterpret_cast<void**>(head), node, node_order);
  return node;
}

void att_get(const AttrNode* node, char* name, char* value) {
  string_copy(name, att_name(node), ATT_TEXT_LEN + 1);
  string_copy(value, att_value(node), ATT_TEXT_LEN + 1);
}

void att_delete(AttrNode** head, AttrNode* node) {
  if (!node) return;
  // The link is the pointer that leads to the node, either the head or the next field before it,
  // so removing the first node needs no case of its own.
  void** link = list_find_link(reinterpret_cast<void**>(head), node);
  if (link) *link = node->next;
  att_text_free(node);
  if (g_att.pool) blk_release(g_att.pool, node);
}

// Each pass deletes the first node, which moves *head to the next one, so the loop ends with a
// null head.
void att_list_free(AttrNode** head) {
  while (*head) att_delete(head, *head);
}

void att_list_walk(AttrNode** head, void (*fn)(AttrNode* node)) {
  for (AttrNode* n = *head; n;) {
    // The next node is read before the call, so fn may delete the node it is given, but not the
    // one after it.
    AttrNode* next = n->next;
    fn(n);
    n = next;
  }
}

// ---- component attributes and text defaults ----


namespace {

// The start width is 70 percent of the height, and a thickness of 100 reads back as 10 percent
// through cmp_text_size_get.
struct TextDefaults {
  int32_t height = 2116667;   // character height
  int32_t width = 1481667;    // character width
  int32_t thickness = 100;    // tenths of a percent of the height
} g_text;

// att_set trims its arguments in place, so texts that belong to a shape or to another node are
// handed over as local copies.
void set_copy(AttrNode** head, const char* name, const char* value) {
  char n[ATT_TEXT_LEN + 1], v[ATT_TEXT_LEN + 1];
  string_copy(n, name, sizeof n);
  string_copy(v, value, sizeof v);
  att_set(head, n, v);
}

int apply_defaults(CompRec* c) {
  cmp_text_defaults_apply(c);
  return 1;
}

}  // namespace

AttrNode* cmp_att_merged(const CompRec* comp, int32_t flags) {
  AttrNode* head = nullptr;
  // The shape's pairs go in first, so the component's own values replace them in att_set. With
  // flags 3, a shape pair A = 1 and an own pair A = 2 give one node with the value 2.
  if ((flags & 2) && comp->shape) {
    const ShapeAttr* a = shp_attrs(comp->shape);
    for (int32_t i = 0; i < comp->shape->attr_count; ++i) set_copy(&head, a[i].name, a[i].value);
  }
  if (flags & 1)
    for (AttrNode* n = comp->attributes; n; n = n->next) set_copy(&head, att_name(n), att_value(n));
  return head;
}

void cmp_att_from_shape(CompRec* comp, const ShapeRec* shape) {
  if (!shape) return;
  const ShapeAttr* a = shp_attrs(shape);
  for (int32_t i = 0; i < shape->attr_count; ++i) {
    // A name the component already has keeps its value, even an empty one; only missing names are
    // added.
    if (att_find(&comp->attributes, a[i].name)) continue;
    set_copy(&comp->attributes, a[i].name, a[i].value);
    design_mark_modified(0x200);
  }
}

void cmp_text_size_get(int32_t* height, int32_t* width, int32_t* thickness_percent) {
  *height = g_text.height;
  *width = g_text.width;
  *thickness_percent = g_text.thickness / 10;
}

void cmp_text_size_set(int32_t height, int32_t width, int32_t thickness_percent) {
  // The new values must be stored before the walk, since the callback reads them from g_text.
  g_text.height = height;
  g_text.width = width;
  g_text.thickness = thickness_percent * 10;
  cmp_walk(apply_defaults);
  disp_redraw();
  design_mark_modified(0x200);
}

void cmp_text_defaults_apply(CompRec* comp) {
  for (CompText* t : {&comp->ref_text, &comp->value_text}) {
    t->height = g_text.height;
    t->width = g_text.width;
    t->thickness = g_text.thickness;
  }
}

void cmp_text_defaults_reset() { g_text = TextDefaults{}; }

int cmp_update_placement(CompRec* comp, ShapeRec* shape, int32_t dx, int32_t dy) {
  // The offset is given in the component's own frame and is turned here into board directions,
  // before it is added to the position.
  geo_rotate(dx, dy, comp->rotation);
  if (!shape) return 0;
  cmp_erase(comp);
  // The component's own pins leave the board before the check, so they cannot collide with the new
  // ones. Both outcomes put pins back and free the taken array.
  PadHandle** pins = cmp_pads_take(comp);
  if (!cmp_place_check(shape, comp->x + dx, comp->y + dy, comp->rotation, 0)) {
    cmp_pads_insert(comp, pins, 0);
    cmp_pads_free(pins);
    return -1;
  }
  // The log entry needs the old shape name, so it is written before comp->shape changes.
  if (!comp->shape || std::strcmp(comp->shape->name, shape->name) != 0)
    backanno_log_add(6, comp->refdes, comp->shape ? comp->shape->name : "", shape->name, nullptr);
  // Position and shape are set before the pins are inserted and the component is drawn, as both
  // work from the updated record. The two texts are replaced by the new shape's labels, so their
  // former placement is lost.
  comp->x += dx;
  comp->y += dy;
  comp->shape = shape;
  comp->ref_text = cmp_text_from_label(shape, false);
  comp->value_text = cmp_text_from_label(shape, true);
  cmp_pads_insert(comp, pins, 1);
  cmp_att_from_shape(comp, shape);
  cmp_draw(comp);
  cmp_pads_free(pins);
  return 0;
}

int cmp_update_placement_nudged(CompRec* comp, ShapeRec* shape, int32_t dx, int32_t dy) {
  // Nudge by 1 nm, alternately in y and in x, until no new pin lands on a
  // pin or via; a shape that never fits leaves the component as it was.
  int32_t i = 0, j = 0;
  bool grow_y = true;
  // A refused try leaves the position unchanged, so each offset counts from the original place and
  // they do not add up. With 1000 tries the last one tested is (499, 500), which keeps the nudge
  // to 500 nm at most along either axis.
  for (int32_t tries = 0; tries < CMP_NUDGE_TRIES; ++tries, grow_y = !grow_y) {
    if (cmp_update_placement(comp, shape, dx + i, dy + j) == 0) return 0;
    (grow_y ? j : i) += 1;
  }
  char text[128];
  std::snprintf(text, sizeof text, "The pads of component %s do not fit on shape %s; it keeps its shape.",
                comp->refdes, shape ? shape->name : "");
  mbox_error(text, nullptr);
  return -1;
}

int cmp_shape_replace_cb(CompRec* comp) {
  const ShapeEditBuffers& ed = shp_edit_buffers();
  // Components are matched by the name of their shape, and one without a shape is passed over like
  // one of another shape.
  if (!comp->shape || std::strcmp(comp->shape->name, ed.source_name) != 0) return 1;
  char name[SHP_NAME_LEN + 1];
  string_copy(name, ed.name, sizeof name);
  return cmp_update_placement_nudged(comp, shp_get(name), ed.shift_x, ed.shift_y);
}
