#include "watch/atomic_file.h"

namespace orv {

bool replace_file(FileSystem& fs, const std::string& path, const std::string& bytes,
                  std::string* error) {
  const std::string tmp = path + ".tmp";
  std::unique_ptr<LockedFile> f = fs.open_locked(tmp, error);
  if (!f) return false;
  if (!f->write(bytes, error)) return false;
  if (!f->close(error)) return false;
  return fs.rename_over(tmp, path, error);
}

}  // namespace orv
