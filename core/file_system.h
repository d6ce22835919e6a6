#pragma once
// Where the program's files are read and written: the data folder, the event
// log and the pattern database with its temporary twin.
//
// Every file step goes through one FileSystem, with one implementation per
// platform (file_system_posix.cpp, file_system_windows.cpp), so a test can put a
// file system of its own in place and make any step fail; the program always
// uses real_file_system(). Paths are UTF-8 everywhere; the Windows side converts
// them to wide strings so non-ASCII folders work.

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

// The platform's line end: "\r\n" on Windows, "\n" elsewhere.
extern const char* const LINE_END;

// The log's bound. A line a second while an alert holds is some 8 MB a day, so
// a day's worth stays in the log and the older file, about 16 MiB at most.
constexpr std::uint64_t LOG_ROLL_BYTES = 8u << 20;
// Appended to the log's name for the older file it is rolled over to.
constexpr const char* LOG_OLDER_SUFFIX = ".1";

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

  // Appends `bytes` to the log file at `path`, creating it if missing, with a
  // single write so that lines appended by two processes never interleave.
  // Only ever to a regular file of one name: never through a final symbolic
  // link (on Windows any reparse point), never into a hard link, a FIFO, a
  // device or a folder; those fail at once, so appending never waits for a
  // reader. False on any failure.
  //
  // Bounded: before `bytes` would take a file that holds something past
  // LOG_ROLL_BYTES, it is renamed to `path` + LOG_OLDER_SUFFIX (replacing the
  // older one) and a new file started. A copy of the program appending at the
  // same moment loses no line (one that had the file open just before may add
  // it at the end of the older file), and only the file found at `path` under
  // its lock is ever renamed, so two copies never roll over twice.
  //
  // Empty `bytes` writes nothing: it shows whether `path` takes the log.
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
