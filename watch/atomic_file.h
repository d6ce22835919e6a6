#pragma once
// Replacing the pattern store's file in one step, through a temporary twin.

#include <string>

#include "core/file_system.h"

namespace orv {

// Writes `bytes` to `path` + ".tmp" in full, closes it, and renames it over `path`,
// all under the temp file's lock, so that `path` always holds either the old or the
// new content whole, also when two copies save at once. On failure `path` is left
// as it was and `error` says why.
// Note: no fsync. The store is a decaying heuristic rewritten every two seconds on
// the GUI thread; an fsync there would stall frames and keep disks awake, and
// after a power cut the worst case is a load failure and a fresh store.
bool replace_file(FileSystem& fs, const std::string& path, const std::string& bytes,
                  std::string* error);

}  // namespace orv
