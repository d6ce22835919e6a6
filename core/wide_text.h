#pragma once
// UTF-8 and UTF-16 for the Windows API (Windows only). The program keeps all
// text and paths in UTF-8; only the wide ("W") calls reach every file name and
// environment value, whatever the system's ANSI code page.

#include <optional>
#include <string>

namespace orv {

// The UTF-16 form of `utf8`; nothing when it is not valid UTF-8, so a damaged
// name never turns into a different, existing one.
std::optional<std::wstring> utf8_to_wide(const std::string& utf8);

// The UTF-8 form of `wide`; nothing when it holds an unpaired surrogate.
std::optional<std::string> wide_to_utf8(const std::wstring& wide);

}  // namespace orv
