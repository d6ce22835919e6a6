/*
 * Hands file operations to the real file system and makes the step chosen in fail_at report
 * "injected failure" instead of success. Read, Open and Rename are checked on each call, while
 * Write and Close are decided by a wrapper around the opened file, which keeps the value fail_at
 * had at opening. A test therefore sets fail_at before the save or load it wants to break, and
 * passes a non-null error string.
 */
#pragma once
// The real file system with one chosen step made to fail, for the save's and the
// load's failure paths.

#include <memory>
#include <string>

#include "watch/atomic_file.h"

namespace orv::testing {

class FailingFileSystem final : public FileSystem {
 public:
  enum class Step { None, Read, Open, Write, Close, Rename };
  Step fail_at = Step::None;

  bool exists(const std::string& path) override { return real().exists(path); }
  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    if (fail_at == Step::Read) return failed(error);
    return real().read_whole(path, out, error);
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
      if (fail_at_ == Step::Write) {
        // A full disk: part of the data got out before the failure.
        f_->write(bytes.substr(0, bytes.size() / 2), error);
        // Replaces whatever the half write reported, so the caller gets the same failure text
        // either way.
        return failed(error);
      }
      return f_->write(bytes, error);
    }
    bool close(std::string* error) override {
      // The real close runs even when a failure is injected, so the file is not left open by the
      // test.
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
