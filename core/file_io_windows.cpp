#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/file_io.h"
#include "core/wide_text.h"

namespace orv {

const char* const LINE_END = "\r\n";

std::string join_path(const std::string& dir, const std::string& name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir + name;
  return dir + "\\" + name;
}

bool make_directories(const std::string& dir) {
  const std::optional<std::wstring> wide = utf8_to_wide(dir);
  if (!wide || wide->empty()) return false;
  const std::filesystem::path p(*wide);
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return std::filesystem::is_directory(p, ec);
}

std::optional<std::string> environment_value(const char* name) {
  const std::optional<std::wstring> wide_name = utf8_to_wide(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* v = _wgetenv(wide_name->c_str());
  if (!v) return std::nullopt;
  // Note: a value that is not valid UTF-16 cannot name a folder in UTF-8; it
  // counts as unset rather than as some other, look-alike folder.
  return wide_to_utf8(v);
}

bool append_to_file(const std::string& path, const std::string& bytes) {
  const std::optional<std::wstring> wide = utf8_to_wide(path);
  if (!wide || wide->empty() || bytes.size() > MAXDWORD) return false;
  // Note: FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at
  // the end of the file, so one WriteFile per line appends it whole. The end is
  // found anew by each write; on NTFS that is atomic against other appenders,
  // but not on every file system (Wine's, for one, looks the end up and then
  // writes, so two writers can land on the same place). An exclusive lock on
  // one byte far past any real end, taken by every appender, makes it atomic
  // everywhere; it covers no data, so readers never wait for it. Locking needs
  // read or write access, hence FILE_READ_DATA.
  HANDLE h = CreateFileW(wide->c_str(), FILE_READ_DATA | FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  at.Offset = MAXDWORD;
  at.OffsetHigh = 0x7FFFFFFF;
  bool ok = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
  if (ok) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(bytes.size());
    ok = WriteFile(h, bytes.data(), size, &written, nullptr) && written == size;
    UnlockFileEx(h, 0, 1, 0, &at);
  }
  if (!CloseHandle(h)) ok = false;
  return ok;
}

}  // namespace orv
