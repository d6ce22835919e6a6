#include "watch/memory_release.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orv {
namespace {

std::uintptr_t page_size() {
#if defined(__linux__)
  return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
#elif defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return 4096;
#endif
}

}  // namespace

void release_pages(char* from, char* to) {
  static const std::uintptr_t page = page_size();
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
  if (first >= last) return;
    // Best effort: where it fails, the pages simply stay.
#if defined(__linux__)
  madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#elif defined(_WIN32)
  // Note: MEM_RESET and VirtualUnlock instead of DiscardVirtualMemory, which is
  // missing before Windows 8.1 and in Wine. MEM_RESET lets the system drop the
  // pages instead of paging them out; unlocking pages that are not locked takes
  // them out of the working set at once (and fails, as it may).
  void* const at = reinterpret_cast<void*>(first);
  if (VirtualAlloc(at, last - first, MEM_RESET, PAGE_NOACCESS)) VirtualUnlock(at, last - first);
#endif
}

void give_back_free_memory() {
#ifdef __GLIBC__
  // Note: glibc keeps freed memory for reuse and returns by itself only what
  // lies free at the top of the heap; malloc_trim also releases the free pages
  // between the blocks still in use.
  malloc_trim(0);
#endif
}

}  // namespace orv
