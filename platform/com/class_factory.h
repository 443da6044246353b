// The class factory of one creatable class. A module keeps one cached
// instance; it holds a module lock only while someone outside the module
// holds a reference (so the cache itself does not keep the module loaded).
#pragma once

#include "platform/com/unknown.h"

template <class T>
class ClassFactory : public IClassFactory {
 public:
  ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    ULONG n = ++refs_;
    if (n == 2) com_module_lock();
    return n;
  }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 1) com_module_unlock();
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* obj = new (std::nothrow) T();
    if (!obj) return E_OUTOFMEMORY;
    obj->AddRef();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
  }
  HRESULT LockServer(int32_t lock) override {
    if (lock) com_module_lock();
    else com_module_unlock();
    return S_OK;
  }

 private:
  virtual ~ClassFactory() = default;
  std::atomic<ULONG> refs_{0};
};
