#include <atomic>

#include "platform/com/unknown.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

static struct {
  std::atomic<int32_t> locks{0};  // live objects plus LockServer calls
} com_module;

void com_module_lock() { ++com_module.locks; }
void com_module_unlock() { --com_module.locks; }
int32_t com_module_lock_count() { return com_module.locks.load(); }
