// The four entry points of an add-in module (the only symbols it exports)
// and the registry entries that make the add-in known.
#include <mutex>

#include "addins/framework/addin_connection.h"
#include "platform/com/class_factory.h"
#include "platform/sys/registry.h"

// C linkage keeps the names unmangled, so a loader can look them up by their plain text.
#define ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ModuleState {
  std::mutex lock;                        // guards the factory cache
  // Holds one counted reference, taken in DllGetClassObject and given back in ExitInstance.
  IClassFactory* factory = nullptr;       // cached factory of the connection class
};

ModuleState& module_state() {
  static ModuleState s;
  return s;
}

// The identity's class id text is parsed once, on first use, and the result is kept for later
// comparisons.
const GUID& connection_clsid() {
  static const GUID g = guid_literal(addin_identity().clsid);
  return g;
}

// A registry result as an HRESULT (the store's codes are Win32 error codes).
HRESULT reg_result(int32_t err) { return HRESULT_FROM_WIN32(static_cast<uint32_t>(err)); }

// Writes each default value in turn, stopping at the first failure.
struct KeyWriter {
  // Keeps the first error; later puts then do nothing, so callers can chain writes and check once
  // at the end.
  int32_t err = sys::REG_OK;
  void put(const std::string& path, const std::string& name, const std::string& text) {
    if (err == sys::REG_OK) err = sys::reg_write_string(HKEY_CLASSES_ROOT, path, name, text);
  }
};

HRESULT register_type_library(const std::string& module_path) {
  const AddInIdentity& id = addin_identity();
  std::string lib = "TypeLib\\" + guid_to_string(guid_literal(id.libid)) + "\\1.0";
  // Keeps the trailing slash: "/a/b/m.so" gives "/a/b/". Without a slash, npos + 1 wraps to 0 and
  // the result is empty.
  std::string dir = module_path.substr(0, module_path.find_last_of('/') + 1);
  std::string itf = "Interface\\" + guid_to_string(guid_literal(id.iid_commands));
  KeyWriter w;
  w.put(lib, "", std::string(id.word) + " 1.0 Type Library");
  w.put(lib + "\\0\\win32", "", module_path);
  w.put(lib + "\\FLAGS", "", "0");
  w.put(lib + "\\HELPDIR", "", dir);
  w.put(itf, "", "ICommands");
  w.put(itf + "\\ProxyStubClsid32", "", "{00020424-0000-0000-C000-000000000046}");
  w.put(itf + "\\TypeLib", "", guid_to_string(guid_literal(id.libid)));
  w.put(itf + "\\TypeLib", "Version", "1.0");
  return reg_result(w.err);
}

}  // namespace

// The ProgID and the version-independent name each point to the class id, and the class key names
// both in return. Removal ignores the results of the deletes and returns S_OK.
HRESULT CAddInConnection::RegisterClassKeys(bool registering) {
  const AddInIdentity& id = addin_identity();
  std::string clsid = guid_to_string(connection_clsid());
  std::string class_key = "CLSID\\" + clsid;
  if (!registering) {
    // Keys that are already gone are not an error.
    sys::reg_delete_tree(HKEY_CLASSES_ROOT, id.prog_id);
    sys::reg_delete_tree(HKEY_CLASSES_ROOT, id.version_independent);
    sys::reg_delete_tree(HKEY_CLASSES_ROOT, class_key);
    return S_OK;
  }
  std::string path = addin_module_path();
  // Checked before the first write, because the InprocServer32 entry needs the path.
  if (path.empty()) return E_UNEXPECTED;
  KeyWriter w;
  w.put(id.prog_id, "", id.string1);
  w.put(std::string(id.prog_id) + "\\CLSID", "", clsid);
  w.put(id.version_independent, "", id.string1);
  w.put(std::string(id.version_independent) + "\\CLSID", "", clsid);
  w.put(class_key, "", id.string1);
  w.put(class_key + "\\ProgID", "", id.prog_id);
  w.put(class_key + "\\VersionIndependentProgID", "", id.version_independent);
  w.put(class_key + "\\InprocServer32", "", path);
  w.put(class_key + "\\InprocServer32", "ThreadingModel", "both");
  return reg_result(w.err);
}

void CAddInApp::InitInstance() {
  if (addin_identity().attach) addin_identity().attach();
}

// The identity's detach runs before the cached factory is released. The lock keeps the release
// apart from a concurrent DllGetClassObject.
void CAddInApp::ExitInstance() {
  if (addin_identity().detach) addin_identity().detach();
  ModuleState& s = module_state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.factory) std::exchange(s.factory, nullptr)->Release();
}

// Writes class keys, then type library keys, then the description, and returns the first failure.
ADDIN_EXPORT HRESULT DllRegisterServer() {
  try {
    HRESULT hr = CAddInConnection::RegisterClassKeys(true);
    if (SUCCEEDED(hr)) hr = register_type_library(addin_module_path());
    if (FAILED(hr)) return hr;
    std::string class_key = "CLSID\\" + guid_to_string(connection_clsid());
    sys::RegKey key;
    // Opens the class key that RegisterClassKeys has just written, so this step depends on that
    // one.
    int32_t err = sys::reg_open_key(HKEY_CLASSES_ROOT, class_key, key.out());
    if (err != sys::REG_OK) return reg_result(err);
    // The text becomes the default value of a Description subkey, not a value named Description.
    return reg_result(
        sys::reg_write_string(key.get(), "Description", "", addin_identity().string2));
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Reports S_OK whatever happens, even after an exception.
ADDIN_EXPORT HRESULT DllUnregisterServer() {
  try {
    CAddInConnection::RegisterClassKeys(false);
  } catch (...) {
  }
  return S_OK;
}

// Serves the connection class alone and refuses other class ids. The factory is created on the
// first request and reused afterwards.
ADDIN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    if (clsid != connection_clsid()) return CLASS_E_CLASSNOTAVAILABLE;
    ModuleState& s = module_state();
    // Held through QueryInterface as well, so ExitInstance can't release the factory between the
    // check and its use.
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.factory) {
      s.factory = new (std::nothrow) ClassFactory<CAddInConnection>();
      if (!s.factory) return E_OUTOFMEMORY;
      // This is the cache's own reference; the caller gets a separate one from QueryInterface, so
      // its Release doesn't destroy the cached factory.
      s.factory->AddRef();
    }
    return s.factory->QueryInterface(iid, out);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Unloading needs both a disconnected add-in and a zero module lock count. The disconnected flag
// starts at 1, so a module that was never connected depends on the count alone.
ADDIN_EXPORT HRESULT DllCanUnloadNow() {
  if (!addin_app().disconnected) return S_FALSE;
  return com_module_lock_count() == 0 ? S_OK : S_FALSE;
}
