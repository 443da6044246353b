/*
 * Manages the contents of VARIANTs and of one-dimensional arrays. Clearing and copying a variant
 * hand arrays to the SafeArray functions, and these come back to the variant functions for
 * VT_VARIANT elements, so nested values are handled by recursion. Copies own their strings and
 * arrays and hold their own reference to an object, while by-reference variants share the storage
 * they point to.
 */
#include "platform/com/variant.h"

#include <cstdlib>
#include <cstring>

#include "platform/com/unknown.h"

void VariantInit(VARIANT* v) {
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  // A by-reference variant does not own its target, so it is only reset.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      // A locked array cannot be destroyed; the variant then keeps it and stays unchanged.
      if (FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) {
      v->punkVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

static SAFEARRAY* array_copy(SAFEARRAY* src);

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_POINTER;
  if (dst == src) return S_OK;
  // The copy is completed here before dst is touched, so running out of memory leaves dst as it
  // was.
  VARIANT tmp = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      tmp.parray = src->parray ? array_copy(src->parray) : nullptr;
      if (src->parray && !tmp.parray) return E_OUTOFMEMORY;
    } else if (src->vt == VT_BSTR && src->bstrVal) {
      tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (!tmp.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  // Comes after the AddRef above: if dst held the last reference to the same object, clearing it
  // first would destroy the object being copied.
  VariantClear(dst);
  *dst = tmp;
  return S_OK;
}

// 0 means that the type cannot be an array element, and SafeArrayCreateVector then returns null.
static uint32_t element_size(VARTYPE vt) {
  switch (vt) {
    case VT_UI1: return 1;
    case VT_I4: return sizeof(LONG);
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, uint32_t count) {
  uint32_t size = element_size(vt);
  if (size == 0) return nullptr;
  auto* a = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (!a) return nullptr;
  // An empty array still gets one slot, because calloc may return null for zero bytes and that
  // would look like a failed allocation. The zeroed memory makes string elements start as null
  // BSTRs.
  a->pvData = std::calloc(count ? count : 1, size);
  if (!a->pvData) {
    std::free(a);
    return nullptr;
  }
  a->cDims = 1;
  a->cbElements = size;
  a->vt = vt;
  a->rgsabound[0].cElements = count;
  a->rgsabound[0].lLbound = lbound;
  if (vt == VT_VARIANT)
    for (uint32_t i = 0; i < count; ++i) VariantInit(static_cast<VARIANT*>(a->pvData) + i);
  return a;
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
  if (!a) return S_OK;
  // Someone between SafeArrayAccessData and SafeArrayUnaccessData still holds pvData.
  if (a->cLocks) return static_cast<HRESULT>(0x8002000Du);  // DISP_E_ARRAYISLOCKED
  uint32_t n = a->rgsabound[0].cElements;
  // Strings and variants own memory outside the buffer, so they are released before it is freed.
  if (a->vt == VT_BSTR)
    for (uint32_t i = 0; i < n; ++i) SysFreeString(static_cast<BSTR*>(a->pvData)[i]);
  if (a->vt == VT_VARIANT)
    for (uint32_t i = 0; i < n; ++i) VariantClear(static_cast<VARIANT*>(a->pvData) + i);
  std::free(a->pvData);
  std::free(a);
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* a, uint32_t dim, LONG* out) {
  if (!a || !out) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *out = a->rgsabound[0].lLbound;
  return S_OK;
}

// The bound is inclusive: lower bound 1 with 3 elements gives 3, and an empty array starting at 0
// gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* a, uint32_t dim, LONG* out) {
  if (!a || !out) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *out = static_cast<LONG>(a->rgsabound[0].lLbound +
                           static_cast<int64_t>(a->rgsabound[0].cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data) {
  if (!a || !data) return E_INVALIDARG;
  // Each successful call needs one SafeArrayUnaccessData, or the array can no longer be destroyed.
  ++a->cLocks;
  *data = a->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* a) {
  if (!a || a->cLocks == 0) return E_UNEXPECTED;
  --a->cLocks;
  return S_OK;
}

// The element slot of *index, or null when out of bounds.
static void* element_at(SAFEARRAY* a, const LONG* index) {
  if (!a || !index) return nullptr;
  // Computed in 64 bits because the difference of two LONGs may not fit in 32. With lower bound 1,
  // index 3 gives k = 2, which is byte offset 8 for VT_I4.
  int64_t k = static_cast<int64_t>(*index) - a->rgsabound[0].lLbound;
  if (k < 0 || k >= a->rgsabound[0].cElements) return nullptr;
  return static_cast<char*>(a->pvData) + k * a->cbElements;
}

// For VT_BSTR, value is the BSTR itself, not its address; for the other types it points to the
// value. The array stores its own copy.
HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, const void* value) {
  void* slot = element_at(a, index);
  if (!slot || !value) return DISP_E_BADINDEX;
  if (a->vt == VT_I4 || a->vt == VT_UI1) {
    std::memcpy(slot, value, a->cbElements);
  } else if (a->vt == VT_BSTR) {
    BSTR src = static_cast<BSTR>(const_cast<void*>(value));
    BSTR copy = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
    if (src && !copy) return E_OUTOFMEMORY;
    // The old string is freed only once the copy exists, so a failed allocation keeps the old
    // element.
    SysFreeString(*static_cast<BSTR*>(slot));
    *static_cast<BSTR*>(slot) = copy;
  } else {
    return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
  }
  return S_OK;
}

// Here value is the address of the receiving variable for strings too, unlike in
// SafeArrayPutElement. The caller owns the string or variant it receives.
HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* index, void* value) {
  void* slot = element_at(a, index);
  if (!slot || !value) return DISP_E_BADINDEX;
  if (a->vt == VT_I4 || a->vt == VT_UI1) {
    std::memcpy(value, slot, a->cbElements);
  } else if (a->vt == VT_BSTR) {
    BSTR src = *static_cast<BSTR*>(slot);
    *static_cast<BSTR*>(value) = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
  } else {
    auto* out = static_cast<VARIANT*>(value);
    // VariantCopy clears its target first, so the caller's possibly uninitialised variant is made
    // empty. Whatever it held before is not released.
    VariantInit(out);
    return VariantCopy(out, static_cast<VARIANT*>(slot));
  }
  return S_OK;
}

// Copies element by element so that strings and variants are duplicated, not shared. The new array
// keeps the lower bound and starts unlocked.
static SAFEARRAY* array_copy(SAFEARRAY* src) {
  uint32_t n = src->rgsabound[0].cElements;
  SAFEARRAY* a = SafeArrayCreateVector(src->vt, src->rgsabound[0].lLbound, n);
  if (!a) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    LONG idx = static_cast<LONG>(src->rgsabound[0].lLbound + static_cast<int64_t>(i));
    const void* value = static_cast<char*>(src->pvData) + static_cast<size_t>(i) * src->cbElements;
    // Loads the string from its slot, because SafeArrayPutElement expects the BSTR itself.
    if (src->vt == VT_BSTR) value = *static_cast<BSTR const*>(value);
    if (FAILED(SafeArrayPutElement(a, &idx, value))) {
      // Also frees the elements copied so far.
      SafeArrayDestroy(a);
      return nullptr;
    }
  }
  return a;
}
