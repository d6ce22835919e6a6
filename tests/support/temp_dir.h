#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/file_system.h"

namespace orv::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("orv-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // UTF-8, as the program's own paths are (also on Windows).
  std::string str() const { return path_.u8string(); }
  std::string file(const std::string& name) const {
    return (path_ / std::filesystem::u8path(name)).u8string();
  }

 private:
  std::filesystem::path path_;
};

// `path` is UTF-8, so that non-ASCII names work on Windows too.
inline std::string read_all(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file as text with "\n" line ends, whatever line end the platform writes
// (LINE_END: "\r\n" on Windows).
inline std::string read_text(const std::string& path) {
  std::string bytes = read_all(path), text;
  const std::string eol = LINE_END;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, eol.size(), eol) == 0) {
      text += '\n';
      at += eol.size();
    } else {
      text += bytes[at++];
    }
  }
  return text;
}

inline void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace orv::testing
