// glibc: the program's own malloc, calloc and realloc take the place of the C
// library's for every shared library (Qt's included), count, and hand on to
// glibc's allocator. free stays glibc's.

#include <atomic>
#include <cstddef>

#include "bench/allocation_count.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
std::atomic<uint64_t> allocations{0};
}

extern "C" void* malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}

extern "C" void* calloc(size_t count, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, n);
}

extern "C" void* realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

uint64_t orv::bench::allocation_count() { return allocations.load(std::memory_order_relaxed); }
