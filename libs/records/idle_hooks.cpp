/*
 * Keeps one program-wide table of callbacks; installing a callback also runs it and the table,
 * twice each.
 */
#include "libs/records/idle_hooks.h"

namespace {
IdleHook g_idle_hooks[IDLE_HOOK_SLOTS];  // the core's idle hooks, null = empty
}

IdleHook idle_hook_slot(IdleHook* table, int slot, IdleHook fn) {
  if (slot < 0 || slot >= IDLE_HOOK_SLOTS) return nullptr;
  IdleHook old = table[slot];
  table[slot] = fn;
  return old;
}

IdleHook idle_hook_set(int slot, IdleHook fn) {
  IdleHook old = idle_hook_slot(g_idle_hooks, slot, fn);
  // A hook just stored runs four times unless a hook alters the table: twice directly, twice
  // through the table.
  if (fn) {
    fn();
    idle_hooks_run();
    fn();
    idle_hooks_run();
  }
  return old;
}

void idle_hooks_run() {
  for (IdleHook fn : g_idle_hooks)
    if (fn) fn();
}

void idle_hooks_clear() {
  for (IdleHook& fn : g_idle_hooks) fn = nullptr;
}
