// Creation of objects of in-process servers through the registry store:
// HKEY_CLASSES_ROOT\CLSID\{class id}\InprocServer32 names the module, which
// is loaded once and asked through its DllGetClassObject. Modules stay
// loaded until com_free_unused_libraries finds them unused.
#pragma once

#include <string>

#include "platform/com/unknown.h"

// The class id registered for a ProgID (HKEY_CLASSES_ROOT\<ProgID>\CLSID);
// CO_E_CLASSSTRING when there is none or it is malformed.
HRESULT com_clsid_from_progid(const std::string& prog_id, CLSID* out);

// REGDB_E_CLASSNOTREG: no InprocServer32 entry; CO_E_DLLNOTFOUND: the module
// does not load; CO_E_ERRORINDLL: it has no DllGetClassObject. Otherwise
// what the module answers.
HRESULT com_get_class_object(REFCLSID clsid, REFIID iid, void** out);
HRESULT com_create_instance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out);

// Unloads every loaded module whose DllCanUnloadNow answers S_OK; returns
// how many stay loaded.
int com_free_unused_libraries();
int com_loaded_module_count();

// Loads the module and calls its DllRegisterServer (or DllUnregisterServer);
// CO_E_DLLNOTFOUND or CO_E_ERRORINDLL as above, else the module's answer.
HRESULT com_register_module(const std::string& path, bool unregister = false);
