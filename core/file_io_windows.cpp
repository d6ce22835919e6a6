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
  // the current end of the file, atomically against other appending handles,
  // so one WriteFile per line keeps two processes' lines whole.
  HANDLE h = CreateFileW(wide->c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(bytes.size());
  bool ok = WriteFile(h, bytes.data(), size, &written, nullptr) && written == size;
  if (!CloseHandle(h)) ok = false;
  return ok;
}

}  // namespace orv
