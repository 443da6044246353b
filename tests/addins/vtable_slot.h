// The vtable slot of a virtual member function (Itanium C++ ABI: the
// pointer holds 1 + the byte offset into the vtable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class F>
long slot_of(F member) {
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(F) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}
