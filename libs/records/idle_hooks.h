// The idle-hook table that the core's input wait runs after every event it
// takes. Slots 0 to 9; the shell puts its event-queue poll into slot 0.
#pragma once

using IdleHook = void (*)();
inline constexpr int IDLE_HOOK_SLOTS = 10;

// Stores fn in slot 0..9 of table and returns the previous one; any other
// slot stores nothing and returns null.
IdleHook idle_hook_slot(IdleHook* table, int slot, IdleHook fn);
// idle_hook_slot on the core's table; then, when fn is not null (also when
// the slot was refused), calls fn, runs the hooks, calls fn again and runs
// the hooks once more. Returns the previous function of the slot.
IdleHook idle_hook_set(int slot, IdleHook fn);
// Calls every non-null slot in the order 0 to 9.
void idle_hooks_run();
// Empties the table (core start and test fixtures).
void idle_hooks_clear();
