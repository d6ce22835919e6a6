#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/file_system.h"
#include "core/wide_text.h"

namespace orv {

const char* const LINE_END = "\r\n";

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '\\' || dir.back() == '/') return dir + name;
  return dir + "\\" + name;
}

namespace {

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0 && text) out = wide_to_utf8(std::wstring(text, n)).value_or("");
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  if (out.empty()) out = "error " + std::to_string(code);
  return out;
}

bool fail(std::string* error, const std::string& what, const std::string& path, DWORD code) {
  if (error) *error = what + " " + path + ": " + system_message(code);
  return false;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// How often the temp file may be renamed away under us (by another copy), or
// something planted at its path removed, before the save gives up; each round
// means another copy completed a save meanwhile. The log's rollover is tried as
// often before a line goes into the file at hand as it is.
constexpr int REOPEN_TRIES = 16;

// Deletes the very file or link `h` was opened on (not another that took its
// name meanwhile): the name goes once the last handle to it is closed.
bool delete_by_handle(HANDLE h) {
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` as the program's files are opened, created when missing:
// FILE_FLAG_OPEN_REPARSE_POINT opens a link planted there (symbolic link,
// junction) as itself, never what it points to. Fills `opened` from the open
// handle, so the caller judges what it got, not what a name pointed at a
// moment before. INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE open_unfollowed(const std::wstring& path, DWORD access, BY_HANDLE_FILE_INFORMATION* opened) {
  HANDLE h = CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (!GetFileInformationByHandle(h, opened)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// A file on disk, not a link, a folder or a device (a pipe or a console could
// hold the caller up).
bool plain_file(HANDLE h, const BY_HANDLE_FILE_INFORMATION& opened) {
  return !(opened.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
         GetFileType(h) == FILE_TYPE_DISK;
}

// Whether `path` still names the file `opened` was read from, and not one that
// another copy renamed into its place; `now_there` is what it names.
bool still_named(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& opened,
                 BY_HANDLE_FILE_INFORMATION* now_there) {
  HANDLE named = CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = GetFileInformationByHandle(named, now_there) && same_file(opened, *now_there);
  CloseHandle(named);
  return same;
}

// Rolls the log at `path`, open as `opened`, over to path + LOG_OLDER_SUFFIX,
// or finds that another copy just did. Called under the appenders' lock, which
// every copy holds to roll over too, so the file cannot change hands between
// the look and the rename. True when `path` must be opened again: it names
// another file now. False to append to the file at hand as it is (also when a
// reader that does not share deletion holds it open and the rename fails).
bool roll_over(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& opened) {
  BY_HANDLE_FILE_INFORMATION now_there;
  if (!still_named(path, opened, &now_there)) return true;
  const std::string_view suffix = LOG_OLDER_SUFFIX;  // ASCII
  std::wstring older = path;
  older.append(suffix.begin(), suffix.end());
  return MoveFileExW(path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING);
}

class WindowsLockedFile final : public LockedFile {
 public:
  WindowsLockedFile(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WindowsLockedFile() override { CloseHandle(h_); }  // releases the lock

  bool write(const std::string& bytes, std::string* error) override {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(h_, p, chunk, &written, nullptr)) return give_back(error, GetLastError());
      if (written == 0) return give_back(error, ERROR_WRITE_FAULT);
      p += written;
      left -= written;
    }
    return true;
  }

  // Note: the handle stays open, and the file locked, until after the rename: the
  // lock lives on the handle, and CloseHandle reports no write errors that
  // WriteFile did not.
  bool close(std::string*) override { return true; }

 private:
  // Empties the file after a failed write: on a full disk the part written would
  // otherwise keep the last free space from the log line that reports the
  // failure, and from every other line while the disk stays full.
  bool give_back(std::string* error, DWORD err) {
    LARGE_INTEGER zero{};
    if (SetFilePointerEx(h_, zero, nullptr, FILE_BEGIN)) SetEndOfFile(h_);
    return fail(error, "write", path_, err);
  }

  HANDLE h_;
  std::string path_;
};

class WindowsFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    const std::optional<std::wstring> w = utf8_to_wide(path);
    return w && GetFileAttributesW(w->c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    const std::optional<std::wstring> w = utf8_to_wide(path);
    if (!w) return fail(error, "open", path, ERROR_NO_UNICODE_TRANSLATION);
    HANDLE h = CreateFileW(w->c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, "open", path, GetLastError());
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      return fail(error, "stat", path, err);
    }
    out->assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t got = 0;
    while (got < out->size()) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out->size() - got, 1u << 30));
      DWORD n = 0;
      if (!ReadFile(h, &(*out)[got], chunk, &n, nullptr)) {
        DWORD err = GetLastError();
        CloseHandle(h);
        return fail(error, "read", path, err);
      }
      if (n == 0) break;  // the file shrank
      got += n;
    }
    out->resize(got);
    CloseHandle(h);
    return true;
  }

  bool make_directories(const std::string& dir) override {
    const std::optional<std::wstring> wide = utf8_to_wide(dir);
    if (!wide || wide->empty()) return false;
    const std::filesystem::path p(*wide);
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
  }

  bool append(const std::string& path, const std::string& bytes) override {
    const std::optional<std::wstring> wide = utf8_to_wide(path);
    if (!wide || wide->empty() || bytes.size() > MAXDWORD) return false;
    for (int attempt = 0;; ++attempt) {
      // Note: FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at
      // the end of the file, so one WriteFile per line appends it whole. The end
      // is found anew by each write; on NTFS that is atomic against other
      // appenders, but not on every file system (Wine's, for one, looks the end
      // up and then writes, so two writers can land on the same place). An
      // exclusive lock on one byte far past any real end, taken by every
      // appender, makes it atomic everywhere, and makes the size looked at for
      // the rollover the size the line lands after; it covers no data, so
      // readers never wait for it. Locking needs read or write access, hence
      // FILE_READ_DATA.
      BY_HANDLE_FILE_INFORMATION opened;
      HANDLE h = open_unfollowed(*wide, FILE_READ_DATA | FILE_APPEND_DATA, &opened);
      if (h == INVALID_HANDLE_VALUE) return false;
      OVERLAPPED at{};
      at.Offset = MAXDWORD;
      at.OffsetHigh = 0x7FFFFFFF;
      // A hard link would carry the lines into another name's file too.
      const bool locked = plain_file(h, opened) && opened.nNumberOfLinks == 1 &&
                          LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
      bool ok = locked;
      LARGE_INTEGER size{};
      const bool full = ok && !bytes.empty() && GetFileSizeEx(h, &size) && size.QuadPart > 0 &&
                        static_cast<std::uint64_t>(size.QuadPart) + bytes.size() > LOG_ROLL_BYTES;
      if (full && attempt < REOPEN_TRIES && roll_over(*wide, opened)) {
        UnlockFileEx(h, 0, 1, 0, &at);
        CloseHandle(h);
        continue;
      }
      if (ok && !bytes.empty()) {
        DWORD written = 0;
        const DWORD n = static_cast<DWORD>(bytes.size());
        ok = WriteFile(h, bytes.data(), n, &written, nullptr) && written == n;
      }
      if (locked) UnlockFileEx(h, 0, 1, 0, &at);
      if (!CloseHandle(h)) ok = false;
      return ok;
    }
  }

  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) override {
    const std::optional<std::wstring> w = utf8_to_wide(path);
    if (!w) {
      fail(error, "open", path, ERROR_NO_UNICODE_TRANSLATION);
      return nullptr;
    }
    for (int attempt = 0; attempt < REOPEN_TRIES; ++attempt) {
      // OPEN_ALWAYS, not CREATE_ALWAYS: another copy may be writing this very file;
      // it is emptied only once the lock is ours. A planted link is opened as
      // itself and removed below, never followed. FILE_SHARE_DELETE lets the
      // file be renamed while it is open and locked; DELETE lets a planted link
      // be removed through this handle.
      BY_HANDLE_FILE_INFORMATION opened;
      HANDLE h = open_unfollowed(*w, GENERIC_READ | GENERIC_WRITE | DELETE, &opened);
      if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // A folder planted at the path: removed when empty (a folder holding
        // files is someone's data and stays); RemoveDirectoryW removes nothing else.
        const DWORD attributes = GetFileAttributesW(w->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          if (RemoveDirectoryW(w->c_str())) continue;
          fail(error, "remove folder", path, GetLastError());
          return nullptr;
        }
        fail(error, "open", path, err);
        return nullptr;
      }
      auto give_up = [&](const char* what, DWORD code) -> std::unique_ptr<LockedFile> {
        CloseHandle(h);
        fail(error, what, path, code);
        return nullptr;
      };
      // A link planted at the path, or a device: removed through this handle,
      // so what goes is exactly what was opened; a file of our own follows.
      if (!plain_file(h, opened)) {
        if (!delete_by_handle(h)) return give_up("remove", GetLastError());
        CloseHandle(h);
        continue;
      }
      OVERLAPPED whole{};
      if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        return give_up("lock", GetLastError());
      // Another copy that held the lock before us may have renamed this file into
      // place; writing it now would tear the live file.
      BY_HANDLE_FILE_INFORMATION now_there;
      if (!still_named(*w, opened, &now_there)) {
        CloseHandle(h);
        continue;
      }
      // A hard link planted at the path: writing would change the linked file
      // too. Its name at the path goes (the lock is ours, so no other copy
      // writes it), and a file of our own takes its place.
      if (now_there.nNumberOfLinks > 1) {
        if (!delete_by_handle(h)) return give_up("remove", GetLastError());
        CloseHandle(h);
        continue;
      }
      LARGE_INTEGER zero{};
      if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return give_up("truncate", GetLastError());
      return std::make_unique<WindowsLockedFile>(h, path);
    }
    fail(error, "open", path, ERROR_SHARING_VIOLATION);
    return nullptr;
  }

  bool rename_over(const std::string& from, const std::string& to, std::string* error) override {
    const std::optional<std::wstring> wf = utf8_to_wide(from), wt = utf8_to_wide(to);
    if (!wf || !wt) return fail(error, "rename", from, ERROR_NO_UNICODE_TRANSLATION);
    // std::rename (MoveFileW) fails when `to` exists; this replaces it in one step.
    if (!MoveFileExW(wf->c_str(), wt->c_str(), MOVEFILE_REPLACE_EXISTING))
      return fail(error, "rename", from, GetLastError());
    return true;
  }
};

}  // namespace

FileSystem& real_file_system() {
  static WindowsFileSystem fs;
  return fs;
}

}  // namespace orv
