#pragma once
// The file steps on files held in memory, so a fuzzer can load and save
// millions of times without touching the disk. Folders are not kept: any folder
// exists.

#include <map>
#include <memory>
#include <string>

#include "core/file_system.h"

namespace orv::fuzzing {

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  bool exists(const std::string& path) override { return files.count(path) != 0; }
  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    auto it = files.find(path);
    if (it == files.end()) {
      *error = "no file " + path;
      return false;
    }
    *out = it->second;
    return true;
  }
  bool make_directories(const std::string&) override { return true; }
  bool append(const std::string& path, const std::string& bytes) override {
    files[path] += bytes;
    return true;
  }
  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string*) override {
    std::string& f = files[path];
    f.clear();
    return std::make_unique<File>(&f);
  }
  bool rename_over(const std::string& from, const std::string& to, std::string* error) override {
    auto node = files.extract(from);
    if (!node) {
      *error = "no file " + from;
      return false;
    }
    files[to] = std::move(node.mapped());
    return true;
  }

 private:
  class File final : public LockedFile {
   public:
    explicit File(std::string* bytes) : bytes_(bytes) {}
    bool write(const std::string& bytes, std::string*) override {
      bytes_->append(bytes);
      return true;
    }
    bool close(std::string*) override { return true; }

   private:
    std::string* bytes_;
  };
};

}  // namespace orv::fuzzing
