/*
 * Routes the add-in's message boxes to the host and finds where the module is loaded.
 * AfxMessageBox passes through the single application object to the host held by its command
 * object, so the outcome depends on the connection state. That object is a function-local static,
 * which a namespace-scope reference forces into being at load.
 */
#include "addins/framework/addin_app.h"

#include <dlfcn.h>

#include "addins/framework/command_handler.h"

uint32_t host_box_flags(uint32_t flags) {
  uint32_t buttons = flags & 0x0F;
  bool iconless = (flags & 0xF0) == 0;
  // Plain MB_YESNO (0x4) leaves as 0x1034, while MB_OK with MB_ICONINFORMATION (0x40) keeps its
  // icon and leaves as 0x1040.
  if (iconless && (buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL ||
                   buttons == MB_YESNO))
    flags |= MB_ICONEXCLAMATION;
  return flags | MB_SYSTEMMODAL;
}

int32_t CAddInApp::DoMessageBox(const std::string& text, uint32_t flags, uint32_t) {
  IHostApplication* host = commands ? commands->host() : nullptr;
  if (!host) return IDOK;
  BStr wide(text);
  LONG result = IDOK;
  host->HostMessageBox(wide.get(), static_cast<LONG>(host_box_flags(flags)), &result);
  return result;
}

// Runs InitInstance when the module is loaded and ExitInstance when it is
// unloaded, as the library's framework does.
namespace {
struct AppHolder {
  CAddInApp app;
  AppHolder() { app.InitInstance(); }
  ~AppHolder() { app.ExitInstance(); }
};
AppHolder& holder() {
  static AppHolder h;
  return h;
}
// Constructs the application object at load time, not at first use.
[[maybe_unused]] CAddInApp& loaded_app = holder().app;
}  // namespace

CAddInApp& addin_app() { return holder().app; }

int32_t AfxMessageBox(const std::string& text, uint32_t flags, uint32_t help_id) {
  return addin_app().DoMessageBox(text, flags, help_id);
}

void* addin_module_instance() {
  Dl_info info{};
  // Looking up this function's own address yields the module that contains it, not the host
  // program.
  if (!dladdr(reinterpret_cast<void*>(&addin_module_instance), &info)) return nullptr;
  return info.dli_fbase;
}

std::string addin_module_path() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&addin_module_instance), &info) || !info.dli_fname)
    return "";
  // realpath allocates its result, hence the free; if it fails, the loader's name is used
  // unchanged.
  char* full = realpath(info.dli_fname, nullptr);
  std::string path = full ? full : info.dli_fname;
  free(full);
  return path;
}
