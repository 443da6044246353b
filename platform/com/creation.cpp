/*
 * Finds the module that serves a class id, loads it on first use and asks it for a class factory
 * or a new object. A creation request passes from the registry lookup through load() to the
 * module's own entry point, and the factory it returns makes the object. Loaded modules are kept
 * in one list shared by these functions until they agree to be unloaded. Registration works on a
 * module of its own, outside that list.
 */
#include "platform/com/creation.h"

#include <memory>
#include <vector>

#include "platform/sys/module.h"
#include "platform/sys/registry.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();
using RegisterFn = HRESULT (*)();

// The function pointers lead into the module's code, so they are valid only while the module
// member keeps it loaded.
struct Loaded {
  std::string path;
  sys::Module module;
  GetClassObjectFn get_class_object = nullptr;
  CanUnloadFn can_unload = nullptr;
};

struct {
  // Held by pointer so that the Loaded* that load() hands out stays valid when the vector grows.
  std::vector<std::unique_ptr<Loaded>> modules;  // in load order
} creation;

}  // namespace

HRESULT com_clsid_from_progid(const std::string& prog_id, CLSID* out) {
  if (!out) return E_POINTER;
  std::string text;
  if (sys::reg_read_string(HKEY_CLASSES_ROOT, prog_id + "\\CLSID", "", &text) != sys::REG_OK ||
      !guid_from_string(text, out))
    return CO_E_CLASSSTRING;
  return S_OK;
}

// Modules are matched by the exact path text, so two spellings of one path make two entries.
static HRESULT load(const std::string& path, Loaded** out) {
  for (auto& m : creation.modules)
    if (m->path == path) {
      *out = m.get();
      return S_OK;
    }
  auto m = std::make_unique<Loaded>();
  m->path = path;
  m->module = sys::Module(path);
  // A failed load is not added to the list, so the next request for this path tries again.
  if (!m->module.loaded()) return CO_E_DLLNOTFOUND;
  m->get_class_object = reinterpret_cast<GetClassObjectFn>(m->module.symbol("DllGetClassObject"));
  // This entry point may be missing; such a module is never unloaded by com_free_unused_libraries.
  m->can_unload = reinterpret_cast<CanUnloadFn>(m->module.symbol("DllCanUnloadNow"));
  if (!m->get_class_object) return CO_E_ERRORINDLL;
  *out = m.get();
  creation.modules.push_back(std::move(m));
  return S_OK;
}

HRESULT com_get_class_object(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string path;
  std::string key = "CLSID\\" + guid_to_string(clsid) + "\\InprocServer32";
  if (sys::reg_read_string(HKEY_CLASSES_ROOT, key, "", &path) != sys::REG_OK || path.empty())
    return REGDB_E_CLASSNOTREG;
  Loaded* m = nullptr;
  HRESULT hr = load(path, &m);
  if (FAILED(hr)) return hr;
  return m->get_class_object(clsid, iid, out);
}

HRESULT com_create_instance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Releases the factory on every return path, also after a failed CreateInstance.
  ComPtr<IClassFactory> factory;
  HRESULT hr = com_get_class_object(clsid, IID_IClassFactory, factory.out_void());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, iid, out);
}

int com_free_unused_libraries() {
  auto& list = creation.modules;
  // Runs backwards because erasing shifts the later entries down: when entry 1 of three goes,
  // entry 2 takes its place and has already been visited.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i]->can_unload && list[i]->can_unload() == S_OK)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  return static_cast<int>(list.size());
}

int com_loaded_module_count() { return static_cast<int>(creation.modules.size()); }

HRESULT com_register_module(const std::string& path, bool unregister) {
  // Local to this call: the module is let go on return, after fn has delivered its result.
  sys::Module module(path);
  if (!module.loaded()) return CO_E_DLLNOTFOUND;
  auto fn = reinterpret_cast<RegisterFn>(
      module.symbol(unregister ? "DllUnregisterServer" : "DllRegisterServer"));
  if (!fn) return CO_E_ERRORINDLL;
  return fn();
}
