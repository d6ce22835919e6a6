// mingw-w64: the program is linked with `--wrap` for malloc, calloc and realloc,
// so every call from the objects and static libraries it is made of (Qt and the
// C++ library included) comes here first, is counted and goes on to the C
// library. Calls inside system DLLs are not seen.

#include <atomic>
#include <cstddef>

#include "bench/allocation_count.h"

extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
}

namespace {
std::atomic<uint64_t> allocations{0};
}

extern "C" void* __wrap_malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_malloc(n);
}

extern "C" void* __wrap_calloc(size_t count, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_calloc(count, n);
}

extern "C" void* __wrap_realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_realloc(p, n);
}

uint64_t orv::bench::allocation_count() { return allocations.load(std::memory_order_relaxed); }
