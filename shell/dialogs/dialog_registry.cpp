/*
 * Keeps the table from resource id to dialog runner, built on first use, and hands out pointers
 * into it.
 */
#include "shell/dialogs/dialog_registry.h"

#include <map>

namespace {
std::map<int32_t, DialogRunner>& runners() {
  static std::map<int32_t, DialogRunner> table;
  return table;
}
}  // namespace

void dialog_register(int32_t id, DialogRunner runner) { runners()[id] = std::move(runner); }

const DialogRunner* dialog_find(int32_t id) {
  auto it = runners().find(id);
  return it == runners().end() ? nullptr : &it->second;
}
