#pragma once
// The file steps of the pattern store: reading its file whole and replacing it in
// one step through a temporary twin.
//
// The steps sit behind the FileSystem interface so a test can make any one of
// them fail; the program always uses real_file_system(). Paths are UTF-8.

#include <memory>
#include <string>

namespace orv {

// A temporary file opened for writing, exclusively locked against other copies
// of the program until the object is destroyed.
class LockedFile {
 public:
  virtual ~LockedFile() = default;
  // Writes all of `bytes`; false with `error` set on any failure (a full disk too),
  // and then the file is emptied again, so a failed save holds no disk space.
  virtual bool write(const std::string& bytes, std::string* error) = 0;
  // Closes the written file and reports a failure to do so; the lock stays held
  // until the object goes, so the rename that follows is covered by it too.
  virtual bool close(std::string* error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Something (a file, a folder) exists at `path`; links are followed.
  virtual bool exists(const std::string& path) = 0;
  // The whole content of the regular file at `path`.
  virtual bool read_whole(const std::string& path, std::string* out, std::string* error) = 0;
  // Opens `path` for writing, created if missing and emptied, after taking an
  // exclusive lock on it. A symbolic link at `path` is never followed; when another
  // copy renamed the file away while this one waited for the lock, the file now at
  // `path` is opened instead.
  virtual std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) = 0;
  // Renames `from` over `to`, replacing any file there in one step.
  virtual bool rename_over(const std::string& from, const std::string& to, std::string* error) = 0;
};

// The platform's file system.
FileSystem& real_file_system();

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
