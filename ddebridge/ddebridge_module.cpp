// The four entry points of ddebridge.OCX and its registration: the type
// library's keys, the control class and the property page class.
#include <dlfcn.h>

#include "ddebridge/ddebridge_app.h"
#include "ddebridge/ddebridge_ctrl.h"
#include "ddebridge/ddebridge_ids.h"
#include "platform/com/class_factory.h"
#include "platform/sys/registry.h"

// Makes the control loadable and registrable as a COM server. Loading the library starts the
// application object; registration then finds the library's own file path and writes it, with the
// class and interface ids, under HKEY_CLASSES_ROOT, and unregistration deletes those trees. A host
// asks for the control's class factory here and may unload the library once the module lock count
// is zero. The entry points need C linkage and default visibility to be found by name.
#define OCX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr int kMiscStatus = 0x20491;

// The module starts once per load.
struct ModuleStart {
  ModuleStart() { ddebridge_app().InitInstance(); }
} g_start;

std::string module_path() {
  // dladdr maps an address inside this library back to the file it was loaded from; an empty
  // result makes registration fail before a key is written.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&module_path), &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

// After the first failed write, later puts do nothing, so callers test ok once at the end; keys
// already written stay.
struct KeyWriter {
  bool ok = true;
  void put(const std::string& path, const std::string& name, const std::string& text) {
    if (ok) ok = sys::reg_write_string(HKEY_CLASSES_ROOT, path, name, text) == sys::REG_OK;
  }
};

bool register_type_library(const std::string& path) {
  using namespace ddebridge;
  std::string lib = std::string("TypeLib\\") + kLibId + "\\1.2";
  // With no slash, npos + 1 wraps to 0 and dir is empty; otherwise the slash is kept, so
  // "/opt/a.OCX" gives "/opt/".
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  KeyWriter w;
  w.put(lib, "", "DDEBRIDGELib");
  w.put(lib + "\\0\\win32", "", path);
  w.put(lib + "\\FLAGS", "", "2");  // a control
  w.put(lib + "\\HELPDIR", "", dir);
  const std::pair<const char*, const char*> interfaces[] = {{kDispatchIid, "_DDdebridge"},
                                                            {kEventsIid, "_DDdebridgeEvents"}};
  for (auto [iid, name] : interfaces) {
    std::string itf = std::string("Interface\\") + iid;
    w.put(itf, "", name);
    // The system's own IDispatch proxy and stub class, so neither interface needs marshalling code
    // here.
    w.put(itf + "\\ProxyStubClsid32", "", "{00020420-0000-0000-C000-000000000046}");
    w.put(itf + "\\TypeLib", "", kLibId);
    w.put(itf + "\\TypeLib", "Version", "1.2");
  }
  return w.ok;
}

bool register_classes(const std::string& path) {
  using namespace ddebridge;
  std::string control = std::string("CLSID\\") + kControlClsid;
  std::string page = std::string("CLSID\\") + kPageClsid;
  KeyWriter w;
  w.put(kControlProgId, "", "Ddebridge Control");
  w.put(std::string(kControlProgId) + "\\CLSID", "", kControlClsid);
  w.put(control, "", "Ddebridge Control");
  w.put(control + "\\ProgID", "", kControlProgId);
  w.put(control + "\\InprocServer32", "", path);
  w.put(control + "\\InprocServer32", "ThreadingModel", "Apartment");
  w.put(control + "\\ToolboxBitmap32", "", path + ", 1");
  w.put(control + "\\MiscStatus", "", "0");
  // Subkey 1 is the content aspect and overrides the default above; the value is stored as decimal
  // text, 132241 for 0x20491.
  w.put(control + "\\MiscStatus\\1", "", std::to_string(kMiscStatus));
  w.put(control + "\\TypeLib", "", kLibId);
  w.put(control + "\\Version", "", "1.2");
  w.put(control + "\\Control", "", "");
  w.put(kPageProgId, "", "Ddebridge Property Page");
  w.put(std::string(kPageProgId) + "\\CLSID", "", kPageClsid);
  w.put(page, "", "Ddebridge Property Page");
  w.put(page + "\\ProgID", "", kPageProgId);
  w.put(page + "\\InprocServer32", "", path);
  w.put(page + "\\InprocServer32", "ThreadingModel", "Apartment");
  return w.ok;
}

}  // namespace

OCX_EXPORT HRESULT DllRegisterServer() {
  std::string path = module_path();
  if (path.empty() || !register_type_library(path)) return SELFREG_E_TYPELIB;
  if (!register_classes(path)) return SELFREG_E_CLASS;
  return S_OK;
}

OCX_EXPORT HRESULT DllUnregisterServer() {
  using namespace ddebridge;
  bool ok = sys::reg_delete_tree(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibId) ==
            sys::REG_OK;
  for (const char* iid : {kDispatchIid, kEventsIid})
    sys::reg_delete_tree(HKEY_CLASSES_ROOT, std::string("Interface\\") + iid);
  if (!ok) return SELFREG_E_TYPELIB;
  ok = true;
  // The delete stands before && so that each key is tried even after an earlier failure.
  for (std::string key : {std::string(kControlProgId), std::string(kPageProgId),
                          std::string("CLSID\\") + kControlClsid,
                          std::string("CLSID\\") + kPageClsid})
    ok = sys::reg_delete_tree(HKEY_CLASSES_ROOT, key) == sys::REG_OK && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

OCX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  static const CLSID control = guid_literal(ddebridge::kControlClsid);
  if (clsid != control) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory<CDdebridgeCtrl>();
  if (!factory) return E_OUTOFMEMORY;
  // This reference keeps the factory alive through QueryInterface; after Release only a reference
  // handed out through out can hold it.
  factory->AddRef();
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

OCX_EXPORT HRESULT DllCanUnloadNow() { return com_module_lock_count() == 0 ? S_OK : S_FALSE; }
