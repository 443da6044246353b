#include "libs/records/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The size word sits in a header of one maximal alignment unit, so the
// caller's memory keeps the alignment malloc gives.
constexpr size_t kHeader = alignof(std::max_align_t);
constexpr int64_t kOverhead = 12;  // bookkeeping charged per block

struct MemState {
  int64_t total = 0;                  // bytes held by the core, plus 12 a block
  MemFatalHandler fatal = nullptr;    // replaces the default fatal exit
} g_mem;

}  // namespace

void* mem_alloc(size_t size) {
  if (size > SIZE_MAX - kHeader) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::calloc(1, kHeader + size));
  if (!raw) return nullptr;
  uint64_t word = size;
  std::memcpy(raw, &word, sizeof word);
  g_mem.total += static_cast<int64_t>(size) + kOverhead;
  return raw + kHeader;
}

void* mem_alloc_at(const char*, int, size_t size) { return mem_alloc(size); }

size_t mem_size(const void* p) {
  uint64_t word;
  std::memcpy(&word, static_cast<const unsigned char*>(p) - kHeader, sizeof word);
  return static_cast<size_t>(word);
}

void mem_free(void* p) {
  g_mem.total -= static_cast<int64_t>(mem_size(p)) + kOverhead;
  std::free(static_cast<unsigned char*>(p) - kHeader);
}

int64_t mem_total() { return g_mem.total; }

int32_t mem_available() { return MEM_AVAILABLE_UNLIMITED; }

void* mem_move(void* dst, const void* src, size_t length) {
  if (length) std::memmove(dst, src, length);
  return dst;
}

void mem_fill(void* p, int value, size_t length) {
  if (length) std::memset(p, value & 0xFF, length);
}

MemFatalHandler mem_set_fatal_handler(MemFatalHandler fn) {
  MemFatalHandler old = g_mem.fatal;
  g_mem.fatal = fn;
  return old;
}

void mem_fatal(const char* text) {
  if (g_mem.fatal) g_mem.fatal(text);
  std::fprintf(stderr, "Stravelin: fatal memory error: %s\n", text);
  std::exit(1);
}
