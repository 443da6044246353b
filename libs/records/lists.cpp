/*
 * Walks lists through the link at the start of each record, so the functions need not know the
 * record type.
 */
#include "libs/records/lists.h"

#include <cstring>

namespace {

// The link is the record's first field; read it without type punning.
void* next_of(const void* element) {
  void* next;
  std::memcpy(&next, element, sizeof next);
  return next;
}

}  // namespace

int list_count(const void* first) {
  int n = 0;
  for (const void* p = first; p; p = next_of(p)) ++n;
  return n;
}

void* list_nth(void* first, int n) {
  void* p = first;
  while (p && n-- > 0) p = next_of(p);
  return p;
}

int list_for_each(void* head, int (*fn)(void* element)) {
  void* p = head;
  while (p) {
    void* next = next_of(p);
    if (!fn(p)) break;
    p = next;
  }
  return 0;
}

void** list_find_link(void** head, const void* element) {
  void** link = head;
  while (*link != element) {
    if (!*link) return nullptr;
    // The link is the first field, so the record's address is also the address of its link.
    link = static_cast<void**>(*link);
  }
  return link;
}
