// Singly linked lists of records whose first field is the pointer to the next
// record. A list is given by its first element, or by the address of its head
// pointer.
#pragma once

int list_count(const void* first);
void* list_nth(void* first, int n);
// Calls fn(element) in order while fn returns non-zero; the next pointer is
// read before fn runs, so fn may free the element. Returns 0.
int list_for_each(void* head, int (*fn)(void* element));
// The address of the link that holds element (the head pointer itself when
// it is first); with element null the address of the last link, where an
// append goes; null when element is not in the list.
void** list_find_link(void** head, const void* element);
