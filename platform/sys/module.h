// Loadable modules (shared objects) by path, owned by a small class that
// unloads them.
#pragma once
#include <string>
#include <string_view>

namespace sys {

class Module {
 public:
  Module() = default;
  // Loads the module: a path with a separator is resolved (exact, then
  // without case); a bare name is looked for in the program directory
  // first. loaded() tells whether it worked, error() why not.
  explicit Module(std::string_view path);
  ~Module();
  Module(Module&& o) noexcept;
  Module& operator=(Module&& o) noexcept;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The address of an exported symbol; null when it has none.
  void* symbol(const char* name) const;
  // Gives the handle up without unloading (the module stays loaded).
  void* release();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace sys
