#pragma once
// Where the program's files are read and written: the data folder, the event
// log and the pattern database with its temporary twin.
//
// Every file step goes through one FileSystem, with one implementation per
// platform (file_system_posix.cpp, file_system_windows.cpp), so a test can put a
// file system of its own in place and make any step fail; the program always
// uses real_file_system(). Paths are UTF-8 everywhere; the Windows side converts
// them to wide strings so non-ASCII folders work.

#include <memory>
#include <string>

namespace orv {

// The platform's line end: "\r\n" on Windows, "\n" elsewhere.
extern const char* const LINE_END;

// `dir` joined with `name` by the platform's directory separator; an empty `dir`
// gives `name` itself (a relative path), as every path library joins it.
std::string join_path(const std::string& dir, const std::string& name);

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

  // Creates `dir` and every missing parent; true when it exists as a folder after.
  virtual bool make_directories(const std::string& dir) = 0;

  // Appends `bytes` to the regular file at `path`, creating it if missing, with a
  // single write so that lines appended by two processes never interleave. False
  // on any failure, and at once when something else is at `path` (a FIFO, a
  // device): appending never waits for a reader.
  virtual bool append(const std::string& path, const std::string& bytes) = 0;

  // Opens `path` for writing, created if missing and emptied, after taking an
  // exclusive lock on it. The file is always one of the program's own: a link
  // (symbolic or hard) or another kind of file planted at `path` is never written
  // through but removed, and a file made in its place; only a folder holding
  // files is left alone (and then the open fails). When another copy renamed the
  // file away while this one waited for the lock, the file now at `path` is
  // opened instead.
  virtual std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) = 0;

  // Renames `from` over `to`, replacing any file there in one step.
  virtual bool rename_over(const std::string& from, const std::string& to, std::string* error) = 0;
};

// The platform's file system.
FileSystem& real_file_system();

// The file system in force: the real one unless a test installed another.
FileSystem& current_file_system();
// Installs a file system for tests; nullptr restores the real one.
void set_file_system(FileSystem* fs);

}  // namespace orv
