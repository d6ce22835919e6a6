// Windows: the owning process that the TCP table names, its image's basename,
// and its token's user where that is another user.
#include <windows.h>

#include <string>
#include <vector>

#include "core/wide_text.h"
#include "watch/connection_owner.h"

namespace orv {

namespace {

// Closes a handle at the end of the scope.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* put() { return &h_; }

 private:
  HANDLE h_;
};

// The basename of the process's image ("firefox.exe"); empty where it cannot
// be read (the System process, a protected one).
std::string image_name(HANDLE process) {
  // Long-path-aware images may have names beyond MAX_PATH.
  std::vector<wchar_t> path(32768);
  DWORD n = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &n)) return "";
  std::wstring image(path.data(), n);
  return wide_to_utf8(image.substr(image.find_last_of(L"\\/") + 1)).value_or("");
}

// The token's user SID in `buf`, or nullptr.
PSID token_user(HANDLE process, std::vector<unsigned char>& buf) {
  Handle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return nullptr;
  buf.resize(size);
  if (!GetTokenInformation(token.get(), TokenUser, buf.data(), size, &size)) return nullptr;
  return reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
}

std::string account_name(PSID sid) {
  wchar_t name[256], domain[256];
  DWORD name_len = 256, domain_len = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, sid, name, &name_len, domain, &domain_len, &use)) return "";
  return wide_to_utf8(std::wstring(name, name_len)).value_or("");
}

// The user of `process` when it is not this program's user; empty for the
// same user and where the token cannot be read (another user's, without
// administrator rights).
std::string other_user(HANDLE process) {
  std::vector<unsigned char> theirs_buf, ours_buf;
  PSID theirs = token_user(process, theirs_buf);
  PSID ours = token_user(GetCurrentProcess(), ours_buf);
  if (!theirs || !ours || EqualSid(theirs, ours)) return "";
  return account_name(theirs);
}

}  // namespace

std::string look_up_owner(const SocketHolder& holder, OwnerHint&, const std::vector<int64_t>&) {
  if (holder.pid == 0) return "";
  const std::string pid_text = "pid " + std::to_string(holder.pid);
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, holder.pid));
  if (!process.get()) return pid_text;
  const std::string text = owner_text(image_name(process.get()), other_user(process.get()));
  return text.empty() ? pid_text : text;
}

}  // namespace orv
