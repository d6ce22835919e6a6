#pragma once
// The real file system with one chosen step made to fail, for the failure paths
// of the log, the load and the save. Installed as the file system in force on
// construction (so the log goes through it too), removed on destruction.

#include <memory>
#include <string>

#include "core/file_system.h"

namespace orv::testing {

class FailingFileSystem final : public FileSystem {
 public:
  // FullDisk: every write fails, the temp file's (after part of it got out) and
  // the log's.
  enum class Step { None, Read, Open, Write, Close, Rename, FullDisk };
  Step fail_at = Step::None;

  FailingFileSystem() { set_file_system(this); }
  ~FailingFileSystem() override { set_file_system(nullptr); }
  FailingFileSystem(const FailingFileSystem&) = delete;
  FailingFileSystem& operator=(const FailingFileSystem&) = delete;

  bool exists(const std::string& path) override { return real().exists(path); }
  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    if (fail_at == Step::Read) return failed(error);
    return real().read_whole(path, out, error);
  }
  bool make_directories(const std::string& dir) override { return real().make_directories(dir); }
  bool append(const std::string& path, const std::string& bytes) override {
    if (fail_at == Step::FullDisk) return false;
    return real().append(path, bytes);
  }
  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) override {
    if (fail_at == Step::Open) {
      failed(error);
      return nullptr;
    }
    auto f = real().open_locked(path, error);
    if (!f) return nullptr;
    return std::make_unique<File>(std::move(f), fail_at);
  }
  bool rename_over(const std::string& from, const std::string& to, std::string* error) override {
    if (fail_at == Step::Rename) return failed(error);
    return real().rename_over(from, to, error);
  }

 private:
  class File final : public LockedFile {
   public:
    File(std::unique_ptr<LockedFile> f, Step fail_at) : f_(std::move(f)), fail_at_(fail_at) {}
    bool write(const std::string& bytes, std::string* error) override {
      if (fail_at_ == Step::Write || fail_at_ == Step::FullDisk) {
        // A full disk: part of the data got out before the failure.
        f_->write(bytes.substr(0, bytes.size() / 2), error);
        return failed(error);
      }
      return f_->write(bytes, error);
    }
    bool close(std::string* error) override {
      bool ok = f_->close(error);
      if (fail_at_ == Step::Close) return failed(error);
      return ok;
    }

   private:
    std::unique_ptr<LockedFile> f_;
    Step fail_at_;
  };

  static bool failed(std::string* error) {
    *error = "injected failure";
    return false;
  }
  static FileSystem& real() { return real_file_system(); }
};

}  // namespace orv::testing
