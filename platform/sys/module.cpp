/*
 * Opens a shared object in the constructor and closes it in the destructor. A null handle marks a
 * module that failed to load, was moved from or was released; the destructor, move assignment and
 * symbol() test for it.
 */
#include "platform/sys/module.h"

#include <dlfcn.h>

#include "platform/sys/config.h"
#include "platform/sys/files.h"

namespace sys {

Module::Module(std::string_view path) {
  std::string p(path);
  if (p.find('/') == std::string::npos && p.find('\\') == std::string::npos) {
    std::string own = program_dir() + "/" + p;
    if (file_exists(own)) p = own;  // otherwise the loader's own search
  } else {
    p = resolve_path(p);
  }
  // Clears an older error, so the text fetched below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes unresolved functions fail here instead of at their first call.
  handle_ = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "cannot load";
  }
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

Module::Module(Module&& o) noexcept : handle_(o.handle_), error_(std::move(o.error_)) {
  o.handle_ = nullptr;
}

Module& Module::operator=(Module&& o) noexcept {
  if (this != &o) {
    if (handle_) dlclose(handle_);
    handle_ = o.handle_;
    error_ = std::move(o.error_);
    o.handle_ = nullptr;
  }
  return *this;
}

void* Module::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

void* Module::release() {
  void* h = handle_;
  handle_ = nullptr;
  return h;
}

}  // namespace sys
