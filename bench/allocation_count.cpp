// Counts the program's heap requests at the C library's door: malloc, calloc
// and realloc (operator new comes through malloc).
//
// glibc: the program's own malloc, calloc and realloc take the place of the C
// library's for every shared library (Qt's included) and hand on to glibc's
// allocator; free stays glibc's.
// mingw-w64: the program is linked with `--wrap` for the three, so every call
// from the objects and static libraries it is made of (the static Qt and the
// C++ library included) comes here first; calls inside system DLLs are not
// seen.

#include "bench/allocation_count.h"

#include <atomic>
#include <cstddef>

#ifdef _WIN32
#define ORV_COUNTED(f) __wrap_##f
#define ORV_REAL(f) __real_##f
#else
#define ORV_COUNTED(f) f
#define ORV_REAL(f) __libc_##f
#endif

extern "C" {
void* ORV_REAL(malloc)(size_t);
void* ORV_REAL(calloc)(size_t, size_t);
void* ORV_REAL(realloc)(void*, size_t);
}

namespace {
std::atomic<uint64_t> allocations{0};
void count() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" void* ORV_COUNTED(malloc)(size_t n) {
  count();
  return ORV_REAL(malloc)(n);
}

extern "C" void* ORV_COUNTED(calloc)(size_t count_of, size_t n) {
  count();
  return ORV_REAL(calloc)(count_of, n);
}

extern "C" void* ORV_COUNTED(realloc)(void* p, size_t n) {
  count();
  return ORV_REAL(realloc)(p, n);
}

uint64_t orv::bench::allocation_count() { return allocations.load(std::memory_order_relaxed); }
