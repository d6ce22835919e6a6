#include <cstdlib>

#include "core/environment.h"
#include "core/wide_text.h"

namespace orv {

std::optional<std::string> environment_value(const char* name) {
  const std::optional<std::wstring> wide_name = utf8_to_wide(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* v = _wgetenv(wide_name->c_str());
  if (!v) return std::nullopt;
  // Note: a value that is not valid UTF-16 cannot name a folder in UTF-8; it
  // counts as unset rather than as some other, look-alike folder.
  return wide_to_utf8(v);
}

}  // namespace orv
