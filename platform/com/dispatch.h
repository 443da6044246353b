// IDispatch by hand-written tables: each object lists its member names with
// their DISPIDs; names are looked up without regard to case. Objects derive
// from DispatchObject<Itf> and implement InvokeMember.
#pragma once

#include <cstddef>
#include <span>

#include "platform/com/unknown.h"

struct DispMember {
  const char* name;
  DISPID id;
};

// True when the wide name equals the ASCII name, ignoring ASCII case.
bool disp_name_equal(const OLECHAR* wide, const char* name);

// GetIDsOfNames over a table: every name gets its DISPID, or DISPID_UNKNOWN
// and the result DISP_E_UNKNOWNNAME when any name is not in the table.
HRESULT disp_ids_of_names(std::span<const DispMember> table, OLECHAR** names, uint32_t count,
                          DISPID* ids);

// The by-reference 32-bit argument at position `index` (0 = first argument
// as written); null when missing or of another type.
LONG* disp_arg_long_ref(const DISPPARAMS* params, uint32_t index);

// Caller side: looks `name` up on `target` and invokes it as a method with
// one by-reference long argument (the add-ins' command and update methods).
HRESULT disp_call_long_ref(IDispatch* target, const char* name, LONG* data);

template <class Itf>
class DispatchObject : public ComObject<Itf> {
 public:
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, uint32_t, void** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, OLECHAR** names, uint32_t count, uint32_t,
                        DISPID* ids) override {
    return disp_ids_of_names(members(), names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, uint32_t, uint16_t flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO*, uint32_t*) override {
    static DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return InvokeMember(id, flags, params ? params : &none, result);
  }

 protected:
  virtual std::span<const DispMember> members() const = 0;
  // DISP_E_MEMBERNOTFOUND for an id outside the table.
  virtual HRESULT InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params,
                               VARIANT* result) = 0;
};
