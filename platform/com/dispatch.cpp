/*
 * Supports calls by member name: it matches names against a table, reads a by-reference long out
 * of an argument list, and makes such a call on another object. The caller side and the argument
 * reader fit together, as one packs the VT_I4 | VT_BYREF argument that the other accepts.
 */
#include "platform/com/dispatch.h"

static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

bool disp_name_equal(const OLECHAR* wide, const char* name) {
  if (!wide || !name) return false;
  for (;; ++wide, ++name) {
    char16_t a = fold(*wide);
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is signed,
    // instead of 0xFFE9.
    char16_t b = fold(static_cast<char16_t>(static_cast<unsigned char>(*name)));
    if (a != b) return false;
    if (a == 0) return true;
  }
}

HRESULT disp_ids_of_names(std::span<const DispMember> table, OLECHAR** names, uint32_t count,
                          DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const DispMember& m : table)
      if (disp_name_equal(names[i], m.name)) {
        ids[i] = m.id;
        break;
      }
    // The loop goes on, so the names after an unknown one still get their ids.
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

LONG* disp_arg_long_ref(const DISPPARAMS* params, uint32_t index) {
  if (!params || index >= params->cArgs || !params->rgvarg) return nullptr;
  // Arguments are stored last first: with three of them, index 0 reads rgvarg[2].
  const VARIANT& v = params->rgvarg[params->cArgs - 1 - index];
  if (v.vt != (VT_I4 | VT_BYREF)) return nullptr;
  return v.plVal;
}

HRESULT disp_call_long_ref(IDispatch* target, const char* name, LONG* data) {
  if (!target || !name) return E_POINTER;
  std::u16string wide = u16_from_ansi(name);
  OLECHAR* names[1] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
  if (FAILED(hr)) return hr;
  VARIANT arg;
  VariantInit(&arg);
  // The callee writes straight into *data. The argument owns nothing and needs no clearing, unlike
  // the result.
  arg.vt = VT_I4 | VT_BYREF;
  arg.plVal = data;
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  hr = target->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  VariantClear(&result);
  return hr;
}
