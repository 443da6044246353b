#include "core/board/attributes.h"

#include <cstring>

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
  s[bounded_len(s)] = '\0';
}

int node_order(const void* element, const void* node) {
  return att_compare(static_cast<const AttrNode*>(element), static_cast<const AttrNode*>(node));
}

}  // namespace

BlkPool* att_pool_create() {
  if (!g_att.pool) g_att.pool = blk_create(sizeof(AttrNode), ATT_PER_BLOCK);
  return g_att.pool;
}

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
  size_t l = std::strlen(n), vl = std::strlen(v);
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(l + vl + 4));
  block[0] = static_cast<uint8_t>(l);
  std::memcpy(block + 1, n, l + 1);
  block[l + 2] = static_cast<uint8_t>(vl);
  std::memcpy(block + l + 3, v, vl + 1);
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
  trim_bound(name);
  if (value) trim_bound(value);
  AttrNode* node = att_find(head, name);
  if (node) {
    att_text_set(node, name, value);
    return node;
  }
  node = static_cast<AttrNode*>(blkget(att_pool_create()));
  node->next = nullptr;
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
  void** link = list_find_link(reinterpret_cast<void**>(head), node);
  if (link) *link = node->next;
  att_text_free(node);
  if (g_att.pool) blk_release(g_att.pool, node);
}

void att_list_free(AttrNode** head) {
  while (*head) att_delete(head, *head);
}

void att_list_walk(AttrNode** head, void (*fn)(AttrNode* node)) {
  for (AttrNode* n = *head; n;) {
    AttrNode* next = n->next;
    fn(n);
    n = next;
  }
}
