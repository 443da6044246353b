#include "platform/sys/resources.h"

#include <algorithm>

namespace sys {

void ModuleState::link(const ResourceTable* table) {
  if (table && std::find(chain_.begin(), chain_.end(), table) == chain_.end())
    chain_.push_back(table);
}

static bool find_in(const ResourceTable* t, uint32_t id, std::string* text) {
  if (!t) return false;
  auto it = t->strings.find(id);
  if (it == t->strings.end()) return false;
  *text = it->second;
  return true;
}

bool ModuleState::load_string(uint32_t id, std::string* text) const {
  if (find_in(own_, id, text)) return true;
  for (const ResourceTable* t : chain_)
    if (find_in(t, id, text)) return true;
  return false;
}

// Which module state is current on this thread.
static thread_local ModuleState* current_state = nullptr;

ModuleState& app_module_state() {
  static ModuleState app;
  return app;
}

ModuleState& current_module_state() {
  return current_state ? *current_state : app_module_state();
}

ModuleStateScope::ModuleStateScope(ModuleState& state) : previous_(current_state) {
  current_state = &state;
}

ModuleStateScope::~ModuleStateScope() { current_state = previous_; }

}  // namespace sys
