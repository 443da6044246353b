// A loadable module for the registration tests: DllRegisterServer records
// one in-process server whose InprocServer32 names this module's own path.
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "platform/sys/registry.h"

extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return 1;
  const std::string cls = "CLSID\\{5A4F1C2E-0000-4000-8000-00000000AD01}";
  sys::reg_write_string(HKEY_CLASSES_ROOT, cls, "", "RegTest Module");
  sys::reg_write_string(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "", info.dli_fname);
  sys::reg_write_string(HKEY_CLASSES_ROOT, cls + "\\ProgID", "", "RegTest.MkAddIn.1");
  return 0;
}
