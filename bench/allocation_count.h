#pragma once
// How many times the process has asked the C library's heap for memory
// (malloc, calloc, realloc, and with them every operator new), counted by the
// benchmark program alone: the product links no counting allocator.

#include <cstdint>

namespace orv::bench {

uint64_t allocation_count();

}  // namespace orv::bench
