#pragma once
// Giving memory the program no longer needs back to the system, where the C
// library or the system would keep it: after the load of a big store, which
// is otherwise held at its peak for the rest of the run.

namespace orv {

// Gives the whole pages inside [from, to) of a block of the program's own back
// to the system. What they held is gone (on Linux they read as zeros, on
// Windows as anything): only for bytes that are never read again. The block
// itself stays allocated, and its first and last partial pages are kept.
void release_pages(char* from, char* to);

// Hands the free memory of the heap back to the system.
void give_back_free_memory();

}  // namespace orv
