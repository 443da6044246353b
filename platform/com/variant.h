// VARIANT and one-dimensional SAFEARRAYs, as far as the add-ins and the host
// use them: empty, 16/32-bit integers, doubles, booleans, BSTRs, interface
// pointers, by-reference longs, and arrays of bytes, 32-bit integers, BSTRs
// or VARIANTs. A VARIANT owns what it holds; VariantClear frees it.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com_types.h"

class IUnknown;
class IDispatch;

using VARTYPE = uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct SAFEARRAYBOUND {
  uint32_t cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  uint16_t cDims;      // always 1 here
  uint16_t fFeatures;  // unused
  uint32_t cbElements; // bytes per element
  uint32_t cLocks;     // AccessData nesting; a locked array is not destroyed
  VARTYPE vt;          // element type: VT_UI1, VT_I4, VT_BSTR or VT_VARIANT
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved[3];
  union {
    LONG lVal;
    uint8_t bVal;
    int16_t iVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    LONG* plVal;
    VARIANT* pvarVal;
  };
};

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
// Deep copy: BSTRs and arrays are duplicated, interfaces get a reference.
HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);

// Arrays: null when the type is not one of the four or memory runs out.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, uint32_t count);
HRESULT SafeArrayDestroy(SAFEARRAY* a);
HRESULT SafeArrayGetLBound(SAFEARRAY* a, uint32_t dim, LONG* out);
HRESULT SafeArrayGetUBound(SAFEARRAY* a, uint32_t dim, LONG* out);
HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* a);
// Element copies in and out (a BSTR or VARIANT is copied, not moved).
HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, const void* value);
HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* index, void* value);
