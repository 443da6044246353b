/*
 * Defines the interface ids and the atomic count that shows whether the module is in use. Live
 * objects, outside references to class factories and LockServer calls raise and lower it, so each
 * lock needs exactly one matching unlock.
 */
#include <atomic>

#include "platform/com/control.h"
#include "platform/com/unknown.h"

// Ids are compared by value, so a caller's own copy of an id matches too.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IControlWindow = {0x5D1C2A10, 0x3F0B, 0x4E8A, {0x9B, 0x61, 0x2C, 0x47, 0x80, 0x11, 0xA5, 0x3E}};

static struct {
  std::atomic<int32_t> locks{0};  // live objects plus LockServer calls
} com_module;

void com_module_lock() { ++com_module.locks; }
void com_module_unlock() { --com_module.locks; }
int32_t com_module_lock_count() { return com_module.locks.load(); }
