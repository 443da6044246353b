// Small helpers for reading the host's objects: counted references, texts
// in the reports' code page, counts.
#pragma once

#include <string>

#include "addins/reports/report_output.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace reports {

// The text a host getter gives (its BSTR converted), "" when it gives none.
template <class T>
std::string read_text(T* object, HRESULT (T::*getter)(BSTR*)) {
  BStr b;
  if (!object || FAILED((object->*getter)(b.out()))) return "";
  return host_text(b.get());
}

template <class T>
LONG read_count(T* object, HRESULT (T::*getter)(LONG*)) {
  LONG n = 0;
  if (!object || FAILED((object->*getter)(&n))) return 0;
  return n;
}

// The attribute a getter gives, as name and value texts (false when none).
template <class T>
bool read_attribute(T* object, HRESULT (T::*getter)(IHostAttribute**), std::string* name,
                    std::string* value) {
  ComPtr<IHostAttribute> a;
  if (!object || FAILED((object->*getter)(a.out())) || !a) return false;
  if (name) *name = read_text(a.get(), &IHostAttribute::GetName);
  if (value) *value = read_text(a.get(), &IHostAttribute::GetValue);
  return true;
}

}  // namespace reports
