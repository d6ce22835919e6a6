/*
 * Converts in two passes, one to measure and one to fill, with strict flags so malformed text
 * yields nothing, not replacement characters.
 */
#include <windows.h>

#include <climits>

#include "core/wide_text.h"

namespace orv {

std::optional<std::wstring> utf8_to_wide(const std::string& utf8) {
  // The API fails on a zero length, so empty text gets its valid empty result here.
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int in = static_cast<int>(utf8.size());
  // With an explicit length, n counts no terminator: the two bytes C3 A9 give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, out.data(), n) != n)
    return std::nullopt;
  return out;
}

std::optional<std::string> wide_to_utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX) return std::nullopt;
  const int in = static_cast<int>(wide.size());
  // For CP_UTF8 the last two arguments must be null, or the call fails.
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, out.data(), n, nullptr,
                          nullptr) != n)
    return std::nullopt;
  return out;
}

}  // namespace orv
