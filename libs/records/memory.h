// Counted allocation: every block the core takes carries its size in front
// of it, and a running total follows what the core holds (not what the heap
// uses). Byte move and fill take full-width lengths.
#pragma once
#include <cstddef>
#include <cstdint>

// Zero-filled memory of size bytes; adds size + 12 to the running total.
// Null when the heap refuses (the total is then unchanged). Free with mem_free.
void* mem_alloc(size_t size);
// The allocation used throughout the core: module and line name the call site
// and are not used.
void* mem_alloc_at(const char* module, int line, size_t size);
// Gives back a block of mem_alloc and lowers the total by its size + 12.
// p must not be null.
void mem_free(void* p);
// The size the caller asked for when p was allocated.
size_t mem_size(const void* p);
// Running total of what the core holds, 0 at start.
int64_t mem_total();
// The heap has no fixed limit here, so this is a large constant; nothing may
// use it to detect running out of memory.
int32_t mem_available();
inline constexpr int32_t MEM_AVAILABLE_UNLIMITED = 0x7FFFFFFF;

// Overlap-safe byte move; returns dst.
void* mem_move(void* dst, const void* src, size_t length);
// Sets length bytes to the low byte of value.
void mem_fill(void* p, int value, size_t length);

// A fatal memory error (heap exhausted for a record pool, a corrupt free
// list) ends the program through this handler. The default one writes the
// text to standard error and exits with status 1; tests may replace it.
using MemFatalHandler = void (*)(const char* text);
MemFatalHandler mem_set_fatal_handler(MemFatalHandler fn);
[[noreturn]] void mem_fatal(const char* text);

#define MEM_ALLOC(size) mem_alloc_at(__FILE__, __LINE__, (size))
